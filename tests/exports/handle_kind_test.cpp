// A withholding-kind document given to the exports that serve CFDI documents only: each is
// turned away with one line in that document's log and changes nothing else in it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/document_registry.h"
#include "document/timbrado_base.h"
#include "export_probes.h"
#include "support/test_support.h"

namespace flnx {
namespace {

using timbrado::TimbradoBase;

// Counts occurrences of part in text. The search restarts one character after each match, so
// overlapping matches count too.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

TEST(HandleKind, CfdiExportsTurnAWithholdingDocumentAway) {
  test::TempDir dir;
  // A withholding-kind document, registered by hand; its address serves as the handle.
  auto head = std::make_unique<TimbradoBase>();
  head->Construct(2, "2.0", dir / "ret.log", timbrado::kKindRetenciones);
  timbrado::RegisterDocument(head.get());
  auto handle = reinterpret_cast<FLNX_HANDLE>(head.get());
  const std::string before = head->Log.GetLogText();

  std::size_t cfdiOnly = 0;
  for (std::size_t i = 0; i < flnx_probe_count; ++i) {
    // Probes whose document_kind is 1 stand for the exports that serve CFDI documents only.
    if (flnx_probes[i].document_kind != 1) continue;
    ++cfdiOnly;
    flnx_probes[i].call(handle);
  }
  ASSERT_GT(cfdiOnly, 0u) << "FLNX_Free at least serves CFDI documents only";

  // The document must still be registered, since FLNX_Free is among the probes.
  ASSERT_EQ(timbrado::FindDocument(handle), head.get()) << "FLNX_Free must not release it";
  const std::string after = head->Log.GetLogText();
  ASSERT_EQ(after.compare(0, before.size(), before), 0);
  const std::string added = after.substr(before.size());
  // Exactly one new line per probe, each ending with the wrong-kind refusal. The result code stays
  // 0 and the document is not aborted.
  EXPECT_EQ(Count(added, "\n"), cfdiOnly) << added;
  EXPECT_EQ(Count(added, ") Operacion descartada. El handle es de otro tipo de documento|*|\n"),
            cfdiOnly)
      << added;
  EXPECT_EQ(head->State.ResultCode, 0);
  EXPECT_FALSE(head->State.Aborted);

  // The test registered the document itself, so it unregisters it before releasing it.
  timbrado::UnregisterDocument(head.get());
  head->Free();
}

}  // namespace
}  // namespace flnx
