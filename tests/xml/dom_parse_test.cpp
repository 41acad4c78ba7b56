// Loading and serialising: refusals, safety, white space, encodings.
#include <gtest/gtest.h>

#include "platform/xml/document.h"
#include "support/test_support.h"

namespace flnx::xml {
namespace {

// One refusal case; `what` is streamed after each expectation so a failure names the input that
// caused it.
struct Refused {
  const char* what;
  std::string text;
};

// Each input must fail through both LoadXml and LoadBytes, set a non-empty reason and leave the
// fresh document without content. A DOCTYPE is refused in every form, even bare, so no entity can
// be defined, expanded or fetched. A declaration is refused unless it is the very first byte, even
// when only a space or a comment precedes it.
TEST(Parse, RefusesWhatIsNotOneWellFormedDocument) {
  const Refused cases[] = {
      {"empty", ""},
      {"plain text", "hola"},
      {"two roots", "<a/><b/>"},
      {"unclosed", "<a><b></a>"},
      {"declaration not at the start", " <?xml version=\"1.0\"?><a/>"},
      {"declaration after a comment", "<!-- x --><?xml version=\"1.0\"?><a/>"},
      {"undeclared prefix", "<p:a/>"},
      {"undefined entity", "<a>&nbsp;</a>"},
      {"internal subset", "<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>"},
      {"external DTD", "<!DOCTYPE a SYSTEM \"file:///etc/hostname\"><a/>"},
      {"external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>"},
      {"entity expansion", "<!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]><a t=\"&b;\"/>"},
      {"bare DOCTYPE", "<!DOCTYPE a><a/>"},
  };
  for (const Refused& c : cases) {
    Document doc;
    EXPECT_FALSE(doc.LoadXml(c.text)) << c.what;
    EXPECT_FALSE(doc.LastParseError().reason.empty()) << c.what;
    EXPECT_FALSE(doc.HasContent()) << c.what;
    EXPECT_FALSE(doc.LoadBytes(c.text)) << c.what;
  }
}

// A failed load must not disturb the current tree, and a successful one clears the recorded error.
TEST(Parse, FailedLoadKeepsThePreviousContent) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<a><b/></a>"));
  Node b = doc.DocumentElement().FirstChild();
  EXPECT_FALSE(doc.LoadXml("<a>"));
  EXPECT_EQ(doc.LastParseError().line, 1);
  // Document-level Xml() ends with CRLF; a node's own Xml() has no trailing line break.
  EXPECT_EQ(doc.Xml(), "<a><b/></a>\r\n");
  EXPECT_EQ(b.Name(), "b");
  // Node `b` belongs to the tree this load replaces, yet it can still be read afterwards.
  ASSERT_TRUE(doc.LoadXml("<c/>"));
  EXPECT_TRUE(doc.LastParseError().reason.empty());
  EXPECT_EQ(b.Name(), "b");  // the replaced tree stays owned, its nodes valid
  EXPECT_EQ(doc.Xml(), "<c/>\r\n");
}

// Text made only of white space is dropped unless xml:space="preserve" is in scope. Text with
// other characters, such as " x ", keeps its spaces.
TEST(Parse, DropsWhiteSpaceOnlyTextExceptWherePreserved) {
  Document doc;
  // Inside c, white space between tags and in d is kept. The element e resets to default, so its
  // single space goes and it is written as an empty element. The comment, PI and white-space CDATA
  // section are kept, while the gaps around them are dropped.
  ASSERT_TRUE(doc.LoadXml("<a>\n  <b> x </b>\r\n\t<c xml:space=\"preserve\">  <d>  </d><e xml:space=\"default\"> </e></c>\n"
                          "  <!-- note -->  <?pi data?>  <![CDATA[  ]]>\n</a>"));
  EXPECT_EQ(doc.Xml(),
            "<a><b> x </b><c xml:space=\"preserve\">  <d>  </d><e xml:space=\"default\"/></c><!-- note --><?pi data?>"
            "<![CDATA[  ]]></a>\r\n");
  // The 5 children are b, c, the comment, the PI and the CDATA section.
  EXPECT_EQ(doc.DocumentElement().ChildCount(), 5u);
}

// LoadXml takes its text as already-decoded UTF-8 and ignores the declared encoding. LoadBytes
// decodes by the declaration or by a byte order mark.
TEST(Parse, TextIsTakenAsDecodedWhateverTheDeclarationSays) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a t=\"\xC3\xA1\">\xE2\x82\xAC</a>"));
  EXPECT_EQ(doc.DocumentElement().GetAttribute("t"), "\xC3\xA1");
  EXPECT_EQ(doc.DocumentElement().Text(), "\xE2\x82\xAC");
  // Bytes from a file follow their declaration.
  Document file;
  ASSERT_TRUE(file.LoadBytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a t=\"\xE1\"/>"));
  // The single declared-encoding byte arrives converted to its two-byte UTF-8 form.
  EXPECT_EQ(file.DocumentElement().GetAttribute("t"), "\xC3\xA1");
  Document utf16;
  // The explicit length of 10 keeps the embedded NUL bytes of the UTF-16LE input; FF FE is the
  // byte order mark.
  ASSERT_TRUE(utf16.LoadBytes(std::string("\xFF\xFE<\0a\0/\0>\0", 10)));
  EXPECT_EQ(utf16.DocumentElement().Name(), "a");
}

