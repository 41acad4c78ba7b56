// The element and attribute look-ups every builder uses.
#include <gtest/gtest.h>

#include "foundation/dom_helpers.h"
#include "platform/com_error.h"

namespace flnx {
namespace {

// Three cfdi:Impuestos sit at different depths: "ci1" under the first Concepto, "deep" inside its
// <x>, and "doc" directly under Comprobante. The cfdi and c4 prefixes are bound to the same URI,
// and Vacio is present but empty.
constexpr const char* kDoc =
    "<TemplateRoot><cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" xmlns:c4=\"http://www.sat.gob.mx/cfd/4\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"s\" Vacio=\"\">"
    "<cfdi:Conceptos><cfdi:Concepto n=\"1\"><cfdi:Impuestos n=\"ci1\"><x><cfdi:Impuestos n=\"deep\"/></x>"
    "</cfdi:Impuestos></cfdi:Concepto><cfdi:Concepto n=\"2\"/></cfdi:Conceptos>"
    "<cfdi:Impuestos n=\"doc\"/><c4:Addenda/></cfdi:Comprobante></TemplateRoot>";

class DomHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(doc.LoadXml(kDoc)); }
  xml::Document doc;
};

TEST_F(DomHelpersTest, WholeDocumentSearchIncludesTheDocumentElementAndTakesTheFirst) {
  // The document holds 10 elements. Counting and existence leave out the document element, so "*"
  // counts 9 and TemplateRoot counts 0, while FindElementByName still returns the wrapper.
  EXPECT_EQ(FindElementByName("TemplateRoot", &doc), doc.DocumentElement());
  EXPECT_FALSE(ElementExists("TemplateRoot", &doc));
  EXPECT_EQ(CountElements("TemplateRoot", &doc), 0);
  // An ancestor before its descendants, an earlier sibling's subtree before a later sibling.
  EXPECT_EQ(FindElementByName("cfdi:Impuestos", &doc).GetAttribute("n"), "ci1");
  // FindNodeByName takes the document first and the name second, the reverse of FindElementByName.
  EXPECT_EQ(FindNodeByName(&doc, "cfdi:Concepto").GetAttribute("n"), "1");
  EXPECT_EQ(CountElements("cfdi:Impuestos", &doc), 3);
  EXPECT_EQ(CountElements("*", &doc), 9);
  EXPECT_TRUE(ElementExists("*", &doc));
  // "*" acts as a wildcard only for counting and existence; as a name to find, it matches nothing.
  EXPECT_FALSE(FindElementByName("*", &doc));
}

TEST_F(DomHelpersTest, NamesCompareExactlyAsWritten) {
  // Matching is on the qualified name string as written: no local-name match, no case folding, no
  // trimming. c4:Addenda isn't found as cfdi:Addenda even though both prefixes share a URI.
  for (const char* miss : {"Comprobante", "cfdi:comprobante", "CFDI:Comprobante", "cfdi:Addenda", "", " cfdi:Comprobante"}) {
    EXPECT_FALSE(FindElementByName(miss, &doc)) << miss;
    EXPECT_FALSE(ElementExists(miss, &doc)) << miss;
  }
  EXPECT_TRUE(FindElementByName("c4:Addenda", &doc));  // the same namespace under another prefix
}

TEST_F(DomHelpersTest, ChildSearchLooksAtDirectChildrenOnly) {
  xml::Node concepto = FindElementByName("cfdi:Concepto", &doc);
  EXPECT_EQ(FindChildByName(concepto, "cfdi:Impuestos").GetAttribute("n"), "ci1");
  xml::Node comprobante = FindElementByName("cfdi:Comprobante", &doc);
  // Comprobante's direct child "doc" is returned even though "ci1" and "deep" come earlier in
  // document order.
  EXPECT_EQ(FindChildByName(comprobante, "cfdi:Impuestos").GetAttribute("n"), "doc");
  // The second Concepto has no children, so the search yields a null handle rather than raising.
  EXPECT_FALSE(FindChildByName(concepto.NextSiblingElement(), "cfdi:Impuestos"));
  EXPECT_FALSE(FindChildByName(comprobante, ""));
}

