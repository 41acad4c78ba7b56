// Node handles stay valid while their Document lives; edits follow the DOM's rules. Run under the
// sanitizer build, these tests also prove that every node is freed once.
#include <gtest/gtest.h>

#include "platform/com_error.h"
#include "platform/xml/document.h"

namespace flnx::xml {
namespace {

TEST(Lifetime, DetachedNodesStayValidUntilTheDocumentGoes) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<r><a><x/>text</a><b/><c/></r>"));
  Node r = doc.DocumentElement();
  Node a = r.FirstChild();
  Node x = a.FirstChild();
  Node text = x.NextSibling();
  // r's children are a, b and c. Removing the last takes c, which leaves b last, so ReplaceChild
  // swaps b for <n> and returns b.
  Node removed = r.RemoveChild(r.LastChild());
  Node replaced = r.ReplaceChild(doc.CreateElement("n"), r.LastChild());
  // SetText replaces all of a's children with one text node. The handles x and text still read
  // their old values below.
  a.SetText("new");  // x and the old text leave the tree
  Node prototype = a.Clone(true);
  Node created = doc.CreateElement("orphan");
  Node createdText = doc.CreateTextNode("t");
  EXPECT_EQ(removed.Name(), "c");
  EXPECT_EQ(replaced.Name(), "b");
  EXPECT_EQ(x.Name(), "x");
  EXPECT_EQ(text.Text(), "text");
  EXPECT_FALSE(x.Parent());
  EXPECT_EQ(prototype.Xml(), "<a>new</a>");
  created.AppendChild(createdText);
  created.AppendChild(x);  // a detached node into another detached one
  EXPECT_EQ(created.Xml(), "<orphan>t<x/></orphan>");
  // Document serialisation ends with "\r\n", which node-level Xml() does not add.
  EXPECT_EQ(doc.Xml(), "<r><a>new</a><n/></r>\r\n");
  // Setting empty text leaves no child at all rather than an empty text node.
  a.SetText("");
  EXPECT_EQ(a.ChildCount(), 0u);
}

TEST(Lifetime, MovedDocumentObjectKeepsItsNodes) {
  Document first;
  ASSERT_TRUE(first.LoadXml("<r><a/></r>"));
  Node a = first.DocumentElement().FirstChild();
  Document second(std::move(first));
  // Move construction carries the nodes over, and handles taken earlier report the new object as
  // their owner.
  EXPECT_EQ(a.OwnerDocument(), &second);
  EXPECT_EQ(a.Name(), "a");
}

TEST(Lifetime, ReplacingTheDocumentElementWithOneFromAnotherDocument) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<TemplateRoot><old/></TemplateRoot>"));
  Node old = doc.DocumentElement().FirstChild();
  {
    Document incoming;
    ASSERT_TRUE(incoming.LoadXml("<env><cfdi:Comprobante xmlns:cfdi=\"urn:c\" Version=\"4.0\"/></env>"));
    // The child of incoming moves into doc, so doc's serialisation below is still complete after
    // incoming is destroyed at the end of the block.
    doc.DocumentElement().ReplaceChild(incoming.DocumentElement().FirstChild(), old);
    // At the top level too.
    Document other;
    ASSERT_TRUE(other.LoadXml("<x/>"));
    // By now incoming's document element is an empty <env>, because its only child moved into doc.
    // It takes the place of <x> as other's document element.
    other.AsNode().ReplaceChild(incoming.DocumentElement(), other.DocumentElement());
    EXPECT_EQ(other.Xml(), "<env/>\r\n");
  }
  EXPECT_EQ(doc.Xml(), "<TemplateRoot><cfdi:Comprobante xmlns:cfdi=\"urn:c\" Version=\"4.0\"/></TemplateRoot>\r\n");
  EXPECT_EQ(old.Name(), "old");
}

