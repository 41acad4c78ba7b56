// Whole documents built through the exports: a payroll receipt with two Nóminas, a payment receipt
// with two payments and every kind of tax, and an invoice whose Conceptos carry the concept-level
// complements, each also in the smallest form its schema takes. FLNX_SaveCadena's file validates
// with xmllint against the SAT's schemas, and its cadena is xsltproc's with the SAT's stylesheet.
// The SAT's Pagos 2.0 sample, rebuilt from its own values, gives the SAT's cadena.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/document_registry.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "flnx/payroll.h"
#include "flnx/stamping.h"
#include "foundation/dom_helpers.h"
#include "platform/text.h"
#include "validation/validation_fixtures.h"

namespace flnx::test {
namespace {

const std::string kCfdiXsd = "www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd";
const std::string kNominaXsd = "www.sat.gob.mx/sitio_internet/cfd/nomina/nomina12.xsd";
const std::string kPagosXsd = "www.sat.gob.mx/sitio_internet/cfd/Pagos/Pagos20.xsd";
const std::string kIeduXsd = "www.sat.gob.mx/sitio_internet/cfd/iedu/iedu.xsd";
const std::string kVehiculosXsd = "www.sat.gob.mx/sitio_internet/cfd/ventavehiculos/ventavehiculos11.xsd";

// One schema importing the given ones by their published address (the catalog maps each to the
// local copy).
std::string BundleSchema(const std::string& dir, const std::string& name, const std::vector<std::string>& xsds) {
  // Target namespace of each known schema, which each xs:import must name.
  static const std::vector<std::pair<std::string, std::string>> kNamespaces = {
      {kCfdiXsd, "http://www.sat.gob.mx/cfd/4"},
      {kNominaXsd, "http://www.sat.gob.mx/nomina12"},
      {kPagosXsd, "http://www.sat.gob.mx/Pagos20"},
      {kIeduXsd, "http://www.sat.gob.mx/iedu"},
      {kVehiculosXsd, "http://www.sat.gob.mx/ventavehiculos"}};
  std::string imports;
  // Imports follow the order of xsds; a path not in kNamespaces is skipped without any error.
  for (const std::string& xsd : xsds)
    for (const auto& [path, ns] : kNamespaces)
      if (path == xsd) imports += "<xs:import namespace=\"" + ns + "\" schemaLocation=\"http://" + path + "\"/>";
  // Writing to the same name overwrites the file, so callers pass distinct names when the sets
  // differ.
  const std::string path = dir + "/" + name + ".xsd";
  WriteBytes(path, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">" + imports + "</xs:schema>");
  return path;
}

std::string XmllintSays(const std::string& schema, const std::string& file) {
  // --nonet keeps xmllint from fetching over the network, and 2>&1 captures its verdict, which it
  // writes to stderr.
  return Run(CatalogEnv() + "xmllint --nonet --noout --schema " + ShellQuote(schema) + " " + ShellQuote(file) + " 2>&1")
      .out;
}

// Base64 of the SAT certificate, on a single line (-A), ready to pass as the certificate text.
std::string SatCertificate() { return Run("openssl base64 -A -in " + ShellQuote(SatCer())).out; }

// --- Payroll ---------------------------------------------------------------------------------

void PayrollCore(FLNX_HANDLE h) {
  // SubTotal 15550.00 is 15300.00 in percepciones plus 250.00 in otros pagos; less the 2100.00
  // discount, which equals the deductions, it gives the total of 13450.00.
  FLNX_SetComprobanteInfo_cfdi40(h, "N", "7", "2024-05-15T12:00:00", "99", "", "15550.00", "2100.00", "MXN", "",
                                 "13450.00", "N", "PUE", "52000", "", "01");
  FLNX_SetEmisorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "XOJI740919U48", "INGRID XODAR JIMENEZ", "", "", "CN01", "52000", "605");
  // The narrow export takes code-page text, so the accented description is converted from UTF-8.
  FLNX_AddConcepto_cfdi40(h, "84111505", "", "1", "ACT", "", Utf8ToAnsi("Pago de nómina").c_str(), "15550.00",
                          "15550.00", "2100.00", "01");
}

// Only the receiver fields the schema needs, with the employee number varying between uses.
void ReceptorRequired(FLNX_HANDLE h, const char* numEmpleado) {
  FLNX_Nomina12SetReceptor(h, "XOJI740919MNEXXX01", "", "", "", "01", "", "", "02", numEmpleado, "", "", "", "04", "",
                           "", "", "", "JAL");
}

void FullPayroll(FLNX_HANDLE h) {
  PayrollCore(h);
  // The totals match the lines below: percepciones 14500 + 500 + 300 = 15300, deducciones 100 +
  // 2000 = 2100, otros pagos 250.
  FLNX_SetNomina12(h, "O", "2024-05-15", "2024-05-01", "2024-05-15", "15", "15300.00", "2100.00", "250.00");
  FLNX_Nomina12SetEmisor(h, "", "B5510768108", "", "IM", "1000.00");
  FLNX_Nomina12SetReceptor(h, "XOJI740919MNEXXX01", "04078873454", "2015-01-01", "P491W", "01", "No", "01", "02",
                           "120", "Desarrollo", "Ingeniera", "1", "04", "002", "1234567890", "490.22", "146.47", "JAL");
  // Two subcontracting entries whose percentages add up to 100.
  FLNX_Nomina12AddSubContratacion(h, "EKU9003173C9", "60.000");
  FLNX_Nomina12AddSubContratacion(h, "XIA190128J61", "40.000");
  // Gravado 11000 plus exento 4300 equals the 15300 in percepciones.
  FLNX_Nomina12SetPercepciones(h, "14500.00", "500.00", "300.00", "11000.00", "4300.00");
  FLNX_Nomina12AddPercepcion(h, "001", "00500", "Sueldos", "11000.00", "2000.00", "", "", "", "", "", "");
  // Separación is set before jubilación, yet the expected cadena has jubilación's 300.00 values
  // ahead of separación's 500.00 ones, so the builder puts them in schema order.
  FLNX_Nomina12SetSeparacionIndemnizacion(h, "500.00", "9", "5000.00", "500.00", "0.00");
  FLNX_Nomina12SetJubilacionPensionRetiro(h, "300.00", "", "", "300.00", "0.00");
  FLNX_Nomina12AddPercepcion(h, "019", "00501", "Horas extra", "0.00", "500.00", "1", "01", "2", "500.00", "", "");
  FLNX_Nomina12AddPercepcion(h, "045", "00502", "Acciones", "0.00", "1000.00", "", "", "", "", "1000.00", "700.00");
  FLNX_Nomina12SetDeducciones(h, "100.00", "2000.00");
  FLNX_Nomina12AddDeduccion(h, "002", "00301", "ISR", "2000.00");
  FLNX_Nomina12AddDeduccion(h, "004", "00302", "Otros", "100.00");
  FLNX_Nomina12AddOtroPago(h, "002", "00401", "Subsidio y saldo", "250.00", "500.00", "2023", "250.00", "0.00");
  FLNX_Nomina12AddIncapacidad(h, "2", "01", "400.00");
  // A second Nómina of the same receipt; its unfilled levels go at the clean-up.
  FLNX_SetNomina12(h, "E", "2024-05-15", "2024-05-01", "2024-05-15", "1", "250.00", "", "");
  ReceptorRequired(h, "120");
  FLNX_Nomina12SetPercepciones(h, "250.00", "", "", "250.00", "0.00");
  FLNX_Nomina12AddPercepcion(h, "038", "00600", "Bono", "250.00", "0.00", "", "", "", "", "", "");
}

void MinimalPayroll(FLNX_HANDLE h) {
  PayrollCore(h);
  // Empty totals are omitted: the expected cadena goes straight from NumDiasPagados to the
  // receiver's CURP, with no emisor in between.
  FLNX_SetNomina12(h, "O", "2024-05-15", "2024-05-01", "2024-05-15", "15", "", "", "");
  ReceptorRequired(h, "7");
}

// --- Payments --------------------------------------------------------------------------------

void PaymentCore(FLNX_HANDLE h) {
  // A payment receipt: amounts 0 and currency XXX, with a single "Pago" Concepto.
  FLNX_SetComprobanteInfo_cfdi40(h, "P", "12", "2024-06-01T09:00:00", "", "", "0", "", "XXX", "", "0", "P", "", "52000",
                                 "", "01");
  FLNX_SetEmisorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "COSC8001137NA", "CARLOS CORTES SOTO", "", "", "CP01", "52000", "605");
  FLNX_AddConcepto_cfdi40(h, "84111506", "", "1", "ACT", "", "Pago", "0", "0", "", "01");
}

