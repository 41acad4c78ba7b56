// Schema validation of a document before it is sealed: the schema collection of its kind (the
// TimbreFiscalDigital schema, then the CFDI 4.0 or Retenciones 2.0 set), the validated copy (the
// document root as its markup parses on its own, without Addenda and TimbreFiscalDigital) and,
// when the copy is invalid, the nested per-node report that becomes the status text.
//
// The compiled schemas come from the XML layer's process-wide cache, so a validation costs the
// walk of one document; the log lines of loading each schema are written on every call all the
// same, as every document's log reads the same.
#pragma once

#include <string>

#include "platform/com_error.h"
#include "platform/xml/schema_set.h"

namespace flnx::timbrado {

class TimbradoBase;

// How the validated copy is made. kParsed: the working root's markup parsed on its own, as the
// copy is defined. kTreeWhenSame: the working tree copied where one pass over it shows that the
// parse would give that same tree, parsed otherwise; a copied tree that is invalid is made again
// by parsing, so the report's "(line:pos)" are those of the parsed markup. Results, logs and the
// copy are the same either way; the tests hold the two against each other.
enum class CopyWay { kParsed, kTreeWhenSame };

// 0 when the validated copy is valid. E_FAIL when the document was refused (result code -1:
// nothing logged, nothing changed) or is invalid (result code -2, the report in StatusText).
HResult ValidateDocument(TimbradoBase& doc, CopyWay way = CopyWay::kTreeWhenSame);

// Add their set to doc.SchemaCache in the fixed order; a schema that cannot be added is logged
// ("Validation", its id in hex, "Process.Failed") and skipped.
void LoadCfdiSchemas(TimbradoBase& doc);
void LoadRetencionesSchemas(TimbradoBase& doc);

// Builds doc.ValidatedCopy from the working document and validates it against doc.SchemaCache.
HResult ValidateComprobanteCopy(TimbradoBase& doc, CopyWay way = CopyWay::kTreeWhenSame);

// Appends the report of `node` to `report`: "<path>" then "Success", or "Invalid" with
// "(line:pos)reason" and the reports of every child, then "</path>". `path` is extended with the
// node's name; the children get that path followed by "->". `validation` is the result of
// validating the document the node belongs to: a node is invalid when an error lies within it.
void CollectInvalidNodes(const xml::ValidationReport& validation, xml::Node node, std::string& report,
                         std::string& path);

}  // namespace flnx::timbrado
