// Every export that takes a document, called on a CFDI document whose replaced root lacks a
// container the builders append to: a builder that needs the container refuses naming it, and no
// call ends in an internal error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "document/document_registry.h"
#include "document/timbrado_base.h"
#include "export_probes.h"
#include "support/test_support.h"

namespace flnx {
namespace {

struct Replacement {
  const char* what;
  const char* xml;
  const char* refusal;  // the end of the abort text of a builder that needs the missing container
  std::size_t builders;  // the exports of the builders that append to it, narrow and wide
};

TEST(MissingContainer, NoExportEndsInAnInternalErrorAfterAReplacement) {
  const Replacement replacements[] = {
      {"no cfdi:Conceptos",
       R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version="4.0"><cfdi:Emisor/>)"
       R"(<cfdi:Receptor/></cfdi:Comprobante>)",
       ") Operacion descartada. Nodo <cfdi:Conceptos> no existe", 2},
      {"cfdi:Complemento only inside the Addenda",
       R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version="4.0"><cfdi:Emisor/>)"
       R"(<cfdi:Receptor/><cfdi:Conceptos/><cfdi:Addenda><cfdi:Complemento/></cfdi:Addenda></cfdi:Comprobante>)",
       ") Operacion descartada. Nodo <cfdi:Complemento> no existe", 58},  // the 29 complement roots
  };
  // Exports that write files write them here.
  test::TempDir dir;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  for (const Replacement& r : replacements) {
    SCOPED_TRACE(r.what);
    std::size_t named = 0;
    for (std::size_t i = 0; i < flnx_probe_count; ++i) {
      const std::string name = flnx_probes[i].name;
      if (flnx_probes[i].document_kind == 2 || name.find("_Free") != std::string::npos) continue;
      FLNX_HANDLE handle = FLNX_NewWithLog("4.0", "");
      FLNX_SetCompleteXML(handle, r.xml);
      auto* doc = timbrado::FindDocument(handle);
      ASSERT_NE(doc, nullptr);
      ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
      flnx_probes[i].call(handle);
      const std::string abort = doc->State.AbortText.Text();
      EXPECT_EQ(abort.find("Error interno"), std::string::npos) << name << ": " << abort;
      if (abort.ends_with(r.refusal)) ++named;
      FLNX_Free(handle);
    }
    EXPECT_EQ(named, r.builders);
  }
  ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
}  // namespace flnx
