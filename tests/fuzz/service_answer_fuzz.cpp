// The one-shot PAC services' reading of a reply body, without HTTP: the parse and the answer
// element, the standard answer lines, the code's integer, the values the operations take from the
// reply (relation lists, a retrieved comprobante, the answer's text) and the result file. The
// same body is read by a brand-1 and a brand-2 session, with the options the operations use.
//
// Checked besides crashes and leaks: a reply counts as answered only with its answer element, the
// code's integer is what strtol reads (clamped to 32 bits), and a result file holds one line per
// pair whatever the reply's values carry.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "foundation/dom_helpers.h"
#include "fuzz_expect.h"
#include "fuzz_support.h"
#include "services/pac_call_frame.h"
#include "services/static_operations.h"

namespace {

using namespace flnx;
using namespace flnx::misc;

std::int32_t StrtolReading(const std::string& code) {
  errno = 0;
  const long long v = std::strtoll(code.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return std::int32_t(v);
}

void ReadAs(std::int32_t brand, std::string_view body, const ReplyOptions& options) {
  StaticOperations session(brand, "", false, true, true);
  session.OperationName = "GetRelacionados";
  PacReply reply = ReadPacReply(session, body, options);
  REQUIRE(reply.Answered() == bool(reply.answer));
  if (!reply.Answered()) return;
  REQUIRE(reply.answer.Name() == session.BrandTag);

  const StandardAnswer answer = ReadStandardAnswer(session, reply.answer);
  // atoi reads up to the first NUL; an attribute can hold none.
  REQUIRE(answer.code.find('\0') != std::string::npos || LeadingInteger(answer.code) == StrtolReading(answer.code));

  std::string relations;
  for (std::string_view name : {"padre", "hijo", "uuid"})
    for (xml::Node e : ElementsNamed(reply.document, name))
      relations += GetAttributeValue(e, "uuid") + "@" + GetAttributeValue(e, "receptor") + ",";
  std::string comprobante;
  if (xml::Node c = FindElementByName("cfdi:Comprobante", &reply.document)) comprobante = c.Xml();

  session.SetResultFile(brand == kBrandFolionix ? "result.ini" : "result.txt");
  AddExitPairs(session, answer);
  AddResultValue(session, "RELACIONES", relations);
  AddResultValue(session, "METADATA", reply.answer.Text());
  AddResultValue(session, "CFDI", comprobante);
  AddClosingPairs(session, false, answer.pac);
  const std::string path = fuzz::ScratchDir() + (brand == kBrandFolionix ? "/result.ini" : "/result.txt");
  REQUIRE(SaveResults(session, path, 0) == 0);
  std::ifstream saved(path, std::ios::binary);
  const std::size_t lines = std::count(std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>(), '\n');
  REQUIRE(lines == session.ResultPairs.size() + (session.IniResultFile ? 1 : 0));
  session.Free();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  ReadAs(kBrandFolionix, body, {.debugLine = true});
  ReadAs(kBrandFlnx, body, {.parseError = "FLNX_ERROR", .largeText = true});
  return 0;
}
