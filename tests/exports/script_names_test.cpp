// The script runner's name table as generated from the export table: the two halves mirror each
// other, no name and value count occurs twice, a row runs its entry point, and every document row
// carries the kind of document its entry point serves.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/document_registry.h"
#include "document/timbrado_base.h"
#include "exports/script_names.h"
#include "flnx/flnx.h"
#include "support/test_support.h"

namespace flnx::exports {
namespace {

// Maps a short name to its long twin by prefix alone: "FLNXRET_Free" drops its 8 prefix characters
// and becomes "Retenciones_Free", and any other name drops 5 characters, so "FLNX_NewWithLog"
// becomes "Folionix_NewWithLog". It relies on the name starting with one of the two prefixes,
// which the first test checks for each short row.
std::string LongForm(const std::string& shortName) {
  if (shortName.rfind("FLNXRET_", 0) == 0) return "Retenciones_" + shortName.substr(8);
  return "Folionix_" + shortName.substr(5);
}

// A linear search in which a row matches only when both the name and the value count agree,
// because one name may appear with different counts. It returns the first such row, or nullptr
// when there is none.
const ScriptName* Find(std::span<const ScriptName> half, const std::string& name,
                       std::uint32_t count) {
  for (const auto& row : half)
    if (row.name == name && row.valueCount == count) return &row;
  return nullptr;
}

TEST(ScriptNames, HalvesMirrorEachOtherAndNoNameRepeats) {
  // Shared by both halves, so a name and count pair repeated within either half fails its insert.
  std::set<std::pair<std::string, std::uint32_t>> seen;
  for (const auto& row : ScriptNamesShort()) {
    const std::string name = row.name;
    EXPECT_TRUE(name.rfind("FLNX_", 0) == 0 || name.rfind("FLNXRET_", 0) == 0) << name;
    EXPECT_TRUE(seen.insert({name, row.valueCount}).second) << name;
    // Each short row needs a long twin with the same count, entry point and call; long rows are
    // only checked for prefix and uniqueness below.
    const ScriptName* twin = Find(ScriptNamesLong(), LongForm(name), row.valueCount);
    ASSERT_NE(twin, nullptr) << name;
    EXPECT_EQ(twin->entryPoint, row.entryPoint) << name;
    EXPECT_EQ(twin->call, row.call) << name;
  }
  for (const auto& row : ScriptNamesLong()) {
    const std::string name = row.name;
    EXPECT_TRUE(name.rfind("Folionix_", 0) == 0 || name.rfind("Retenciones_", 0) == 0) << name;
    EXPECT_TRUE(seen.insert({name, row.valueCount}).second) << name;
  }
  // The long creation row must point at the short-prefix export, so documents created from scripts
  // carry brand 2.
  const ScriptName* create = Find(ScriptNamesLong(), "Folionix_NewWithLog", 2);
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->entryPoint, reinterpret_cast<const void*>(&FLNX_NewWithLog))
      << "long names run the short-prefix entry, so scripts always make brand 2 documents";
}

TEST(ScriptNames, RowsRunTheirEntryPoints) {
  test::TempDir dir;
  const ScriptName* create = Find(ScriptNamesShort(), "FLNX_NewWithLog", 2);
  const ScriptName* release = Find(ScriptNamesLong(), "Folionix_Free", 0);
  ASSERT_NE(create, nullptr);
  ASSERT_NE(release, nullptr);
  EXPECT_EQ(create->role, ScriptRole::Create);
  EXPECT_EQ(release->role, ScriptRole::Release);
  EXPECT_EQ(release->documentKind, 1);

  const std::string log = dir / "script.log";
  // Values are passed in the export's order, version then log path; the creation call gets a null
  // handle because there is no document yet.
  const char* values[] = {"4.0", log.c_str()};
  void* handle = create->call(nullptr, values);
  auto* doc = timbrado::FindDocument(handle);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->BrandCode, 2);
  // The call itself is logged, with each value between bars inside the |>| and |<| markers.
  EXPECT_NE(doc->Log.GetLogText().find("|>|FLNX_NewWithLog|4.0|" + log + "|<|\n"),
            std::string::npos);
  // The release row takes the handle and no values. Afterwards the registry no longer finds the
  // handle, and the log file ends with the CRLF-terminated results line.
  release->call(handle, nullptr);
  EXPECT_EQ(timbrado::FindDocument(handle), nullptr);
  EXPECT_NE(test::ReadBytes(log).find("|*|RESULTADOS|END|*|\r\n"), std::string::npos);
}