void FullPayments(FLNX_HANDLE h) {
  PaymentCore(h);
  // The transferred base 1100.00 at 0.16 gives the 176.00 passed here and in the TrasladoP below.
  FLNX_SetPagos20(h, "16.00", "10.00", "", "1100.00", "176.00", "", "", "", "", "", "2276.00");
  FLNX_Pagos20AddPago(h, "2024-05-30T10:00:00", "03", "MXN", "1", "1276.00", "OP-1", "BMI9704113PA", "",
                      "0001970000", "BBA830831LJ2", "0198005000", "", "", "", "");
  // The payment's own tax first: related documents added later still go ahead of it.
  FLNX_Pagos20AddPagoImpuestosPTrasladoP(h, "1100.00", "002", "Tasa", "0.160000", "176.00");
  // Previous balance 1276.00 minus 1000.00 paid leaves 276.00 outstanding.
  FLNX_Pagos20AddPagoDoctoRelacionado(h, "00000000-1111-2222-3333-00000000000A", "A", "101", "MXN", "1", "1",
                                      "1276.00", "1000.00", "276.00", "02");
  // Traslado 1000 × 0.16 = 160 and retención 1000 × 0.10 = 100; the expected cadena lists the
  // retención first, whatever the call order.
  FLNX_Pagos20AddPagoDoctoRelacionadoTrasladoDR(h, "1000.00", "002", "Tasa", "0.160000", "160.00");
  FLNX_Pagos20AddPagoDoctoRelacionadoRetencionDR(h, "1000.00", "001", "Tasa", "0.100000", "100.00");
  // Added after the traslado, yet the expected piece "|001|10.00|1100.00|..." puts the payment's
  // retentions ahead of its transfers.
  FLNX_Pagos20AddPagoImpuestosPRetencionP(h, "001", "10.00");
  // The second installment pays the remaining 276.00, leaving 0.
  FLNX_Pagos20AddPagoDoctoRelacionado(h, "00000000-1111-2222-3333-00000000000B", "", "", "MXN", "1", "2", "276.00",
                                      "276.00", "0", "01");
  // A second payment in USD, at an exchange rate of 17.00.
  FLNX_Pagos20AddPago(h, "2024-05-31T11:00:00", "02", "USD", "17.00", "58.82", "", "", "", "", "", "", "", "", "",
                      "");
  // Balance 100.00 minus 58.82 paid leaves 41.18.
  FLNX_Pagos20AddPagoDoctoRelacionado(h, "00000000-1111-2222-3333-00000000000C", "", "", "USD", "1", "1", "100.00",
                                      "58.82", "41.18", "02");
  // 50.71 × 0.106667 ≈ 5.409, rounded to 5.41.
  FLNX_Pagos20AddPagoDoctoRelacionadoRetencionDR(h, "50.71", "002", "Tasa", "0.106667", "5.41");
  // The expected piece "|002|5.41||" ends with the cadena's closing "||", so this retention is the
  // last value in it.
  FLNX_Pagos20AddPagoImpuestosPRetencionP(h, "002", "5.41");
}

