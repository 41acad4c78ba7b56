/*
 * Validates a document against the schemas of its kind before it is sealed. ValidateDocument
 * rebuilds doc.SchemaCache from the fixed rows below: the TimbreFiscalDigital row first, then the
 * CFDI or Retenciones set chosen by DocumentKind. It then hands over to ValidateComprobanteCopy,
 * which builds doc.ValidatedCopy through BuildValidatedCopy and validates it. A copy made by tree
 * copy that turns out invalid is rebuilt by parsing and validated again, so that error positions
 * match parsed markup. On failure the result code becomes -2, and CollectInvalidNodes turns the
 * validation report into the nested status text.
 */
#include "stamping/validation.h"

#include <cstdint>
#include <memory>
#include <span>

#include "document/timbrado_base.h"
#include "foundation/dom_helpers.h"
#include "foundation/resource_loader.h"
#include "foundation/text_ops.h"

namespace flnx::timbrado {
namespace {

// One schema to load: the resource id handed to AddSchemaResource and the namespace it is
// registered under.
struct SchemaRow {
  std::uint16_t id;
  const char* namespaceUri;
};

constexpr SchemaRow kTimbreSchema = {514, "http://www.sat.gob.mx/TimbreFiscalDigital"};

constexpr SchemaRow kCfdiSchemas[] = {
    {513, "http://www.sat.gob.mx/cfd/4"},
    {529, "http://www.sat.gob.mx/aerolineas"},
    {531, "http://www.sat.gob.mx/CartaPorte30"},
    {532, "http://www.sat.gob.mx/CartaPorte31"},
    {530, "http://www.sat.gob.mx/ComercioExterior20"},
    {533, "http://www.sat.gob.mx/ConsumoDeCombustibles11"},
    {535, "http://www.sat.gob.mx/renovacionysustitucionvehiculos"},
    {536, "http://www.sat.gob.mx/certificadodestruccion"},
    {538, "http://www.sat.gob.mx/detallista"},
    {539, "http://www.sat.gob.mx/divisas"},
    {537, "http://www.sat.gob.mx/donat"},
    {534, "http://www.sat.gob.mx/EstadoDeCuentaCombustible12"},
    {540, "http://www.sat.gob.mx/GastosHidrocarburos10"},
    {541, "http://www.sat.gob.mx/iedu"},
    {542, "http://www.sat.gob.mx/IngresosHidrocarburos10"},
    {543, "http://www.sat.gob.mx/implocal"},
    {544, "http://www.sat.gob.mx/ine"},
    {545, "http://www.sat.gob.mx/leyendasFiscales"},
    {546, "http://www.sat.gob.mx/nomina12"},
    {547, "http://www.sat.gob.mx/notariospublicos"},
    {548, "http://www.sat.gob.mx/arteantiguedades"},
    {550, "http://www.sat.gob.mx/pagoenespecie"},
    {549, "http://www.sat.gob.mx/Pagos20"},
    {551, "http://www.sat.gob.mx/pfic"},
    {552, "http://www.sat.gob.mx/registrofiscal"},
    {553, "http://www.sat.gob.mx/servicioparcialconstruccion"},
    {554, "http://www.sat.gob.mx/TuristaPasajeroExtranjero"},
    {555, "http://www.sat.gob.mx/valesdedespensa"},
    {557, "http://www.sat.gob.mx/ventavehiculos"},
    {556, "http://www.sat.gob.mx/vehiculousado"},
};

constexpr SchemaRow kRetencionesSchemas[] = {
    {769, "http://www.sat.gob.mx/esquemas/retencionpago/2"},
    {770, "http://www.sat.gob.mx/esquemas/retencionpago/1/arrendamientoenfideicomiso"},
    {771, "http://www.sat.gob.mx/esquemas/retencionpago/1/dividendos"},
    {772, "http://www.sat.gob.mx/esquemas/retencionpago/1/enajenaciondeacciones"},
    {773, "http://www.sat.gob.mx/esquemas/retencionpago/1/fideicomisonoempresarial"},
    {774, "http://www.sat.gob.mx/esquemas/retencionpago/1/intereses"},
    {775, "http://www.sat.gob.mx/esquemas/retencionpago/1/intereseshipotecarios"},
    {776, "http://www.sat.gob.mx/esquemas/retencionpago/1/operacionesconderivados"},
    {777, "http://www.sat.gob.mx/esquemas/retencionpago/1/pagosaextranjeros"},
    {778, "http://www.sat.gob.mx/esquemas/retencionpago/1/planesderetiro"},
    {779, "http://www.sat.gob.mx/esquemas/retencionpago/1/planesderetiro11"},
    {782, "http://www.sat.gob.mx/esquemas/retencionpago/1/PlataformasTecnologicas10"},
    {780, "http://www.sat.gob.mx/esquemas/retencionpago/1/premios"},
    {781, "http://www.sat.gob.mx/esquemas/retencionpago/1/sectorfinanciero"},
};

// AddSchemaResource reports failure as 0. The row is then skipped with a log line that writes its
// id in hex (514 is written as 202), and loading goes on with the next row.
void AddSchema(TimbradoBase& doc, const SchemaRow& row) {
  if (AddSchemaResource(row.id, row.namespaceUri, doc.SchemaCache.get(), doc.Log) == 0)
    doc.Log.Log3("Validation", FormatNumber(row.id, "%lX"), "Process.Failed");
}

void AddSchemas(TimbradoBase& doc, std::span<const SchemaRow> rows) {
  for (const SchemaRow& row : rows) AddSchema(doc, row);
}

// Narrows to 32 bits and formats with %i; used for counts, indexes, lines and columns in the log
// and the report.
std::string Decimal(std::int64_t n) { return FormatNumber(static_cast<std::int32_t>(n), "%i"); }

// How the copy was obtained; kCopied tells ValidateComprobanteCopy that an invalid result must be
// rebuilt by parsing before its positions are reported.
enum class Made { kNothing, kParsed, kCopied };

// The copy: the working document's root parsed on its own, or its tree copied where that gives the
// same tree (CopyWay), without a root-level Addenda and any stamp; `logRemovals` logs what is
// taken out. kNothing when there is no root or its markup does not parse.
Made BuildValidatedCopy(TimbradoBase& doc, CopyWay way, bool logRemovals) {
  // The previous copy is dropped first, so after kNothing ValidatedCopy holds an empty document
  // rather than a stale one.
  doc.ValidatedCopy = std::make_unique<xml::Document>();
  // The root is the first element named RootName anywhere in the working DOM, which need not be
  // its document element.
  xml::Node root = doc.Dom ? FindElementByName(doc.RootName, doc.Dom.get()) : xml::Node();
  if (!root) return Made::kNothing;
  xml::Document& copy = *doc.ValidatedCopy;
  Made made = Made::kCopied;
  // kParsed skips the tree copy. With kTreeWhenSame, a false from LoadElementCopy falls back to
  // parsing the root's serialized markup.
  if (way == CopyWay::kParsed || !copy.LoadElementCopy(root)) {
    if (!copy.LoadXml(root.Xml())) return Made::kNothing;
    made = Made::kParsed;
  }
  xml::Node copyRoot = copy.DocumentElement();

  // Only the first Addenda found is considered, and it is removed only when it is a direct child
  // of the copy's root.
  const std::string addendaName = doc.NsPrefix + "Addenda";
  // An Addenda anywhere but under the root is left where it is, for the schemas to report. (The root
  // is the document's own root element, never an Addenda.)
  if (xml::Node addenda = FindNodeByName(&copy, addendaName); addenda && addenda.Parent() == copyRoot) {
    if (logRemovals) doc.Log.Log2("Validation", "Addenda.Removed");
    copyRoot.RemoveChild(addenda);
  }
  // Only the first TimbreFiscalDigital found is removed, wherever it sits, so a stamp appended by
  // an earlier run does not enter validation.
  if (xml::Node stamp = FindNodeByName(&copy, "tfd:TimbreFiscalDigital")) {
    if (logRemovals) doc.Log.Log2("Validation", "TFD.Removed");
    stamp.Parent().RemoveChild(stamp);
  }
  return made;
}

// A root that cannot be found and markup that cannot be parsed both end here as -2 with this fixed
// text; no per-node report is built.
void RefuseCopy(TimbradoBase& doc) {
  doc.State.ResultCode = -2;
  doc.State.StatusText = "Unable to open Comprobante";
}

}  // namespace

HResult ValidateDocument(TimbradoBase& doc, CopyWay way) {
  // -1 marks a document already refused: no schema is loaded, nothing is logged and nothing is
  // changed.
  if (doc.State.ResultCode == -1) return kE_FAIL;
  // A new set on each call, so schemas of a previous validation or of the other kind never remain
  // in it.
  doc.SchemaCache = std::make_unique<xml::SchemaSet>();
  AddSchema(doc, kTimbreSchema);
  if (doc.DocumentKind == kKindCfdi)
    LoadCfdiSchemas(doc);
  else
    LoadRetencionesSchemas(doc);
  return ValidateComprobanteCopy(doc, way);
}

void LoadCfdiSchemas(TimbradoBase& doc) { AddSchemas(doc, kCfdiSchemas); }

void LoadRetencionesSchemas(TimbradoBase& doc) { AddSchemas(doc, kRetencionesSchemas); }

HResult ValidateComprobanteCopy(TimbradoBase& doc, CopyWay way) {
  // Removals are logged only on this first build; the rebuild below passes false, so each removal
  // appears once in the log.
  const Made made = BuildValidatedCopy(doc, way, true);
  if (made == Made::kNothing) {
    RefuseCopy(doc);
    return kE_FAIL;
  }
  doc.Log.Log2("Validation", "Comprobante.Loading");
  // The loaded schemas are listed only in debug mode; a null cache counts as zero schemas.
  if (doc.Log.IsDebug()) {
    const xml::SchemaSet* cache = doc.SchemaCache.get();
    const std::size_t count = cache != nullptr ? cache->Length() : 0;
    doc.Log.LogDebug3("Validation", "XSD.Schemas.Loaded", Decimal(static_cast<std::int64_t>(count)));
    for (std::size_t i = 0; i < count; ++i) {
      doc.Log.LogDebug4("Validation", "XSD[" + Decimal(static_cast<std::int64_t>(i)) + "]", "NamespaceUri",
                        cache->NamespaceUri(i));
    }
  }

  // Cleared before validating, so a valid document keeps no status text from an earlier run.
  doc.State.StatusText = "";
  const xml::SchemaSet empty;
  // ValidateComprobanteCopy is public and can run without ValidateDocument; a missing cache then
  // validates against an empty set.
  const xml::SchemaSet& schemas = doc.SchemaCache ? *doc.SchemaCache : empty;
  xml::ValidationReport validation = schemas.Validate(*doc.ValidatedCopy);
  if (!validation.Valid() && made == Made::kCopied) {
    // The report gives each invalid element's place in the parsed markup: the copy is made again
    // by parsing, which the scan has shown gives the same tree and verdict.
    if (BuildValidatedCopy(doc, CopyWay::kParsed, false) == Made::kNothing) {
      RefuseCopy(doc);
      return kE_FAIL;
    }
    validation = schemas.Validate(*doc.ValidatedCopy);
  }
  if (validation.Valid()) {
    doc.Log.Log2("Validation", "Finished");
    return kS_OK;
  }
  // The report starts at the copy's root with the prefix "root->". With a root cfdi:Comprobante
  // whose child cfdi:Emisor is invalid, it reads <root->cfdi:Comprobante>Invalid, then
  // <root->cfdi:Comprobante->cfdi:Emisor>Invalid, and so on.
  std::string report;
  std::string path = "root->";
  CollectInvalidNodes(validation, doc.ValidatedCopy->DocumentElement(), report, path);
  doc.State.ResultCode = -2;
  // The status text opens with the first error's reason, then a blank line, then the nested
  // report.
  doc.State.StatusText = validation.First()->reason + "\n\n" + report;
  return kE_FAIL;
}

void CollectInvalidNodes(const xml::ValidationReport& validation, xml::Node node, std::string& report,
                         std::string& path) {
  // path is extended in place. Each child gets its own copy of it, so siblings never see one
  // another's names.
  path += node.Name();
  report += "<" + path + ">";
  // Only a node holding an error is descended into, so a valid node stands for its whole subtree
  // as Success. The (line:column) pair, such as (3:15), comes from the first error within the
  // node.
  if (const xml::ValidationError* error = validation.FirstWithin(node)) {
    report += "Invalid\n(" + Decimal(error->line) + ":" + Decimal(error->column) + ")" + error->reason + "\n";
    for (xml::Node child = node.FirstChild(); child; child = child.NextSibling()) {
      std::string childPath = path + "->";
      CollectInvalidNodes(validation, child, report, childPath);
    }
    report += "\n";
  } else {
    report += "Success\n";
  }
  report += "</" + path + ">\n";
}

}  // namespace flnx::timbrado
