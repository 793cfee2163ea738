// Steps in a stretch a few dozen pulse lengths long, read together: the stretch between a
// microsecond launch and a connector 2 km on, which holds a gainer on its edge and two splices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_terms.h"
#include "analysis/step_joint_reading.h"
#include "analysis/step_scan.h"
#include "synthetic_trace.h"

namespace {

constexpr int kSeeds = 20;
constexpr int kSeedsThatMayMiss = 1;
constexpr double kThresholdDb = 0.05;
// The stretch the reconciliation reads behind the launch's trailing edge, a pulse length clear of
// it and of the connector: the gainer lies a pulse length in, too close to its edge to read it alone.
constexpr double kFromKm = 0.44;
constexpr double kToKm = 1.9;

SyntheticTraceSpec MicrosecondLink() { return InstrumentShortLinkSpec(1000, 2.0, 0.02, 1310.0f); }

int SampleAt(const SyntheticTraceSpec& spec, double km) { return static_cast<int>(std::lround(km / spec.spacingKm)); }

StretchReadings Read(const SyntheticTraceSpec& spec, std::uint32_t seed, const std::vector<int>& places = {},
                     const FibreReading& fibre = {}) {
  SyntheticTraceSpec seeded = spec;
  seeded.seed = seed;
  const std::vector<TracePoint> trace = MakeSyntheticTrace(seeded);
  return ReadJointly(trace, SampleAt(spec, kFromKm), SampleAt(spec, kToKm), PulseSamples(spec), places, kThresholdDb,
                     fibre);
}

bool ReadAt(const SyntheticTraceSpec& spec, const std::vector<ScannedStep>& steps, const SyntheticStep& step,
            double tolerance) {
  return std::any_of(steps.begin(), steps.end(), [&](const ScannedStep& s) {
    return std::abs(s.at - SampleAt(spec, step.distanceKm)) <= PulseSamples(spec) &&
           std::fabs(s.loss - step.lossDb) <= tolerance;
  });
}

// Each step bends the others' readings when read alone, and straddles most of the pulse-mean
// differences the stretch's noise would be read from: read together, the 0.3 dB splice is read at
// its place within a third of its loss in every seed. The gainer on the stretch's edge, in the
// launch's tail, is fitted with them and never listed.
TEST(ReadJointlyTest, ReadsEveryStepOfAShortCrowdedStretch) {
  const SyntheticTraceSpec spec = MicrosecondLink();
  const int p = PulseSamples(spec);
  const SyntheticStep splice = spec.steps[1];
  int splices = 0;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    const StretchReadings readings = Read(spec, seed);
    splices += ReadAt(spec, readings.steps, splice, splice.lossDb / 3.0) ? 1 : 0;
    for (const ScannedStep& s : readings.steps) {
      EXPECT_GE(std::fabs(s.loss), kStepStandOutSigmas * s.sigma) << "seed " << seed;
      EXPECT_GE(s.sigma, kLeastStepSigmaDb);
      EXPECT_GE(s.at - SampleAt(spec, kFromKm), LeastStepWindow(p)) << "seed " << seed;
    }
  }
  EXPECT_GE(splices, kSeeds - kSeedsThatMayMiss);
}

// The same stretch of straight fibre: the noise alone stands out nowhere.
TEST(ReadJointlyTest, ReadsNoStepWhereTheFibreHasNone) {
  SyntheticTraceSpec spec = MicrosecondLink();
  spec.steps.clear();
  int quiet = 0;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) quiet += Read(spec, seed).steps.empty() ? 1 : 0;
  EXPECT_GE(quiet, kSeeds - kSeedsThatMayMiss);
}

// A place given where a step stands is that step; one where the fibre is straight reads within the
// noise, with the steps around it fitted too; one outside the stretch or on its edge is not read.
TEST(ReadJointlyTest, ReadsEachPlaceGivenInTheSameFit) {
  const SyntheticTraceSpec spec = MicrosecondLink();
  const int splice = SampleAt(spec, spec.steps[1].distanceKm);
  const int straight = SampleAt(spec, 0.9);
  const std::vector<int> places = {splice, straight, SampleAt(spec, kToKm) - 1, SampleAt(spec, 2.5)};
  int found = 0, withinNoise = 0;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    const StretchReadings readings = Read(spec, seed, places);
    ASSERT_EQ(readings.atPlaces.size(), places.size());
    found += readings.atPlaces[0].kind == PlaceReading::Kind::StepFound ? 1 : 0;
    const PlaceReading& flat = readings.atPlaces[1];
    withinNoise += flat.kind == PlaceReading::Kind::Read && flat.atPlace.at == straight &&
                           std::fabs(flat.atPlace.loss) < 3.5 * flat.atPlace.sigma
                       ? 1
                       : 0;
    EXPECT_EQ(readings.atPlaces[2].kind, PlaceReading::Kind::Unread);
    EXPECT_EQ(readings.atPlaces[3].kind, PlaceReading::Kind::Unread);
  }
  EXPECT_GE(found, kSeeds - kSeedsThatMayMiss);
  EXPECT_GE(withinNoise, kSeeds - kSeedsThatMayMiss);
}