void MinimalPayments(FLNX_HANDLE h) {
  PaymentCore(h);
  // Only the total amount is given; the expected piece shows the payment's date coming right after
  // it.
  FLNX_SetPagos20(h, "", "", "", "", "", "", "", "", "", "", "100.00");
  FLNX_Pagos20AddPago(h, "2024-05-30T10:00:00", "01", "MXN", "", "100.00", "", "", "", "", "", "", "", "", "", "");
  FLNX_Pagos20AddPagoDoctoRelacionado(h, "00000000-1111-2222-3333-00000000000A", "", "", "MXN", "", "1", "100.00",
                                      "100.00", "0", "01");
}

// --- Concept-level complements ---------------------------------------------------------------

void InvoiceCore(FLNX_HANDLE h) {
  // SubTotal 250100.00 is 100.00 plus 250000.00 from the two Conceptos; the total adds the 16.00
  // tax.
  FLNX_SetComprobanteInfo_cfdi40(h, "F", "3", "2024-07-01T08:00:00", "01", "", "250100.00", "", "MXN", "",
                                 "250116.00", "I", "PUE", "52000", "", "01");
  FLNX_SetEmisorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "COSC8001137NA", "CARLOS CORTES SOTO", "", "", "G03", "52000", "605");
}

void FullConceptLevel(FLNX_HANDLE h) {
  InvoiceCore(h);
  FLNX_AddConcepto_cfdi40(h, "86121500", "", "1", "E48", "", "Colegiatura", "100.00", "100.00", "", "02");
  FLNX_AddConceptoComplementoIedu10(h, "Ana Perez", "PEPA000101MDFRRNA1", "Primaria", "1234", "COSC8001137NA");
  // The other export order, with an empty rfcPago: the expected piece shows Beto's element right
  // after Ana's, with nothing after the 1234.
  FLNX_AddinstEducativas(h, "PEPB020202HDFRRNA3", "1234", "Secundaria", "Beto Perez", "");
  // The tax is added after the complement, and the file still has to pass xmllint's check of the
  // schema's order.
  FLNX_AddConceptoTraslado(h, "100.00", "002", "Tasa", "0.160000", "16.00");
  FLNX_AddConcepto_cfdi40(h, "25101500", "", "1", "H87", "", "Auto", "250000.00", "250000.00", "", "01");
  // The Parte comes before the vehicle complement, yet the cadena has the vehicle's values first,
  // then "|25101500|1|Motor|".
  FLNX_AddConceptoParte(h, "25101500", "", "1", "", "Motor", "", "", "", "", "", "", "");
  // The numero has doubled spaces, while the expected cadena shows "24 47 3807 4000001" with
  // single ones.
  FLNX_AddConceptoComplementoVentaVehiculos11_cfdi40(h, "1234567", "3VXIQ24N42M904014", "24  47  3807  4000001",
                                                     "2024-01-15", "47");
  FLNX_SetImpuestosInfo_cfdi40(h, "16.00", "");
  FLNX_AddTraslado_cfdi40(h, "002", "Tasa", "0.160000", "16.00", "100.00");
}

