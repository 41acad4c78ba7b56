// A withholding document read whole, as the one-shot withholding stamp reads it: the input
// replaces the template body of a fresh Retenciones 2.0 document (given as text, and on a second
// document as a file), complements are added through the exports, and the document is saved and
// taken through validation and the cadena (FLNX_SaveCadena), everything with in-memory logs.
//
// Checked besides crashes and leaks: a refused input leaves the template body in place; an
// accepted one puts a retenciones:Retenciones of version 2.0 under TemplateRoot with a stamp
// (the placeholder, or one the input kept) in the document; a refused complement changes
// nothing; a document that is not aborted can be saved.
//
// fuzz-extra-corpus: samples/ret20
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "document/timbrado_base.h"
#include "flnx/document.h"
#include "flnx/retenciones.h"
#include "flnx/stamping.h"
#include "foundation/dom_helpers.h"
#include "foundation/logger.h"
#include "fuzz_expect.h"
#include "fuzz_support.h"
#include "retenciones/retenciones_complete_xml.h"
#include "retenciones/retenciones_document.h"
#include "retenciones/retenciones_lifecycle.h"

namespace {

using namespace flnx;

xml::Node Root(timbrado::TimbradoBase& doc) { return FindElementByName(doc.RootName, doc.Dom.get()); }

std::string RootXml(timbrado::TimbradoBase& doc) {
  const xml::Node root = Root(doc);
  return root ? root.Xml() : std::string();
}

void RunDocument(std::string_view input, bool fromFile) {
  auto* doc = static_cast<retenciones::RetencionesDocument*>(retenciones::CreateRetencionesDocument(2, "2.0", ""));
  REQUIRE(doc != nullptr);
  FLNX_HANDLE h = reinterpret_cast<FLNX_HANDLE>(static_cast<timbrado::TimbradoBase*>(doc));
  std::string argument(input);
  if (fromFile)
    argument = fuzz::WriteScratchFile("retenciones.xml", reinterpret_cast<const std::uint8_t*>(input.data()),
                                      input.size());

  const xml::Node before = Root(*doc);
  const std::string beforeXml = RootXml(*doc);
  retenciones::SetCompleteXML(*doc, argument);
  const xml::Node after = Root(*doc);
  if (doc->State.Aborted) {
    REQUIRE(after == before);
    REQUIRE(RootXml(*doc) == beforeXml);
  } else {
    REQUIRE(after && after != before);
    REQUIRE(after.Parent() == doc->Dom->DocumentElement());
    REQUIRE(GetAttributeValue(after, "Version") == "2.0");
    REQUIRE(FindElementByName("tfd:TimbreFiscalDigital", doc->Dom.get()));
  }

  // Each complement call is refused without a trace in the tree, or accepted.
  const auto unchangedWhenRefused = [&](auto&& call) {
    const bool wasAborted = doc->State.Aborted;
    const std::string xmlBefore = RootXml(*doc);
    call();
    if (!wasAborted && doc->State.Aborted) REQUIRE(RootXml(*doc) == xmlBefore);
  };
  unchangedWhenRefused([&] { FLNXRET_SetComplementoPremios10(h, "18", "1", "1", "0"); });
  unchangedWhenRefused(
      [&] { FLNXRET_SetComplementoPlataformasTecnologicas10(h, "01", "1", "1", "0", "0", "0", "0", "0", ""); });
  unchangedWhenRefused([&] {
    FLNXRET_AddComplementoPlataformasTecnologicas10DetallesDelServicio(
        h, "03", "01", "", "", "2024-05-01", "1", "1", "02", "Tasa", "0.160000", "0.16", "", "", "", "", "");
  });

  const std::string saved = fuzz::ScratchDir() + "/saved.xml";
  FLNXRET_SaveCurrentXML(h, saved.c_str());
  if (!doc->State.Aborted) REQUIRE(FileExists(saved));
  const std::string cadena = fuzz::ScratchDir() + "/cadena.xml";
  FLNX_SaveCadena(h, cadena.c_str(), "30001000000500003416", "MIIB");
  REQUIRE(FLNXRET_GetValue(h, 1) != nullptr);
  retenciones::ReleaseRetencionesDocument(*doc);
  for (const char* suffix : {"", ".cadena", ".digest", ".error"}) std::remove((cadena + suffix).c_str());
  std::remove(saved.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Text that names a file would be read as that file: only the file written here is read.
  if (!FileExists(std::string(input))) RunDocument(input, false);
  RunDocument(input, true);
  return 0;
}
