// Helpers of the document-operation tests: fixtures, the document root, canonical XML and schema
// validation through xmllint with the SAT's files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../document/document_test_util.h"
#include "document/cfdi_document.h"
#include "document/document_settings.h"
#include "foundation/dom_helpers.h"
#include "support/test_support.h"

namespace flnx::test {

inline std::string Fixture(const std::string& name) { return TestsDir() + "/document_ops/data/" + name; }

inline xml::Node RootOf(const timbrado::TimbradoBase& doc) { return FindElementByName(doc.RootName, doc.Dom.get()); }

inline std::vector<std::string> ChildNames(xml::Node node) {
  std::vector<std::string> names;
  for (xml::Node c = node.FirstChildElement(); c; c = c.NextSiblingElement()) names.push_back(c.Name());
  return names;
}

// The document as SaveCurrentXML writes it.
inline std::string SavedXml(timbrado::TimbradoBase& doc, const TempDir& dir) {
  const std::string path = dir / "current.xml";
  std::remove(path.c_str());
  timbrado::SaveCurrentXML(doc, path);
  return ReadBytes(path);
}

inline std::string Canonical(const std::string& xmlText) {
  const auto r = Run("xmllint --c14n -", xmlText);
  EXPECT_EQ(r.exitCode, 0) << xmlText;
  return r.out;
}

// xmllint's verdict on a CFDI 4.0 file against cfdv40.xsd and the complements the tests use,
// every location resolved offline through the SAT catalogue.
inline CommandResult ValidateCfdi40(const TempDir& dir, const std::string& path) {
  const std::string xsd = dir / "cfdi40-with-complements.xsd";
  WriteBytes(xsd, R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:flnx:test">
  <xs:import namespace="http://www.sat.gob.mx/cfd/4" schemaLocation="http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd"/>
  <xs:import namespace="http://www.sat.gob.mx/implocal" schemaLocation="http://www.sat.gob.mx/sitio_internet/cfd/implocal/implocal.xsd"/>
  <xs:import namespace="http://www.sat.gob.mx/leyendasFiscales" schemaLocation="http://www.sat.gob.mx/sitio_internet/cfd/leyendasFiscales/leyendasFisc.xsd"/>
</xs:schema>)");
  return Run("XML_CATALOG_FILES=" + ShellQuote(SatDir() + "/catalog.xml") + " xmllint --nonet --noout --schema " +
             ShellQuote(xsd) + " " + ShellQuote(path) + " 2>&1");
}

inline bool LogHas(const timbrado::TimbradoBase& doc, const std::string& line) {
  for (const std::string& l : Lines(doc.Log.GetLogText()))
    if (l == line) return true;
  return false;
}

inline std::string LastLogLine(const timbrado::TimbradoBase& doc) { return Lines(doc.Log.GetLogText()).back(); }

}  // namespace flnx::test