// The step read nearest `km`, if one lies within a pulse length of it.
std::optional<ScannedStep> StepNear(const SyntheticTraceSpec& spec, const std::vector<ScannedStep>& steps, double km) {
  const auto at = std::find_if(steps.begin(), steps.end(), [&](const ScannedStep& s) {
    return std::abs(s.at - SampleAt(spec, km)) <= PulseSamples(spec);
  });
  return at == steps.end() ? std::nullopt : std::optional<ScannedStep>(*at);
}

// The 0.15 dB splice shares the two or three pulse lengths of fibre on either side with the
// stretch's slope, whose error it carries over its lever: leaning on the slope the rest of the trace
// reads, it is read closer. A slope another fibre reads, however certain, bends no reading further
// than the stretch's own slope agrees with it.
TEST(ReadJointlyTest, LeansOnTheFibreSlopeReadElsewhereAsFarAsTheStretchAgrees) {
  const SyntheticTraceSpec spec = MicrosecondLink();
  const SyntheticStep splice = spec.steps[2];
  const SyntheticStep clear = spec.steps[1];
  const double slope = spec.slopeDbPerKm * spec.spacingKm;
  const FibreReading same{{slope, std::pow(0.02 * spec.spacingKm, 2.0)}};
  const FibreReading other{{slope + 0.2 * spec.spacingKm, std::pow(0.002 * spec.spacingKm, 2.0)}};
  double alone = 0.0, leaning = 0.0, bends = 0.0;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    const auto error = [&](const StretchReadings& readings) {
      const std::optional<ScannedStep> step = StepNear(spec, readings.steps, splice.distanceKm);
      return step ? std::pow(step->loss - splice.lossDb, 2.0) : splice.lossDb * splice.lossDb;
    };
    const StretchReadings plain = Read(spec, seed);
    alone += error(plain);
    leaning += error(Read(spec, seed, {}, same));
    const std::optional<ScannedStep> unbent = StepNear(spec, plain.steps, clear.distanceKm);
    const std::optional<ScannedStep> bent = StepNear(spec, Read(spec, seed, {}, other).steps, clear.distanceKm);
    ASSERT_EQ(unbent.has_value(), bent.has_value());
    if (unbent) bends += std::fabs(bent->loss - unbent->loss);
  }
  EXPECT_LT(leaning, 0.7 * alone);
  // Leaning on it whole would bend the clear splice's reading by 0.08 dB in the mean.
  EXPECT_LT(bends / kSeeds, 0.015);
}

// The receiver's noise read beyond the stretch is the noise every step is weighed by, and then
// steps stand out by less: the 0.15 dB splice is listed in all but a seed or two, the straight fibre
// still shows nothing, and a receiver twice as noisy hides the splice.
TEST(ReadJointlyTest, WeighsStepsByTheReceiverNoiseReadBeyondTheStretch) {
  const SyntheticTraceSpec spec = MicrosecondLink();
  const SyntheticStep splice = spec.steps[2];
  const double level = BackscatterLevelDb(spec, splice.distanceKm);
  FibreReading receiver;
  receiver.powerNoise = PulseAveragedNoiseDb(spec, level) * PowerOfLevel(level);
  FibreReading noisier = receiver;
  noisier.powerNoise *= 2.0;
  SyntheticTraceSpec straight = spec;
  straight.steps.clear();
  int read = 0, hidden = 0, quiet = 0;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    const auto listed = [&](const StretchReadings& readings) {
      const std::optional<ScannedStep> step = StepNear(spec, readings.steps, splice.distanceKm);
      return step && std::fabs(step->loss - splice.lossDb) <= splice.lossDb / 3.0;
    };
    read += listed(Read(spec, seed, {}, receiver)) ? 1 : 0;
    hidden += listed(Read(spec, seed, {}, noisier)) ? 0 : 1;
    quiet += Read(straight, seed, {}, receiver).steps.empty() ? 1 : 0;
  }
  EXPECT_GE(read, kSeeds - 2);
  EXPECT_GE(hidden, kSeeds / 2);
  EXPECT_GE(quiet, kSeeds - kSeedsThatMayMiss);
}