void MinimalConceptLevel(FLNX_HANDLE h) {
  InvoiceCore(h);
  FLNX_AddConcepto_cfdi40(h, "86121500", "", "1", "E48", "", "Colegiatura", "100.00", "100.00", "", "01");
  FLNX_AddConceptoComplementoIedu10(h, "Ana Perez", "PEPA000101MDFRRNA1", "Primaria", "1234", "");
  FLNX_AddConcepto_cfdi40(h, "25101500", "", "1", "H87", "", "Auto", "250000.00", "250000.00", "", "01");
  // The short export name with no customs data: in the cadena, nothing but the closing "||"
  // follows the Niv.
  FLNX_AddVentaVehiculos11(h, "1234567", "3VXIQ24N42M904014", "", "", "");
}

// One case: a builder, the schemas its file must validate against, and pieces its cadena must
// contain.
struct Built {
  const char* name;
  std::function<void(FLNX_HANDLE)> build;
  std::vector<std::string> xsds;
  std::vector<std::string> inCadena;  // pieces of the complements' part of the cadena
};

TEST(PayrollDocuments, SavedCadenaAgreesWithXsltprocAndTheFileWithXmllint) {
  const std::vector<Built> cases = {
      {"payroll", FullPayroll, {kCfdiXsd, kNominaXsd},
       {"|1.2|O|2024-05-15|2024-05-01|2024-05-15|15|15300.00|2100.00|250.00|B5510768108|IM|1000.00|",
        "|P491W|", "|EKU9003173C9|60.000|XIA190128J61|40.000|", "|Horas extra|0.00|500.00|1|01|2|500.00|",
        "|Acciones|0.00|1000.00|1000.00|700.00|",
        "|300.00|300.00|0.00|500.00|9|5000.00|500.00|0.00|", "|Subsidio y saldo|250.00|0.00|500.00|2023|250.00|", "|2|01|400.00|1.2|E|"}},
      {"minimal payroll", MinimalPayroll, {kCfdiXsd, kNominaXsd}, {"|1.2|O|2024-05-15|2024-05-01|2024-05-15|15|XOJI"}},
      {"payments", FullPayments, {kCfdiXsd, kPagosXsd},
       {"|2.0|16.00|10.00|1100.00|176.00|2276.00|", "|1000.00|001|Tasa|0.100000|100.00|1000.00|002|Tasa|0.160000|160.00|",
        "|001|10.00|1100.00|002|Tasa|0.160000|176.00|", "|002|5.41||"}},
      {"minimal payments", MinimalPayments, {kCfdiXsd, kPagosXsd}, {"|2.0|100.00|2024-05-30T10:00:00|01|MXN|100.00|"}},
      {"concept-level", FullConceptLevel, {kCfdiXsd, kIeduXsd, kVehiculosXsd},
       {"|1.0|Ana Perez|PEPA000101MDFRRNA1|Primaria|1234|COSC8001137NA|1.0|Beto Perez|PEPB020202HDFRRNA3|Secundaria|1234|",
        "|1.1|1234567|3VXIQ24N42M904014|24 47 3807 4000001|2024-01-15|47|25101500|1|Motor|"}},
      {"minimal concept-level", MinimalConceptLevel, {kCfdiXsd, kIeduXsd, kVehiculosXsd},
       {"|1.0|Ana Perez|PEPA000101MDFRRNA1|Primaria|1234|", "|1.1|1234567|3VXIQ24N42M904014||"}},
  };
  TempDir dir;
  // Computed once and shared by every case.
  const std::string certificate = SatCertificate();
  for (const Built& c : cases) {
    SCOPED_TRACE(c.name);
    FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
    c.build(h);
    // The reference stays usable until FLNX_Free releases the handle.
    const timbrado::TimbradoBase& head = *timbrado::FindDocument(h);
    ASSERT_FALSE(head.State.Aborted) << head.State.AbortText.Text();
    const std::string p = dir / (std::string(c.name) + ".xml");
    // Writes the XML to p and its cadena to p + ".cadena".
    FLNX_SaveCadena(h, p.c_str(), kSatNoCertificado.c_str(), certificate.c_str());
    // Value 1 is the status; on failure, value 2 and the log explain why.
    EXPECT_STREQ(FLNX_GetValue(h, 1), "FLNX_OK") << FLNX_GetValue(h, 2) << "\n" << head.Log.GetLogText();
    const std::string cadena = ReadBytes(p + ".cadena");
    // The stored cadena must equal xsltproc's output, byte for byte.
    EXPECT_EQ(cadena, Xsltproc(1, p));
    for (const std::string& piece : c.inCadena) EXPECT_NE(cadena.find(piece), std::string::npos) << piece << "\n" << cadena;
    // The case's index in the vector names its schema, so cases with different xsd sets don't
    // overwrite one another.
    const std::string schema = BundleSchema(dir.path(), std::string("bundle-") + std::to_string(&c - cases.data()), c.xsds);
    const std::string verdict = XmllintSays(schema, p);
    EXPECT_NE(verdict.find(p + " validates"), std::string::npos) << verdict;
    FLNX_Free(h);
  }
}

