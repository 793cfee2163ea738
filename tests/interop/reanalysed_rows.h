#pragma once
// The event rows a reanalysis leaves in the document, how far apart two places of one event may lie
// when an instrument's table and the engine's are compared, and the fixture of the tests that
// reanalyse the sample files.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/otdr_doc.h"
#include "platform/message_sink.h"
#include "recording_message_sink.h"
#include "sample_files.h"
#include "vocabulary/text_table.h"

namespace lumivane::test {

inline std::vector<EventRow> Rows(const COtdrDoc& doc) {
  const int count = std::clamp(doc.m_nEventCount, 0, kMaxEventRows);
  return {doc.m_EventRows.begin(), doc.m_EventRows.begin() + count};
}

/// A pulse length (the pulse width in ns over 10,000, in km), and at least 2 m, since instruments
/// place an event to a few samples of their own.
inline double PlaceTolerance(const FibreParamsRecord& fibre) { return std::max(fibre.PulseWidth / 10000.0, 0.002); }

/// Skipped without sample files; the texts in the build's language, and every message the program
/// shows recorded instead.
class SampleReanalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_SAMPLES();
    InitLanguageTable();
    SelectLanguage(BUILD_LANGUAGE);
  }

  RecordingMessageSink sink;
  ScopedMessageSink scoped{sink};
};

}  // namespace lumivane::test
