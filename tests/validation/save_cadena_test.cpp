// FLNX_SaveCadena through the exports: P.cadena as xsltproc makes it, P.digest as sha256sum gives it,
// P valid for xmllint, and P.error with the status text on every failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "document/document_registry.h"
#include "flnx/document.h"
#include "flnx/stamping.h"
#include "foundation/base64.h"
#include "platform/text.h"
#include "validation_fixtures.h"

namespace flnx::test {
namespace {

// ExpectSaved requires every saved file to begin with this declaration, ended by CR LF.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// The function-local static runs openssl only once per process. The result is the SAT test
// certificate as base64 on a single line.
std::string SatCertificateBase64() {
  static const std::string text = Run("openssl base64 -A -in " + ShellQuote(SatCer())).out;
  return text;
}

// A CFDI document made by the creation export, its content then replaced through the DOM.
class CfdiHandle {
 public:
  CfdiHandle(const std::string& rootXml, const std::string& logPath) {
    handle_ = FLNX_NewWithLog("4.0", logPath.c_str());
    head_ = timbrado::FindDocument(handle_);
    if (head_ == nullptr) {
      ADD_FAILURE() << "no document behind the handle";
      return;
    }
    EXPECT_TRUE(head_->Dom->LoadXml("<TemplateRoot>" + rootXml + "</TemplateRoot>"));
  }
  // The handle came from FLNX_NewWithLog, so it is released with FLNX_Free here.
  ~CfdiHandle() { FLNX_Free(handle_); }
  FLNX_HANDLE handle() const { return handle_; }
  timbrado::TimbradoBase& head() const { return *head_; }

 private:
  FLNX_HANDLE handle_ = nullptr;
  timbrado::TimbradoBase* head_ = nullptr;
};

// A withholding document: its head registered as a live handle for the duration.
class RetencionesHandle {
 public:
  RetencionesHandle(const std::string& rootXml, const std::string& logPath) : doc_(2, rootXml, logPath) {
    timbrado::RegisterDocument(&doc_);
  }
  ~RetencionesHandle() { timbrado::UnregisterDocument(&doc_); }
  FLNX_HANDLE handle() { return reinterpret_cast<FLNX_HANDLE>(&doc_); }
  timbrado::TimbradoBase& head() { return doc_; }