// Kept as built: a second retirement entry, or a receiver never set, is left for the schema to
// report, both by the validation of FLNX_SaveCadena and by xmllint.
TEST(PayrollDocuments, WhatTheBuildersLeaveForTheSchemaToReport) {
  struct Case {
    const char* name;
    std::function<void(FLNX_HANDLE)> build;
    std::string element;  // the element xmllint names
  } cases[] = {
      {"two retirement entries",
       [](FLNX_HANDLE h) {
         MinimalPayroll(h);
         // The percepciones include a retirement entry, so JubilacionPensionRetiro is expected.
         FLNX_Nomina12SetPercepciones(h, "", "", "600.00", "600.00", "0.00");
         FLNX_Nomina12AddPercepcion(h, "039", "1", "Jubilacion", "600.00", "0.00", "", "", "", "", "", "");
         FLNX_Nomina12SetJubilacionPensionRetiro(h, "300.00", "", "", "300.00", "0.00");
         // The second call adds a second entry that is kept, which the schema refuses.
         FLNX_Nomina12SetJubilacionPensionRetiro(h, "300.00", "", "", "300.00", "0.00");
       },
       "JubilacionPensionRetiro"},
      {"receiver never set",
       [](FLNX_HANDLE h) {
         PayrollCore(h);
         // No receiver for the Nómina, which the schema requires.
         FLNX_SetNomina12(h, "O", "2024-05-15", "2024-05-01", "2024-05-15", "15", "", "", "");
       },
       "Receptor"},
  };
  TempDir dir;
  const std::string certificate = SatCertificate();
  const std::string schema = BundleSchema(dir.path(), "nomina", {kCfdiXsd, kNominaXsd});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
    c.build(h);
    // Both cases reuse the same two file names, overwriting the files each time.
    const std::string p = dir / "refused.xml", current = dir / "current.xml";
    FLNX_SaveCadena(h, p.c_str(), kSatNoCertificado.c_str(), certificate.c_str());
    // FLNX_SaveCadena validates the document itself and must report failure.
    EXPECT_STRNE(FLNX_GetValue(h, 1), "FLNX_OK");
    // The current XML is saved regardless, so that xmllint can name the faulty element.
    FLNX_SaveCurrentXML(h, current.c_str());
    const std::string verdict = XmllintSays(schema, current);
    EXPECT_NE(verdict.find(current + " fails to validate"), std::string::npos) << verdict;
    EXPECT_NE(verdict.find(c.element), std::string::npos) << verdict;
    FLNX_Free(h);
  }
}

