// Helpers of the Comercio Exterior and Detallista tests: a comprobante made through the exports,
// the complement root of a document, canonical XML, and xmllint with cfdv40.xsd and one
// complement's schema.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builders/builders_test_util.h"
#include "document/document_registry.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "support/test_support.h"

namespace flnx::test {

inline timbrado::TimbradoBase& Head(FLNX_HANDLE h) { return *timbrado::FindDocument(h); }

// The SAT's test issuer selling one good abroad.
inline void BuildComprobante(FLNX_HANDLE h) {
  FLNX_SetComprobanteInfo_cfdi40(h, "E", "7", "2024-07-01T12:00:00", "03", "", "1750.00", "", "MXN", "",
                                 "1750.00", "I", "PUE", "52000", "", "02");
  FLNX_SetEmisorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "XEXX010101000", "ACME INC", "USA", "123456789", "S01", "52000", "616");
  FLNX_AddConcepto_cfdi40(h, "01010101", "SKU-1", "1", "H87", "", "Caballo", "1750.00", "1750.00", "", "01");
}

// The first element of the name in the document, or null.
inline xml::Node Element(const timbrado::TimbradoBase& doc, const std::string& name) {
  return FindElementByName(name, doc.Dom.get());
}

// A call that must be refused: the document ends aborted with the message, its tree as it was, and
// the log holds the call's trace line and then the Error.Abort line.
inline void ExpectRefused(timbrado::TimbradoBase& doc, const std::function<void(timbrado::TimbradoBase&)>& call,
                          const std::string& message) {
  SCOPED_TRACE(message);
  ASSERT_FALSE(doc.State.Aborted) << doc.State.AbortText.Text();
  const std::string before = Markup(doc);
  const std::size_t mark = doc.Log.GetLogText().size();
  call(doc);
  EXPECT_TRUE(doc.State.Aborted);
  EXPECT_EQ(doc.State.AbortText.Text(), message);
  EXPECT_EQ(Markup(doc), before);
  const std::vector<std::string> lines = LogLinesSince(doc, mark);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "|*|Error.Abort|" + message + "|*|");
}

inline std::string Canonical(const std::string& xmlText) {
  const CommandResult r = Run("xmllint --c14n -", xmlText);
  EXPECT_EQ(r.exitCode, 0) << xmlText;
  return r.out;
}

// xmllint's output on the files against cfdv40.xsd and the complement's schema, each imported by
// its published address, which the SAT's catalogue maps to the local copy.
inline CommandResult XmllintWith(const std::string& dir, const std::string& ns, const std::string& schemaPath,
                                 const std::vector<std::string>& files) {
  const std::string xsd = dir + "/bundle.xsd";
  WriteBytes(xsd, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:flnx:test\">"
                  "<xs:import namespace=\"http://www.sat.gob.mx/cfd/4\" "
                  "schemaLocation=\"http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd\"/>"
                  "<xs:import namespace=\"" + ns + "\" schemaLocation=\"http://www.sat.gob.mx" + schemaPath + "\"/>"
                  "</xs:schema>");
  std::string command = "XML_CATALOG_FILES=" + ShellQuote(SatDir() + "/catalog.xml") +
                        " xmllint --nonet --noout --schema " + ShellQuote(xsd);
  for (const std::string& f : files) command += " " + ShellQuote(f);
  return Run(command + " 2>&1");
}

}  // namespace flnx::test
