// Creation of CFDI documents (accepted and refused versions, the trace line of the creation),
// release, and the settings that act on the head alone.
#include <gtest/gtest.h>

#include <string>

#include "document/document_registry.h"
#include "document/document_settings.h"
#include "document/results.h"
#include "document_test_util.h"
#include "support/test_support.h"

namespace flnx::timbrado {
namespace {

using test::Lines;
using test::NewDocument;
using test::ReadBytes;
using test::TempDir;

// Only the exact text "4.0" is accepted; a leading or trailing blank, "4.00" and the empty string
// are refused, yet a document is still created and registered so its results and log can be read.
TEST(CfdiCreation, RefusedVersionsGiveAGatedDocument) {
  for (const char* version : {"3.3", "4.0 ", " 4.0", "4.00", ""}) {
    SCOPED_TRACE(std::string("version '") + version + "'");
    auto doc = NewDocument(version, "");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(FindDocument(doc.get()), doc.get());
    EXPECT_EQ(doc->State.ResultCode, -1);
    EXPECT_TRUE(doc->State.Aborted);
    EXPECT_TRUE(doc->IsGated());
    // Code -1 is stored, so index 1 gives its name FLNX_ERROR_UNKVER.
    EXPECT_EQ(GetValue(*doc, 1), "FLNX_ERROR_UNKVER");
    EXPECT_EQ(doc->State.StatusText, "Version no soportada en esta libreria");
    const std::string message =
        std::string("(FLNXNew) Operacion descartada. Version CFDI no soportada en esta libreria: ") +
        version;
    EXPECT_EQ(doc->State.AbortText, message);
    const auto lines = Lines(doc->Log.GetLogText());
    // Seven header lines, then the workflow line, the creation trace and the abort, in that order,
    // so the trace comes before the refusal.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[7], "|*|Instance|Workflow|*|");
    EXPECT_EQ(lines[8], "|>|FLNX_New|" + std::string(version) + "|<|");
    EXPECT_EQ(lines[9], "|*|Error.Abort|" + message + "|*|");
  }
}

// Whether a log path was given decides the traced entry name, FLNX_NewWithLog with the path or
// FLNX_New without it.
TEST(CfdiCreation, TraceNamesNewWithLogOnlyWithALogPath) {
  TempDir dir;
  auto withLog = NewDocument("4.0", dir / "a.log");
  auto inMemory = NewDocument("4.0", "");
  EXPECT_EQ(Lines(withLog->Log.GetLogText())[8], "|>|FLNX_NewWithLog|4.0|" + (dir / "a.log") + "|<|");
  EXPECT_EQ(Lines(inMemory->Log.GetLogText())[8], "|>|FLNX_New|4.0|<|");
  EXPECT_EQ(withLog->State.ResultCode, 0);
  EXPECT_FALSE(withLog->State.Aborted);
}

TEST(CfdiCreation, BrandCodeComesFromTheCreation) {
  auto legacy = NewDocument("4.0", "", 1);
  auto current = NewDocument("4.0", "", 2);
  EXPECT_EQ(legacy->BrandCode, 1);
  EXPECT_EQ(legacy->BrandTag, "Selvanix");
  EXPECT_EQ(current->BrandTag, "FLNX");
  // Kind 1 is the CFDI kind; only the brand comes from the caller.
  EXPECT_EQ(legacy->DocumentKind, 1);
}

// Releasing drops the document from the registry and still dumps its results: Free Workflow, Free
// Base, BEGIN, 21 results, END and the end tick add 26 lines to the earlier 10.
TEST(CfdiRelease, RefusedDocumentStillDumpsItsResults) {
  TempDir dir;
  auto doc = NewDocument("3.3", dir / "r.log");
  // The raw pointer is kept only to query the registry after release; it is never dereferenced.
  TimbradoBase* head = doc.get();
  doc.reset();
  EXPECT_EQ(FindDocument(head), nullptr);
  const auto lines = Lines(ReadBytes(dir / "r.log"));
  ASSERT_EQ(lines.size(), 10u + 26u);
  EXPECT_EQ(lines[10], "|*|Free|Workflow|*|\r");
  EXPECT_EQ(lines[11], "|*|Free|Base|*|\r");
  EXPECT_EQ(lines[13], "|*|RESULT_GET_DESCERROR|FLNX_ERROR_UNKVER|*|\r");
}

// The written file includes Save's own trace line and ends each line with "\r\n", so it is one
// byte per line longer than the memory text: 11 extra bytes for 11 lines.
TEST(DocumentSettings, SaveWritesTheWholeLogWithItsOwnTrace) {
  TempDir dir;
  auto doc = NewDocument("4.0", "");
  Save(*doc, dir / "saved.log");
  const std::string saved = ReadBytes(dir / "saved.log");
  const auto lines = Lines(saved);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "|*|Instance|Base|*|\r");
  EXPECT_EQ(lines[10], "|>|FLNX_Save|" + (dir / "saved.log") + "|<|\r");
  EXPECT_EQ(saved.size(), doc->Log.GetLogText().size() + lines.size());
}

// Saving onto the file the log already writes does not duplicate its text: there are still eleven
// lines, ending with a line break.
TEST(DocumentSettings, SaveOntoTheOwnLogKeepsTheSameText) {
  TempDir dir;
  auto doc = NewDocument("4.0", dir / "own.log");
  Save(*doc, dir / "own.log");
  const std::string before = ReadBytes(dir / "own.log");
  EXPECT_EQ(Lines(before).size(), 11u);
  EXPECT_EQ(before.back(), '\n');
}

// SetLogFile writes the whole log to the new file and deletes the old one; an empty path deletes
// the current file and keeps logging in memory.
TEST(DocumentSettings, SetLogFileMovesTheLogAndEmptyKeepsItInMemory) {
  TempDir dir;
  auto doc = NewDocument("4.0", dir / "first.log");
  SetLogFile(*doc, dir / "second.log");
  EXPECT_FALSE(test::PathExists(dir / "first.log"));
  const auto moved = Lines(ReadBytes(dir / "second.log"));
  EXPECT_EQ(moved.back(), "|>|FLNX_SetLogFile|" + (dir / "second.log") + "|<|\r");
  SetLogFile(*doc, "");
  EXPECT_FALSE(test::PathExists(dir / "second.log"));
  SetDllPath(*doc, "/opt/flnx");
  EXPECT_EQ(doc->State.DllPath, "/opt/flnx");
  EXPECT_EQ(Lines(doc->Log.GetLogText()).back(), "|>|FLNX_SetDllPath|/opt/flnx|<|");
}

}  // namespace
}  // namespace flnx::timbrado
