#include "sor/sor_crc.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "sor/sor_format.h"

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;
// Bytes per step of the table-driven loop; a whole trace file is checked on every batch listing.
constexpr int kSlices = 8;

using CrcTables = std::array<std::array<std::uint16_t, 256>, kSlices>;

constexpr CrcTables MakeTables() {
  CrcTables tables{};
  for (int byte = 0; byte < 256; ++byte) {
    auto crc = static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ kPolynomial : crc << 1);
    }
    tables[0][byte] = crc;
  }
  // tables[k][v]: the register after v followed by k zero bytes, so eight bytes fold in one step.
  for (int k = 1; k < kSlices; ++k) {
    for (int byte = 0; byte < 256; ++byte) {
      const std::uint16_t prev = tables[k - 1][byte];
      tables[k][byte] = static_cast<std::uint16_t>((prev << 8) ^ tables[0][prev >> 8]);
    }
  }
  return tables;
}

constexpr CrcTables kTables = MakeTables();

/// One step of `count` bytes, 2 <= count <= kSlices: each byte's table looks up independently of
/// the others, so a short tail costs one step rather than one per byte.
inline std::uint16_t FoldStep(std::uint16_t crc, const std::uint8_t* p, std::size_t count) {
  auto folded = static_cast<std::uint16_t>(kTables[count - 1][p[0] ^ (crc >> 8)] ^ kTables[count - 2][p[1] ^ (crc & 0xFF)]);
  for (std::size_t i = 2; i < count; ++i) folded ^= kTables[count - 1 - i][p[i]];
  return folded;
}

std::uint16_t FoldBytes(std::uint16_t crc, const std::uint8_t* p, std::size_t length) {
  std::size_t i = 0;
  for (; i + kSlices <= length; i += kSlices) crc = FoldStep(crc, p + i, kSlices);
  if (length - i >= 2) return FoldStep(crc, p + i, length - i);
  if (length - i == 1) crc = static_cast<std::uint16_t>((crc << 8) ^ kTables[0][(crc >> 8) ^ p[i]]);
  return crc;
}

/// A carry-less product of two 16-bit values modulo the generator polynomial.
constexpr std::uint16_t ReduceProduct(std::uint32_t product) {
  // The upper half h stands for h * x^16, which the table rows for one and two bytes reduce.
  const std::uint32_t high = product >> 16;
  return static_cast<std::uint16_t>(product ^ kTables[0][high & 0xFF] ^ kTables[1][high >> 8]);
}

/// a * b modulo the generator polynomial (carry-less).
constexpr std::uint16_t MultiplyModPolynomial(std::uint16_t a, std::uint16_t b) {
  std::uint32_t product = 0;
  for (int bit = 0; bit < 16; ++bit) product ^= (std::uint32_t{a} << bit) & (0u - ((b >> bit) & 1u));
  return ReduceProduct(product);
}

/// x^(2^k) modulo the generator polynomial.
constexpr std::array<std::uint16_t, 64> kPowersOfTwo = [] {
  std::array<std::uint16_t, 64> powers{};
  powers[0] = 2;  // x
  for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = MultiplyModPolynomial(powers[k - 1], powers[k - 1]);
  return powers;
}();

/// x^bits modulo the generator polynomial.
template <std::uint16_t (*Multiply)(std::uint16_t, std::uint16_t) = MultiplyModPolynomial>
constexpr std::uint16_t PowerOfX(std::uint64_t bits) {
  std::uint16_t result = 1;
  for (std::size_t k = 0; bits != 0; ++k, bits >>= 1) {
    if (bits & 1) result = Multiply(result, kPowersOfTwo[k]);
  }
  return result;
}

#if defined(__x86_64__)

// Carry-less multiplication folds the data 64 bytes per step into four 128-bit remainders that
// stay congruent to the message modulo the polynomial; the last 16 bytes of remainder and the
// tail then go through the table. A whole trace file is checked on every batch listing and every
// save, at a small fraction of the table-driven time.
constexpr std::size_t kLane = 16;
constexpr std::size_t kLanes = 4;

#define LUMIVANE_CLMUL __attribute__((target("pclmul,ssse3")))

