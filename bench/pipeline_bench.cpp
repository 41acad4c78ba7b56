// The local road of a document on one core: create it and fill it through the C exports (a CFDI
// 4.0 with 10 Conceptos and their taxes), clean it up, validate it, read the CSD (cached by
// the credential cache, as a stamping run reads it), write the certificate, build the cadena,
// seal it and serialise the sealed XML. Beside it: openssl's own RSA-2048 signing rate on this
// machine, the first use of the CFDI schema set and the resident memory with both sets loaded.
//
// Run: build/bench/pipeline_bench  (the figures of the context lines come first)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "document/document_registry.h"
#include "document/templates.h"
#include "document/timbrado_base.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "foundation/dom_helpers.h"
#include "platform/xml/document.h"
#include "stamping/cadena.h"
#include "stamping/certificate.h"
#include "stamping/final_cleanup.h"
#include "stamping/private_key.h"
#include "stamping/seal.h"
#include "stamping/validation.h"
#include "thread_road.h"

namespace {

using namespace flnx;

const std::string kSatDir = FLNX_SAT_DIR;
const std::string kCer = kSatDir + "/csd/EKU9003173C9-2023/EKU9003173C9.cer";
const std::string kKey = kSatDir + "/csd/EKU9003173C9-2023/EKU9003173C9.key";
const std::string kPassword = "12345678a";

// Reads the whole file as bytes; a missing or unreadable file gives an empty string rather than an
// error, so the failure only shows later when the text is loaded or validated.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A CFDI 4.0 comprobante with 10 Conceptos, as the builders leave it before sealing.
const std::string& TenConceptos() {
  // Built once, on the first call, and reused by every later caller. It starts from a stamped
  // sample, so the stamp has to come off before the text can stand for an unsealed document.
  static const std::string text = [] {
    xml::Document d;
    d.LoadBytes(ReadFile(kSatDir + "/samples/cfdi40/cfdi40-testpac-2025.xml"));
    xml::Node stamp = FindElementByName("tfd:TimbreFiscalDigital", &d);
    // Removes the element that holds the stamp from its own parent, so the whole container goes
    // and not just the TimbreFiscalDigital.
    stamp.Parent().Parent().RemoveChild(stamp.Parent());
    xml::Node concepto = FindElementByName("cfdi:Concepto", &d);
    // The loop runs for i = 1 to 9: nine clones plus the original make 10 Conceptos, identified
    // ART-1001 to ART-1009.
    for (int i = 1; i < 10; ++i) {
      xml::Node copy = concepto.Parent().AppendChild(concepto.Clone(true));
      copy.SetAttribute("NoIdentificacion", "ART-" + std::to_string(1000 + i));
      // The literal is split after \xAD because a following 'c' is a hex digit and would otherwise
      // be read as part of the escape; the bytes are UTF-8.
      copy.SetAttribute("Descripcion", "Art\xC3\xAD" "culo de prueba n\xC3\xBAmero " + std::to_string(i));
    }
    xml::Node root = d.DocumentElement();
    root.SetAttribute("NoCertificado", "12345678901234567890");
    // Certificado and Sello are emptied and NoCertificado fixed, matching what the builders leave
    // before SetCertificado and ComputeSello run.
    root.SetAttribute("Certificado", "");
    root.SetAttribute("Sello", "");
    // Wrapped in TemplateRoot, as RetencionesDocument is too; SealedDocument and
    // FirstValidationSeconds hand this text to LoadXml as it stands.
    return "<TemplateRoot>" + root.Xml() + "</TemplateRoot>";
  }();
  return text;
}

// The Retenciones sample is taken as it is, without edits, only serialised and wrapped; main
// validates it to time that schema set's first use.
const std::string& RetencionesDocument() {
  static const std::string text =
      "<TemplateRoot>" +
      [] {
        xml::Document d;
        d.LoadBytes(ReadFile(kSatDir + "/samples/ret20/retenciones20-dividendos-sealed-unstamped.xml"));
        return d.DocumentElement().Xml();
      }() +
      "</TemplateRoot>";
  return text;
}

// Returns the sealed XML, or an empty text when a step failed.
std::string SealOne() {
  // The C handle and the TimbradoBase reached through the registry are the same document, so the
  // C++ steps below see what FillInvoice wrote through the exports.
  FLNX_HANDLE handle = FLNX_NewWithLog("4.0", "");
  timbrado::TimbradoBase& doc = *timbrado::FindDocument(handle);
  std::string out;
  // Folio 1001, 10 Conceptos of 100.00 with 16% VAT and no withholding: SubTotal 1000.00 and Total
  // 1160.00.
  flnx_road::FillInvoice(handle, "1001", 10, false);
  // Any error or abort while filling skips every later step and leaves `out` empty, which
  // BM_LocalPipeline treats as a failure.
  if (doc.State.ResultCode == 0 && !doc.State.Aborted) {
    if (xml::Node stamp = FindElementByName("tfd:TimbreFiscalDigital", doc.Dom.get()))
      stamp.Parent().RemoveChild(stamp);
    timbrado::FinalCleanup(doc);
    X509Ptr cert;
    EvpPkeyPtr key;
    CsdInfo info;
    std::int32_t status = 0;
    std::string message, log;
    // The steps run in this order and stop at the first failure. X509_check_private_key returns 1
    // only when the key belongs to the certificate.
    if (timbrado::ValidateDocument(doc) == 0 &&
        ReadCsdCertificate(kCer, cert, info, status, message, false, {}, {}, log) == 0 &&
        ReadKeyFile(kKey, kPassword, key, status, message, log) == 0 &&
        X509_check_private_key(cert.get(), key.get()) == 1) {
      doc.Csd.NoCertificado = info.NoCertificado;
      doc.Csd.Certificado = info.Certificado;
      // release() moves ownership into the document's shared pointers, with the OpenSSL free
      // functions as deleters, so the locals free nothing when they leave scope.
      doc.Certificate.reset(cert.release(), X509_free);
      doc.PrivateKey.reset(key.release(), EVP_PKEY_free);
      // Each step reads the one before it: the certificate is written, the cadena is built from
      // the document, and the seal is computed over that cadena.
      if (timbrado::SetCertificado(doc) == 0 && timbrado::TransformCadenaOriginal(doc) == 0 &&
          timbrado::ComputeSello(doc) == 0) {
        // The declaration with CRLF is prepended by hand, since only the root element's XML is
        // serialised.
        out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + FindElementByName(doc.RootName, doc.Dom.get()).Xml();
      }
    }
  }
  // Runs on every path, failed ones included, so a failing iteration leaves no document behind.
  FLNX_Free(handle);
  return out;
}

// Stops at the first failed document; items processed equal to iterations make the report show
// documents per second, measured in wall time.
void BM_LocalPipeline(benchmark::State& state) {
  for (auto _ : state) {
    std::string sealed = SealOne();
    if (sealed.empty()) {
      state.SkipWithError("a step of the pipeline failed");
      break;
    }
    benchmark::DoNotOptimize(sealed);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LocalPipeline)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The steps alone, on one document kept between iterations.
struct SealedDocument {
  // Members are initialised in declaration order, so `handle` exists before `doc` looks it up.
  FLNX_HANDLE handle = FLNX_NewWithLog("4.0", "");
  timbrado::TimbradoBase& doc = *timbrado::FindDocument(handle);
  // Loads the prepared template instead of filling it, then validates and builds the cadena once,
  // so the first use of both steps falls outside any timing loop. Only the private key is stored.
  SealedDocument() {
    doc.Dom->LoadXml(TenConceptos());
    X509Ptr cert;
    EvpPkeyPtr key;
    CsdInfo info;
    std::int32_t status = 0;
    std::string message, log;
    ReadCsdCertificate(kCer, cert, info, status, message, false, {}, {}, log);
    ReadKeyFile(kKey, kPassword, key, status, message, log);
    doc.Csd.NoCertificado = info.NoCertificado;
    doc.Csd.Certificado = info.Certificado;
    doc.PrivateKey.reset(key.release(), EVP_PKEY_free);
    timbrado::ValidateDocument(doc);
    timbrado::TransformCadenaOriginal(doc);
  }
  ~SealedDocument() { FLNX_Free(handle); }
};

void BM_Validate(benchmark::State& state) {
  SealedDocument s;
  for (auto _ : state) benchmark::DoNotOptimize(timbrado::ValidateDocument(s.doc));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Validate)->Unit(benchmark::kMicrosecond);

void BM_Cadena(benchmark::State& state) {
  SealedDocument s;
  for (auto _ : state) benchmark::DoNotOptimize(timbrado::TransformCadenaOriginal(s.doc));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Cadena)->Unit(benchmark::kMicrosecond);

void BM_Seal(benchmark::State& state) {
  SealedDocument s;
  for (auto _ : state) benchmark::DoNotOptimize(timbrado::ComputeSello(s.doc));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Seal)->Unit(benchmark::kMicrosecond);

void BM_CreateAndFree(benchmark::State& state) {
  // Times creating and releasing an empty document, with no filling.
  for (auto _ : state) FLNX_Free(FLNX_NewWithLog("4.0", ""));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateAndFree)->Unit(benchmark::kMicrosecond);

// A new document's tree: parsing the template text against copying a tree parsed once.
void BM_TemplateByParsing(benchmark::State& state) {
  // The template text is built once; each iteration parses it into a new tree that is destroyed at
  // the end of the iteration, so the teardown is timed too.
  const std::string text = timbrado::BuildCfdi40Template("4.0");
  for (auto _ : state) {
    xml::Document d;
    benchmark::DoNotOptimize(d.LoadXml(text));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TemplateByParsing)->Unit(benchmark::kMicrosecond);

void BM_TemplateByCopying(benchmark::State& state) {
  xml::Document parsed;
  parsed.LoadXml(timbrado::BuildCfdi40Template("4.0"));
  for (auto _ : state) {
    xml::Document d;
    // Copies the tree parsed once; DocumentElement is passed to DoNotOptimize so the copy is not
    // dropped.
    d.LoadCopyOf(parsed);
    benchmark::DoNotOptimize(d.DocumentElement());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TemplateByCopying)->Unit(benchmark::kMicrosecond);

void BM_CopyByParsing(benchmark::State& state) {
  SealedDocument s;
  // root.Xml() is called inside the loop, so each iteration times serialising as well as parsing.
  const xml::Node root = FindElementByName(s.doc.RootName, s.doc.Dom.get());
  for (auto _ : state) {
    xml::Document copy;
    benchmark::DoNotOptimize(copy.LoadXml(root.Xml()));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyByParsing)->Unit(benchmark::kMicrosecond);

// Reads both files and checks that they pair on every iteration, so the cost of this step is what
// is measured.
void BM_ReadCsd(benchmark::State& state) {
  for (auto _ : state) {
    X509Ptr cert;
    EvpPkeyPtr key;
    CsdInfo info;
    std::int32_t status = 0;
    std::string message, log;
    ReadCsdCertificate(kCer, cert, info, status, message, false, {}, {}, log);
    ReadKeyFile(kKey, kPassword, key, status, message, log);
    benchmark::DoNotOptimize(X509_check_private_key(cert.get(), key.get()));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadCsd)->Unit(benchmark::kMicrosecond);

// Kind 1 means the CFDI version 4.0 and any other kind means 2.0. Only ValidateDocument is timed.
// main calls this before any benchmark, so the time includes the schema set's first use. A failure
// is reported, but its time is still returned.
double FirstValidationSeconds(int kind, const std::string& content) {
  timbrado::TimbradoBase doc;
  doc.Construct(2, kind == 1 ? "4.0" : "2.0", "", kind);
  doc.Dom = std::make_unique<xml::Document>();
  doc.Dom->LoadXml(content);
  const auto start = std::chrono::steady_clock::now();
  const bool valid = timbrado::ValidateDocument(doc) == 0;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  doc.Free();
  if (!valid) std::fprintf(stderr, "the %s document did not validate\n", kind == 1 ? "CFDI" : "Retenciones");
  return took.count();
}

// "VmRSS:" is 6 characters, so the value starts at the first non-blank after it; for example
// "VmRSS:\t  51200 kB" gives "51200 kB". The result is "?" when the line is missing.
std::string ResidentMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 6));
  return "?";
}

// openssl's "rsa 2048 bits ... sign/s verify/s" line: the signing rate.
std::string OpensslSignRate() {
  // Runs about 3 seconds with stderr dropped. A line such as "rsa 2048 bits 0.0005s 0.00002s
  // 2000.0 50000.0" splits into six fields, and the sixth is the signing rate. The last matching
  // line wins; the result is "?" if none matches.
  std::FILE* p = popen("openssl speed -seconds 3 rsa2048 2>/dev/null", "r");
  if (p == nullptr) return "?";
  std::string rate = "?";
  char line[512];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    std::istringstream in(line);
    std::string rsa, bits, unit, sign, verify, signRate;
    if (in >> rsa >> bits >> unit >> sign >> verify >> signRate && rsa == "rsa" && unit == "bits") rate = signRate;
  }
  pclose(p);
  return rate;
}

}  // namespace

// The context figures are taken before RunSpecifiedBenchmarks so they print first. The CFDI set is
// validated before the Retenciones set, and memory is read after both have loaded.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f s", FirstValidationSeconds(1, TenConceptos()));
  benchmark::AddCustomContext("first use of the CFDI schema set", buffer);
  std::snprintf(buffer, sizeof buffer, "%.3f s", FirstValidationSeconds(2, RetencionesDocument()));
  benchmark::AddCustomContext("first use of the Retenciones schema set", buffer);
  benchmark::AddCustomContext("resident memory with both sets loaded", ResidentMemory());
  benchmark::AddCustomContext("openssl speed rsa2048 sign/s (one core)", OpensslSignRate());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
