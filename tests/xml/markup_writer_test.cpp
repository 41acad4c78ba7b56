// The markup written directly against libxml2's own node dump: equal on every element of every
// kept document (as loaded and as a validation copy), and on trees made to hit each escaping rule
// and each case the direct writer leaves to libxml2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xml/document.h"
#include "platform/xml/xml_internal.h"
#include "support/test_support.h"
#include "validation/validation_fixtures.h"

namespace flnx::xml {
namespace {

using detail::SerializeNode;
using detail::SerializeWay;

// Compares both ways on `top` and every element below it; returns how many were written directly.
int ExpectSameMarkup(Node top, const std::string& where) {
  int direct = 0;
  if (!top.IsElement()) return direct;
  EXPECT_EQ(SerializeNode(top.Raw(), SerializeWay::kDirectWhereSame), SerializeNode(top.Raw(), SerializeWay::kLibxml2))
      << where << " at " << top.Name();
  if (detail::WriteMarkup(top.Raw())) ++direct;
  for (Node c = top.FirstChild(); c; c = c.NextSibling()) direct += ExpectSameMarkup(c, where);
  return direct;
}

TEST(MarkupWriter, EqualsLibxml2OnEveryElementOfEveryKeptDocument) {
  int documents = 0, directRoots = 0;
  for (const std::string& path : test::KeptDocuments()) {
    Document loaded;
    if (!loaded.LoadBytes(test::ReadBytes(path))) continue;
    ++documents;
    if (detail::WriteMarkup(loaded.DocumentElement().Raw())) ++directRoots;
    ExpectSameMarkup(loaded.DocumentElement(), path);
    Document copy;
    if (copy.LoadElementCopy(loaded.DocumentElement())) ExpectSameMarkup(copy.DocumentElement(), path + " (copy)");
  }
  EXPECT_GT(documents, 150);
  // Only the documents with comments, processing instructions or CDATA inside are left to libxml2.
  EXPECT_GT(directRoots, documents - 20);
}

TEST(MarkupWriter, EscapingAndTheCasesLeftToLibxml2) {
  const std::string withDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  const struct {
    const char* name;
    std::string markup;
    bool direct;
  } cases[] = {
      {"attribute escapes", "<a v=\"&#10;&#13;&#9;&quot;&lt;&gt;&amp;'x\"/>", true},
      {"text escapes", "<a>&lt;&gt;&amp;&#13;\"' ]]&gt;\n\t</a>", true},
      {"non-ASCII in values", "<a v=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\">\xC3\xA9\xF0\x9F\x98\x80</a>", true},
      {"empty element and value", "<a v=\"\"><b/><c></c></a>", true},
      {"namespaces", "<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\" xml:lang=\"es\" p:v=\"1\"><b/><q:c xmlns:q=\"urn:q\"/></p:a>", true},
      {"comment", "<a><!--c--></a>", false},
      {"processing instruction", "<a><?p x?></a>", false},
      {"CDATA", "<a><![CDATA[<x>]]></a>", false},
  };
  for (const auto& c : cases) {
    for (const bool declared : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (declared ? " (declared encoding)" : ""));
      Document d;
      ASSERT_TRUE(declared ? d.LoadBytes(withDeclaration + c.markup) : d.LoadXml(c.markup));
      ExpectSameMarkup(d.DocumentElement(), c.name);
      EXPECT_EQ(detail::WriteMarkup(d.DocumentElement().Raw()).has_value(), c.direct);
    }
  }
}

// Values the DOM takes as they come: bytes that are not UTF-8 or not characters, adjacent and empty
// texts, an element borrowed declarations are lent to.
TEST(MarkupWriter, ValuesMadeThroughTheDom) {
  const std::string values[] = {"\x80",         "x\xC3",         "\xC3\x41z", "\xED\xA0\x80", "\xEF\xBF\xBE",
                                "\xF8\x88\x80\x80\x80", "\xF4\x90\x80\x80", "\x01\x1F", "a\xC3\xA9"};
  for (const bool declared : {false, true}) {
    Document d;
    ASSERT_TRUE(declared ? d.LoadBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:a xmlns:p=\"urn:p\"><p:b/></p:a>")
                         : d.LoadXml("<p:a xmlns:p=\"urn:p\"><p:b/></p:a>"));
    // A URI with quotes is escaped for the time of the writing, whichever writes it.
    d.DocumentElement().SetAttribute("xmlns:q", "urn:\"q'&<");
    Node b = d.DocumentElement().FirstChild();
    for (const std::string& v : values) {
      SCOPED_TRACE(test::Hex(v.data(), v.size()));
      b.SetAttribute("v", v);
      b.AppendChild(d.CreateTextNode(v));
      b.AppendChild(d.CreateTextNode(""));
      ExpectSameMarkup(d.DocumentElement(), "built");
      ExpectSameMarkup(b, "built, declaration borrowed");
    }
  }
}

// A document without a declared encoding (none of ours, but libxml2 writes it apart): non-ASCII
// characters of attribute values become character references.
TEST(MarkupWriter, ADocumentWithoutEncodingGetsCharacterReferences) {
  xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
  xmlNodePtr a = xmlNewDocNode(doc, nullptr, BAD_CAST "a", nullptr);
  xmlDocSetRootElement(doc, a);
  ASSERT_EQ(doc->encoding, nullptr);
  for (const char* v : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "x\xC3", "\xC3\x41", "\xEF\xBF\xBE", "\x80"}) {
    SCOPED_TRACE(v);
    xmlSetProp(a, BAD_CAST "v", BAD_CAST v);
    EXPECT_EQ(SerializeNode(a, SerializeWay::kDirectWhereSame), SerializeNode(a, SerializeWay::kLibxml2));
  }
  xmlSetProp(a, BAD_CAST "v", BAD_CAST "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(detail::WriteMarkup(a), "<a v=\"&#xE9;&#x1F600;\"/>");
  xmlFreeDoc(doc);
}

}  // namespace
}  // namespace flnx::xml
