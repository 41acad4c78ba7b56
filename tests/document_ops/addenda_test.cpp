// The Addenda: made on first use as the root's last child, filled with text or XML fragments,
// also on an aborted document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/addenda.h"
#include "ops_test_util.h"

namespace flnx::timbrado {
namespace {

using test::ChildNames;
using test::Lines;
using test::NewDocument;
using test::RootOf;

// The Addenda's content as markup.
std::string Content(const TimbradoBase& doc) {
  // Concatenates the markup of every child of the first cfdi:Addenda in the tree, so several
  // fragment roots or text nodes come out joined with nothing between them, and an Addenda with no
  // children gives an empty string.
  std::string out;
  for (xml::Node c = FindElementByName("cfdi:Addenda", doc.Dom.get()).FirstChild(); c; c = c.NextSibling())
    out += c.Xml();
  return out;
}

// One call of SetAddendaXml: the fragment, the info line the log must end with (or, when infoLine
// is null, the abort line built from the refusal) and the Addenda's content afterwards.
struct FragmentCase {
  const char* name;
  const char* fragment;
  const char* infoLine;  // null: refused
  const char* content;
};

TEST(SetAddendaXml, SingleRootSeveralRootsTextAndInvalid) {
  const char* const single = "|*|Addenda.Info|Valid single root XML fragment|*|";
  const char* const multi = "|*|Addenda.Info|Valid multinode XML fragments. No single root|*|";
  const FragmentCase cases[] = {
      {"single root", R"(<pedido num="7"><linea>1</linea></pedido>)", single, R"(<pedido num="7"><linea>1</linea></pedido>)"},
      {"single root with declaration and comment", "<?xml version=\"1.0\"?><!-- c --><a/>", single, "<a/>"},
      {"own namespace", R"(<p:x xmlns:p="urn:p" p:k="v"/>)", single, R"(<p:x xmlns:p="urn:p" p:k="v"/>)"},
      {"two siblings", "<a/>\n  <b>t &amp; u</b>", multi, "<a/><b>t &amp; u</b>"},
      {"plain text", "Pedido 77", multi, "Pedido 77"},
      {"empty", "", multi, ""},
      {"unclosed tag", "<a>", nullptr, ""},
      {"declaration before siblings", "<?xml version=\"1.0\"?><a/><b/>", nullptr, ""},
  };
  for (const FragmentCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = NewDocument("4.0", "");
    SetAddendaXml(*doc, c.fragment);
    const std::string refusal =
        "(SetAddendaXml) Operacion descartada. XML invalido. No fue posible agregar el nodo a la Addenda";
    const std::string trace = "|>|FLNX_SetAddendaXml|" + std::string(c.fragment) + "|<|\n";
    const std::string last = c.infoLine ? std::string(c.infoLine) : "|*|Error.Abort|" + refusal + "|*|";
    const std::string& log = doc->Log.GetLogText();
    // The log must end with the trace line and its own newline, then the last line and a final
    // newline; the extra 1 in the offset is that final newline, so for "empty" the tail is
    // "|>|FLNX_SetAddendaXml||<|\n" plus the multinode info line and "\n".
    EXPECT_EQ(log.substr(log.size() - trace.size() - last.size() - 1), trace + last + "\n");
    EXPECT_EQ(doc->State.Aborted, c.infoLine == nullptr);
    EXPECT_EQ(ChildNames(RootOf(*doc)).back(), "cfdi:Addenda") << "made even when the fragment is refused";
    EXPECT_EQ(Content(*doc), c.content);
    // In the "own namespace" case xmlns:p stays on the fragment's element, and nothing is declared
    // on the root.
    EXPECT_FALSE(RootOf(*doc).HasAttribute("xmlns:p"));
  }
}

TEST(SetAddenda, TextAndXmlTogether) {
  auto doc = NewDocument("4.0", "");
  SetAddendaText(*doc, "uno");
  // A second SetAddendaText replaces the first text rather than appending, and its markup
  // characters are escaped on output.
  SetAddendaText(*doc, "a < b & c");
  EXPECT_EQ(Content(*doc), "a &lt; b &amp; c");
  EXPECT_EQ(Lines(doc->Log.GetLogText()).back(), "|>|FLNX_SetAddendaText|a < b & c|<|");
  SetAddendaXml(*doc, "<x/>");
  // XML fragments, single-rooted or not, are appended after what the Addenda already holds.
  SetAddendaXml(*doc, "<y/><z/>");
  EXPECT_EQ(Content(*doc), "a &lt; b &amp; c<x/><y/><z/>");
  // Empty text clears the whole Addenda, the XML children included.
  SetAddendaText(*doc, "");
  EXPECT_EQ(Content(*doc), "");
  EXPECT_EQ(ChildNames(RootOf(*doc)),
            (std::vector<std::string>{"cfdi:Emisor", "cfdi:Receptor", "cfdi:Conceptos", "cfdi:Complemento",
                                      "cfdi:Addenda"}));
  EXPECT_EQ(doc->AddendaElement, RootOf(*doc).LastChild());
}

TEST(SetAddenda, NotGated) {
  auto doc = NewDocument("4.0", "");
  doc->SetErrorAbort("refused before");
  SetAddendaText(*doc, "sigue");
  EXPECT_EQ(Content(*doc), "sigue");
  // A refused fragment replaces the earlier abort text with its own refusal, and a later valid
  // fragment is still appended.
  SetAddendaXml(*doc, "<a>");
  EXPECT_EQ(doc->State.AbortText,
            "(SetAddendaXml) Operacion descartada. XML invalido. No fue posible agregar el nodo a la Addenda");
  SetAddendaXml(*doc, "<b/>");
  EXPECT_EQ(Content(*doc), "sigue<b/>");

  auto refused = NewDocument("3.3", "");
  SetAddendaText(*refused, "t");
  SetAddendaXml(*refused, "<a/>");
  // A 3.3 document only traces these calls: the last two log lines are the traces, with no info or
  // abort line after them.
  const auto lines = Lines(refused->Log.GetLogText());
  EXPECT_EQ(lines[lines.size() - 2], "|>|FLNX_SetAddendaText|t|<|");
  EXPECT_EQ(lines.back(), "|>|FLNX_SetAddendaXml|<a/>|<|");
}

}  // namespace
}  // namespace flnx::timbrado
