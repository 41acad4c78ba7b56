/*
 * Caller-supplied complement XML is parsed into a scratch document and its root element is
 * appended either to the document's Complemento or to the current Concepto's ComplementoConcepto.
 * RequireCfdi40 checks the version and kind for each public operation and returns the handle as a
 * CfdiDocument. The concept container is created on first use and kept in the
 * CurrentComplementoConcepto cursor, so AddComplementoConcepto depends on a Concepto having been
 * made current earlier. GetOrCreateComplemento builds a missing root-level Complemento from a deep
 * copy of LiveComplemento.
 */
#include "document/complemento.h"

#include <string>

#include "document/builder_kit.h"
#include "document/cfdi_document.h"
#include "foundation/dom_helpers.h"
#include "platform/com_error.h"

namespace flnx::timbrado {
namespace {

// The root element of a caller's XML text, loaded into `scratch`; null when it does not parse.
xml::Node LoadRoot(xml::Document& scratch, std::string_view text) {
  return scratch.LoadXml(text) ? scratch.DocumentElement() : xml::Node();
}

}  // namespace

xml::Node ConceptoComplementoContainer(CfdiDocument& doc) {
  // The only sibling kind the new container must precede, so a Concepto's Parte elements stay
  // after its ComplementoConcepto.
  static constexpr std::string_view kAfterContainer[] = {"cfdi:Parte"};
  // The container is made once per current Concepto; later calls reuse the cursor, which
  // RepointToRoot also sets to an existing ComplementoConcepto after a whole-document replacement.
  if (!doc.CurrentComplementoConcepto)
    doc.CurrentComplementoConcepto = kit::Place(
        doc.CurrentConcepto, kit::NewElement(doc.Prototype(CfdiPrototype::ComplementoConcepto)), kAfterContainer);
  return doc.CurrentComplementoConcepto;
}

CfdiDocument* RequireCfdi40(TimbradoBase& doc, std::string_view operation) {
  const std::string& version = doc.State.Version.Text();
  // Both conditions must hold, and the static_cast relies on the kind check. For version "3.3" the
  // message ends in "cfdi3.3", with no space, because the version is appended directly.
  if (version == "4.0" && doc.DocumentKind == kKindCfdi) return static_cast<CfdiDocument*>(&doc);
  doc.SetErrorAbort("(" + std::string(operation) + ") Operacion descartada. Metodo invalido para version cfdi" +
                    version);
  return nullptr;
}

xml::Node GetOrCreateComplemento(TimbradoBase& doc) {
  const xml::Document* dom = doc.Dom.get();
  // An existing Complemento is returned as is, so repeated calls never add a second one.
  if (xml::Node found = FindElementByName(doc.NsPrefix + "Complemento", dom)) return found;
  xml::Node root = FindElementByName(doc.RootName, dom);
  // A missing root throws a ComError instead of aborting through SetErrorAbort.
  if (!root) throw ComError(kE_POINTER, "the document has no " + doc.RootName);
  xml::Node addenda = FindElementByName(doc.NsPrefix + "Addenda", dom);
  // LiveComplemento itself is never inserted; a deep copy is, so it stays available as a source.
  xml::Node copy = doc.LiveComplemento.Clone(true);
  // An Addenda counts only when it is a direct child of the root; one found deeper does not, and
  // the copy then goes last.
  return addenda && addenda.Parent() == root ? root.InsertBefore(copy, addenda) : root.AppendChild(copy);
}

void AddComplemento(TimbradoBase& doc, std::string_view complementXml) {
  doc.Trace("AddComplemento", {complementXml});
  // The gate and version check run before any parsing, and a refusal has already aborted the
  // document.
  if (doc.IsGated() || !RequireCfdi40(doc, "AddComplemento")) return;
  xml::Document scratch;
  xml::Node complement = LoadRoot(scratch, complementXml);
  if (!complement) {
    doc.SetErrorAbort("(AddComplemento) XML invalido. No fue posible cargar el Complemento");
    return;
  }
  xml::Node container = FindElementByName(doc.NsPrefix + "Complemento", doc.Dom.get());
  // Unlike GetOrCreateComplemento, no container is created here: a missing one throws.
  if (!container) throw ComError(kE_POINTER, "the document has no " + doc.NsPrefix + "Complemento");
  container.AppendChild(complement);
}

void AddComplementoConcepto(TimbradoBase& head, std::string_view complementXml) {
  head.Trace("AddComplementoConcepto", {complementXml});
  if (head.IsGated()) return;
  CfdiDocument* doc = RequireCfdi40(head, "AddComplementoConcepto");
  if (!doc) return;
  // The container is placed inside CurrentConcepto, so it must be set first.
  if (!doc->CurrentConcepto) {
    doc->SetErrorAbort(
        "(AddComplementoConcepto) No se ha definido ningun concepto. Utilice AddConcepto_cfdiXX antes");
    return;
  }
  xml::Document scratch;
  xml::Node complement = LoadRoot(scratch, complementXml);
  if (!complement) {
    doc->SetErrorAbort("(AddComplementoConcepto) XML invalido. No fue posible cargar el ComplementoConcepto");
    return;
  }
  doc->Log.Log2("Info", "XML ComplementoConcepto " + complement.Name() + " cargado exitosamente");
  // Each call appends, so several complements accumulate under the same Concepto's container.
  ConceptoComplementoContainer(*doc).AppendChild(complement);
}

}  // namespace flnx::timbrado
