// Damaged copies of every real file, written by rule over its blocks (damaged_variants.h), through
// File Open, Save, Save As, Batch Edit and an event edit. Each copy is refused, or opens with the
// damaged-file warning, or is read whole; nothing the format stores unsigned is shown negative; a
// copy opened with the warning saves, as it is and under another name, to a file that keeps every
// block it held byte for byte and warns again; a revision-1 copy whose trace is whole opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "damaged_variants.h"
#include "document/batch_edit.h"
#include "document/display_model.h"
#include "document/display_model_events.h"
#include "document/otdr_doc.h"
#include "document/trace_save.h"
#include "kept_blocks.h"
#include "map_following.h"
#include "panes/event_editing.h"
#include "panes/parameters_text.h"
#include "recording_message_sink.h"
#include "sample_files.h"
#include "shown_texts.h"
#include "sor_image_builder.h"
#include "sor/sor_crc.h"
#include "sor/sor_reader.h"
#include "sor/sor_text.h"
#include "temp_dir.h"
#include "trace/trace_conversions.h"
#include "vocabulary/length_unit.h"
#include "vocabulary/text_rows.h"
#include "vocabulary/text_table.h"

namespace {

using lumivane::test::Bytes;
using lumivane::test::DamagedVariant;
using lumivane::test::TempDir;

enum class Outcome { Refused, Warned, Whole };

const char* NameOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::Refused: return "refused";
    case Outcome::Warned: return "warned";
    case Outcome::Whole: return "whole";
  }
  return "";
}

constexpr const char* kGarbling[] = {"identifier damaged", "body missing", " cut"};

/// Whether the copy of the variant begins every block with the name its entry gives: a block whose
/// identifier the damage garbled is kept as it was, the garbled identifier with it, so is what the file
/// holds of a block it ends inside of, and where a body is missing the reader may take another maker's
/// block behind it for the missing one, as the copy keeps it.
bool IdentifiersWhole(const DamagedVariant& variant) {
  return std::none_of(std::begin(kGarbling), std::end(kGarbling),
                      [&](const char* damage) { return variant.name.find(damage) != std::string::npos; });
}

bool Holds(const Bytes& image, const Bytes& body) {
  return std::search(image.begin(), image.end(), body.begin(), body.end()) != image.end();
}

/// Every piece of a block `image` holds, where its map or the reader places it, that `saved` lost.
std::vector<std::string> PiecesLost(const Bytes& image, const Bytes& saved) {
  const auto read = std::make_unique<SorRecord>();
  if (ReadSorImage(image, *read) != SorReadResult::kOk) return {"unreadable"};
  return lumivane::test::BlockPiecesNotKept(*read, saved, {});
}

class DamagedVariantsInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_SAMPLES();
    InitLanguageTable();
    SelectLanguage(LanguageColumn::English);
    ResetLengthUnit();
  }

  /// Opens `path` as File Open does, the display model built; what came of it.
  Outcome Open(const std::string& path) {
    doc_ = std::make_unique<COtdrDoc>();
    sink_.Clear();
    if (doc_->OpenTraceFile(path, kSorFileKind, doc_->m_SorRecord) != 1) return Outcome::Refused;
    LoadDisplayModel(kSorFileKind, doc_->m_SorRecord, DisplayModelInputs{doc_->m_SorRecord.UserName.DistanceCorrection},
                     doc_->DisplayModelMembers());
    const std::vector<std::string> messages = sink_.MessageTexts();
    EXPECT_TRUE(messages.empty() || messages == std::vector<std::string>{g_CurrentStrings[TextRow::FileDamaged]})
        << (messages.empty() ? "" : messages.front());
    return messages.empty() ? Outcome::Whole : Outcome::Warned;
  }

  /// The Parameters pane shows no unsigned value of the file as a negative number.
  void ExpectNothingUnsignedNegative() {
    for (const PaneLine& line : ParametersLines(*doc_, kLengthUnits[0])) {
      const bool unsignedField = line.label == g_CurrentStrings[89] || line.label == g_CurrentStrings[91];
      if (unsignedField) {
        EXPECT_EQ(line.value.find('-'), std::string::npos) << line.label << line.value;
      }
    }
  }

  bool SaveAs(const std::string& path) {
    SaveEnvironment env;
    env.chooseSaveAsPath = [&path] { return std::optional<SaveAsChoice>(SaveAsChoice{path, false}); };
    return OnFileSaveAs(*doc_, env);
  }

  /// A warned copy saved as it is and under another name: each save keeps every block the copy held
  /// under a map that places each where it stands, and opens again with the warning, unless the save
  /// writes anew what holds the damage.
  void ExpectSavesKeepTheBlocks(const DamagedVariant& variant) {
    const std::string copy = dir_.Path("warned copy.sor");
    const bool named = IdentifiersWhole(variant);
    for (const bool saveAs : {false, true}) {
      SCOPED_TRACE(saveAs ? "Save As" : "Save");
      const std::string path = dir_.WriteFile("warned.sor", variant.image);
      ASSERT_EQ(Open(path), Outcome::Warned);
      ASSERT_TRUE(saveAs ? SaveAs(copy) : OnFileSave(*doc_, {}));
      const std::string saved = saveAs ? copy : path;
      const Bytes bytes = TempDir::ReadFile(saved);
      for (std::size_t i = 0; i < variant.kept.size(); ++i) EXPECT_TRUE(Holds(bytes, variant.kept[i])) << "block " << i;
      EXPECT_EQ(PiecesLost(variant.image, bytes), std::vector<std::string>{});
      EXPECT_EQ(lumivane::test::MapFollowingFaults(bytes, named), std::vector<std::string>{});
      const Outcome reopened = Open(saved);
      if (variant.saveMayMend) {
        EXPECT_NE(reopened, Outcome::Refused);
      } else {
        EXPECT_EQ(reopened, Outcome::Warned);
      }
    }
  }

  TempDir dir_;
  lumivane::test::RecordingMessageSink sink_;
  lumivane::ScopedMessageSink scoped_{sink_};
  std::unique_ptr<COtdrDoc> doc_;
};

TEST_F(DamagedVariantsInterop, EachVariantIsRefusedWarnedOrWholeAndItsSavesKeepItsBlocks) {
  std::map<Outcome, int> counts;
  lumivane::test::ForEachSampleFile([&](const lumivane::test::SampleFile& file) {
    const bool revision1 = !IsSorV2(file.bytes);
    for (const DamagedVariant& variant : lumivane::test::DamagedVariants(file.bytes)) {
      SCOPED_TRACE(file.name + ": " + variant.name);
      const std::string path = dir_.WriteFile("variant.sor", variant.image);
      const Outcome outcome = Open(path);
      ++counts[outcome];
      if (outcome == Outcome::Refused) std::printf("refused: %s: %s\n", file.name.c_str(), variant.name.c_str());
      if (revision1 && variant.traceWhole) {
        EXPECT_NE(outcome, Outcome::Refused);
      }
      if (outcome == Outcome::Refused) continue;
      ExpectNothingUnsignedNegative();
      if (outcome == Outcome::Whole) {
        const std::string copy = dir_.Path("whole copy.sor");
        ASSERT_TRUE(SaveAs(copy));
        EXPECT_EQ(lumivane::test::BlocksNotKept(variant.image, TempDir::ReadFile(copy)), std::vector<std::string>{});
        EXPECT_EQ(PiecesLost(variant.image, TempDir::ReadFile(copy)), std::vector<std::string>{});
        EXPECT_EQ(lumivane::test::MapFollowingFaults(TempDir::ReadFile(copy), IdentifiersWhole(variant)),
                  std::vector<std::string>{});
        continue;
      }
      ExpectSavesKeepTheBlocks(variant);
    }
  });
  std::string summary;
  for (const auto& [outcome, count] : counts) summary += std::string(NameOf(outcome)) + " " + std::to_string(count) + "  ";
  RecordProperty("outcomes", summary);
  std::printf("damaged variants: %s\n", summary.c_str());
}