/// 16 bytes as a polynomial: the first byte's top bit is the highest coefficient.
LUMIVANE_CLMUL inline __m128i LoadLane(const std::uint8_t* at) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), reverse);
}

/// value * x^d + next, where factors hold x^(d+64) (low half) and x^d (high half) modulo P.
LUMIVANE_CLMUL inline __m128i FoldLane(__m128i value, __m128i factors, __m128i next) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(value, factors, 0x01), _mm_clmulepi64_si128(value, factors, 0x10)), next);
}

/// Factors that move a lane forward by Bits: x^(Bits+64) in the low half, x^Bits in the high one.
template <std::uint64_t Bits>
LUMIVANE_CLMUL inline __m128i LaneFactors() {
  constexpr std::uint16_t kHigh = PowerOfX(Bits);
  constexpr std::uint16_t kLow = PowerOfX(Bits + 64);
  return _mm_set_epi64x(kHigh, kLow);
}

/// Folds the 128-bit remainder `joined` over the 16-byte lanes from p on, then the rest through
/// the table.
LUMIVANE_CLMUL std::uint16_t FinishLanes(__m128i joined, const std::uint8_t* p, std::size_t length) {
  const __m128i kFold128 = LaneFactors<128>();
  std::size_t i = 0;
  for (; i + kLane <= length; i += kLane) joined = FoldLane(joined, kFold128, LoadLane(p + i));
  alignas(16) std::uint8_t remainder[kLane];
  _mm_store_si128(reinterpret_cast<__m128i*>(remainder), joined);
  std::reverse(remainder, remainder + kLane);
  return FoldBytes(FoldBytes(0, remainder, kLane), p + i, length - i);
}

/// The initial register value enters as an XOR into the first two bytes.
LUMIVANE_CLMUL inline __m128i InitialLane(std::uint16_t initial) {
  return _mm_set_epi64x(static_cast<long long>(std::uint64_t{initial} << 48), 0);
}

LUMIVANE_CLMUL std::uint16_t ClmulCrc16(const std::uint8_t* p, std::size_t length, std::uint16_t initial) {
  const __m128i kFold512 = LaneFactors<512>();
  const __m128i kFold128 = LaneFactors<128>();
  __m128i acc[kLanes];
  for (std::size_t k = 0; k < kLanes; ++k) acc[k] = LoadLane(p + k * kLane);
  acc[0] = _mm_xor_si128(acc[0], InitialLane(initial));
  std::size_t i = kLanes * kLane;
  for (; i + kLanes * kLane <= length; i += kLanes * kLane) {
    for (std::size_t k = 0; k < kLanes; ++k) acc[k] = FoldLane(acc[k], kFold512, LoadLane(p + i + k * kLane));
  }
  __m128i joined = acc[0];
  for (std::size_t k = 1; k < kLanes; ++k) joined = FoldLane(joined, kFold128, acc[k]);
  return FinishLanes(joined, p + i, length - i);
}

// The same folding four lanes to a 512-bit register and four registers at a time, where the
// processor multiplies 512 bits in one instruction.
constexpr std::size_t kBlock = 64;
constexpr std::size_t kBlocks = 4;

#define LUMIVANE_CLMUL512 __attribute__((target("pclmul,ssse3,vpclmulqdq,avx512f,avx512bw")))

// The masked forms of broadcast and extract (every lane kept) avoid the plain forms' undefined
// source operand, which the compiler reports as read uninitialised.
LUMIVANE_CLMUL512 inline __m512i Broadcast(__m128i lane) { return _mm512_maskz_broadcast_i32x4(0xFFFF, lane); }

template <int Index>
LUMIVANE_CLMUL512 inline __m128i Extract(__m512i block) {
  return _mm512_maskz_extracti32x4_epi32(0xFF, block, Index);
}

/// The 64 bytes at p + at as four lanes; with Copy, also stored unchanged at copy + at, so that a
/// copy of the bytes costs a store beside each multiplication-bound fold instead of its own pass.
template <bool Copy>
LUMIVANE_CLMUL512 inline __m512i LoadBlock(const std::uint8_t* p, std::uint8_t* copy, std::size_t at) {
  const __m512i reverse =
      Broadcast(_mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  const __m512i bytes = _mm512_loadu_si512(p + at);
  if constexpr (Copy) _mm512_storeu_si512(copy + at, bytes);
  return _mm512_shuffle_epi8(bytes, reverse);
}

LUMIVANE_CLMUL512 inline __m512i FoldBlock(__m512i value, __m512i factors, __m512i next) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(value, factors, 0x01),
                                   _mm512_clmulepi64_epi128(value, factors, 0x10), next, 0x96);
}

