#pragma once
// How far the sweeps of the synthetic links reach: the seeds and placements each row is read at, and
// how many seeds must hold a finding.

// The sanitizer build reads two seeds at every other placement; the optimised build reads them all.
#ifdef LUMIVANE_WHOLE_SWEEPS
inline constexpr int kSeeds = 20;
inline constexpr int kPlacementStride = 1;
#else
inline constexpr int kSeeds = 2;
inline constexpr int kPlacementStride = 2;
#endif
// Placements from 15 dB under to 15 dB over where a link was made, 3 dB apart.
inline constexpr double kPlacementStepDb = 3.0;
inline constexpr double kPlacementReachDb = 15.0;
// One seed in twenty may miss a finding.
inline constexpr int kSeedsPerMiss = 20;

/// The seeds of a sweep that must hold each finding.
inline constexpr int SeedsThatMustHold() { return kSeeds - (kSeeds + kSeedsPerMiss - 1) / kSeedsPerMiss; }
