#include "analysis/level_shift.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/vector_clones.h"

namespace {

// The floor is read over a hundredth of the trace, but never over fewer samples than it takes to
// even out the noise, nor than a reflection with the receiver's recovery behind it fills.
constexpr int kWindowDivisor = 100;
constexpr int kMinWindow = 50;
constexpr int kReflectionPulses = 3;

// A stretch of noise scatters its levels this far between its quartiles; fibre, smooth over a
// stretch, does not.
constexpr double kNoiseSpreadDb = 0.4;

// The floor is every stretch whose noise is at most this many times as strong (in root mean square
// power) as the weakest stretch's: enough stretches that the noise of one does not decide.
constexpr double kFloorPowerSpread = 2.0;

// A stretch with fewer than a quarter of its samples above the bottom is clipped through: the few
// noise peaks above it say nothing of the floor's power.
constexpr int kReadableShare = 4;

// A stretch with a tenth of its samples at the bottom holds a clipped floor, however little the
// rest of its noise scatters.
constexpr int kClippedShare = 10;

// A trace whose last stretches each lie this much lower than the one before ends before it reaches
// its floor: the floor lies at most as high as its last stretch.
constexpr int kFallingStretches = 3;
constexpr double kFallDb = 0.2;

// Every eighth sample tells a stretch's power well enough to find the weakest stretches; the
// floor's level is then read from all its samples.
constexpr std::size_t kPowerStride = 8;

// The floor's upper quartile is read on every fourth of its samples, which share their noise with
// their neighbours over a pulse.
constexpr std::size_t kQuartileStride = 4;

// The squared power of a level, in single precision: the stretches are only compared.
float SquaredPower(float levelDb) {
  constexpr float kLog2TenFifth = 0.6643856189774724f;  // log2(10) / 5
  return std::exp2(levelDb * kLog2TenFifth);
}

// The level `share` quarters of `levels` lie under, dB; reorders them.
float Quartile(std::vector<float>& levels, int share) {
  const auto at = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() * static_cast<std::size_t>(share) / 4);
  std::nth_element(levels.begin(), at, levels.end());
  return *at;
}

// The same of one stretch's samples; `levels` is working storage.
float StretchQuartile(std::span<const TracePoint> stretch, int share, std::vector<float>& levels) {
  levels.resize(stretch.size());
  for (std::size_t i = 0; i < stretch.size(); ++i) levels[i] = stretch[i].level;
  return Quartile(levels, share);
}

// Whether the trace still falls through its last stretches into the last one, which is its weakest.
bool EndsFalling(std::span<const TracePoint> points, std::size_t w, std::size_t stretches, std::size_t weakest,
                 std::vector<float>& levels) {
  if (stretches < kFallingStretches || weakest != stretches - 1) return false;
  float after = StretchQuartile(points.subspan(weakest * w, w), 2, levels);
  for (std::size_t k = 1; k < kFallingStretches; ++k) {
    const float before = StretchQuartile(points.subspan((weakest - k) * w, w), 2, levels);
    if (before - after < kFallDb) return false;
    after = before;
  }
  return true;
}

// The lowest level, read in four interleaved runs so that no comparison waits for the one before;
// kept out of line, where its runs stay in registers instead of memory.
[[gnu::noinline]] float LowestLevel(std::span<const TracePoint> points) {
  float a = points[0].level, b = a, c = a, d = a;
  std::size_t i = 0;
  for (; i + 4 <= points.size(); i += 4) {
    a = std::min(a, points[i].level);
    b = std::min(b, points[i + 1].level);
    c = std::min(c, points[i + 2].level);
    d = std::min(d, points[i + 3].level);
  }
  for (; i < points.size(); ++i) a = std::min(a, points[i].level);
  return std::min(std::min(a, b), std::min(c, d));
}

// The levels of one stretch between its quartiles, dB.
double QuartileSpread(std::span<const TracePoint> stretch, std::vector<float>& levels) {
  return static_cast<double>(StretchQuartile(stretch, 3, levels)) - StretchQuartile(stretch, 1, levels);
}

// The spread between the quartiles that the noise of one stretch gives its levels, read from the
// differences between samples a pulse length apart (`lag`), whose noise no longer shares its
// filtering: a step in the fibre moves a few of them, so that fibre holding a splice does not scatter
// as noise. For normal noise the median difference is the quartile spread over the root of two.
double NoiseSpread(std::span<const TracePoint> stretch, std::size_t lag, std::vector<float>& levels) {
  levels.resize(stretch.size() > lag ? stretch.size() - lag : 0);
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = std::fabs(stretch[i + lag].level - stretch[i].level);
  if (levels.empty()) return 0.0;
  return std::sqrt(2.0) * Quartile(levels, 2);
}