// Only markup characters are escaped (&amp; and &lt; in text, plus &quot; in attributes);
// non-ASCII bytes are written raw. No declaration is added when none was loaded, so the output is
// the input plus CRLF.
TEST(Serialise, Utf8WithoutCharacterReferencesOrDeclaration) {
  Document doc;
  const std::string text = "<r A\xC3\xB1o=\"\xC3\xA1 \xC3\x91 \xE2\x82\xAC &amp; &lt; &quot;\">\xC3\xA1\xC3\x91\xE2\x82\xAC &amp; &lt;</r>";
  ASSERT_TRUE(doc.LoadXml(text));
  EXPECT_EQ(doc.DocumentElement().GetAttribute("A\xC3\xB1o"), "\xC3\xA1 \xC3\x91 \xE2\x82\xAC & < \"");
  const std::string xml = doc.Xml();
  EXPECT_EQ(xml, text + "\r\n");
  EXPECT_EQ(xml.find("&#"), std::string::npos);
  // Set through the DOM, the same characters come out as themselves too.
  Node r = doc.DocumentElement();
  r.SetAttribute("x", "\xC3\x91");
  r.SetText("\xE2\x82\xAC<");
  // SetText replaced the old text, and the new attribute follows the existing one.
  EXPECT_EQ(r.Xml(), "<r A\xC3\xB1o=\"\xC3\xA1 \xC3\x91 \xE2\x82\xAC &amp; &lt; &quot;\" x=\"\xC3\x91\">\xE2\x82\xAC&lt;</r>");
}

// The loaded declaration and its CRLF are written back unchanged.
TEST(Serialise, KeepsTheDeclarationTheDocumentWasLoadedWith) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a/>"));
  ASSERT_TRUE(doc.Declaration().has_value());
  EXPECT_EQ(doc.Xml(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a/>\r\n");
  test::TempDir dir;
  ASSERT_TRUE(doc.Save(dir / "a.xml"));
  // Save writes exactly the bytes that Xml() returns.
  EXPECT_EQ(test::ReadBytes(dir / "a.xml"), doc.Xml());
  // Save does not create a missing directory; it returns false instead.
  EXPECT_FALSE(doc.Save(dir / "missing/a.xml"));
}

// Text this large is refused by default; allowHugeText lifts that limit for the one load.
TEST(Parse, HugeTextNodesOnlyWhenAsked) {
  const std::string big = "<a>" + std::string(10'500'000, 'Q') + "</a>";
  Document strict;
  EXPECT_FALSE(strict.LoadXml(big));
  Document huge;
  ASSERT_TRUE(huge.LoadXml(big, ParseOptions{.allowHugeText = true}));
  EXPECT_EQ(huge.DocumentElement().Text().size(), 10'500'000u);
}

TEST(Parse, RecordsWhereEachStartTagEnds) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<a>\n  <b x=\"1\"/><c/>\n</a>"));
  Node b = doc.DocumentElement().FirstChild();
  EXPECT_EQ(doc.SourcePosition(b), (std::pair<int, int>{2, 11}));  // at the "/>"
  EXPECT_EQ(doc.SourcePosition(b.NextSibling()), (std::pair<int, int>{2, 15}));
  // A node made after parsing, such as a clone, has no source position, reported as (0, 0).
  EXPECT_EQ(doc.SourcePosition(b.Clone(false)), (std::pair<int, int>{0, 0}));
}

// LoadCopyOf must match reloading the source text: same markup, declaration and source positions,
// with an error reason that is reset.
TEST(Parse, ACopyOfALoadedDocumentBehavesAsLoadingItsTextAgain) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c --><p:a xmlns:p=\"urn:p\" xmlns:q=\"urn:q\">\n"
      "  <q:b x=\"1\" q:y=\"\xC3\xB1\"/><p:c>t<![CDATA[<d>]]></p:c><?pi z?>\n</p:a>";
  Document source;
  ASSERT_TRUE(source.LoadXml(text));
  // A declaration kept only for the binding (its attribute removed) stays invisible in the copy.
  source.DocumentElement().RemoveAttribute("xmlns:q");
  const std::string sourceXml = source.Xml();

  Document copy;
  copy.LoadXml("<old/>");
  Node old = copy.DocumentElement();
  copy.LoadCopyOf(source);
  EXPECT_EQ(copy.Xml(), sourceXml);
  EXPECT_EQ(copy.Declaration(), source.Declaration());
  // Only xmlns:p remains on the copied root.
  EXPECT_EQ(copy.DocumentElement().Attributes().size(), 1u);
  EXPECT_EQ(old.Name(), "old");  // still owned, as after a load
  EXPECT_EQ(copy.LastParseError().reason, "");

  Node b = copy.DocumentElement().FirstChildElement();
  EXPECT_EQ(b.OwnerDocument(), &copy);
  EXPECT_EQ(b.NamespaceUri(), "urn:q");
  EXPECT_EQ(copy.SourcePosition(b), source.SourcePosition(source.DocumentElement().FirstChildElement()));
  // Positions are carried over from the source, not reset as they are for a clone.
  EXPECT_NE(copy.SourcePosition(b), (std::pair<int, int>{0, 0}));

  // The copy is independent of its source.
  b.SetAttribute("x", "2");
  copy.DocumentElement().RemoveChild(b.NextSiblingElement());
  EXPECT_EQ(source.Xml(), sourceXml);
  Document again;
  again.LoadCopyOf(source);
  EXPECT_EQ(again.Xml(), sourceXml);
}

}  // namespace
}  // namespace flnx::xml