TEST(PayrollDocuments, TheSatPagosSampleRebuiltFromItsValuesGivesItsCadena) {
  const std::string sample = SatDir() + "/samples/cfdi40/cfdi40-pagos20-sealed-unstamped";
  TempDir dir;
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
  // Empty values here and below match the sample, whose cadena has to be reproduced exactly.
  FLNX_SetComprobanteInfo_cfdi40(h, "", "", "2023-06-13T14:15:16", "", "", "0", "", "XXX", "", "0", "P", "", "52000",
                                 "", "01");
  FLNX_SetEmisorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "COSC8001137NA", "CARLOS CORTES SOTO", "", "", "CP01", "52000", "605");
  FLNX_AddConcepto_cfdi40(h, "84111506", "", "1", "ACT", "", "Pago", "0", "0", "", "01");
  // The DR bases 10344.83 + 2586.21 give 12931.04, and their taxes 1655.17 + 413.79 give 2068.96.
  FLNX_SetPagos20(h, "", "", "", "12931.04", "2068.96", "", "", "", "", "", "15000.00");
  FLNX_Pagos20AddPago(h, "2023-06-12T17:18:19", "03", "MXN", "1", "15000.00", "963852", "BMI9704113PA", "",
                      "0001970000", "BBA830831LJ2", "0198005000", "", "", "", "");
  // Document A is paid in full (12000.00, leaving 0) and B in part (10000.00 − 3000.00 = 7000.00),
  // for 15000.00 in all.
  FLNX_Pagos20AddPagoDoctoRelacionado(h, "00000000-1111-2222-3333-00000000000A", "", "", "MXN", "1", "2", "12000.00",
                                      "12000.00", "0", "02");
  FLNX_Pagos20AddPagoDoctoRelacionadoTrasladoDR(h, "10344.83", "002", "Tasa", "0.160000", "1655.17");
  FLNX_Pagos20AddPagoDoctoRelacionado(h, "00000000-1111-2222-3333-00000000000B", "", "", "MXN", "1", "1", "10000.00",
                                      "3000.00", "7000.00", "02");
  FLNX_Pagos20AddPagoDoctoRelacionadoTrasladoDR(h, "2586.21", "002", "Tasa", "0.160000", "413.79");
  // Given with six decimals, as in the sample.
  FLNX_Pagos20AddPagoImpuestosPTrasladoP(h, "12931.040000", "002", "Tasa", "0.160000", "2068.960000");
  const std::string p = dir / "pagos.xml";
  FLNX_SaveCadena(h, p.c_str(), kSatNoCertificado.c_str(), SatCertificate().c_str());
  EXPECT_STREQ(FLNX_GetValue(h, 1), "FLNX_OK") << FLNX_GetValue(h, 2);
  // The whole cadena must match the SAT's published one.
  EXPECT_EQ(ReadBytes(p + ".cadena"), ReadBytes(sample + ".cadena.txt"));
  FLNX_Free(h);
}

}  // namespace
}  // namespace flnx::test
