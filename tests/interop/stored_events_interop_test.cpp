// Trace Reanalysis of every sample file with its own settings, judged by what the trace shows: the
// clear non-reflective events the instrument stored are found again, the end lies where the stored
// end lies, and nothing is listed where the trace shows neither a step nor a peak. Each check runs
// over every file and names each file it fails on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/event_list_helpers.h"
#include "analysis_state.h"
#include "document/display_model.h"
#include "document/display_state.h"
#include "document/otdr_doc.h"
#include "measure/analysis_settings.h"
#include "measure/trace_reanalysis.h"
#include "platform/path_util.h"
#include "reanalysed_rows.h"
#include "sample_files.h"
#include "shown_events.h"
#include "trace/trace_conversions.h"

namespace {

using lumivane::test::ListedEvent;
using lumivane::test::SampleSorFiles;
using lumivane::test::TraceSamples;

// What a technician calls a clear event: a step of 0.25 dB or more, 20 m or more from any other and
// from the user's zero, where the launch reflects whether or not the file lists it.
constexpr double kClearStepDb = 0.25;
constexpr double kClearSpacingKm = 0.020;
constexpr double kFoundLossToleranceDb = 0.1;
// A step is found again within its own transition: a pulse length, and never less than 5 m, over
// which short pulses and the receiver spread it.
constexpr double kMinFoundReachKm = 0.005;

// The trace as the engine reads it, and where its events lie in it.
struct Trace {
  TraceSamples shown;
  double spacingKm = 0.0;

  int Samples(double km) const { return std::max(1, static_cast<int>(std::lround(km / spacingKm))); }
};

Trace TraceOf(const COtdrDoc& doc) {
  const SorRecord& record = doc.m_SorRecord;
  const SorTraceData& first = record.DataPts.Traces[0];
  Trace t;
  t.spacingKm = doc.m_dFibreLengthKm / std::max(1, doc.m_nPointCount - 1);
  const int m = std::min<int>(StoredPointCount(first), doc.m_nPointCount);
  for (int i = 0; i < m; ++i) {
    t.shown.points.push_back({static_cast<float>(i * t.spacingKm),
                              static_cast<float>(-SampleToDb(first.Samples[i], first.ScaleFactor))});
  }
  t.shown.pulseSamples = std::max(1, static_cast<int>(doc.m_FibreParams.PulseWidth / 10000.0 / t.spacingKm));
  return t;
}

std::vector<ListedEvent> ListedEvents(const COtdrDoc& doc) {
  std::vector<ListedEvent> events;
  for (int i = 0; i < std::clamp(doc.m_nEventCount, 0, kMaxEventRows); ++i) {
    const EventRow& row = doc.m_EventRows[static_cast<std::size_t>(i)];
    const SorKeyEvent& key = doc.m_SorRecord.KeyEvents.Events[static_cast<std::size_t>(i)];
    events.push_back({row.Type, TimeToIndex(key.TimeOfFlight, doc.m_SorRecord), row.Distance, row.SpliceLoss});
  }
  return events;
}

bool Clear(const std::vector<ListedEvent>& stored, const ListedEvent& e) {
  if (e.type != kEventNonReflective || std::fabs(e.loss) < kClearStepDb || std::fabs(e.km) < kClearSpacingKm) return false;
  return std::none_of(stored.begin(), stored.end(), [&](const ListedEvent& other) {
    return &other != &e && std::fabs(other.km - e.km) < kClearSpacingKm;
  });
}

const ListedEvent* EndOf(const std::vector<ListedEvent>& events) {
  const auto end = std::find_if(events.begin(), events.end(), [](const ListedEvent& e) { return e.type == kEventEnd; });
  return end == events.end() ? nullptr : &*end;
}

struct Reanalysed {
  std::string name;
  std::vector<ListedEvent> stored;
  std::vector<ListedEvent> found;
  Trace trace;
  double pulseKm = 0.0;
  double toleranceKm = 0.0;  // for the end: a pulse length, at least 2 m
};

Reanalysed Reanalyse(const std::string& name) {
  lumivane::test::ResetAnalysisState();
  auto doc = std::make_unique<COtdrDoc>();
  Reanalysed r;
  r.name = name;
  const std::string path = lumivane::JoinPath(lumivane::test::SampleDir(), name);
  EXPECT_EQ(doc->OpenTraceFile(path, kSorFileKind, doc->m_SorRecord), 1) << name;
  const DisplayModelInputs inputs{.distanceCorrection = doc->m_SorRecord.UserName.DistanceCorrection};
  LoadDisplayModel(kSorFileKind, doc->m_SorRecord, inputs, doc->DisplayModelMembers());
  r.stored = ListedEvents(*doc);
  EXPECT_EQ(ReanalyzeDocument(*doc, PrefillAnalysisSettings(doc->m_FibreParams)), ReanalysisOutcome::Done) << name;
  r.found = ListedEvents(*doc);
  r.trace = TraceOf(*doc);
  r.pulseKm = doc->m_FibreParams.PulseWidth / 10000.0;
  r.toleranceKm = lumivane::test::PlaceTolerance(doc->m_FibreParams);
  return r;
}

// Every sample file reanalysed once for the tests of this file.
const std::vector<Reanalysed>& AllReanalysed() {
  static const std::vector<Reanalysed> all = [] {
    std::vector<Reanalysed> files;
    for (const auto& file : SampleSorFiles()) files.push_back(Reanalyse(file.name));
    return files;
  }();
  return all;
}

// Names the files a check failed on, each with what failed, and fails the test once per file.
class FailingFiles {
 public:
  void Fail(const std::string& file, const std::string& what) { failures_.push_back(file + ": " + what); }