// Whether a stretch without samples at the bottom, about as weak as the weakest (`squares`: the
// stretches' mean squared powers), scatters as noise.
bool NoiseOffTheBottom(std::span<const TracePoint> points, std::size_t w, std::size_t lag,
                       const std::vector<bool>& atBottom, const std::vector<double>& squares,
                       std::vector<float>& levels) {
  const double weakest = *std::min_element(squares.begin(), squares.end());
  for (std::size_t k = 0; k < atBottom.size(); ++k) {
    if (atBottom[k] || squares[k] > weakest * kFloorPowerSpread * kFloorPowerSpread) continue;
    if (NoiseSpread(points.subspan(k * w, w), lag, levels) >= kNoiseSpreadDb) return true;
  }
  return false;
}

}  // namespace

float FindLevelShift(std::span<const TracePoint> points, double reference, int pulseSamples) {
  if (points.empty()) return 0.0f;
  const int n = static_cast<int>(points.size());
  const int window = std::min(n, std::max({kMinWindow, n / kWindowDivisor, kReflectionPulses * pulseSamples}));
  const auto w = static_cast<std::size_t>(window);
  const float bottom = LowestLevel(points);
  // The mean squared power of every stretch: the weakest is noise, whatever reflections rise above
  // it elsewhere. A stretch clipped through has nothing to read.
  std::vector<double> squares;
  std::vector<bool> clippedFloor;
  bool clippedStretch = false;
  // The samples of every stretch at the bottom, and how many of them lie above it.
  std::size_t atBottomStretchSamples = 0;
  std::size_t readableThere = 0;
  for (std::size_t s = 0; s + w <= points.size(); s += w) {
    double square = 0.0;
    std::size_t readable = 0;
    for (std::size_t i = s; i < s + w; ++i) readable += points[i].level > bottom ? 1 : 0;
    for (std::size_t i = s; i < s + w; i += kPowerStride) square += SquaredPower(points[i].level);
    clippedFloor.push_back((w - readable) * kClippedShare >= w);
    if (clippedFloor.back()) {
      atBottomStretchSamples += w;
      readableThere += readable;
    }
    const bool clipped = readable * kReadableShare < w;
    clippedStretch = clippedStretch || clipped;
    const auto read = static_cast<double>((w + kPowerStride - 1) / kPowerStride);
    squares.push_back(clipped ? std::numeric_limits<double>::infinity() : square / read);
  }
  std::vector<float> levels;
  const auto lag = static_cast<std::size_t>(std::max(1, pulseSamples));
  // A floor clipped through: the noise lies at the bottom over its stretches taken together, its
  // upper quartile no higher, and no stretch off the bottom scatters as noise. What still reads,
  // the fibre falling onto the bottom, says nothing of the noise's power: the bottom is the floor.
  if (clippedStretch && readableThere * kReadableShare < atBottomStretchSamples &&
      !NoiseOffTheBottom(points, w, lag, clippedFloor, squares, levels)) {
    const double shift = reference - bottom;
    return std::isfinite(shift) ? static_cast<float>(shift) : 0.0f;
  }
  const auto weakest = std::min_element(squares.begin(), squares.end());
  const auto floorStretch = static_cast<std::size_t>(weakest - squares.begin());
  const bool noiseFloor = weakest != squares.end() && std::isfinite(*weakest) &&
                          (clippedFloor[floorStretch] ||
                           QuartileSpread(points.subspan(floorStretch * w, w), levels) >= kNoiseSpreadDb);
  double floorDb = 0.0;
  if (noiseFloor && EndsFalling(points, w, squares.size(), floorStretch, levels)) {
    floorDb = StretchQuartile(points.subspan(floorStretch * w, w), 3, levels);
  } else if (noiseFloor) {
    // The upper quartile over all the floor's stretches: neither the clipped and deepest samples
    // nor the noise's spikes move it, wherever the trace lies on the scale.
    levels.clear();
    for (std::size_t k = 0; k < squares.size(); ++k) {
      if (squares[k] > *weakest * kFloorPowerSpread * kFloorPowerSpread) continue;
      for (std::size_t i = k * w; i < (k + 1) * w; i += kQuartileStride) levels.push_back(points[i].level);
    }
    floorDb = Quartile(levels, 3);
  } else if (clippedStretch) {
    floorDb = bottom;
  } else {
    return 0.0f;
  }
  const double shift = reference - floorDb;
  return std::isfinite(shift) ? static_cast<float>(shift) : 0.0f;
}

namespace {

// Each sum is one IEEE addition in any vector width: where the processor has 512-bit or 256-bit
// vectors the shift takes them, which gather the levels from between the distances in few steps.
LUMIVANE_VECTOR_CLONES void AddToLevels(TracePoint* __restrict points, std::size_t count, float shift) {
  for (std::size_t i = 0; i < count; ++i) points[i].level += shift;
}

}  // namespace

void ShiftLevels(std::span<TracePoint> points, float shift) {
  if (shift == 0.0f) return;
  AddToLevels(points.data(), points.size(), shift);
}
