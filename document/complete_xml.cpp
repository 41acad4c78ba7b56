#include "document/complete_xml.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "document/cfdi_document.h"
#include "document/complemento.h"
#include "foundation/dom_helpers.h"
#include "foundation/logger.h"
#include "foundation/text_ops.h"
#include "platform/text.h"

namespace flnx::timbrado {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

std::string Bytes32(std::size_t n) { return FormatNumber(std::int32_t(n), "%i") + " bytes"; }

// The content of the argument, as the file-or-text readers of the library log it. A file keeps
// its bytes, for the XML parser to decode by the declared encoding; an argument that names no
// readable file is the XML text itself.
struct Content {
  bool fromFile = false;
  std::string data;

  bool Empty() const {
    return data.empty() || (fromFile && std::string_view(data).substr(0, 3) == kUtf8Bom && data.size() == 3);
  }
  // The content as log text: a file that is not UTF-8 is read as Windows-1252.
  std::string LogText() const {
    if (!fromFile) return data;
    std::string_view bytes(data);
    if (bytes.substr(0, 3) == kUtf8Bom) bytes.remove_prefix(3);
    return IsUtf8(bytes) ? std::string(bytes) : AnsiToUtf8(bytes);
  }
  bool LoadInto(xml::Document& target) const {
    return fromFile ? target.LoadBytes(data) : target.LoadXml(data);
  }
};

Content ReadFileOrText(std::string_view argument, Logger& log) {
  Content content;
  const std::string path(argument);
  std::ifstream in;
  if (!path.empty() && FileExists(path)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    log.Log2("ReadFileContents", "Unable to Open File");
    log.Log2("ReadFileContents", "File not found. Considering RAW content [" +
                                     FormatNumber(std::int32_t(Utf8ToAnsi(argument).size()), "%i") + " bytes]");
    content.data = path;
    return content;
  }
  content.fromFile = true;
  content.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  log.Log4("ReadFileContents", "Found", "File.Size", Bytes32(content.data.size()));
  log.Log4("ReadFileContents", "Found", "Text.Allocated", Bytes32(std::string_view(content.data.c_str()).size()));
  return content;
}

xml::Node LastChildNamed(xml::Node parent, std::string_view name) {
  xml::Node last;
  if (!parent) return last;
  for (xml::Node c = parent.FirstChildElement(); c; c = c.NextSiblingElement())
    if (c.Name() == name) last = c;
  return last;
}

xml::Node ChildNamed(xml::Node parent, std::string_view name) {
  return parent ? FindChildByName(parent, name) : xml::Node();
}

// A source element the builders copy when the document lacks the live one: back to a detached,
// empty element of the same name, as at creation.
xml::Node LiveOrFresh(xml::Node live, xml::Node current) {
  return live ? live : current.Clone(false);
}

// After a replacement every element the document keeps a hold on must be one of the new root's,
// or the builders would edit elements that left the document. The cursors of the CFDI core
// follow the new root's last elements of their level; the complements' cursors start over.
void RepointToRoot(CfdiDocument& doc, xml::Node root) {
  const std::string& ns = doc.NsPrefix;
#define FLNX_CURSOR_CLEAR(name) doc.name = {};
  FLNX_CFDI_CURSORS(FLNX_CURSOR_CLEAR)
#undef FLNX_CURSOR_CLEAR
  doc.Conceptos = ChildNamed(root, ns + "Conceptos");
  doc.CurrentConcepto = LastChildNamed(doc.Conceptos, ns + "Concepto");
  doc.CurrentConceptoImpuestos = ChildNamed(doc.CurrentConcepto, ns + "Impuestos");
  doc.CurrentComplementoConcepto = ChildNamed(doc.CurrentConcepto, ns + "ComplementoConcepto");
  doc.CurrentCfdiRelacionados = LastChildNamed(root, ns + "CfdiRelacionados");
  doc.LiveComplemento = ChildNamed(root, ns + "Complemento");

  xml::Node impuestos = ChildNamed(root, ns + "Impuestos");
  doc.DocumentImpuestos = impuestos ? impuestos : doc.Prototype(CfdiPrototype::ConceptoImpuestos).Clone(false);
  doc.DocumentRetenciones = LiveOrFresh(ChildNamed(impuestos, ns + "Retenciones"), doc.DocumentRetenciones);
  doc.DocumentTraslados = LiveOrFresh(ChildNamed(impuestos, ns + "Traslados"), doc.DocumentTraslados);
  doc.AddendaElement = LiveOrFresh(ChildNamed(root, ns + "Addenda"), doc.AddendaElement);
}

// A failure the caller must not overlook: logged as before, and the document is aborted so that
// it is not stamped as it stood.
void Refuse(TimbradoBase& doc, const std::string& message) {
  doc.Log.Log2("SetCompleteXML.Error", message);
  doc.SetErrorAbort(message);
}

}  // namespace