 private:
  TestDocument doc_;
};

// A null result becomes the text "(null)", so the comparisons never build a std::string from a
// null pointer.
std::string Value(FLNX_HANDLE h, int index) {
  const char* v = FLNX_GetValue(h, index);
  return v != nullptr ? v : "(null)";
}

void ExpectSaved(timbrado::TimbradoBase& head, int kind, const std::string& p) {
  const std::string cadena = ReadBytes(p + ".cadena");
  EXPECT_EQ(cadena, head.State.CadenaOriginal.Text());
  EXPECT_EQ(cadena, Xsltproc(kind, p));
  const std::string digest = ReadBytes(p + ".digest");
  ASSERT_EQ(digest.size(), 32u);
  EXPECT_EQ(Hex(digest.data(), 32), Sha256Hex(p + ".cadena"));
  EXPECT_EQ(Hex(head.State.CadenaDigest.data(), 32), Hex(digest.data(), 32));
  const std::string saved = ReadBytes(p);
  const std::string root = kind == 1 ? "<cfdi:Comprobante " : "<retenciones:Retenciones ";
  EXPECT_EQ(saved.substr(0, kDeclaration.size() + root.size()), kDeclaration + root);
  EXPECT_EQ(saved.find("<tfd:TimbreFiscalDigital"), std::string::npos);
  EXPECT_NE(saved.find("NoCertificado=\"" + kSatNoCertificado + "\""), std::string::npos);
  EXPECT_FALSE(PathExists(p + ".error"));
}

// The saved lists are indexed by kind, so slot 0 stays unused. The counter n gives every output
// its own file name across both kinds.
TEST(SaveCadena, EverySampleGivesItsCadenaDigestAndValidXml) {
  TempDir dir;
  std::vector<std::string> saved[3];
  int n = 0;
  for (int kind : {1, 2}) {
    for (const std::string& sample : Samples(kind == 1 ? "cfdi40" : "ret20")) {
      SCOPED_TRACE(BaseName(sample));
      const std::string p = dir / ("out" + std::to_string(n++) + ".xml");
      const std::string root = RootXmlOfFile(sample);
      if (kind == 1) {
        CfdiHandle doc(root, dir / "doc.log");
        FLNX_SaveCadena(doc.handle(), p.c_str(), kSatNoCertificado.c_str(), SatCertificateBase64().c_str());
        EXPECT_EQ(Value(doc.handle(), 1), "FLNX_OK");
        EXPECT_EQ(Value(doc.handle(), 2), "");
        ExpectSaved(doc.head(), kind, p);
        // The TimbreFiscalDigital is absent from the DOM as well as from the saved file.
        EXPECT_FALSE(ElementExists("tfd:TimbreFiscalDigital", doc.head().Dom.get()));
      } else {
        RetencionesHandle doc(root, "");
        FLNX_SaveCadena(doc.handle(), p.c_str(), kSatNoCertificado.c_str(), SatCertificateBase64().c_str());
        EXPECT_EQ(Value(doc.handle(), 1), "FLNX_OK");
        ExpectSaved(doc.head(), kind, p);
        EXPECT_EQ(doc.head().State.CadenaOriginal.Text().substr(0, 6), "||2.0|");
      }
      saved[kind].push_back(p);
    }
  }
  for (int kind : {1, 2}) {
    for (bool valid : XmllintVerdicts(kind, dir.path(), saved[kind])) EXPECT_TRUE(valid);
  }
}

TEST(SaveCadena, LogsEachStepWithTheCadenaAsUtf8Bytes) {
  TempDir dir;
  const std::string p = dir / "out.xml";
  CfdiHandle doc(RootXmlOfFile(SatDir() + "/samples/cfdi40/cfdi40-testpac-2025.xml"), dir / "doc.log");
  const std::size_t before = doc.head().Log.GetLogText().size();
  FLNX_SaveCadena(doc.handle(), p.c_str(), kSatNoCertificado.c_str(), SatCertificateBase64().c_str());
  const std::string log = doc.head().Log.GetLogText().substr(before);
  const std::string cadena = ReadBytes(p + ".cadena");
  const std::size_t characters = Utf8ToUtf16(cadena).size();
  ASSERT_LT(characters, cadena.size()) << "the sample has a character beyond ASCII";
  std::string dump;
  {
    std::string digest = ReadBytes(p + ".digest");
    HexDumpBuffer(digest.data(), digest.size(), dump);
  }
  std::vector<std::string> expected = {
      "|*|FinalCleanup|Start|*|",
      "|*|FinalCleanup|Finished|*|",
      "|*|Validation|Comprobante.Loading|*|",
      "|*|Validation|Finished|*|",
      "|*|Validation|Passed|*|",
      "|*|FLNX|Transformation|401|Resx.Instanciated|*|",
      "|*|Transformation|Passed|*|",
      "|*|XML.Cadena|" + cadena + "|*|",
      "|*|XML.CadenaSafe|" + AnsiToUtf8(cadena) + "|*|",
      "|*|XML.CadenaSafe|Length|" + std::to_string(cadena.size() + 1) + "|*|",
      "|*|XML.CadenaSafe|Length|" + std::to_string(cadena.size()) + "|*|",
      "|*|XML.CadenaSafe|Saved|*|",
      "|*|XML.Digest.sha256|Bytes: " + dump + "|*|",
      "|*|XML.Digest|Saved|*|",
      "|*|XML|Saved|*|",
      "|*|Process|Result|FLNX_OK|*|",
      "|*|Process|Message||*|",
      "|*|Resultado de proceso|FLNX_OK|*|",
      "|*|Msg||*|",
  };
  // Each expected line, followed by its newline, is searched for from the end of the previous
  // match. Order is therefore enforced, while other log lines may still fall between the expected
  // ones.
  std::size_t at = 0;
  for (const std::string& line : expected) {
    const std::size_t found = log.find(line + "\n", at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
  EXPECT_EQ(log.find("|>|"), std::string::npos) << "no call trace";
  // On disk the cadena's bytes stand as they are in P.cadena.
  EXPECT_NE(ReadBytes(dir / "doc.log").find("|*|XML.CadenaSafe|" + cadena + "|*|\r\n"), std::string::npos);
}

// Each case breaks the sample in one way and expects FLNX_ERROR_VALIDA. The status must contain
// the case's marker, plus the root Invalid line after a blank line. The .error file must hold that
// status passed through Utf8ToAnsi and then ToTextMode, and no other file may be written. In the
// last case the empty certificate removes the attribute, so validation names Certificado.
TEST(SaveCadena, InvalidDocumentsWriteTheReportToTheErrorFile) {
  TempDir dir;
  const std::string sample = SatDir() + "/samples/cfdi40/cfdi40-testpac-2025.xml";
  struct Case {
    std::string name, noCertificado, certificado, marker;
    std::function<void(xml::Document&)> change;
  } cases[] = {
      {"Receptor without Rfc", kSatNoCertificado, SatCertificateBase64(),
       "<root->cfdi:Comprobante->cfdi:Receptor>Invalid",
       [](xml::Document& d) { FindElementByName("cfdi:Receptor", &d).RemoveAttribute("Rfc"); }},
      {"a value outside its catalogue", kSatNoCertificado, SatCertificateBase64(),
       "<root->cfdi:Comprobante->cfdi:Conceptos>Invalid",
       [](xml::Document& d) { FindElementByName("cfdi:Concepto", &d).SetAttribute("ClaveUnidad", "ZZZZ"); }},
      {"an element out of order", kSatNoCertificado, SatCertificateBase64(), "<root->cfdi:Comprobante>Invalid",
       [](xml::Document& d) {
         // Conceptos is moved ahead of Emisor, which puts the Comprobante's children in an order
         // its schema rejects.
         xml::Node emisor = FindElementByName("cfdi:Emisor", &d);
         emisor.Parent().InsertBefore(FindElementByName("cfdi:Conceptos", &d), emisor);
       }},
      {"an empty certificate removes the attribute", kSatNoCertificado, "", "Certificado",
       [](xml::Document&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xml::Document d;
    ASSERT_TRUE(d.LoadBytes(ReadBytes(sample)));
    c.change(d);
    CfdiHandle doc(d.DocumentElement().Xml(), dir / "doc.log");
    const std::string p = dir / "bad.xml";
    FLNX_SaveCadena(doc.handle(), p.c_str(), c.noCertificado.c_str(), c.certificado.c_str());
    EXPECT_EQ(Value(doc.handle(), 1), "FLNX_ERROR_VALIDA");
    const std::string& status = doc.head().State.StatusText.Text();
    EXPECT_NE(status.find(c.marker), std::string::npos) << status;
    EXPECT_NE(status.find("\n\n<root->cfdi:Comprobante>Invalid\n"), std::string::npos) << status;
    EXPECT_EQ(ReadBytes(p + ".error"), ToTextMode(Utf8ToAnsi(status)));
    EXPECT_FALSE(PathExists(p + ".cadena"));
    EXPECT_FALSE(PathExists(p + ".digest"));
    EXPECT_FALSE(PathExists(p));
    const std::string log = doc.head().Log.GetLogText();
    EXPECT_NE(log.find("|*|Validation|Failed|<TemplateRoot>"), std::string::npos);
    EXPECT_NE(log.find("|*|Process|Result|FLNX_ERROR_VALIDA|*|"), std::string::npos);
    // Every case reuses the same p, so the error file is removed here and the next case starts
    // with none.
    std::filesystem::remove(p + ".error");
  }
}

// Spaces and tabs around both values are stripped before the values become attributes.
TEST(SaveCadena, CertificateValuesAreTrimmed) {
  TempDir dir;
  CfdiHandle doc(RootXmlOfFile(Samples("cfdi40").front()), "");
  const std::string p = dir / "out.xml";
  FLNX_SaveCadena(doc.handle(), p.c_str(), ("  " + kSatNoCertificado + "\t").c_str(),
                  (" " + SatCertificateBase64() + " ").c_str());
  EXPECT_EQ(Value(doc.handle(), 1), "FLNX_OK");
  const xml::Node root = FindElementByName("cfdi:Comprobante", doc.head().Dom.get());
  EXPECT_EQ(root.GetAttribute("NoCertificado"), kSatNoCertificado);
  EXPECT_EQ(root.GetAttribute("Certificado"), SatCertificateBase64());
}

// Two routes lead to an abort: a refused version, or SetErrorAbort on a 4.0 document. Either way
// the code is FLNX_ERROR_FILLABORT and StatusText becomes AbortText. The .error file gets only
// Utf8ToAnsi of that text, without the ToTextMode step used for validation reports. Nothing else
// is written, and nothing is added to the log.
TEST(SaveCadena, AnAbortedDocumentOnlyWritesItsAbortText) {
  TempDir dir;
  for (bool refusedVersion : {false, true}) {
    SCOPED_TRACE(refusedVersion ? "refused version" : "aborted builder");
    FLNX_HANDLE h = FLNX_NewWithLog(refusedVersion ? "3.3" : "4.0", (dir / "doc.log").c_str());
    timbrado::TimbradoBase& head = *timbrado::FindDocument(h);
    if (!refusedVersion) head.SetErrorAbort("(SetEmisorInfo_cfdi40) Operacion descartada. prueba");
    const std::string log = head.Log.GetLogText();
    const std::string p = dir / "out.xml";
    FLNX_SaveCadena(h, p.c_str(), "1", "2");
    EXPECT_EQ(Value(h, 1), "FLNX_ERROR_FILLABORT");
    EXPECT_EQ(head.State.StatusText, head.State.AbortText.Text());
    EXPECT_EQ(ReadBytes(p + ".error"), Utf8ToAnsi(head.State.AbortText.Text()));
    EXPECT_FALSE(PathExists(p + ".cadena"));
    EXPECT_FALSE(PathExists(p));
    EXPECT_EQ(head.Log.GetLogText(), log);
    FLNX_Free(h);
  }
}

// A ResultCode of -1 without an abort makes SaveCadena do nothing: no file and no log line. A null
// handle writes nothing either.
TEST(SaveCadena, ARefusedDocumentThatIsNotAbortedIsLeftAlone) {
  TempDir dir;
  RetencionesHandle doc(RootXmlOfFile(Samples("ret20").front()), "");
  doc.head().State.ResultCode = -1;
  const std::string log = doc.head().Log.GetLogText();
  FLNX_SaveCadena(doc.handle(), (dir / "out.xml").c_str(), "1", "2");
  EXPECT_EQ(doc.head().State.ResultCode, -1);
  EXPECT_EQ(doc.head().Log.GetLogText(), log);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  FLNX_SaveCadena(nullptr, (dir / "out.xml").c_str(), "1", "2");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The first run fails because the certificate is empty. The second run succeeds and clears the
// message, but the result code stays at FLNX_ERROR_VALIDA. Its .error file is rewritten empty
// rather than deleted.
TEST(SaveCadena, ASuccessfulRunAfterAFailedOneKeepsTheEarlierCode) {
  TempDir dir;
  CfdiHandle doc(RootXmlOfFile(Samples("cfdi40").front()), "");
  const std::string p = dir / "out.xml";
  FLNX_SaveCadena(doc.handle(), p.c_str(), kSatNoCertificado.c_str(), "");
  ASSERT_EQ(Value(doc.handle(), 1), "FLNX_ERROR_VALIDA");
  FLNX_SaveCadena(doc.handle(), p.c_str(), kSatNoCertificado.c_str(), SatCertificateBase64().c_str());
  EXPECT_EQ(Value(doc.handle(), 1), "FLNX_ERROR_VALIDA");
  EXPECT_EQ(Value(doc.handle(), 2), "");
  EXPECT_EQ(ReadBytes(p + ".cadena"), Xsltproc(1, p));
  EXPECT_TRUE(PathExists(p + ".digest"));
  EXPECT_EQ(ReadBytes(p + ".error"), "");
}

// A folder that already sits at the .cadena path makes that one write fail. The .digest file and
// the XML are still written, and the failure message goes to the result, to the .error file and to
// the log.
TEST(SaveCadena, AFileThatCannotBeWrittenFailsTheRun) {
  TempDir dir;
  const std::string p = dir / "out.xml";
  std::filesystem::create_directory(p + ".cadena");
  CfdiHandle doc(RootXmlOfFile(Samples("cfdi40").front()), "");
  FLNX_SaveCadena(doc.handle(), p.c_str(), kSatNoCertificado.c_str(), SatCertificateBase64().c_str());
  EXPECT_EQ(Value(doc.handle(), 1), "FLNX_ERROR_NOFILE");
  EXPECT_EQ(Value(doc.handle(), 2), "Unable to write " + p + ".cadena");
  EXPECT_EQ(ReadBytes(p + ".error"), "Unable to write " + p + ".cadena");
  EXPECT_EQ(ReadBytes(p + ".digest").size(), 32u);
  EXPECT_TRUE(PathExists(p));
  const std::string log = doc.head().Log.GetLogText();
  EXPECT_TRUE(HasLine(log, "|*|XML.CadenaSafe|Failed|" + p + ".cadena|*|"));
  EXPECT_FALSE(HasLine(log, "|*|XML.CadenaSafe|Saved|*|"));
  EXPECT_TRUE(HasLine(log, "|*|Resultado de proceso|FLNX_ERROR_NOFILE|*|"));

  // Nowhere to write at all: every file fails, nothing escapes.
  const std::string nowhere = dir / "missing/out.xml";
  // When the folder does not exist, all three writes fail. Their messages are joined by newlines
  // in the order .cadena, .digest, XML.
  FLNX_SaveCadena(doc.handle(), nowhere.c_str(), kSatNoCertificado.c_str(), SatCertificateBase64().c_str());
  EXPECT_EQ(Value(doc.handle(), 1), "FLNX_ERROR_NOFILE");
  EXPECT_EQ(Value(doc.handle(), 2), "Unable to write " + nowhere + ".cadena\nUnable to write " + nowhere +
                                        ".digest\nUnable to write " + nowhere);
}

// The path contains the UTF-8 bytes of ñ and is passed to the wide form as UTF-16. ExpectSaved
// then reads the files back through the same UTF-8 path.
TEST(SaveCadena, TheWideFormTakesUtf16Paths) {
  TempDir dir;
  CfdiHandle doc(RootXmlOfFile(Samples("cfdi40").front()), "");
  const std::string p = dir / "a\xC3\xB1o.xml";
  FLNX_SaveCadenaW(doc.handle(), Utf8ToUtf16(p).c_str(), Utf8ToUtf16(kSatNoCertificado).c_str(),
                   Utf8ToUtf16(SatCertificateBase64()).c_str());
  EXPECT_EQ(Value(doc.handle(), 1), "FLNX_OK");
  ExpectSaved(doc.head(), 1, p);
}

}  // namespace
}  // namespace flnx::test