  ~FailingFiles() {
    for (const std::string& failure : failures_) ADD_FAILURE() << failure;
  }

 private:
  std::vector<std::string> failures_;
};

class StoredEventsInterop : public lumivane::test::SampleReanalysisTest {};

TEST_F(StoredEventsInterop, ReanalysisFindsTheClearStoredStepsAgain) {
  FailingFiles failing;
  for (const Reanalysed& r : AllReanalysed()) {
    int clear = 0, foundAgain = 0;
    for (const ListedEvent& s : r.stored) {
      // The reanalysis starts at the user's zero: a step in front of it lies outside what it analyses.
      if (!Clear(r.stored, s) || s.km < 0.0) continue;
      ++clear;
      const bool found = std::any_of(r.found.begin(), r.found.end(), [&](const ListedEvent& f) {
        return std::fabs(f.km - s.km) <= std::max(r.pulseKm, kMinFoundReachKm) &&
               std::fabs(f.loss - s.loss) <= kFoundLossToleranceDb;
      });
      foundAgain += found ? 1 : 0;
      if (!found) failing.Fail(r.name, "stored step of " + std::to_string(s.loss) + " dB at " + std::to_string(s.km) + " km not found");
    }
    std::cout << r.name << ": " << foundAgain << " of " << clear << " clear stored steps found again\n";
  }
}

// Every reanalysis ends the fibre; where the file stores an End, at that End (a file may store none:
// its last event is then a reflection like any other).
TEST_F(StoredEventsInterop, ReanalysisEndsTheFibreAtTheStoredEnd) {
  FailingFiles failing;
  for (const Reanalysed& r : AllReanalysed()) {
    const ListedEvent* storedEnd = EndOf(r.stored);
    const ListedEvent* end = EndOf(r.found);
    if (end == nullptr) {
      failing.Fail(r.name, "no End");
      continue;
    }
    if (storedEnd != nullptr && std::fabs(end->km - storedEnd->km) > r.toleranceKm) {
      failing.Fail(r.name, "End at " + std::to_string(end->km) + " km, stored at " + std::to_string(storedEnd->km) + " km");
    }
    std::cout << r.name << ": end " << end->km << " km (stored "
              << (storedEnd != nullptr ? std::to_string(storedEnd->km) + " km" : "none") << ")\n";
  }
}

TEST_F(StoredEventsInterop, ReanalysisListsNothingTheTraceDoesNotShow) {
  FailingFiles failing;
  for (const Reanalysed& r : AllReanalysed()) {
    const int apart = r.trace.Samples(std::max(r.pulseKm, kMinFoundReachKm));
    int unshown = 0;
    for (std::size_t i = 1; i < r.found.size(); ++i) {
      const ListedEvent& f = r.found[i];
      if (ShowsEvent(r.trace.shown, f, r.stored, r.found, apart)) continue;
      ++unshown;
      failing.Fail(r.name, "event " + std::to_string(i) + " at " + std::to_string(f.km) + " km (" +
                               std::to_string(f.loss) + " dB), where the trace shows neither a step nor a peak");
    }
    std::cout << r.name << ": " << unshown << " of " << std::max<std::size_t>(r.found.size(), 1) - 1
              << " events not shown by the trace\n";
    for (const ListedEvent& f : r.found) {
      std::cout << "  type " << f.type << " at " << f.km << " km (sample " << f.sample << "), loss " << f.loss << "\n";
    }
  }
}

}  // namespace
