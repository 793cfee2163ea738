#pragma once
// Bounded little-endian reader over a file image. Every byte at or past the image's end reads as 0,
// so a parser walking off a truncated or lying file sees zeros instead of foreign memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace lumivane {

/// Where a text lay in the image: from start to end, the byte after its zero; stored is where the
/// reader kept it (null when it was read over).
struct TextSpan {
  std::int64_t start;
  std::int64_t end;
  const char16_t* stored;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes, std::int64_t position = 0) : bytes_(bytes), position_(0) {
    Seek(position);
  }

  /// Bytes in the image; everything from here on reads as 0.
  std::int64_t Length() const { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t Position() const { return position_; }
  void Seek(std::int64_t position) { position_ = std::clamp<std::int64_t>(position, 0, kPositionCap); }
  /// Moves forward; a negative count moves nowhere.
  void Skip(std::int64_t count) {
    if (count > 0) position_ = std::min(kPositionCap, position_ + std::min(count, kPositionCap));
  }

  // Inline: the parsers read a file's fields one by one through these.
  std::uint8_t U8() {
    const std::uint8_t value = ByteAt(position_);
    Skip(1);
    return value;
  }
  std::uint16_t U16() { return static_cast<std::uint16_t>(LittleEndian<2>()); }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32() { return LittleEndian<4>(); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

  /// Reads count little-endian u16 values onto the end of out.
  void U16Append(std::vector<std::uint16_t>& out, std::int64_t count);

  /// Reads a text up to its zero byte, keeping at most capacity - 1 bytes, widened and terminated.
  /// Inline like the numbers: a reader that no call takes the address of keeps its position in a
  /// register, and the fields read one behind the other do not wait on it in memory.
  void Text(char16_t* out, std::int64_t capacity) {
    const std::int64_t start = position_;
    // The text runs to its zero byte, or to the image's end, where the first byte past it reads as
    // its zero. Texts are short: the copy finds their end, and only one longer than the room it is
    // kept in is searched on for it.
    const std::int64_t inside = std::max<std::int64_t>(Length() - position_, 0);
    const std::uint8_t* p = inside > 0 ? bytes_.data() + position_ : nullptr;
    const std::int64_t room = std::max<std::int64_t>(capacity - 1, 0);
    const std::int64_t copied = std::min(room, inside);
    std::int64_t length = 0;
    for (; length < copied && p[length] != 0; ++length) out[length] = p[length];
    if (capacity > 0) out[length] = 0;
    if (length == copied && length < inside && p[length] != 0) {
      const auto* zero = static_cast<const std::uint8_t*>(std::memchr(p + length, 0, static_cast<std::size_t>(inside - length)));
      length = zero != nullptr ? zero - p : inside;
    }
    Skip(length + 1);
    if (textLog_ != nullptr) textLog_->push_back({start, position_, capacity > 0 ? out : nullptr});
  }
  /// Reads exactly length bytes into out, widened, and terminates them at out[length].
  void FixedText(char16_t* out, std::int64_t length) {
    RawText(out, length);
    out[length] = 0;
  }
  /// Reads exactly length bytes into out, widened, without terminator.
  void RawText(char16_t* out, std::int64_t length) {
    const std::int64_t inside = std::clamp<std::int64_t>(Length() - position_, 0, length);
    if (inside > 0) std::copy_n(bytes_.data() + position_, inside, out);
    std::fill(out + inside, out + length, u'\0');
    Skip(length);
  }

  /// From now on, notes every text Text() reads in `log` (null: none).
  void LogTextsTo(std::vector<TextSpan>* log) { textLog_ = log; }

  /// The `size` bytes (at most 4) at p as a little-endian value; all of them must be readable.
  static std::uint32_t LittleEndianAt(const std::uint8_t* p, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return value;
  }

  /// True when the bytes at position are name followed by a zero byte.
  bool NameAt(std::int64_t position, std::string_view name) const {
    const auto size = static_cast<std::int64_t>(name.size());
    if (position < 0 || position + size >= Length()) return false;
    const std::uint8_t* p = bytes_.data() + position;
    return p[size] == 0 && std::memcmp(p, name.data(), name.size()) == 0;
  }
  std::uint8_t ByteAt(std::int64_t position) const {
    return position >= 0 && position < Length() ? bytes_[static_cast<std::size_t>(position)] : 0;
  }

 private:
  // Positions never grow past this, so arithmetic on counts read from a file cannot overflow.
  static constexpr std::int64_t kPositionCap = std::int64_t{1} << 48;

  /// The next Size bytes (at most 4) as a little-endian value; bytes past the end read as 0.
  template <int Size>
  std::uint32_t LittleEndian() {
    if (position_ + Size <= Length()) {
      // Inside the image the position stays far below its cap: it moves on without the clamp, so
      // that the fields read one behind the other wait on one addition each.
      const std::uint32_t value = LittleEndianAt(bytes_.data() + position_, Size);
      position_ += Size;
      return value;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < Size; ++i) value |= static_cast<std::uint32_t>(ByteAt(position_ + i)) << (8 * i);
    Skip(Size);
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  std::int64_t position_;
  std::vector<TextSpan>* textLog_ = nullptr;
};

}  // namespace lumivane
