#pragma once
// Storage that begins on a cache line, for values written in full after it is sized (a file's bytes,
// an analysis's running sums): a copy into it runs at the copy's full speed from an image of any
// alignment (into storage that begins part-way into a line it runs at about two thirds of that), and
// sizing it writes no zeros that are then overwritten.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumivane {

template <typename T>
class CacheLineAllocator {
 public:
  using value_type = T;

  CacheLineAllocator() = default;
  template <typename U>
  CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), kLine)); }
  void deallocate(T* block, std::size_t) noexcept { ::operator delete(block, kLine); }

  /// An element made without a value is left as it is: what follows writes it.
  template <typename U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const CacheLineAllocator<U>&) const noexcept {
    return true;
  }

 private:
  static constexpr std::align_val_t kLine{64};
};

/// A vector of such storage.
template <typename T>
using CacheLineVector = std::vector<T, CacheLineAllocator<T>>;

}  // namespace lumivane