TEST_F(DomHelpersTest, AttributesAbsentOrEmpty) {
  xml::Node comprobante = FindElementByName("cfdi:Comprobante", &doc);
  // An absent and an empty attribute both read as ""; only HasAttribute tells them apart. Names
  // are matched qualified, xmlns declarations included, so the bare schemaLocation misses.
  EXPECT_EQ(GetAttributeValue(comprobante, "Falta"), "");
  EXPECT_FALSE(HasAttribute(comprobante, "Falta"));
  EXPECT_EQ(GetAttributeValue(comprobante, "Vacio"), "");
  EXPECT_TRUE(HasAttribute(comprobante, "Vacio"));
  EXPECT_EQ(GetAttributeValue(comprobante, "xsi:schemaLocation"), "s");
  EXPECT_EQ(GetAttributeValue(comprobante, "xmlns:cfdi"), "http://www.sat.gob.mx/cfd/4");
  EXPECT_FALSE(HasAttribute(comprobante, "schemaLocation"));
}

TEST_F(DomHelpersTest, SetAttributeOrRemoveTrimsConvertsOrRemoves) {
  xml::Node e = FindElementByName("cfdi:Concepto", &doc);
  struct Case {
    std::string value;
    std::optional<std::string> stored;
  };
  // Every case writes the same attribute in turn. Leading and trailing whitespace is trimmed, the
  // value is cut at the first NUL, and characters outside the code page become '?'.
  // Whitespace-only input stores an empty value, while an empty input removes the attribute.
  const Case cases[] = {
      {"  a 1 ", "a 1"},
      {"\t\r\n", ""},
      {"\v\fx\xC2\xA0", "x\xC2\xA0"},  // only C-locale blanks go; the no-break space stays
      {"\xE2\x82\xAC\xC3\x91", "\xE2\x82\xAC\xC3\x91"},  // in Windows-1252
      {"\xCE\xA9", "?"},                                   // not in it
      {std::string("ab\0cd", 5), "ab"},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SetAttributeOrRemove(e, "Descripcion", c.value);
    EXPECT_EQ(e.GetAttribute("Descripcion"), c.stored) << c.value;
  }
  SetAttributeOrRemove(e, "NoHay", "");  // removing what is absent is no error
  EXPECT_FALSE(HasAttribute(e, "NoHay"));
}

TEST_F(DomHelpersTest, NullArgumentsRaiseInvalidPointer) {
  // Returns the code of the ComError a call raises, or 0 when the call returns normally, so a call
  // that wrongly succeeds fails the comparison.
  auto code = [](auto&& f) {
    try {
      f();
    } catch (const ComError& e) {
      return e.Code();
    }
    return HResult(0);
  };
  // Never loaded, so it has no document element, and both the search and the count refuse it.
  xml::Document empty;
  EXPECT_EQ(code([&] { FindElementByName("a", nullptr); }), kE_POINTER);
  EXPECT_EQ(code([&] { FindElementByName("a", &empty); }), kE_POINTER);
  EXPECT_EQ(code([&] { CountElements("a", &empty); }), kE_POINTER);
  EXPECT_EQ(code([&] { FindChildByName(xml::Node(), "a"); }), kE_POINTER);
  EXPECT_EQ(code([&] { SetAttributeOrRemove(xml::Node(), "a", ""); }), kE_POINTER);
  // The document node isn't an element, and neither is the text node below; the attribute helpers
  // refuse both.
  EXPECT_EQ(code([&] { GetAttributeValue(doc.AsNode(), "a"); }), kE_POINTER);
  xml::Node text = doc.CreateTextNode("t");
  EXPECT_EQ(code([&] { HasAttribute(text, "a"); }), kE_POINTER);
}

}  // namespace
}  // namespace flnx
