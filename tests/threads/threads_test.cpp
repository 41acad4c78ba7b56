// Documents and one-shot calls on 8 threads at once through libflnx.so: every thread builds and
// saves the same documents into a folder of its own and makes the local one-shot calls, starting
// together on a cold library (the schema set and the stylesheet compile under that load). Every
// output must equal what one thread makes afterwards; that reference's cadena is xsltproc's.
// scripts/test.sh runs this program under ThreadSanitizer as well.
//
// Usage: threads_test WORK_FOLDER
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/thread_road.h"

namespace {

namespace fs = std::filesystem;
using flnx_road::Csd;

constexpr int kThreads = 8;
constexpr int kDocuments = 6;
constexpr const char* kStamped[] = {"cfdi40-real-2025.xml", "cfdi40-testpac-2024.xml"};

// Everything one thread's pass leaves behind, in a form that compares whole.
struct Pass {
  std::vector<std::string> xml, cadena, digest, error;
  std::vector<std::string> firma, hash;
  std::vector<int> valida;
};

Pass RunPass(const Csd& csd, const std::string& folder, const std::vector<std::string>& stamped) {
  fs::create_directories(folder);
  Pass p;
  for (int i = 0; i < kDocuments; ++i) {
    const std::string path = flnx_road::SaveDocument(csd, i, folder);
    p.xml.push_back(flnx_road::ReadFile(path));
    p.cadena.push_back(flnx_road::ReadFile(path + ".cadena"));
    p.digest.push_back(flnx_road::ReadFile(path + ".digest"));
    p.error.push_back(fs::exists(path + ".error") ? flnx_road::ReadFile(path + ".error") : "");
    p.firma.push_back(flnx_road::FirmaTexto(csd, p.cadena.back()));
    p.hash.push_back(flnx_road::CalculaHash(p.cadena.back()));
    p.valida.push_back(flnx_road::ValidaCFDITimbrado(stamped[i % stamped.size()]));
  }
  return p;
}

int failures = 0;

void Expect(bool ok, const std::string& what) {
  if (ok) return;
  ++failures;
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
}

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The reference must be worth comparing against: valid documents whose cadena is the SAT
// stylesheet's, a signature and a digest for each, the stamped samples accepted.
void CheckReference(const Pass& r, const std::string& folder, const std::string& satDir) {
  for (int i = 0; i < kDocuments; ++i) {
    const std::string name = "document " + std::to_string(i);
    Expect(r.error[i].empty(), name + " saved without error, got: " + r.error[i]);
    Expect(r.cadena[i].rfind("||4.0|A|" + std::to_string(1000 + i) + "|", 0) == 0, name + " cadena: " + r.cadena[i]);
    Expect(r.digest[i].size() == 32, name + " digest of 32 bytes");
    Expect(r.firma[i].size() == 344, name + " FirmaTexto gives a base64 RSA-2048 signature: " + r.firma[i]);
    Expect(r.hash[i].size() == 44, name + " CalculaHash gives a base64 SHA-256: " + r.hash[i]);
    Expect(r.valida[i] == 0, name + " ValidaCFDITimbrado accepts the stamped sample");
  }
  const std::string xslt = satDir + "/www.sat.gob.mx/sitio_internet/cfd/4/cadenaoriginal_4_0/cadenaoriginal_4_0.xslt";
  const std::string cadena = Run("XML_CATALOG_FILES='" + satDir + "/catalog.xml' xsltproc --nonet '" + xslt + "' '" +
                                 folder + "/F1000.xml' 2>/dev/null");
  Expect(cadena == r.cadena[0], "the cadena is xsltproc's: " + cadena);
}

void Compare(const Pass& got, const Pass& reference, const std::string& who) {
  for (int i = 0; i < kDocuments; ++i) {
    const std::string name = who + ", document " + std::to_string(i) + ": ";
    Expect(got.xml[i] == reference.xml[i], name + "saved XML differs");
    Expect(got.cadena[i] == reference.cadena[i], name + "cadena differs");
    Expect(got.digest[i] == reference.digest[i], name + "digest differs");
    Expect(got.error[i] == reference.error[i], name + "error file differs");
    Expect(got.firma[i] == reference.firma[i], name + "FirmaTexto differs");
    Expect(got.hash[i] == reference.hash[i], name + "CalculaHash differs");
    Expect(got.valida[i] == reference.valida[i], name + "ValidaCFDITimbrado differs");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: threads_test WORK_FOLDER\n");
    return 2;
  }
  const std::string work = argv[1];
  const std::string satDir = FLNX_SAT_DIR;
  fs::remove_all(work);
  std::vector<std::string> stamped;
  for (const char* name : kStamped) stamped.push_back(flnx_road::ReadFile(satDir + "/samples/cfdi40/" + name));
  const Csd csd(satDir);

  std::vector<Pass> passes(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t) {
    pool.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      passes[t] = RunPass(csd, work + "/thread" + std::to_string(t), stamped);
    });
  }
  for (std::thread& th : pool) th.join();

  const Pass reference = RunPass(csd, work + "/reference", stamped);
  CheckReference(reference, work + "/reference", satDir);
  for (int t = 0; t < kThreads; ++t) Compare(passes[t], reference, "thread " + std::to_string(t));

  if (failures == 0) std::printf("%d threads x %d documents and their one-shot calls equal one thread's\n", kThreads, kDocuments);
  return failures == 0 ? 0 : 1;
}
