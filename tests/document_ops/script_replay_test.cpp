// A document's log is a script: replayed through the flnx program it rebuilds the same document,
// the date that "%zt_date" produced included, through the SetComprobanteFecha line that follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "ops_test_util.h"
#include "platform/system_info.h"

namespace flnx::timbrado {
namespace {

using test::ReadBytes;
using test::TempDir;

// Collects each span from "|>|" through its "|<|"; end + 3 keeps the closing marker. Other log
// lines between the spans are skipped.
std::vector<std::string> TraceLines(const std::string& log) {
  std::vector<std::string> out;
  for (std::size_t at = 0; (at = log.find("|>|", at)) != std::string::npos;) {
    const std::size_t end = log.find("|<|", at);
    out.push_back(log.substr(at, end + 3 - at));
    at = end;
  }
  return out;
}

// The Fecha attribute of the saved comprobante.
std::string GetValueOfFecha(const std::string& xmlText) {
  // The 8 skips the length of ` Fecha="`. The leading space stops attributes whose names merely
  // end in Fecha from matching.
  const std::size_t at = xmlText.find(" Fecha=\"") + 8;
  return xmlText.substr(at, xmlText.find('"', at) - at);
}

TEST(ScriptReplay, TheLogRebuildsTheDocument) {
  TempDir dir;
  const std::string log = dir / "doc.log";
  const std::string out = dir / "out.xml";
  const std::string complete = test::Fixture("complete_cfdi40.xml");
  const std::string implocal =
      R"(<implocal:ImpuestosLocales xmlns:implocal="http://www.sat.gob.mx/implocal" version="1.0" )"
      R"(TotaldeRetenciones="0.00" TotaldeTraslados="0.00"/>)";
  const std::string leyendas =
      R"(<leyendasFisc:LeyendasFiscales xmlns:leyendasFisc="http://www.sat.gob.mx/leyendasFiscales" version="1.0">)"
      R"(<leyendasFisc:Leyenda textoLeyenda="Art. 1"/></leyendasFisc:LeyendasFiscales>)";

  SetClockForTests(981173106);  // 2001-02-03, long before any replay
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", log.c_str());
  FLNX_SetCompleteXML(h, complete.c_str());
  // The "%zt_date" keyword is logged as given. The script below then shows an extra
  // SetComprobanteFecha line carrying the date that the keyword produced.
  FLNX_SetComprobanteInfo_cfdi40(h, "B", "18", "%zt_date", "01", "", "1010.00", "", "MXN", "", "1171.60", "I",
                                 "PUE", "52000", "", "01");
  FLNX_AddConcepto_cfdi40(h, "01010101", "", "2", "H87", "", "Tornillo", "5.00", "10.00", "", "02");
  FLNX_AddConceptoTraslado(h, "10.00", "002", "Tasa", "0.160000", "1.60");
  FLNX_AddComplementoConcepto(h, leyendas.c_str());
  FLNX_AddNameSpace(h, "xmlns:implocal", "http://www.sat.gob.mx/implocal",
                    "http://www.sat.gob.mx/sitio_internet/cfd/implocal/implocal.xsd");
  FLNX_AddComplemento(h, implocal.c_str());
  FLNX_SetAddendaXml(h, "<a n=\"1\"/><b>dos</b>");
  // Aliases are logged under one name: the cfdi40 text setter as FLNX_SetAddendaText, and
  // FLNX_SetAddenda as FLNX_SetAddendaXml.
  FLNX_SetAddendaText_cfdi40(h, "solo texto");
  FLNX_SetAddenda(h, "<c/>");
  FLNX_SaveCurrentXML(h, out.c_str());
  FLNX_Free(h);
  // Clears the fixed clock, so the replay runs on the real time.
  SetClockForTests(std::nullopt);

  const std::string original = ReadBytes(out);
  // The saved date is in February 2001, which confirms that the keyword used the fixed clock.
  ASSERT_NE(original.find(R"(Fecha="2001-02-0)"), std::string::npos) << original;
  const std::string script = ReadBytes(log);
  const std::vector<std::string> expected{
      "|>|FLNX_NewWithLog|4.0|" + log + "|<|",
      "|>|FLNX_SetCompleteXML|" + complete + "|<|",
      "|>|FLNX_SetComprobanteInfo_cfdi40|B|18|%zt_date|01||1010.00||MXN||1171.60|I|PUE|52000||01|<|",
      "|>|FLNX_SetComprobanteFecha|" + std::string(GetValueOfFecha(original)) + "|<|",
      "|>|FLNX_AddConcepto_cfdi40|01010101||2|H87||Tornillo|5.00|10.00||02|<|",
      "|>|FLNX_AddConceptoTraslado|10.00|002|Tasa|0.160000|1.60|<|",
      "|>|FLNX_AddComplementoConcepto|" + leyendas + "|<|",
      "|>|FLNX_AddNameSpace|xmlns:implocal|http://www.sat.gob.mx/implocal|"
      "http://www.sat.gob.mx/sitio_internet/cfd/implocal/implocal.xsd|<|",
      "|>|FLNX_AddComplemento|" + implocal + "|<|",
      "|>|FLNX_SetAddendaXml|<a n=\"1\"/><b>dos</b>|<|",
      "|>|FLNX_SetAddendaText|solo texto|<|",
      "|>|FLNX_SetAddendaXml|<c/>|<|",
      "|>|FLNX_SaveCurrentXML|" + out + "|<|",
  };
  EXPECT_EQ(TraceLines(script), expected);

  test::WriteBytes(dir / "replay.txt", script);
  // Removes the output first, so the comparison proves that the replay wrote the file again.
  std::remove(out.c_str());
  const auto run = test::Run("cd " + test::ShellQuote(dir.path()) + " && " +
                             test::ShellQuote(test::BinaryDir() + "/flnx") + " replay.txt");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadBytes(out), original) << ReadBytes(dir / "FLNX_script.log");
  // The replayed NewWithLog line names the same log file, so the log is rewritten by the replay
  // itself.
  const std::vector<std::string> replayed = TraceLines(ReadBytes(log));
  ASSERT_GE(replayed.size(), 5u);
  // At index 3 the replay's keyword produced a date from the real clock. The recorded line at
  // index 4 then restores the original date, which is why the saved XML matches byte for byte.
  EXPECT_NE(replayed[3], expected[3]) << "the keyword gave the replay its own time";
  EXPECT_EQ(replayed[4], expected[3]) << "then the recorded date was set again";
}

}  // namespace
}  // namespace flnx::timbrado
