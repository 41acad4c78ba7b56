// The document operations that take XML text from the caller, through the C exports, each input
// on fresh CFDI 4.0 documents with an in-memory log. The input is split at NUL bytes into
//   0: the comprobante for FLNX_SetCompleteXML (given as text, and on a second document as a file)
//   1: the complement for FLNX_AddComplemento
//   2: the fragment for FLNX_SetAddendaXml
//   3, 4: the attribute name and namespace URI for FLNX_AddNameSpace (a fixed pair when absent)
// Builder calls go before and after the XML operations, and the document is saved at the end.
//
// Checked besides crashes and leaks: an input that is refused leaves the document as it stood (a
// replacement refused without aborting keeps the former comprobante; a refused complement adds
// nothing; a refused Addenda fragment adds nothing to the Addenda), and a document that is not
// aborted serialises to XML that SaveCurrentXML can write, unless a value taken unchecked (by a
// builder or AddNameSpace) is one no XML reader accepts; the save then fails and says so.
//
// fuzz-extra-corpus: samples/cfdi40
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "document/document_registry.h"
#include "document/timbrado_base.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "foundation/dom_helpers.h"
#include "foundation/logger.h"
#include "fuzz_expect.h"
#include "fuzz_support.h"
#include "platform/xml/document.h"

namespace {

using namespace flnx;

std::vector<std::string> SplitAtNul(std::string_view data, std::size_t parts) {
  std::vector<std::string> out;
  while (out.size() + 1 < parts) {
    const std::size_t nul = data.find('\0');
    if (nul == std::string_view::npos) break;
    out.emplace_back(data.substr(0, nul));
    data.remove_prefix(nul + 1);
  }
  out.emplace_back(data);
  out.resize(parts);
  return out;
}

xml::Node Root(timbrado::TimbradoBase& doc) {
  return doc.Dom ? FindElementByName(doc.RootName, doc.Dom.get()) : xml::Node();
}

// What the document holds, as its own serialisation of the comprobante: empty without one.
std::string RootXml(timbrado::TimbradoBase& doc) {
  const xml::Node root = Root(doc);
  return root ? root.Xml() : std::string();
}

std::size_t AddendaChildren(timbrado::TimbradoBase& doc) {
  const xml::Node root = Root(doc);
  const xml::Node addenda = root ? FindChildByName(root, doc.NsPrefix + "Addenda") : xml::Node();
  return addenda ? addenda.Children().size() : 0;
}

// A C0 control other than tab, LF and CR (not even a character reference can carry it), or a
// namespace name that is not a URI.
bool HoldsUnreadableValue(const std::string& xml) {
  for (unsigned char c : xml)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
  xml::Document check;
  return !check.LoadXml(xml) && check.LastParseError().reason.find("is not a valid URI") != std::string::npos;
}

void Build(FLNX_HANDLE h) {
  FLNX_SetComprobanteInfo_cfdi40(h, "A", "17", "2025-01-02T03:04:05", "01", "", "100.00", "", "MXN", "", "116.00",
                                 "I", "PUE", "52000", "", "01");
  FLNX_SetEmisorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "COSC8001137NA", "RECEPTOR", "", "", "G03", "52000", "612");
  FLNX_AddConcepto_cfdi40(h, "01010101", "", "1", "H87", "", "Pieza", "100.00", "100.00", "", "02");
}

void BuildMore(FLNX_HANDLE h) {
  FLNX_AddConcepto_cfdi40(h, "01010101", "X-1", "2", "H87", "", "Otra", "5.00", "10.00", "", "02");
  FLNX_AddConceptoTraslado(h, "10.00", "002", "Tasa", "0.160000", "1.60");
  FLNX_SetImpuestosInfo_cfdi40(h, "1.60", "");
  FLNX_AddTraslado_cfdi40(h, "002", "Tasa", "0.160000", "1.60", "10.00");
  FLNX_SetComprobanteFecha(h, "2025-01-02T03:04:06");
}

void RunDocument(const std::vector<std::string>& parts, bool completeFromFile) {
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
  timbrado::TimbradoBase& doc = *timbrado::FindDocument(h);
  Build(h);

  {
    std::string argument = parts[0];
    if (completeFromFile) {
      argument = fuzz::WriteScratchFile("complete.xml", reinterpret_cast<const std::uint8_t*>(parts[0].data()),
                                        parts[0].size());
    }
    const xml::Node rootBefore = Root(doc);
    const std::string before = RootXml(doc);
    FLNX_SetCompleteXML(h, argument.c_str());
    // A replacement puts another element in place of the root; anything else leaves it untouched.
    if (doc.State.Aborted) REQUIRE(Root(doc) == rootBefore);
    if (Root(doc) == rootBefore) REQUIRE(RootXml(doc) == before);
  }

  const std::string attribute = parts[3].empty() ? "xmlns:fz" : parts[3];
  const std::string uri = parts[4].empty() ? "urn:fuzz" : parts[4];
  FLNX_AddNameSpace(h, attribute.c_str(), uri.c_str(), "urn:fuzz fz.xsd");
  {
    const bool wasAborted = doc.State.Aborted;
    const std::string before = RootXml(doc);
    FLNX_AddComplemento(h, parts[1].c_str());
    if (!wasAborted && doc.State.Aborted) REQUIRE(RootXml(doc) == before);
  }
  {
    const bool wasAborted = doc.State.Aborted;
    const std::size_t before = AddendaChildren(doc);
    FLNX_SetAddendaXml(h, parts[2].c_str());
    if (!wasAborted && doc.State.Aborted) REQUIRE(AddendaChildren(doc) == before);
  }
  BuildMore(h);

  const std::string saved = fuzz::ScratchDir() + "/saved.xml";
  FLNX_SaveCurrentXML(h, saved.c_str());
  if (!doc.State.Aborted && doc.State.ResultCode != -1 && !FileExists(saved)) {
    REQUIRE(HoldsUnreadableValue(RootXml(doc)));
    REQUIRE(doc.Log.GetLogText().find("(SaveCurrentXML) Unable to save the file") != std::string::npos);
  }
  REQUIRE(FLNX_GetValue(h, 1) != nullptr);
  FLNX_Free(h);
  std::remove(saved.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = SplitAtNul({reinterpret_cast<const char*>(data), size}, 5);
  // Text that names a file would be read as that file: only the file written here is read.
  if (!FileExists(parts[0])) RunDocument(parts, false);
  RunDocument(parts, true);
  return 0;
}