void ExpectSameStep(const ScannedStep& a, const ScannedStep& b) {
  EXPECT_EQ(a.at, b.at);
  EXPECT_EQ(a.loss, b.loss);
  EXPECT_EQ(a.sigma, b.sigma);
  EXPECT_EQ(a.windowSamples, b.windowSamples);
}

// A stretch read for its fibre first, as the reconciliation reads every short stretch before their
// steps, reads its steps exactly as a reading afresh does: with its own noise, where the first
// reading's search is taken over, with the receiver's noise and a slope to lean on, where it is not.
TEST(ReadJointlyTest, AStretchReadForItsFibreFirstReadsItsStepsAsAReadingAfresh) {
  const SyntheticTraceSpec spec = MicrosecondLink();
  const int p = PulseSamples(spec);
  const double level = BackscatterLevelDb(spec, spec.steps[2].distanceKm);
  FibreReading elsewhere{{spec.slopeDbPerKm * spec.spacingKm, std::pow(0.02 * spec.spacingKm, 2.0)}};
  elsewhere.powerNoise = PulseAveragedNoiseDb(spec, level) * PowerOfLevel(level);
  const FibreReading slopeOnly{elsewhere.slope};
  std::vector<int> places;
  for (const SyntheticStep& step : spec.steps) places.push_back(SampleAt(spec, step.distanceKm));
  for (std::uint32_t seed = 1; seed <= 5; ++seed) {
    SyntheticTraceSpec seeded = spec;
    seeded.seed = seed;
    const std::vector<TracePoint> trace = MakeSyntheticTrace(seeded);
    const int first = SampleAt(spec, kFromKm);
    const int last = SampleAt(spec, kToKm);
    for (const FibreReading& fibre : {FibreReading{}, slopeOnly, elsewhere}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", receiver noise " << fibre.powerNoise);
      JointReading joint(trace, first, last, p);
      const FibreReading own = joint.Fibre();
      EXPECT_GT(own.slope.variance, 0.0);
      EXPECT_GT(own.powerNoise, 0.0);
      const StretchReadings after = joint.Read(places, kThresholdDb, fibre);
      const StretchReadings afresh = ReadJointly(trace, first, last, p, places, kThresholdDb, fibre);
      ASSERT_EQ(after.steps.size(), afresh.steps.size());
      for (std::size_t i = 0; i < after.steps.size(); ++i) ExpectSameStep(after.steps[i], afresh.steps[i]);
      ASSERT_EQ(after.atPlaces.size(), afresh.atPlaces.size());
      for (std::size_t i = 0; i < after.atPlaces.size(); ++i) {
        EXPECT_EQ(after.atPlaces[i].kind, afresh.atPlaces[i].kind);
        ExpectSameStep(after.atPlaces[i].atPlace, afresh.atPlaces[i].atPlace);
        ExpectSameStep(after.atPlaces[i].placed, afresh.atPlaces[i].placed);
      }
    }
  }
}

TEST(ReadJointlyTest, StretchesTooShortOrOutsideTheTraceGiveNothing) {
  const SyntheticTraceSpec spec = MicrosecondLink();
  const std::vector<TracePoint> trace = MakeSyntheticTrace(spec);
  const int p = PulseSamples(spec);
  const int n = static_cast<int>(trace.size());
  const std::vector<int> places = {600};
  for (const auto& [first, last] : {std::pair{500, 500 + 4 * p}, std::pair{900, 100}, std::pair{n - 10, n + 500}}) {
    const StretchReadings readings = ReadJointly(trace, first, last, p, places, kThresholdDb);
    EXPECT_TRUE(readings.steps.empty());
    ASSERT_EQ(readings.atPlaces.size(), places.size());
    EXPECT_EQ(readings.atPlaces[0].kind, PlaceReading::Kind::Unread);
    const FibreReading fibre = JointReading(trace, first, last, p).Fibre();
    EXPECT_EQ(fibre.slope.variance, 0.0);
    EXPECT_EQ(fibre.powerNoise, 0.0);
  }
}

}  // namespace
