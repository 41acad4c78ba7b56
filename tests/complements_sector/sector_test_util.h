// Helpers of the sector complement tests: a CFDI 4.0 comprobante made through the exports, the
// complement root of a document, and a schema bundle of cfdv40.xsd with one complement's XSD.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "document/document_registry.h"
#include "document/timbrado_base.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "flnx/sector.h"
#include "foundation/dom_helpers.h"
#include "platform/xml/document.h"
#include "support/test_support.h"

namespace flnx::test {

inline timbrado::TimbradoBase& Head(FLNX_HANDLE h) { return *timbrado::FindDocument(h); }

// The comprobante around the complements: the SAT's test issuer, one Concepto with its tax.
inline void BuildComprobante(FLNX_HANDLE h) {
  FLNX_SetComprobanteInfo_cfdi40(h, "S", "25", "2024-06-03T09:30:00", "01", "", "500.00", "", "MXN", "",
                                 "580.00", "I", "PUE", "52000", "", "01");
  FLNX_SetEmisorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "COSC8001137NA", "CARLOS OSORIO", "", "", "G03", "52000", "612");
  FLNX_AddConcepto_cfdi40(h, "01010101", "", "1", "H87", "", "Combustible", "500.00", "500.00", "", "02");
  FLNX_AddConceptoTraslado(h, "500.00", "002", "Tasa", "0.160000", "80.00");
  FLNX_SetImpuestosInfo_cfdi40(h, "80.00", "");
  FLNX_AddTraslado_cfdi40(h, "002", "Tasa", "0.160000", "80.00", "500.00");
}

// The first element of the name in a saved file, as markup.
inline std::string ElementOfFile(const std::string& path, const std::string& name) {
  xml::Document d;
  EXPECT_TRUE(d.LoadBytes(ReadBytes(path))) << path;
  xml::Node n = FindElementByName(name, &d);
  return n ? n.Xml() : std::string();
}

inline std::string Canonical(const std::string& xmlText) {
  const CommandResult r = Run("xmllint --c14n -", xmlText);
  EXPECT_EQ(r.exitCode, 0) << xmlText;
  return r.out;
}

// xmllint's output on `file` against cfdv40.xsd and the complement's schema, each imported by its
// published address, which the SAT's catalogue maps to the local copy.
inline CommandResult XmllintWithComplement(const std::string& dir, const std::string& ns,
                                           const std::string& schemaPath, const std::string& file) {
  const std::string xsd = dir + "/bundle.xsd";
  WriteBytes(xsd, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:flnx:test\">"
                  "<xs:import namespace=\"http://www.sat.gob.mx/cfd/4\" "
                  "schemaLocation=\"http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd\"/>"
                  "<xs:import namespace=\"" + ns + "\" schemaLocation=\"http://www.sat.gob.mx" + schemaPath + "\"/>"
                  "</xs:schema>");
  return Run("XML_CATALOG_FILES=" + ShellQuote(SatDir() + "/catalog.xml") + " xmllint --nonet --noout --schema " +
             ShellQuote(xsd) + " " + ShellQuote(file) + " 2>&1");
}

}  // namespace flnx::test
