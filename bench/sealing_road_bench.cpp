// The caller's sealing road on one core, beside the peer and the floor, in one run:
//   flnx   a caller's road through the C exports: FLNX_NewWithLog with a memory-only log, the 18
//          builder calls of a CFDI 4.0 with 4 Conceptos and their taxes, FLNX_SaveCadena
//          (validation, cadena, digest; P, P.cadena and P.digest, each document its own files),
//          FLNX_FirmaTexto over the cadena with the SAT's test CSD, FLNX_Free;
//   peer   bench/peer_pipeline.py (python3-lxml, python3-cryptography) on the same document and
//          CSD, without validation and with it;
//   RSA    RSA-2048 PKCS#1 v1.5 SHA-256 signatures of the cadena in this process, the key loaded once.
// It prints one line (flnx docs/s, peer docs/s, ratio, RSA sign/s, flnx as a percentage of RSA)
// and then the steps of the road measured alone. Before measuring, the first document is checked:
// its cadena is xsltproc's with the SAT's stylesheet, the signature verifies with openssl, and the
// peer's Sello is the same signature. Any failed check ends the run with status 1.
//
// Run: build/bench/sealing_road_bench [seconds per figure, default 3]
//      build/bench/sealing_road_bench --road-only [seconds]   the road alone, for a profiler
#include <sched.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include <openssl/evp.h>

#include "document/document_registry.h"
#include "document/timbrado_base.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "flnx/services.h"
#include "flnx/stamping.h"
#include "platform/xml/stylesheet.h"
#include "stamping/cadena.h"
#include "stamping/compiled_cadena.h"
#include "stamping/openssl_handles.h"
#include "stamping/private_key.h"
#include "stamping/validation.h"
#include "thread_road.h"

namespace {

using namespace flnx;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using flnx_road::ReadFile;

const std::string kSatDir = FLNX_SAT_DIR;
const std::string kSourceDir = FLNX_SOURCE_DIR;
const flnx_road::Csd& TheCsd() {
  static const flnx_road::Csd csd(kSatDir);
  return csd;
}

double gSeconds = 3.0;


std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    if (pclose(p) != 0) out = "(failed) " + out;
  }
  return out;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "sealing_road_bench: %s\n", what.c_str());
  std::exit(1);
}

// Operations per second of `step`, run for gSeconds (after a short warm-up).
double Rate(const std::function<void()>& step, double seconds = gSeconds) {
  for (int i = 0; i < 20; ++i) step();
  long count = 0;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration<double>(seconds);
  Clock::time_point now;
  do {
    for (int i = 0; i < 16; ++i) step();
    count += 16;
    now = Clock::now();
  } while (now < deadline);
  return count / std::chrono::duration<double>(now - start).count();
}

struct Road {
  const flnx_road::Csd& csd = TheCsd();
  std::string folder;
  long next = 0;

  Road() {
    char pattern[] = "/tmp/flnx-road-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Fail("no scratch folder");
    folder = pattern;
  }
  ~Road() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // The road's invoice: 4 Conceptos with their transfers and withholdings.
  static void Build(FLNX_HANDLE h, long index) {
    flnx_road::FillInvoice(h, std::to_string(1000 + index % 100000), 4, true);
  }

  // One document down the road; returns its base path and signature.
  std::pair<std::string, std::string> Seal() {
    const long index = next++;
    const std::string path = folder + "/F" + std::to_string(index) + ".xml";
    FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
    Build(h, index);
    FLNX_SaveCadena(h, path.c_str(), csd.noCertificado.c_str(), csd.certificado.c_str());
    char* sello = FLNX_FirmaTexto(FLNX_GetValue(h, 5), csd.cer.c_str(), csd.key.c_str(), csd.password.c_str(), "SHA256", "");
    std::pair<std::string, std::string> out{path, sello};
    std::free(sello);
    FLNX_Free(h);
    return out;
  }
};

// The first document: the cadena is the SAT stylesheet's, the signature verifies.
void CheckFirst(const std::string& path, const std::string& sello, const std::string& scratch) {
  const std::string cadena = ReadFile(path + ".cadena");
  if (cadena.size() < 100 || cadena.substr(0, 5) != "||4.0") Fail("no cadena was written: " + ReadFile(path + ".error"));
  const std::string expected = Shell("xsltproc --nonet " + Quote(kSatDir + "/www.sat.gob.mx/sitio_internet/cfd/4/cadenaoriginal_4_0/cadenaoriginal_4_0.xslt") +
                                     " " + Quote(path) + " 2>/dev/null");
  if (cadena != expected) Fail("the cadena differs from xsltproc's:\n" + cadena + "\n" + expected);
  std::ofstream(scratch + "/sello.b64") << sello;
  const std::string verified =
      Shell("openssl x509 -inform DER -in " + Quote(TheCsd().cer) + " -pubkey -noout > " + Quote(scratch + "/pub.pem") +
            " && openssl base64 -d -A -in " + Quote(scratch + "/sello.b64") + " -out " + Quote(scratch + "/sello.bin") +
            " && openssl dgst -sha256 -verify " + Quote(scratch + "/pub.pem") + " -signature " +
            Quote(scratch + "/sello.bin") + " " + Quote(path + ".cadena") + " 2>&1");
  if (verified.find("Verified OK") == std::string::npos) Fail("the signature does not verify: " + verified);
}

struct Peer {
  double rate = 0;
  std::string sello;
};

