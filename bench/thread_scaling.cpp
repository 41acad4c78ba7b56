// How the caller's road scales with threads: 1, 2, 4 and 8 threads share a fixed amount of work
// through libflnx.so's narrow exports, one document per call (bench/thread_road.h), and the local
// one-shot calls likewise. Each thread saves into a folder of its own, always to new files. Every
// output of every run is compared with a single-threaded reference pass made first (which also
// compiles the schema set and the stylesheet, so no run pays for that).
//
// Run: build/bench/thread_scaling [--runs N] [--threads 1,2,4,8] [--only NAME] [--count N] [--dir FOLDER]
// NAME is documents, FirmaTexto, CalculaHash or ValidaCFDITimbrado. The machine's load average is
// printed first: figures taken while other work runs say little about scaling.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/thread_road.h"

namespace {

namespace fs = std::filesystem;
using flnx_road::Csd;

struct Road {
  std::string name;
  int count;
  // One unit of work; what it returns, passed through `outcome` after the run, is compared.
  std::function<std::string(int index, const std::string& folder)> run;
  std::function<std::string(const std::string& returned)> outcome;
};

struct Options {
  int runs = 3;
  std::vector<int> threads{1, 2, 4, 8};
  std::string only;
  std::string dir;
  int count = 0;  // units per run instead of each road's own
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--runs") {
      o.runs = std::max(1, std::atoi(value.c_str()));
    } else if (flag == "--threads") {
      o.threads.clear();
      std::istringstream in(value);
      for (std::string n; std::getline(in, n, ',');) o.threads.push_back(std::max(1, std::atoi(n.c_str())));
    } else if (flag == "--only") {
      o.only = value;
    } else if (flag == "--count") {
      o.count = std::max(1, std::atoi(value.c_str()));
    } else if (flag == "--dir") {
      o.dir = value;
    } else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      std::exit(2);
    }
  }
  return o;
}

// Seconds for `threads` threads to do road.count units between them, each thread a contiguous
// share and its own folder; the returned texts land in `returned`.
double TimedRun(const Road& road, int threads, const std::string& folder, std::vector<std::string>& returned) {
  returned.assign(road.count, {});
  std::atomic<bool> go{false};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    const std::string own = folder + "/t" + std::to_string(t);
    fs::create_directories(own);
    const int first = road.count * t / threads, last = road.count * (t + 1) / threads;
    pool.emplace_back([&, own, first, last] {
      while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
      for (int i = first; i < last; ++i) returned[i] = road.run(i, own);
    });
  }
  const auto start = std::chrono::steady_clock::now();
  go.store(true, std::memory_order_release);
  for (std::thread& th : pool) th.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> Outcomes(const Road& road, const std::vector<std::string>& returned) {
  std::vector<std::string> out;
  out.reserve(returned.size());
  for (const std::string& r : returned) out.push_back(road.outcome(r));
  return out;
}

std::string LoadAverage() {
  std::string text = flnx_road::ReadFile("/proc/loadavg");
  std::istringstream in(text);
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Prints the road's table and returns false when an output differed from the reference.
bool Measure(const Road& road, const Options& o, const std::string& base) {
  std::vector<std::string> returned;
  TimedRun(road, 1, base + "/" + road.name + "-reference", returned);
  const std::vector<std::string> reference = Outcomes(road, returned);
  for (const std::string& r : reference) {
    if (r.empty() || r == "error") {
      std::printf("%s: the reference pass failed\n", road.name.c_str());
      return false;
    }
  }
  std::printf("%s, %d per run\n  threads  per second, each run%*s median  speed-up\n", road.name.c_str(), road.count,
              std::max(0, 6 * o.runs - 16), "");
  double single = 0;
  bool equal = true;
  for (int threads : o.threads) {
    std::vector<double> rates;
    std::string cells;
    for (int run = 0; run < o.runs; ++run) {
      const std::string folder = base + "/" + road.name + "-" + std::to_string(threads) + "-" + std::to_string(run);
      const double seconds = TimedRun(road, threads, folder, returned);
      rates.push_back(road.count / seconds);
      char cell[32];
      std::snprintf(cell, sizeof cell, " %6.0f", rates.back());
      cells += cell;
      if (Outcomes(road, returned) != reference) {
        std::printf("  %d threads, run %d: an output differs from the single-threaded reference\n", threads, run);
        equal = false;
      }
      fs::remove_all(folder);
    }
    const double median = Median(rates);
    if (threads == 1) single = median;
    char speedUp[16] = "-";
    if (single > 0) std::snprintf(speedUp, sizeof speedUp, "%.2f", median / single);
    std::printf("  %7d %s   %7.0f  %8s\n", threads, cells.c_str(), median, speedUp);
  }
  std::printf("  %s\n", equal ? "every output equal to the single-threaded reference" : "OUTPUTS DIFFER");
  return equal;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  const std::string satDir = FLNX_SAT_DIR;
  std::string base = o.dir;
  if (base.empty()) {
    std::string pattern = (fs::temp_directory_path() / "flnx-scaling-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 2;
    base = pattern;
  }
  const Csd csd(satDir);

  // Texts for the one-shot calls: cadenas the document road makes, and stamped documents.
  std::vector<std::string> cadenas;
  const std::string samples = base + "/samples";
  fs::create_directories(samples);
  for (int i = 0; i < 64; ++i) cadenas.push_back(flnx_road::ReadFile(flnx_road::SaveDocument(csd, i, samples) + ".cadena"));
  const std::vector<std::string> stamped{flnx_road::ReadFile(satDir + "/samples/cfdi40/cfdi40-real-2025.xml"),
                                         flnx_road::ReadFile(satDir + "/samples/cfdi40/cfdi40-testpac-2024.xml")};

  std::vector<Road> roads{
      {"documents", 3200,
       [&](int i, const std::string& folder) { return flnx_road::SaveDocument(csd, i, folder); },
       [](const std::string& path) { return flnx_road::ReadFile(path + ".cadena"); }},
      {"FirmaTexto", 3200,
       [&](int i, const std::string&) { return flnx_road::FirmaTexto(csd, cadenas[i % cadenas.size()]); },
       [](const std::string& r) { return r; }},
      {"CalculaHash", 320000,
       [&](int i, const std::string&) { return flnx_road::CalculaHash(cadenas[i % cadenas.size()]); },
       [](const std::string& r) { return r; }},
      {"ValidaCFDITimbrado", 16000,
       [&](int i, const std::string&) {
         return std::to_string(flnx_road::ValidaCFDITimbrado(stamped[i % stamped.size()]));
       },
       [](const std::string& r) { return r == "0" ? r : std::string("error"); }},
  };

  if (o.count > 0) {
    for (Road& road : roads) road.count = o.count;
  }
  std::printf("flnx thread scaling: load average %s at start, %u hardware threads, %d runs\n", LoadAverage().c_str(),
              std::thread::hardware_concurrency(), o.runs);
  bool equal = true;
  for (const Road& road : roads) {
    if (!o.only.empty() && o.only != road.name) continue;
    equal = Measure(road, o, base) && equal;
  }
  std::printf("load average %s at the end\n", LoadAverage().c_str());
  if (o.dir.empty()) fs::remove_all(base);
  return equal ? 0 : 1;
}