/// Factors that move every lane of a block forward by Bits.
template <std::uint64_t Bits>
LUMIVANE_CLMUL512 inline __m512i BlockFactors() {
  return Broadcast(LaneFactors<Bits>());
}

/// With Copy, the `length` bytes from p are copied to `copy` on the way.
template <bool Copy>
LUMIVANE_CLMUL512 std::uint16_t WideClmulCrc16(const std::uint8_t* p, std::size_t length, std::uint16_t initial,
                                               std::uint8_t* copy = nullptr) {
  const __m512i kFold2048 = BlockFactors<8 * kBlocks * kBlock>();
  const __m512i kFold512 = BlockFactors<8 * kBlock>();
  const __m128i kFold128 = LaneFactors<128>();
  __m512i acc[kBlocks];
  for (std::size_t k = 0; k < kBlocks; ++k) acc[k] = LoadBlock<Copy>(p, copy, k * kBlock);
  acc[0] = _mm512_xor_si512(acc[0], _mm512_zextsi128_si512(InitialLane(initial)));
  std::size_t i = kBlocks * kBlock;
  for (; i + kBlocks * kBlock <= length; i += kBlocks * kBlock) {
    for (std::size_t k = 0; k < kBlocks; ++k) acc[k] = FoldBlock(acc[k], kFold2048, LoadBlock<Copy>(p, copy, i + k * kBlock));
  }
  __m512i joined = acc[0];
  for (std::size_t k = 1; k < kBlocks; ++k) joined = FoldBlock(joined, kFold512, acc[k]);
  for (; i + kBlock <= length; i += kBlock) joined = FoldBlock(joined, kFold512, LoadBlock<Copy>(p, copy, i));
  if constexpr (Copy) std::memcpy(copy + i, p + i, length - i);
  __m128i lane = Extract<0>(joined);
  lane = FoldLane(lane, kFold128, Extract<1>(joined));
  lane = FoldLane(lane, kFold128, Extract<2>(joined));
  lane = FoldLane(lane, kFold128, Extract<3>(joined));
  return FinishLanes(lane, p + i, length - i);
}

/// MultiplyModPolynomial in one instruction.
LUMIVANE_CLMUL std::uint16_t ClmulMultiplyModPolynomial(std::uint16_t a, std::uint16_t b) {
  const __m128i product = _mm_clmulepi64_si128(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b), 0x00);
  return ReduceProduct(static_cast<std::uint32_t>(_mm_cvtsi128_si32(product)));
}

#undef LUMIVANE_CLMUL512
#undef LUMIVANE_CLMUL

bool HasClmul() {
  static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  return supported;
}

bool HasWideClmul() {
  static const bool supported = HasClmul() && __builtin_cpu_supports("vpclmulqdq") &&
                                __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return supported;
}

#endif

// x^(8 * bytes) for a byte count of up to three digits in base 128, one table per digit: a count
// of any file the readers take costs two products instead of one per bit set in it.
constexpr int kDigitBits = 7;
constexpr int kDigits = 3;
using ByteShiftTable = std::array<std::array<std::uint16_t, 1u << kDigitBits>, kDigits>;

constexpr ByteShiftTable kByteShifts = [] {
  ByteShiftTable table{};
  for (int digit = 0; digit < kDigits; ++digit) {
    const std::uint16_t step = PowerOfX(8 * (std::uint64_t{1} << (kDigitBits * digit)));
    table[digit][0] = 1;
    for (std::size_t value = 1; value < table[digit].size(); ++value) {
      table[digit][value] = MultiplyModPolynomial(table[digit][value - 1], step);
    }
  }
  return table;
}();

