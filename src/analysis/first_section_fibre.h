#pragma once
// The fibre of the first section: the stretch of trace between the launch and the first event that
// holds backscatter only, clear of the launch's reflection, its saturated plateau, its fall and its
// pulse's trailing edge, and of the first event's own pulse and of any step or reflection the table
// does not list in front of it.
#include <optional>
#include <span>
#include <utility>

#include "sor/sor_record.h"

/// The samples of the first section's fibre: in the section from the user's zero (or a launch
/// before it) to the first event behind it (the first stored event where the file has no Start row),
/// the first run of stretches that lie on one line of fibre, behind the launch's plateau, fall and
/// pulse tail, up to a pulse length in front of the first reflection or step the trace shows, listed
/// or not. None where no such run is left (a first event inside the launch's dead zone) or the file
/// has no such event.
std::optional<std::pair<int, int>> FirstSectionFibre(const SorRecord& record, int count, std::span<const double> samples);

/// The attenuation (dB/km) of the line through samples `a` .. `b`; none where the samples hold no
/// line or no length.
std::optional<double> FittedAttenuation(int a, int b, const SorRecord& record, int count, std::span<const double> samples);

/// The attenuation (dB/km) of the first section's fibre (FirstSectionFibre); none where the section
/// holds no fibre, or a stretch too short or too noisy to tell one fibre's attenuation from
/// another's, or one that gains.
std::optional<double> FirstSectionAttenuation(const SorRecord& record, int count, std::span<const double> samples);