xml::Node ReadCompleteXML(TimbradoBase& doc, std::string_view fileOrXml, xml::Document& loaded,
                          std::string_view kindLabel) {
  const std::string version = doc.State.Version.Text();
  doc.Log.Log2("SetCompleteXML.Warning", "SetCompleteXML sobreescribira todo el trabajo previo con este comprobante");

  const Content content = ReadFileOrText(fileOrXml, doc.Log);
  if (content.Empty()) {
    Refuse(doc, "Operacion SetCompleteXML descartada. Error al leer el archivo de entrada");
    return {};
  }
  doc.Log.Log2("SetCompleteXML.Contenido", content.LogText());
  if (!content.LoadInto(loaded)) {
    doc.SetErrorAbort("(SetCompleteXML) XML invalido. No fue posible interpretar el comprobante");
    return {};
  }
  xml::Node newRoot = FindNodeByName(&loaded, doc.RootName);
  if (!newRoot) {
    Refuse(doc, "Nodo principal no es un comprobante");
    return {};
  }
  if (GetAttributeValue(newRoot, "Version") != version) {
    doc.SetErrorAbort("(SetCompleteXML) Operacion Descartada. Comprobante no es version " + version);
    return {};
  }
  doc.Log.Log2("SetCompleteXML.Info", std::string(kindLabel) + " v" + version + " encontrado");
  return newRoot;
}

void PutPlaceholderStamp(TimbradoBase& doc, xml::Node root) {
  const xml::Document* dom = doc.Dom.get();
  if (xml::Node stamp = FindElementByName("tfd:TimbreFiscalDigital", dom)) {
    stamp.Parent().RemoveChild(stamp);
    doc.Log.Log2("SetCompleteXML.Info", "Existing TFD removed");
  }
  if (FindElementByName("tfd:TimbreFiscalDigital", dom)) return;
  if (xml::Node complemento = FindElementByName(doc.NsPrefix + "Complemento", dom)) {
    complemento.AppendChild(doc.TfdPrototype.Clone(true));
  } else {
    xml::Node created = doc.LiveComplemento.Clone(false);
    created.AppendChild(doc.TfdPrototype.Clone(true));
    root.InsertBefore(created, ChildNamed(root, doc.NsPrefix + "Addenda"));
  }
}

void SetCompleteXML(TimbradoBase& head, std::string_view fileOrXml) {
  head.Trace("SetCompleteXML", {fileOrXml});
  if (head.IsGated()) return;
  CfdiDocument* const doc = RequireCfdi40(head, "SetCompleteXML");
  if (!doc) return;
  xml::Document loaded;
  const xml::Node newRoot = ReadCompleteXML(*doc, fileOrXml, loaded, "CFDI");
  if (!newRoot) return;

  xml::Node root;
  try {
    xml::Node oldRoot = FindElementByName(doc->RootName, doc->Dom.get());
    if (oldRoot) {
      oldRoot.Parent().ReplaceChild(newRoot, oldRoot);
      root = newRoot;
    }
  } catch (const std::exception&) {
    root = {};
  }
  if (!root) {
    Refuse(*doc, "No fue posible reemplazar el nodo Comprobante");
    return;
  }

  PutPlaceholderStamp(*doc, root);
  RepointToRoot(*doc, root);
  doc->Log.Log2("SetCompleteXML.Info", "Nodo Comprobante reemplazado correctamente");
}

}  // namespace flnx::timbrado
