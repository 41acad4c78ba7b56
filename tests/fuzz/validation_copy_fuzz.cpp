// The validated copy made from the working tree held against the copy made by parsing the tree's
// markup. The input is split at the first NUL byte into a document and a list of DOM edits; the
// document's root is put under a TemplateRoot as a working document, the edits make of it trees
// that no parse gives (text nodes side by side or empty, any bytes in values, names the DOM takes
// unchecked, moved, cloned and redeclared nodes), and then:
// - where the tree is copied, the copy's markup is that of the tree its markup parses to;
// - validating both ways gives the same result code, status text, log lines and copy, and when the
//   copy is valid the same cadena.
//
// fuzz-extra-corpus: samples/cfdi40 samples/ret20
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/timbrado_base.h"
#include "foundation/dom_helpers.h"
#include "fuzz_expect.h"
#include "platform/com_error.h"
#include "platform/xml/document.h"
#include "stamping/validation.h"
#include "validation_copy_outcome.h"

namespace {

using namespace flnx;
using timbrado::CopyWay;

// Reads the edit list a byte at a time; zeros once it is used up.
class Edits {
 public:
  explicit Edits(std::string_view bytes) : bytes_(bytes) {}
  bool More() const { return at_ < bytes_.size(); }
  unsigned Byte() { return More() ? static_cast<unsigned char>(bytes_[at_++]) : 0; }
  std::string Text() {
    const std::size_t wanted = Byte() % 16;
    const std::size_t n = std::min(wanted, bytes_.size() - at_);
    std::string out(bytes_.substr(at_, n));
    at_ += n;
    return out;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

constexpr const char* kNames[] = {"Serie", "Nota", "cfdi:Addenda", "cfdi:Concepto", "xsi:type", "xml:space",
                                  "xml:lang", "a:Z",  "b:Z",          "xmlns:a",       "xmlns:b",  "xmlns"};
constexpr const char* kUris[] = {"http://www.sat.gob.mx/cfd/4", "urn:x", "urn:y", "", "http://www.w3.org/2001/XMLSchema-instance"};

void Elements(xml::Node n, std::vector<xml::Node>& out) {
  if (!n.IsElement()) return;
  out.push_back(n);
  for (xml::Node c = n.FirstChild(); c; c = c.NextSibling()) Elements(c, out);
}

void Edit(xml::Document& dom, xml::Node root, Edits& edits) {
  for (int step = 0; step < 32 && edits.More(); ++step) {
    std::vector<xml::Node> elements;
    Elements(root, elements);
    xml::Node at = elements[edits.Byte() % elements.size()];
    const unsigned op = edits.Byte() % 8;
    try {
      switch (op) {
        case 0: at.AppendChild(dom.CreateTextNode(edits.Text())); break;
        case 1: at.SetAttribute(kNames[edits.Byte() % std::size(kNames)], edits.Text()); break;
        case 2: {
          const std::string name = edits.Text();
          at.SetAttribute(name, edits.Text());
          break;
        }
        case 3: {
          const std::string name = edits.Byte() % 2 == 0 ? edits.Text() : kNames[edits.Byte() % std::size(kNames)];
          at.AppendChild(dom.CreateElement(name, kUris[edits.Byte() % std::size(kUris)]));
          break;
        }
        case 4: at.SetText(edits.Text()); break;
        case 5: at.SetAttribute(kNames[9 + edits.Byte() % 3], kUris[edits.Byte() % std::size(kUris)]); break;
        case 6:
          // Deep clones double the tree at most a few times.
          if (elements.size() < 512) elements[edits.Byte() % elements.size()].AppendChild(at.Clone(edits.Byte() % 2 == 0));
          break;
        case 7: {
          const std::vector<xml::Attribute> attributes = at.Attributes();
          if (!attributes.empty()) at.RemoveAttribute(attributes[edits.Byte() % attributes.size()].name);
          break;
        }
      }
    } catch (const ComError&) {
      // The DOM refused the edit, as it refuses a caller; the tree stands as it was.
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  xml::Document source;
  if (!source.LoadBytes(input.substr(0, nul))) return 0;
  const int kind = source.DocumentElement().Name() == "retenciones:Retenciones" ? 2 : 1;

  timbrado::TimbradoBase doc;
  doc.Construct(2, kind == 1 ? "4.0" : "2.0", "", kind);
  doc.Dom = std::make_unique<xml::Document>();
  REQUIRE(doc.Dom->LoadXml("<TemplateRoot>" + source.DocumentElement().Xml() + "</TemplateRoot>"));
  Edits edits(nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));
  Edit(*doc.Dom, doc.Dom->DocumentElement().FirstChildElement(), edits);

  if (xml::Node root = FindElementByName(doc.RootName, doc.Dom.get())) {
    xml::Document copied;
    if (copied.LoadElementCopy(root)) {
      xml::Document parsed;
      REQUIRE(parsed.LoadXml(root.Xml()));
      REQUIRE(copied.Xml() == parsed.Xml());
    }
  }
  const test::CopyOutcome parsed = test::ValidateCopy(doc, CopyWay::kParsed);
  const test::CopyOutcome copying = test::ValidateCopy(doc, CopyWay::kTreeWhenSame);
  if (copying.status != parsed.status || copying.log != parsed.log || copying.copy != parsed.copy) {
    std::fprintf(stderr, "parsed:  %d [%s]\n%s\ncopying: %d [%s]\n%s\n", parsed.code, parsed.status.c_str(),
                 parsed.copy.c_str(), copying.code, copying.status.c_str(), copying.copy.c_str());
  }
  REQUIRE(copying.result == parsed.result);
  REQUIRE(copying.code == parsed.code);
  REQUIRE(copying.status == parsed.status);
  REQUIRE(copying.log == parsed.log);
  REQUIRE(copying.copy == parsed.copy);
  REQUIRE(copying.cadena == parsed.cadena);
  doc.Free();
  return 0;
}