TEST(Edits, InsertionOrderAndAdjacentTextStaySeparate) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<r><a/><c/></r>"));
  Node r = doc.DocumentElement();
  Node c = r.LastChild();
  // InsertBefore returns the inserted node, here placed between a and c.
  Node b = r.InsertBefore(doc.CreateElement("b"), c);
  EXPECT_EQ(b.NextSibling(), c);
  Node t1 = r.AppendChild(doc.CreateTextNode("one"));
  Node t2 = r.AppendChild(doc.CreateTextNode("two"));
  EXPECT_EQ(t1.Text(), "one");
  EXPECT_EQ(t2.PreviousSibling(), t1);
  // The five children are a, b, c and two text nodes. Appended text isn't merged with the adjacent
  // text node, though both serialise as "onetwo".
  EXPECT_EQ(r.ChildCount(), 5u);
  r.InsertBefore(c, r.FirstChild());  // moving within the same parent
  EXPECT_EQ(doc.Xml(), "<r><c/><a/><b/>onetwo</r>\r\n");
  // Inserting a node before itself returns it without raising.
  EXPECT_EQ(r.InsertBefore(c, c), c);
}

TEST(Edits, RefusalsRaiseComErrors) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<r><a><b/></a></r>"));
  Node r = doc.DocumentElement();
  Node a = r.FirstChild();
  Node b = a.FirstChild();
  auto code = [](auto&& f) {
    try {
      f();
    } catch (const ComError& e) {
      return e.Code();
    }
    return HResult(0);
  };
  // Cycles and a second top-level node give kE_FAIL. A reference node that isn't a direct child
  // gives kE_INVALIDARG (b is r's grandchild), and a null handle gives kE_POINTER.
  EXPECT_EQ(code([&] { b.AppendChild(a); }), kE_FAIL);       // into its own descendant
  EXPECT_EQ(code([&] { a.AppendChild(a); }), kE_FAIL);
  EXPECT_EQ(code([&] { r.InsertBefore(doc.CreateElement("x"), b); }), kE_INVALIDARG);  // not a child
  EXPECT_EQ(code([&] { r.RemoveChild(b); }), kE_INVALIDARG);
  EXPECT_EQ(code([&] { r.AppendChild(Node()); }), kE_POINTER);
  EXPECT_EQ(code([&] { Node().Name(); }), kE_POINTER);
  EXPECT_EQ(code([&] { doc.AsNode().AppendChild(doc.CreateElement("second")); }), kE_FAIL);
  EXPECT_EQ(code([&] { doc.AsNode().AppendChild(doc.CreateTextNode("t")); }), kE_FAIL);
  EXPECT_EQ(code([&] { b.FirstChild().Name(); }), kE_POINTER);  // no child: a null handle
  // None of the refused edits changed the tree.
  EXPECT_EQ(doc.Xml(), "<r><a><b/></a></r>\r\n");
}

TEST(Attributes, KeepTheirPlaceAndAcceptAnyUnicodeName) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<r b=\"1\" a=\"2\"/>"));
  Node r = doc.DocumentElement();
  r.SetAttribute("A\xC3\xB1o", "2024");
  // Overwriting b keeps it in first place, while the new name is appended after the existing ones.
  // Removing a then leaves b followed by the non-ASCII name.
  r.SetAttribute("b", "3");
  r.RemoveAttribute("a");
  // Removing an absent attribute raises nothing.
  r.RemoveAttribute("absent");
  std::vector<std::string> order;
  for (const Attribute& at : r.Attributes()) order.push_back(at.name + "=" + at.value);
  EXPECT_EQ(order, (std::vector<std::string>{"b=3", "A\xC3\xB1o=2024"}));
  // Names are case-sensitive, and an empty value below is stored rather than treated as removal.
  EXPECT_EQ(r.GetAttribute("B"), std::nullopt);
  r.SetAttribute("e", "");
  EXPECT_EQ(r.GetAttribute("e"), "");
}

}  // namespace
}  // namespace flnx::xml
