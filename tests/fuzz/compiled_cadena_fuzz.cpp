// The compiled cadena held against libxslt: the input, read as a document, goes through the CFDI
// 4.0 and the Retenciones 2.0 programs and through the SAT's stylesheets they were translated
// from; the two texts must be equal byte for byte (or both transformations fail).
//
// fuzz-extra-corpus: samples/cfdi40 samples/ret20
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_expect.h"
#include "platform/xml/stylesheet.h"
#include "stamping/compiled_cadena.h"

namespace {

using namespace flnx;

void Compare(const timbrado::cadena::Program& program, std::uint16_t resource, const xml::Document& doc) {
  static const std::shared_ptr<const xml::Stylesheet> sheets[2] = {xml::Stylesheet::FromResource(1025),
                                                                   xml::Stylesheet::FromResource(1026)};
  const std::shared_ptr<const xml::Stylesheet>& sheet = sheets[resource == 1025 ? 0 : 1];
  REQUIRE(sheet != nullptr);
  const std::optional<std::string> expected = sheet->TransformToText(doc);
  const std::optional<std::string> compiled = timbrado::CompiledCadena(program, doc);
  if (compiled != expected) {
    std::fprintf(stderr, "resource %u\nlibxslt:  %s\ncompiled: %s\n", resource,
                 expected ? expected->c_str() : "(failed)", compiled ? compiled->c_str() : "(failed)");
  }
  REQUIRE(compiled == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  xml::Document doc;
  if (!doc.LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  Compare(timbrado::cadena::kCfdi40Cadena, 1025, doc);
  Compare(timbrado::cadena::kRetenciones20Cadena, 1026, doc);
  return 0;
}
