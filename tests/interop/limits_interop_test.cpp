// Pass/fail limits as a technician sets them, on every real file: after the limits file is written,
// a document started afresh from it ticks the same boxes and colours the same cells; a limits file
// written before the ticks were kept judges the limits it gives a value.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "measure/pass_fail_check.h"
#include "measure/pass_fail_document.h"
#include "measure/pass_fail_verdict.h"
#include "panes/event_table_cells.h"
#include "panes/trace_values.h"
#include "sample_documents.h"
#include "sample_files.h"
#include "vocabulary/length_unit.h"

namespace {

// Only Splice Loss 0.2 dB and Link Loss 5 dB ticked; the other four boxes left as they open.
constexpr LimitChecks kTicked = {1, 0, 0, 0, 1, 0};

// What a trace shows judged: the failing cells of each event row, the link loss and the link ORL.
struct Judged {
  std::vector<std::uint32_t> cells;
  bool linkLoss = false;
  bool linkOrl = false;
  friend bool operator==(const Judged&, const Judged&) = default;
};

class LimitsInterop : public lumivane::test::SampleDocumentTest {
 protected:
  std::string Folder() const { return folder.path().string(); }

  static Judged JudgedOf(const COtdrDoc& doc) {
    Judged judged;
    for (const EventTableRowView& row : ComputeEventTable(doc, g_LengthUnitFactor).rows) {
      judged.cells.push_back(row.failedColumns);
    }
    const LinkLimitFails link =
        JudgeLinkLimits(doc.m_LinkSummary, doc.m_PassFailThresholds, doc.m_PassFailThresholds.MeasuredLinkOrl);
    judged.linkLoss = link.linkLoss;
    judged.linkOrl = link.linkOrl;
    return judged;
  }
};

TEST_F(LimitsInterop, TheLimitsTickedAreTheLimitsJudgedAfterARestart) {
  SKIP_WITHOUT_SAMPLES();
  const std::string iniPath = PassFailIniPath(Folder());
  for (const auto& file : lumivane::test::SampleSorFiles()) {
    SCOPED_TRACE(file.name);
    std::filesystem::remove(iniPath);
    const auto doc = Open(file.name);
    if (doc == nullptr) {
      ADD_FAILURE() << file.name << " does not open";
      continue;
    }
    PassFailDialogValues values = PreparePassFailDialog(*doc, Folder());
    values.limits[kLimitSpliceLoss] = "0.2";
    values.limits[kLimitLinkLoss] = "5";
    values.checks = kTicked;
    ASSERT_EQ(ApplyPassFailDialog(*doc, values), lumivane::IniWriteOutcome::Written) << file.name;
    UpdateTraceValues(*doc, nullptr, 0, Folder());
    const Judged set = JudgedOf(*doc);
    // Only what was ticked is judged: no Attn., Refl. or other cell against a limit left at 0.
    for (std::size_t r = 0; r < set.cells.size(); ++r) {
      EXPECT_EQ(set.cells[r] & ~(1u << kColInsertionLoss), 0u) << file.name << " row " << r + 1;
    }
    EXPECT_FALSE(set.linkOrl) << file.name;

    const auto restarted = Open(file.name);
    ASSERT_NE(restarted, nullptr) << file.name;
    EXPECT_EQ(PreparePassFailDialog(*restarted, Folder()).checks, kTicked) << file.name << " after a restart";
    EXPECT_TRUE(JudgedOf(*restarted) == set) << file.name << " after a restart";

    // The same limits in a file from before the ticks were kept: its non-zero limits are judged.
    folder.WriteFile(kPassFailIniName, "[" + values.wavelength +
                                           "]\nSplice Loss=0.200\nConnector Loss=0.000\nEvent Relf=0.000\n"
                                           "Event Atte=0.000\nLink  Loss=5.000\nLink ORL=0.000\n");
    const auto older = Open(file.name);
    ASSERT_NE(older, nullptr) << file.name;
    EXPECT_EQ(PreparePassFailDialog(*older, Folder()).checks, kTicked) << file.name << " with a file without ticks";
    EXPECT_TRUE(JudgedOf(*older) == set) << file.name << " with a file without ticks";
  }
}

}  // namespace