/// A copy with a block of the standard padded behind its fields opens silently, shows what the file
/// shows, and its saves keep the padded block byte for byte and open silently again.
TEST_F(DamagedVariantsInterop, APaddedBlockOpensSilentlyShowsTheFilesValuesAndItsSavesKeepIt) {
  int padded = 0;
  lumivane::test::ForEachSampleFile([&](const lumivane::test::SampleFile& file) {
    const std::string soundPath = dir_.WriteFile("sound.sor", file.bytes);
    if (Open(soundPath) != Outcome::Whole) return;
    const std::vector<std::string> shown = lumivane::test::TableAndTotalsShown(*doc_);
    for (const lumivane::test::PaddedVariant& variant : lumivane::test::PaddedVariants(file.bytes)) {
      SCOPED_TRACE(file.name + ": " + variant.name);
      ++padded;
      const std::string path = dir_.WriteFile("padded.sor", variant.image);
      EXPECT_EQ(Open(path), Outcome::Whole);
      EXPECT_EQ(lumivane::test::TableAndTotalsShown(*doc_), shown);
      const std::string copy = dir_.Path("padded copy.sor");
      for (const bool saveAs : {false, true}) {
        SCOPED_TRACE(saveAs ? "Save As" : "Save");
        EXPECT_EQ(Open(path), Outcome::Whole);
        if (!(saveAs ? SaveAs(copy) : OnFileSave(*doc_, {}))) {
          ADD_FAILURE() << "not saved";
          continue;
        }
        const std::string saved = saveAs ? copy : path;
        EXPECT_TRUE(Holds(TempDir::ReadFile(saved), variant.body));
        EXPECT_EQ(Open(saved), Outcome::Whole);
        EXPECT_EQ(lumivane::test::TableAndTotalsShown(*doc_), shown);
      }
    }
  });
  std::printf("padded variants: %d\n", padded);
  EXPECT_GT(padded, 0);
}

/// Batch Edit of a warned revision-2 copy changes its operator and keeps every other block it held.
TEST_F(DamagedVariantsInterop, BatchEditOfAWarnedVariantKeepsEveryOtherBlock) {
  int edited = 0;
  lumivane::test::ForEachSampleFile([&](const lumivane::test::SampleFile& file) {
    if (!IsSorV2(file.bytes)) return;
    for (const DamagedVariant& variant : lumivane::test::DamagedVariants(file.bytes)) {
      SCOPED_TRACE(file.name + ": " + variant.name);
      const std::string path = dir_.WriteFile("batch.sor", variant.image);
      if (Open(path) != Outcome::Warned) continue;
      BatchEditSpec spec;
      spec.changeOperator = true;
      spec.operatorName = u"OPERATOR-7";
      const auto failures = RunBatchEdit(*doc_, dir_.path().string(), {"batch.sor"}, spec);
      if (!failures.empty()) continue;  // Batch Edit takes only files whose map and blocks are whole
      ++edited;
      const Bytes saved = TempDir::ReadFile(path);
      // The edit replaces GenParams, whether its identifier is damaged or not.
      const std::string_view enParams = "enParams";
      for (const Bytes& body : variant.kept) {
        if (body.size() > enParams.size() && std::equal(enParams.begin(), enParams.end(), body.begin() + 1)) continue;
        EXPECT_TRUE(Holds(saved, body));
      }
      ASSERT_NE(Open(path), Outcome::Refused);
      EXPECT_EQ(std::u16string(SorTextView(doc_->m_SorRecord.GenParams.Operator)), u"OPERATOR-7");
    }
  });
  EXPECT_GT(edited, 0);
}

/// A key-event count that disagrees with the events the block holds: every event it holds is shown,
/// and deleting one of them saves every other one, those the count left out included.
TEST_F(DamagedVariantsInterop, AnEventEditOfAVariantWhoseCountDisagreesKeepsEveryOtherEvent) {
  lumivane::test::ForEachSampleFile([&](const lumivane::test::SampleFile& file) {
    const std::string soundPath = dir_.WriteFile("sound.sor", file.bytes);
    ASSERT_NE(Open(soundPath), Outcome::Refused);
    const int held = doc_->m_nEventCount;
    if (held < 3) return;
    for (const DamagedVariant& variant : lumivane::test::DamagedVariants(file.bytes)) {
      if (variant.name.find("KeyEvents event count") == std::string::npos) continue;
      SCOPED_TRACE(file.name + ": " + variant.name);
      const std::string path = dir_.WriteFile("events.sor", variant.image);
      ASSERT_EQ(Open(path), Outcome::Warned);
      ASSERT_EQ(doc_->m_nEventCount, held);
      ASSERT_TRUE(DeleteEvent(*doc_, 1));
      ASSERT_TRUE(OnFileSave(*doc_, {}));
      ASSERT_NE(Open(path), Outcome::Refused);
      EXPECT_EQ(doc_->m_nEventCount, held - 1);
    }
  });
}

}  // namespace
