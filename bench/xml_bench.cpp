// Costs of the XML work each document pays: first use of the CFDI and Retenciones schema sets
// and of the cadena stylesheets (compiled once per process), then, per sample document,
// validation, the validated copy (serialise, parse, validate) and the cadena transformation.
// The first-use figures are single runs at the start of the process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "foundation/logger.h"
#include "foundation/resource_loader.h"
#include "platform/xml/schema_set.h"
#include "platform/xml/stylesheet.h"
#include "resources/embedded_resources.h"

namespace {

using flnx::resources::SchemaSetFamily;

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each call builds a new set: first resource 514 under the TimbreFiscalDigital namespace, whatever
// the family, then every schema resource of the given family under its own namespace URI. A
// benchmark that calls this inside its loop pays for the whole build each time.
flnx::xml::SchemaSet StandardSet(SchemaSetFamily family) {
  flnx::Logger log("", false, false);
  flnx::xml::SchemaSet set;
  flnx::AddSchemaResource(514, "http://www.sat.gob.mx/TimbreFiscalDigital", &set, log);
  for (const auto& r : flnx::resources::AllResources()) {
    if (r.kind == flnx::resources::ResourceKind::kSchema && r.family == family) {
      flnx::AddSchemaResource(r.id, r.namespaceUri, &set, log);
    }
  }
  return set;
}

// One sample document. The name is the file stem and becomes part of the benchmark names. The
// stylesheet is the resource id used for its family's cadena.
struct Sample {
  std::string name;
  SchemaSetFamily family;
  std::uint16_t stylesheet;
  std::string bytes;
};

// The cfdi40 folder is read before ret20, and each folder's paths are sorted. So all CFDI samples
// come first, and the order is stable from run to run.
std::vector<Sample> LoadSamples() {
  std::vector<Sample> out;
  for (auto [folder, family, sheet] : {std::tuple{"cfdi40", SchemaSetFamily::kCfdi, 1025},
                                       std::tuple{"ret20", SchemaSetFamily::kRetenciones, 1026}}) {
    std::vector<std::string> paths;
    // A missing samples folder makes directory_iterator throw std::filesystem::filesystem_error.
    // Only files with the .xml extension are kept.
    for (const auto& e : std::filesystem::directory_iterator(std::string(FLNX_SAT_DIR) + "/samples/" + folder)) {
      if (e.path().extension() == ".xml") paths.push_back(e.path().string());
    }
    std::sort(paths.begin(), paths.end());
    for (const std::string& p : paths) {
      // The int id from the tuple is narrowed to std::uint16_t here.
      out.push_back({std::filesystem::path(p).stem().string(), family, static_cast<std::uint16_t>(sheet), ReadFile(p)});
    }
  }
  return out;
}

// Adding the schemas of a family and validating one document: the compile happens here once.
void FirstUseOfSchemaSet(benchmark::State& state, SchemaSetFamily family, const Sample* sample) {
  // Each iteration builds the set, parses the sample and validates it. An invalid sample marks the
  // run as an error, not as a timing.
  for (auto _ : state) {
    flnx::xml::SchemaSet set = StandardSet(family);
    flnx::xml::Document doc;
    doc.LoadBytes(sample->bytes);
    flnx::xml::ValidationReport report = set.Validate(doc);
    if (!report.Valid()) state.SkipWithError("the sample does not validate");
  }
}

void FirstUseOfStylesheet(benchmark::State& state, std::uint16_t id) {
  for (auto _ : state) {
    // A null result means the resource gave no stylesheet, and the run is reported as an error.
    if (flnx::xml::Stylesheet::FromResource(id) == nullptr) state.SkipWithError("no stylesheet");
  }
}

void Validate(benchmark::State& state, const Sample* sample) {
  // The set and the parsed document are built before the timed loop, so only Validate is measured.
  const flnx::xml::SchemaSet set = StandardSet(sample->family);
  flnx::xml::Document doc;
  doc.LoadBytes(sample->bytes);
  for (auto _ : state) {
    flnx::xml::ValidationReport report = set.Validate(doc);
    benchmark::DoNotOptimize(report);
  }
}

// What validation costs a document in the pipeline: its root serialised, parsed on its own and
// validated.
void ValidatedCopy(benchmark::State& state, const Sample* sample) {
  const flnx::xml::SchemaSet set = StandardSet(sample->family);
  flnx::xml::Document doc;
  doc.LoadBytes(sample->bytes);
  // Each iteration pays for serialising the root with Xml, parsing it into a new Document with
  // LoadXml, and validating that copy.
  for (auto _ : state) {
    flnx::xml::Document copy;
    copy.LoadXml(doc.DocumentElement().Xml());
    flnx::xml::ValidationReport report = set.Validate(copy);
    benchmark::DoNotOptimize(report);
  }
}

void Transform(benchmark::State& state, const Sample* sample) {
  // The stylesheet is fetched once, before the loop, so its compile cost stays out of the
  // per-document figure.
  auto sheet = flnx::xml::Stylesheet::FromResource(sample->stylesheet);
  flnx::xml::Document doc;
  doc.LoadBytes(sample->bytes);
  for (auto _ : state) {
    std::optional<std::string> cadena = sheet->TransformToText(doc);
    benchmark::DoNotOptimize(cadena);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The registered benchmarks hold pointers into this vector. It must live until the runs end and
  // must not grow after registration.
  static const std::vector<Sample> samples = LoadSamples();
  // Because LoadSamples reads cfdi40 first, the front sample is a CFDI one.
  const Sample* firstCfdi = &samples.front();
  const Sample* firstRet = nullptr;
  for (const Sample& s : samples) {
    if (s.family == SchemaSetFamily::kRetenciones && firstRet == nullptr) firstRet = &s;
  }
  // Exactly one iteration and one repetition, so the timing is the first-use cost and not an
  // average over warm calls.
  auto once = [](benchmark::internal::Benchmark* b) {
    b->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
  };
  // These are registered before the per-document benchmarks, so they run while nothing has yet
  // compiled the schemas or stylesheets.
  once(benchmark::RegisterBenchmark("FirstUse/CfdiSchemaSet", FirstUseOfSchemaSet, SchemaSetFamily::kCfdi, firstCfdi));
  once(benchmark::RegisterBenchmark("FirstUse/RetencionesSchemaSet", FirstUseOfSchemaSet, SchemaSetFamily::kRetenciones,
                                    firstRet));
  once(benchmark::RegisterBenchmark("FirstUse/CfdiStylesheet", FirstUseOfStylesheet, std::uint16_t{1025}));
  once(benchmark::RegisterBenchmark("FirstUse/RetencionesStylesheet", FirstUseOfStylesheet, std::uint16_t{1026}));
  for (const Sample& s : samples) {
    benchmark::RegisterBenchmark(("Validate/" + s.name).c_str(), Validate, &s)->Unit(benchmark::kMicrosecond);
  }
  for (const Sample& s : samples) {
    benchmark::RegisterBenchmark(("ValidatedCopy/" + s.name).c_str(), ValidatedCopy, &s)->Unit(benchmark::kMicrosecond);
  }
  for (const Sample& s : samples) {
    benchmark::RegisterBenchmark(("Transform/" + s.name).c_str(), Transform, &s)->Unit(benchmark::kMicrosecond);
  }
  // The flags are parsed after registration. A filter that leaves out the FirstUse runs moves the
  // first compile into the untimed setup of the later benchmarks.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
