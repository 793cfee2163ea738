#pragma once
// Sample files opened as the program opens them, for the interop tests that read what a document
// shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/otdr_doc.h"
#include "recording_message_sink.h"
#include "temp_dir.h"

namespace lumivane::test {

/// The sample file `name` opened as the open path opens a file, with the values the panes and
/// printing share brought up to date as after its first broadcast (the pass/fail limits read from
/// `programFolder`); null when it does not open.
std::unique_ptr<COtdrDoc> OpenSampleDocument(const std::string& name, const std::string& programFolder);

/// English texts and the unit in km before and after each test, a program folder of its own and a
/// recorder in place of message boxes.
class SampleDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<COtdrDoc> Open(const std::string& name) { return OpenSampleDocument(name, folder.path().string()); }

  TempDir folder;
  RecordingMessageSink sink;
  ScopedMessageSink scoped{sink};
};

}  // namespace lumivane::test
