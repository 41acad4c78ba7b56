// The 120 bulk-download exports from a C program through libflnx.so (masiva_abi.c): every entry
// point places, verifies or downloads against the verifying stand-in and writes its files byte for
// byte; every further name reaches the same operation; nothing secret is written.
#include <gtest/gtest.h>

#include "foundation/base64.h"
#include "masiva_fixture.h"

namespace flnx::test {
namespace {

class ExportsAbiTest : public SatSuite {};


TEST_F(ExportsAbiTest, EveryNameThroughTheSharedLibrary) {
  const std::string zip = dir / "served.zip";
  ASSERT_EQ(test::Run("cd " + ShellQuote(dir.path()) + " && echo '<a/>' > a.xml && echo '<b/>' > b.xml && zip -q " +
                      ShellQuote(zip) + " a.xml b.xml")
                .exitCode,
            0);
  const std::string served = ReadBytes(zip);
  AnswerAutentica(R"({"token": "t&k="})");
  Handle(kSolicitaPath, "sat_standin:solicita", R"({"result": {"IdSolicitud": "4e7e-ID", "CodEstatus": "5000"}})");
  Handle(kVerificaPath, "sat_standin:verifica",
         R"({"result": {"CodEstatus": "5000", "EstadoSolicitud": "3", "NumeroCFDIs": "2"}, "ids": ["P1", "P2"]})");
  Handle(kDescargaPath, "sat_standin:descarga",
         R"({"wrap": 76, "package_b64": ")" + Base64Encode(served.data(), served.size()) + "\"}");
  const Fiel fiel = EkuFiel();
  const CommandResult run = test::Run(std::string(MASIVA_ABI) + " " + ShellQuote(dir.path()) + " " +
                                      ShellQuote(fiel.cer) + " " + ShellQuote(fiel.key) + " " +
                                      ShellQuote(fiel.password) + " 2>&1");
  ASSERT_EQ(run.exitCode, 0) << run.out;

  const std::vector<RecordedRequest> requests = Sat().Requests();
  ASSERT_EQ(requests.size(), 2u * (16 * 2 + 4 + 4));
  for (const RecordedRequest& r : requests) EXPECT_TRUE(r.tls);

  const std::string placements[] = {"MasivaSolicitaEmitidoXML",     "MasivaSolicitaEmitidoMetadata",
                                    "MasivaSolicitaRecibidoXML",    "MasivaSolicitaRecibidoMetadata",
                                    "MasivaSolicitaEmitidoXML2022", "MasivaSolicitaEmitidoMetadata2022",
                                    "MasivaSolicitaRecibidoXML2022", "MasivaSolicitaRecibidoMetadata2022"};
  for (const std::string& op : placements) {
    const std::string function =
        op.find("Emitido") != std::string::npos ? "FLNX_MasivaSolicitaEmitido" : "FLNX_MasivaSolicitaRecibido";
    for (const std::string prefix : {"FLNX_", "Folionix_"}) {
      const std::string name = prefix + op;
      SCOPED_TRACE(name);
      EXPECT_EQ(ReadBytes(dir / (name + ".ini")), "[FLNX]\r\nIDSOLICITUD = 4e7e-ID\r\nFUNCTIONCALL =  " + function + "\r\n");
      EXPECT_EQ(ReadBytes(dir / (name + ".txt")), "IDSOLICITUD:   4e7e-ID\r\nFUNCTIONCALL:  " + function + "\r\n");
      const std::string word = prefix == "FLNX_" ? "FLNX" : "Legacy";
      for (const std::string& form : {name, name + "W"}) {
        const std::string log = ReadBytes(dir / (form + ".log"));
        EXPECT_NE(log.find("|*|Request.Base|Initialize|" + word + "|*|\r\n"), std::string::npos) << form;
        // The counterpart RFC arrived as Windows-1252 (narrow) or UTF-16 (wide): the same trace.
        EXPECT_NE(log.find("|*****|L&\xD1" "950913MSA|2024-01-01T00:00:00|"), std::string::npos) << form;
        EXPECT_NE(log.find("|*|MasivaSolicita2022|Exito|IdSolicitud|4e7e-ID|*|"), std::string::npos) << form;
      }
      for (const std::string alias : {"_sc", "SSL", "SSL_sc", "SSLW"}) {
        const std::string log = ReadBytes(dir / (name + alias + ".log"));
        EXPECT_NE(log.find("|*|MasivaSolicita2022|u|"), std::string::npos) << alias;
        EXPECT_NE(log.find("|*|MasivaSolicita2022|dtfrom.Parse.Failed|*|"), std::string::npos) << alias;
        EXPECT_NE(log.find("|*|Request.Base|Initialize|" + word + "|*|"), std::string::npos) << alias;
      }
    }
  }
  // Narrow and wide placements sent the same request element (the signature aside).
  const auto requestElement = [](const std::string& body) {
    const std::size_t start = body.find("<des:solicitud");
    return body.substr(start, body.find("<Signature", start) - start);
  };
  for (std::size_t i = 0; i < 32; i += 2) {
    EXPECT_EQ(requestElement(requests[i * 2 + 1].body), requestElement(requests[i * 2 + 3].body)) << i;
  }
  EXPECT_NE(requests[1].body.find("<des:RfcReceptor>L&amp;\xC3\x91" "950913MSA</des:RfcReceptor>"), std::string::npos);

  for (const std::string prefix : {"FLNX_", "Folionix_"}) {
    const std::string verifica = prefix + "MasivaVerifica";
    EXPECT_EQ(ReadBytes(dir / (verifica + ".ini")),
              "[FLNX]\r\nIDSOLICITUD = 4e7e-ID\r\nPAQUETES = P1|P2\r\nFUNCTIONCALL =  FLNX_MasivaVerifica\r\n");
    EXPECT_EQ(ReadBytes(dir / (verifica + "W.txt")),
              "IDSOLICITUD:   4e7e-ID\r\nPAQUETES:      P1|P2\r\nFUNCTIONCALL:  FLNX_MasivaVerifica\r\n");
    const std::string descarga = prefix + "MasivaDescarga";
    for (const std::string& form : {descarga, descarga + "W"}) {
      EXPECT_EQ(ReadBytes(dir / (form + ".zip")), served) << form;
      EXPECT_NE(ReadBytes(dir / (form + ".log")).find("|*|MasivaDescarga|zipFilesCount.Success|2 files|*|"),
                std::string::npos);
    }
    for (const std::string& op : {verifica, descarga}) {
      for (const std::string alias : {"_sc", "SSL", "SSL_sc", "SSLW"}) {
        EXPECT_NE(ReadBytes(dir / (op + alias + ".log")).find("|CSD.Read|Failed|"), std::string::npos) << op + alias;
      }
    }
  }

  // No file holds the password or the token.
  const std::string token = *requests[1].Header("Authorization");
  ASSERT_NE(token.find("t&k="), std::string::npos);
  const CommandResult leaks = test::Run("grep -rlF -e " + ShellQuote(fiel.password) + " -e 't&k=' -e access_token " +
                                        ShellQuote(dir.path()));
  EXPECT_EQ(leaks.out, "");
}

}  // namespace
}  // namespace flnx::test
