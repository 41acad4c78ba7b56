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
  // A two-entry zip built with the zip tool: its bytes are what the download handler serves and
  // what both downloaded packages must equal, and its two entries are why the download log reports
  // 2 files.
  const std::string zip = dir / "served.zip";
  ASSERT_EQ(test::Run("cd " + ShellQuote(dir.path()) + " && echo '<a/>' > a.xml && echo '<b/>' > b.xml && zip -q " +
                      ShellQuote(zip) + " a.xml b.xml")
                .exitCode,
            0);
  const std::string served = ReadBytes(zip);
  // The token holds "&" and "=", so it must pass through the Authorization header unchanged, and
  // it is searched for later in every written file.
  AnswerAutentica(R"({"token": "t&k="})");
  Handle(kSolicitaPath, "sat_standin:solicita", R"({"result": {"IdSolicitud": "4e7e-ID", "CodEstatus": "5000"}})");
  // The package ids come back joined as "P1|P2" in both verification result files.
  Handle(kVerificaPath, "sat_standin:verifica",
         R"({"result": {"CodEstatus": "5000", "EstadoSolicitud": "3", "NumeroCFDIs": "2"}, "ids": ["P1", "P2"]})");
  Handle(kDescargaPath, "sat_standin:descarga",
         R"({"wrap": 76, "package_b64": ")" + Base64Encode(served.data(), served.size()) + "\"}");
  const Fiel fiel = EkuFiel();
  // One process makes all the calls; stderr is merged so that the program's own mismatch messages
  // show in run.out when the exit code is not 0.
  const CommandResult run = test::Run(std::string(MASIVA_ABI) + " " + ShellQuote(dir.path()) + " " +
                                      ShellQuote(fiel.cer) + " " + ShellQuote(fiel.key) + " " +
                                      ShellQuote(fiel.password) + " 2>&1");
  ASSERT_EQ(run.exitCode, 0) << run.out;

  const std::vector<RecordedRequest> requests = Sat().Requests();
  // Only the FLNX_ narrow and the Folionix_ wide entry of each operation reach the server, each
  // sending an authentication request and then the operation's request: (8 placements × 2 + 2
  // verifications + 2 downloads) calls × 2 = 40 requests; every refused name sends none.
  ASSERT_EQ(requests.size(), 2u * (8 * 2 + 2 + 2));
  for (const RecordedRequest& r : requests) EXPECT_TRUE(r.tls);

  const std::string placements[] = {"MasivaSolicitaEmitidoXML",     "MasivaSolicitaEmitidoMetadata",
                                    "MasivaSolicitaRecibidoXML",    "MasivaSolicitaRecibidoMetadata",
                                    "MasivaSolicitaEmitidoXML2022", "MasivaSolicitaEmitidoMetadata2022",
                                    "MasivaSolicitaRecibidoXML2022", "MasivaSolicitaRecibidoMetadata2022"};
  // Every name not run against the server gets 30 February as its start date, and form A
  // operations log the refusal under the same MasivaSolicita2022 tag.
  const std::string refused = "|*|MasivaSolicita2022|dtfrom.Parse.Failed|*|";
  for (const std::string& op : placements) {
    SCOPED_TRACE(op);
    // The function written in the result file depends only on Emitido or Recibido, so
    // MasivaSolicitaRecibidoXML2022 gives FLNX_MasivaSolicitaRecibido.
    const std::string function =
        op.find("Emitido") != std::string::npos ? "FLNX_MasivaSolicitaEmitido" : "FLNX_MasivaSolicitaRecibido";
    // FLNX_ narrow and Folionix_ wide ran: the two forms of the result file, the brand's word.
    EXPECT_EQ(ReadBytes(dir / ("FLNX_" + op + ".ini")),
              "[FLNX]\r\nIDSOLICITUD = 4e7e-ID\r\nFUNCTIONCALL =  " + function + "\r\n");
    EXPECT_EQ(ReadBytes(dir / ("Folionix_" + op + ".txt")),
              "IDSOLICITUD:   4e7e-ID\r\nFUNCTIONCALL:  " + function + "\r\n");
    // The two calls that succeeded: the FLNX_ narrow call logs under its own name and the
    // Folionix_ wide call under the name with W appended.
    for (const auto& [log, word] : {std::pair<std::string, std::string>{"FLNX_" + op, "FLNX"},
                                    {"Folionix_" + op + "W", "Legacy"}}) {
      const std::string text = ReadBytes(dir / (log + ".log"));
      EXPECT_NE(text.find("|*|Request.Base|Initialize|" + word + "|*|\r\n"), std::string::npos) << log;
      // The counterpart RFC arrived as Windows-1252 (narrow) or UTF-16 (wide): the same trace.
      EXPECT_NE(text.find("|*****|L&\xD1" "950913MSA|2024-01-01T00:00:00|"), std::string::npos) << log;
      EXPECT_NE(text.find("|*|MasivaSolicita2022|Exito|IdSolicitud|4e7e-ID|*|"), std::string::npos) << log;
    }
    // Every other name reached the placement and refused the date.
    for (const std::string prefix : {"FLNX_", "Folionix_"}) {
      const std::string word = prefix == "FLNX_" ? "FLNX" : "Legacy";
      // The five refused names per prefix: FLNX_ adds its wide entry "W", and Folionix_ adds its
      // narrow entry, whose suffix is empty.
      for (const std::string form : {"_sc", "SSL", "SSL_sc", "SSLW", prefix == "FLNX_" ? "W" : ""}) {
        const std::string text = ReadBytes(dir / (prefix + op + form + ".log"));
        EXPECT_NE(text.find("|*|Request.Base|Initialize|" + word + "|*|"), std::string::npos) << prefix + op + form;
        EXPECT_NE(text.find(refused), std::string::npos) << prefix + op + form;
      }
    }
  }
  // Narrow and wide placements sent the same request element (the signature aside).
  const auto requestElement = [](const std::string& body) {
    // Cuts from the request element up to its signature, so that only the request's values are
    // compared.
    const std::size_t start = body.find("<des:solicitud");
    return body.substr(start, body.find("<Signature", start) - start);
  };
  for (std::size_t k = 0; k < 8; ++k) {
    // Requests 4k+1 and 4k+3 are the operation requests of placement k's FLNX_ narrow and
    // Folionix_ wide calls, because placements() runs them in that order.
    EXPECT_EQ(requestElement(requests[4 * k + 1].body), requestElement(requests[4 * k + 3].body)) << k;
  }
  // The first placement is an emitted one, so the counterpart is the receiver, with "&" escaped
  // and "Ñ" sent as UTF-8.
  EXPECT_NE(requests[1].body.find("<des:RfcReceptor>L&amp;\xC3\x91" "950913MSA</des:RfcReceptor>"), std::string::npos);

  EXPECT_EQ(ReadBytes(dir / "FLNX_MasivaVerifica.ini"),
            "[FLNX]\r\nIDSOLICITUD = 4e7e-ID\r\nPAQUETES = P1|P2\r\nFUNCTIONCALL =  FLNX_MasivaVerifica\r\n");
  EXPECT_EQ(ReadBytes(dir / "Folionix_MasivaVerificaW.txt"),
            "IDSOLICITUD:   4e7e-ID\r\nPAQUETES:      P1|P2\r\nFUNCTIONCALL:  FLNX_MasivaVerifica\r\n");
  for (const std::string download : {"FLNX_MasivaDescarga", "Folionix_MasivaDescargaW"}) {
    EXPECT_EQ(ReadBytes(dir / (download + ".zip")), served) << download;
    EXPECT_NE(ReadBytes(dir / (download + ".log")).find("|*|MasivaDescarga|zipFilesCount.Success|2 files|*|"),
              std::string::npos);
  }
  for (const std::string op : {"MasivaVerifica", "MasivaDescarga"}) {
    for (const std::string prefix : {"FLNX_", "Folionix_"}) {
      for (const std::string form : {"_sc", "SSL", "SSL_sc", "SSLW", prefix == "FLNX_" ? "W" : ""}) {
        const std::string name = prefix + op + form;
        // These names were given an empty certificate path, so they fail while reading it and send
        // no request.
        EXPECT_NE(ReadBytes(dir / (name + ".log")).find("|CSD.Read|Failed|"), std::string::npos) << name;
      }
    }
  }

  // No file holds the password or the token.
  const std::string token = *requests[1].Header("Authorization");
  // Proves the token reached the header, so its absence from the files below means something.
  ASSERT_NE(token.find("t&k="), std::string::npos);
  // grep -rlF prints each file under the folder that holds any of the fixed strings; empty output
  // means no file holds the password, the token or an access_token field.
  const CommandResult leaks = test::Run("grep -rlF -e " + ShellQuote(fiel.password) + " -e 't&k=' -e access_token " +
                                        ShellQuote(dir.path()));
  EXPECT_EQ(leaks.out, "");
}

}  // namespace
}  // namespace flnx::test
