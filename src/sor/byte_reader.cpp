#include "sor/byte_reader.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/vector_clones.h"

namespace lumivane {

namespace {

/// Little-endian u16 values, two bytes each, read as a range.
class LittleEndianU16 {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = std::uint16_t;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = std::uint16_t;

  explicit LittleEndianU16(const std::uint8_t* at) : at_(at) {}
  std::uint16_t operator*() const { return static_cast<std::uint16_t>(at_[0] | (at_[1] << 8)); }
  LittleEndianU16& operator++() {
    at_ += 2;
    return *this;
  }
  LittleEndianU16 operator++(int) {
    const LittleEndianU16 before = *this;
    at_ += 2;
    return before;
  }
  LittleEndianU16& operator--() {
    at_ -= 2;
    return *this;
  }
  LittleEndianU16& operator+=(difference_type count) {
    at_ += 2 * count;
    return *this;
  }
  friend difference_type operator-(LittleEndianU16 a, LittleEndianU16 b) { return (a.at_ - b.at_) / 2; }
  friend bool operator==(LittleEndianU16 a, LittleEndianU16 b) { return a.at_ == b.at_; }

 private:
  const std::uint8_t* at_;
};

// The values go straight into the vector's storage, not over zeros a resize would write first; built
// again for processors with 512-bit and with 256-bit registers, where the insertion moves 64 or 32
// bytes a step: a small file's read spends much of its time here.
LUMIVANE_VECTOR_CLONES void AppendLittleEndian(std::vector<std::uint16_t>& out, const std::uint8_t* bytes,
                                               std::size_t count) {
  out.insert(out.end(), LittleEndianU16(bytes), LittleEndianU16(bytes + 2 * count));
}

}  // namespace

void ByteReader::U16Append(std::vector<std::uint16_t>& out, std::int64_t count) {
  if (count <= 0) return;
  // Whole values inside the image are decoded in one pass; the rest read as zeros.
  const std::int64_t available = std::clamp<std::int64_t>((Length() - position_) / 2, 0, count);
  out.reserve(out.size() + static_cast<std::size_t>(count));
  if (available > 0) AppendLittleEndian(out, bytes_.data() + position_, static_cast<std::size_t>(available));
  Skip(available * 2);
  for (std::int64_t i = available; i < count; ++i) out.push_back(U16());
}

}  // namespace lumivane
