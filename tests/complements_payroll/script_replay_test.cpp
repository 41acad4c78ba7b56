// A document log of these builders is a script: replayed through the flnx program it rebuilds the
// same document. A script using the further names (Folionix_ twins, the iedu "_cfdi33" form, the
// vehicle builder's other names) builds the same document too.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "flnx/payroll.h"
#include "support/test_support.h"

namespace flnx::test {
namespace {

// Writes the script into dir under name and runs the flnx program from inside dir, so any relative
// path the script or the runner uses lands in the temp dir. A non-zero exit fails the calling
// test, but the runner's log is still returned so that its messages can explain the failure.
std::string Replay(const TempDir& dir, const std::string& name, const std::string& script) {
  WriteBytes(dir / name, script);
  const CommandResult run =
      Run("cd " + ShellQuote(dir.path()) + " && " + ShellQuote(BinaryDir() + "/flnx") + " " + ShellQuote(name));
  EXPECT_EQ(run.exitCode, 0);
  // The runner's log follows the document's.
  return ReadBytes(dir / "doc.log_script.log");
}

TEST(PayrollScript, TheLogRebuildsTheDocumentAndTheFurtherNamesBuildTheSame) {
  TempDir dir;
  const std::string log = dir / "doc.log", out = dir / "out.xml";
  // Logging to log is what turns every builder call below into a script line. The test reads that
  // same file back as the script to replay.
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", log.c_str());
  FLNX_SetComprobanteInfo_cfdi40(h, "N", "1", "2024-05-15T12:00:00", "99", "", "100.00", "", "MXN", "", "100.00",
                                 "N", "PUE", "52000", "", "01");
  FLNX_AddConcepto_cfdi40(h, "86121500", "", "1", "E48", "", "Colegiatura", "100.00", "100.00", "", "01");
  // The logged form of this call, checked below, is FLNX_AddConceptoComplementoIedu10 with Ana
  // moved to the front and 1234 and Primaria swapped.
  FLNX_AddinstEducativas(h, "PEPA000101MDFRRNA1", "1234", "Primaria", "Ana", "");
  FLNX_AddConcepto_cfdi40(h, "25101500", "", "1", "H87", "", "Auto", "1.00", "1.00", "", "01");
  FLNX_AddVentaVehiculos11(h, "1234567", "NIV", "24 47 3807 4000001", "2024-01-15", "47");
  FLNX_SetNomina12(h, "O", "2024-05-15", "2024-05-01", "2024-05-15", "15", "100.00", "", "");
  FLNX_Nomina12SetReceptor(h, "XOJI740919MNEXXX01", "", "", "P1W", "01", "", "", "02", "1", "", "", "", "04", "", "",
                           "", "", "JAL");
  FLNX_Nomina12AddSubContratacion(h, "EKU9003173C9", "100");
  FLNX_Nomina12SetPercepciones(h, "100.00", "", "", "100.00", "0.00");
  FLNX_Nomina12SetSeparacionIndemnizacion(h, "1", "2", "3", "4", "5");
  FLNX_Nomina12AddPercepcion(h, "001", "1", "Sueldo", "100.00", "0.00", "1", "01", "1", "5", "1", "2");
  FLNX_Nomina12AddOtroPago(h, "002", "1", "Subsidio", "0.00", "1", "2023", "0", "0.00");
  FLNX_SetPagos20(h, "", "", "", "", "", "", "", "", "", "", "1.00");
  FLNX_Pagos20AddPago(h, "2024-05-30T10:00:00", "01", "MXN", "", "1.00", "", "", "", "", "", "", "", "", "", "");
  FLNX_Pagos20AddPagoImpuestosPTrasladoP(h, "1", "002", "Tasa", "0.160000", "0.16");
  FLNX_Pagos20AddPagoDoctoRelacionado(h, "A", "", "", "MXN", "", "1", "1", "1", "0", "02");
  FLNX_Pagos20AddPagoDoctoRelacionadoTrasladoDR(h, "1", "002", "Tasa", "0.160000", "0.16");
  FLNX_Pagos20AddPagoDoctoRelacionadoRetencionDR(h, "1", "001", "Tasa", "0.100000", "0.10");
  FLNX_Pagos20AddPagoImpuestosPRetencionP(h, "001", "0.10");
  FLNX_SaveCurrentXML(h, out.c_str());
  FLNX_Free(h);
  const std::string original = ReadBytes(out);
  // Checks that the payment calls reached the retention level inside the related document before
  // the replay is compared against this output.
  ASSERT_NE(original.find("<pago20:RetencionesDR>"), std::string::npos) << original;

  const std::string script = ReadBytes(log);
  // The log records some calls under names other than the ones called. The iedu and vehicle
  // builders appear under their FLNX_AddConceptoComplemento names, and these are the lines the
  // variants below rewrite.
  for (const char* line : {"|>|FLNX_AddConceptoComplementoIedu10|Ana|PEPA000101MDFRRNA1|Primaria|1234||<|",
                           "|>|FLNX_AddConceptoComplementoVentaVehiculos11|1234567|NIV|24 47 3807 4000001|2024-01-15|47|<|",
                           "|>|FLNX_Nomina12SetSeparacionIndemnizacion|1|2|3|4|5|<|"})
    EXPECT_NE(script.find(line), std::string::npos) << line;
  // Deleting the output makes the replay write it afresh; a file left over from the first save
  // would pass the comparison by itself.
  std::remove(out.c_str());
  const std::string replayLog = Replay(dir, "replay.txt", script);
  // The comparison is byte for byte, so the replayed document must be identical and not just
  // equivalent. No statement may be logged as an error either.
  EXPECT_EQ(ReadBytes(out), original) << replayLog;
  EXPECT_EQ(replayLog.find("[Error]"), std::string::npos) << replayLog;

  // The same document through the further statement names.
  const std::string iedu = "|>|FLNX_AddConceptoComplementoIedu10|Ana|PEPA000101MDFRRNA1|Primaria|1234||<|";
  const std::string vehicle = "|>|FLNX_AddConceptoComplementoVentaVehiculos11|";
  // Each variant is a list of (from, to) rewrites applied to the logged script. Every from ends in
  // '|', so it matches one statement name exactly: "|>|FLNX_Pagos20AddPago|" does not match the
  // FLNX_Pagos20AddPagoImpuestos… lines.
  const std::vector<std::vector<std::pair<std::string, std::string>>> variants = {
      {{iedu, "|>|FLNX_AddinstEducativas|PEPA000101MDFRRNA1|1234|Primaria|Ana||<|"},
       {vehicle, "|>|Folionix_AddVentaVehiculos11|"},
       {"|>|FLNX_SetNomina12|", "|>|Folionix_SetNomina12|"},
       {"|>|FLNX_Pagos20AddPago|", "|>|Folionix_Pagos20AddPago|"}},
      {{iedu, "|>|Folionix_AddConceptoComplementoIedu_cfdi33|Ana|PEPA000101MDFRRNA1|Primaria|1234||<|"},
       {vehicle, "|>|FLNX_AddConceptoComplementoVentaVehiculos11_cfdi40|"},
       {"|>|FLNX_Nomina12AddPercepcion|", "|>|Folionix_Nomina12AddPercepcion|"}}};
  // These are the names the runner must report as run, one list per variant. The Folionix_
  // statements are reported under their FLNX_ names, and the _cfdi33 iedu statement is reported
  // with an FLNX_ prefix.
  const std::vector<std::vector<std::string>> accepted = {
      {"FLNX_AddinstEducativas", "FLNX_AddVentaVehiculos11", "FLNX_SetNomina12", "FLNX_Pagos20AddPago"},
      {"FLNX_AddConceptoComplementoIedu_cfdi33", "FLNX_AddConceptoComplementoVentaVehiculos11_cfdi40",
       "FLNX_Nomina12AddPercepcion"}};
  for (std::size_t v = 0; v < variants.size(); ++v) {
    SCOPED_TRACE(v);
    std::string further = script;
    for (const auto& [from, to] : variants[v]) {
      // Only the first occurrence is rewritten. A from that cannot be found stops the test,
      // because replaying the unaltered log would prove nothing about the further names.
      const std::size_t at = further.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      further.replace(at, from.size(), to);
    }
    std::remove(out.c_str());
    const std::string furtherLog = Replay(dir, "further.txt", further);
    EXPECT_EQ(ReadBytes(out), original) << furtherLog;
    EXPECT_EQ(furtherLog.find("[Error]"), std::string::npos) << furtherLog;
    for (const std::string& name : accepted[v])
      EXPECT_NE(furtherLog.find("[Ok]    - Function:" + name + "\r\n"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace flnx::test