// The operations both kinds of document share; every other document statement serves one kind.
bool IsShared(const void* entryPoint) {
  // Built once, and compared by function address, so every name that reaches one of these entry
  // points counts as shared.
  static const std::set<const void*> shared = {
      reinterpret_cast<const void*>(&FLNX_SaveCurrentXML),  reinterpret_cast<const void*>(&FLNX_SetUserInfo),
      reinterpret_cast<const void*>(&FLNX_AddNameSpace),    reinterpret_cast<const void*>(&FLNX_SetAddendaText),
      reinterpret_cast<const void*>(&FLNX_SetAddendaXml),   reinterpret_cast<const void*>(&FLNX_SaveCadena),
      reinterpret_cast<const void*>(&FLNX_ProcesaDocumento), reinterpret_cast<const void*>(&FLNX_ProcesaDocumentoSSL)};
  return shared.count(entryPoint) != 0;
}

// The kinds as the entry points themselves behave: given a document of the other kind, a row's
// entry point turns it away (it aborts the document; AddRetencion_cfdi40 only logs), which is
// what the runner spares a script by skipping such statements.
TEST(ScriptNames, EveryDocumentRowCarriesTheKindItsEntryPointServes) {
  // Runs each entry point against the other kind only once, even when it appears under several
  // names across both halves.
  std::set<const void*> checked;
  // Indexed by documentKind, which is bounds-checked to 0..2 before it is used.
  std::size_t perKind[3] = {};
  for (auto half : {ScriptNamesShort(), ScriptNamesLong()}) {
    for (const auto& row : half) {
      const std::string name = row.name;
      const bool withholding = name.rfind("FLNXRET_", 0) == 0 || name.rfind("Retenciones_", 0) == 0;
      if (row.role == ScriptRole::Release) {
        EXPECT_EQ(row.documentKind, withholding ? 2 : 1) << name;
        continue;
      }
      if (row.role != ScriptRole::Document) continue;
      ASSERT_GE(row.documentKind, 0);
      ASSERT_LE(row.documentKind, 2);
      ++perKind[row.documentKind];
      if (IsShared(row.entryPoint)) {
        EXPECT_EQ(row.documentKind, 0) << name << " serves both kinds";
        continue;
      }
      EXPECT_EQ(row.documentKind, withholding ? 2 : 1) << name << " is left at either kind";
      // A kind-0 row here has already failed the check above, so it is not run.
      if (row.documentKind == 0 || !checked.insert(row.entryPoint).second) continue;

      const bool cfdiRow = row.documentKind == 1;
      // Creates a document of the opposite kind: CFDI rows get a withholding 2.0 document, and
      // withholding rows get a CFDI 4.0 one.
      FLNX_HANDLE other = cfdiRow ? FLNXRET_NewWithLog("2.0", "") : FLNX_NewWithLog("4.0", "");
      auto* doc = timbrado::FindDocument(other);
      // Forty empty strings serve as the values for any row taking up to forty.
      const std::vector<const char*> empty(40, "");
      // Only log text written after this offset counts as coming from this call.
      const std::size_t before = doc->Log.GetLogText().size();
      row.call(other, empty.data());
      const bool logged = doc->Log.GetLogText().find("|*|", before) != std::string::npos;
      EXPECT_TRUE(doc->State.Aborted || (name == "FLNX_AddRetencion_cfdi40" && logged))
          << name << " took a document of the other kind";
      cfdiRow ? FLNXRET_Free(other) : FLNX_Free(other);
    }
  }
  // Counts rows, not distinct entry points, across both halves.
  EXPECT_EQ(perKind[0], 57u) << "the shared operations under all their names";
  EXPECT_GT(perKind[1], 0u);
  EXPECT_GT(perKind[2], 0u);
}

}  // namespace
}  // namespace flnx::exports