Peer RunPeer(const std::string& document, bool validate) {
  const std::string out = Shell("/usr/bin/python3 " + Quote(kSourceDir + "/bench/peer_pipeline.py") + " --sat-dir " +
                                Quote(kSatDir) + " --document " + Quote(document) + " --seconds " +
                                std::to_string(validate ? gSeconds / 3 : gSeconds) + (validate ? " --validate" : ""));
  std::istringstream in(out);
  Peer p;
  double count = 0, seconds = 0;
  if (!(in >> p.sello >> count >> seconds) || seconds <= 0) Fail("the peer pipeline failed: " + out);
  p.rate = count / seconds;
  return p;
}

double RsaRate(const std::string& cadena) {
  EvpPkeyPtr key;
  std::int32_t status = 0;
  std::string message, log;
  if (ReadKeyFile(TheCsd().key, TheCsd().password, key, status, message, log) != 0) Fail("the key does not load: " + message);
  unsigned char signature[512];
  return Rate([&] {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::size_t length = sizeof signature;
    if (EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx, signature, &length, reinterpret_cast<const unsigned char*>(cadena.data()), cadena.size()) != 1)
      Fail("RSA signing failed");
    EVP_MD_CTX_free(ctx);
  });
}

// The steps of SaveCadena's road alone, on one built document.
struct Steps {
  double build, saveCadena, saveCadenaReplacing, firmaTexto, validation, compiledCadena, libxsltCadena;
};

Steps MeasureSteps(Road& road) {
  Steps s{};
  s.build = Rate([] {
    FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
    Road::Build(h, 1);
    FLNX_Free(h);
  });
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
  Road::Build(h, 1);
  long n = 0;
  s.saveCadena = Rate([&] {
    const std::string path = road.folder + "/S" + std::to_string(n++) + ".xml";
    FLNX_SaveCadena(h, path.c_str(), road.csd.noCertificado.c_str(), road.csd.certificado.c_str());
  });
  // The same three files written again: replacing a file costs what ext4 does to keep its data.
  const std::string again = road.folder + "/again.xml";
  s.saveCadenaReplacing = Rate([&] { FLNX_SaveCadena(h, again.c_str(), road.csd.noCertificado.c_str(), road.csd.certificado.c_str()); }, gSeconds / 3);
  const std::string cadena = FLNX_GetValue(h, 5);
  s.firmaTexto = Rate([&] {
    std::free(FLNX_FirmaTexto(cadena.c_str(), road.csd.cer.c_str(), road.csd.key.c_str(), road.csd.password.c_str(), "SHA256", ""));
  });
  timbrado::TimbradoBase& doc = *timbrado::FindDocument(h);
  s.validation = Rate([&] { timbrado::ValidateDocument(doc); });
  const xml::Document& copy = *doc.ValidatedCopy;
  s.compiledCadena = Rate([&] { timbrado::CompiledCadena(timbrado::cadena::kCfdi40Cadena, copy); });
  const std::shared_ptr<const xml::Stylesheet> sheet = xml::Stylesheet::FromResource(1025);
  s.libxsltCadena = Rate([&] { sheet->TransformToText(copy); });
  FLNX_Free(h);
  return s;
}

std::string ResidentMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 6));
  return "?";
}

// User and system CPU seconds of this process so far.
std::pair<double, double> CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

double LoadAverage() {
  double load = -1;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

}  // namespace

int main(int argc, char** argv) {
  const bool roadOnly = argc > 1 && std::string(argv[1]) == "--road-only";
  if (roadOnly) ++argv, --argc;
  if (argc > 1) gSeconds = std::atof(argv[1]);
  if (gSeconds <= 0) gSeconds = 3.0;
  // One core for everything, the peer included (a child inherits the affinity).
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);

  Road road;
  if (roadOnly) {
    const double rate = Rate([&] { road.Seal(); });
    std::printf("flnx %.0f docs/s (%ld documents)\n", rate, road.next);
    return 0;
  }
  const auto firstStart = Clock::now();
  const auto [first, sello] = road.Seal();
  const double firstSeconds = std::chrono::duration<double>(Clock::now() - firstStart).count();
  CheckFirst(first, sello, road.folder);
  const Peer peer = RunPeer(first, false);
  if (peer.sello != sello) Fail("the peer's Sello differs from FLNX_FirmaTexto's");
  const Peer validating = RunPeer(first, true);

  long roadDocuments = 0;
  const double before = CpuSeconds(RUSAGE_SELF).second;
  const double flnx = Rate([&] {
    road.Seal();
    ++roadDocuments;
  });
  const double systemShare = (CpuSeconds(RUSAGE_SELF).second - before) / roadDocuments;
  const double rsa = RsaRate(ReadFile(first + ".cadena"));
  std::printf("flnx %.0f docs/s | peer %.0f docs/s (validating %.0f docs/s) | ratio %.2f | RSA-2048 %.0f sign/s | "
              "flnx at %.0f%% of RSA | one core, load %.2f\n",
              flnx, peer.rate, validating.rate, flnx / peer.rate, rsa, 100.0 * flnx / rsa, LoadAverage());
  std::fflush(stdout);

  const Steps s = MeasureSteps(road);
  const auto us = [](double rate) { return 1e6 / rate; };
  std::printf("steps (us per document): road %.0f (%.0f of it in the kernel) = build and free %.0f + FLNX_SaveCadena %.0f + FLNX_FirmaTexto %.0f "
              "(+ rest); SaveCadena over its own earlier files %.0f; inside SaveCadena: validation %.0f, cadena %.1f (libxslt %.0f); "
              "RSA signature %.0f\n",
              us(flnx), systemShare * 1e6, us(s.build), us(s.saveCadena), us(s.firmaTexto), us(s.saveCadenaReplacing), us(s.validation), us(s.compiledCadena),
              us(s.libxsltCadena), us(rsa));
  std::printf("first document (the CFDI schema set's first use included) %.3f s; resident memory %s\n", firstSeconds,
              ResidentMemory().c_str());
  return 0;
}