template <std::uint16_t (*Multiply)(std::uint16_t, std::uint16_t)>
std::uint16_t ByteShift(std::uint64_t bytes) {
  constexpr std::uint64_t kDigitMask = (1u << kDigitBits) - 1;
  if (bytes >> (kDigitBits * kDigits) != 0) return PowerOfX<Multiply>(8 * bytes);
  return Multiply(Multiply(kByteShifts[0][bytes & kDigitMask], kByteShifts[1][(bytes >> kDigitBits) & kDigitMask]),
                  kByteShifts[2][bytes >> (2 * kDigitBits)]);
}

/// x^(8 * bytes) modulo the generator polynomial, for a length known only at run time.
std::uint16_t ByteShiftNow(std::uint64_t bytes) {
#if defined(__x86_64__)
  if (HasClmul()) return ByteShift<ClmulMultiplyModPolynomial>(bytes);
#endif
  return ByteShift<MultiplyModPolynomial>(bytes);
}

}  // namespace

std::uint16_t SorCrc16(const std::uint8_t* bytes, std::size_t length, std::uint16_t initial) {
#if defined(__x86_64__)
  if (length >= kBlocks * kBlock && HasWideClmul()) return WideClmulCrc16<false>(bytes, length, initial);
  if (length >= kLanes * kLane && HasClmul()) return ClmulCrc16(bytes, length, initial);
#endif
  return FoldBytes(initial, bytes, length);
}

namespace {

/// SorCrc16 from 0xFFFF that copies the bytes to `copy` as it goes.
std::uint16_t CopyingCrc16(const std::uint8_t* bytes, std::size_t length, std::uint8_t* copy) {
#if defined(__x86_64__)
  if (length >= kBlocks * kBlock && HasWideClmul()) return WideClmulCrc16<true>(bytes, length, 0xFFFF, copy);
#endif
  std::memcpy(copy, bytes, length);
  return SorCrc16(bytes, length);
}

/// The convention the file's stored value follows, given the register over every byte before its
/// Cksum block (the file's last eight bytes).
SorChecksumStatus ChecksumStatusOf(std::span<const std::uint8_t> file, std::uint16_t beforeCksumBlock) {
  const std::size_t n = file.size();
  const auto stored = static_cast<std::uint16_t>(file[n - 2] | (file[n - 1] << 8));
  // Both conventions that start at 0xFFFF share every byte before the Cksum block: the register
  // goes on over the six bytes between instead of a second pass over the whole file.
  const std::uint16_t allButValue = FoldBytes(beforeCksumBlock, file.data() + n - 8, 6);
  if (allButValue == stored) return SorChecksumStatus::kAllButChecksumValue;
  if (beforeCksumBlock == stored) return SorChecksumStatus::kAllButCksumBlock;
  // The register's start value reaches the result only as start * x^(8 * bytes): the same range
  // from 0 differs from the one from 0xFFFF by that term alone, so no second pass is needed.
  const std::uint16_t startTerm = MultiplyModPolynomial(0xFFFF, ByteShiftNow(n - 2));
  if ((allButValue ^ startTerm) == stored) return SorChecksumStatus::kAllButChecksumValueZero;
  return SorChecksumStatus::kMismatch;
}

}  // namespace

SorChecksumStatus VerifySorChecksum(std::span<const std::uint8_t> file) {
  if (file.size() < kSorMinV2Length) return SorChecksumStatus::kTooShort;
  return ChecksumStatusOf(file, SorCrc16(file.data(), file.size() - 8));
}

SorChecksumStatus CopyAndVerifySorChecksum(std::span<const std::uint8_t> file, std::uint8_t* copy) {
  if (file.size() < kSorMinV2Length) {
    if (!file.empty()) std::memcpy(copy, file.data(), file.size());
    return SorChecksumStatus::kTooShort;
  }
  const std::size_t covered = file.size() - 8;
  const std::uint16_t beforeCksumBlock = CopyingCrc16(file.data(), covered, copy);
  std::memcpy(copy + covered, file.data() + covered, 8);
  return ChecksumStatusOf(file, beforeCksumBlock);
}

bool IsSorV2(std::span<const std::uint8_t> file) {
  return file.size() >= kSorBlockMap.size() && std::equal(kSorBlockMap.begin(), kSorBlockMap.end(), file.begin());
}
