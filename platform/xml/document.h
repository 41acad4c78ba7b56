// XML documents as the builders, the stamping pipeline and the services use them: the behaviour of
// an MSXML 6 DOM (loadXML, xml, save, cloneNode, appendChild, insertBefore, removeChild,
// replaceChild, attributes by qualified name, text) over libxml2, which stays hidden behind this
// header.
//
// Ownership. A Document owns every node it ever held: its tree, and every node that is or was
// detached from it (prototypes, removed nodes, clones not yet inserted, trees replaced by a later
// load). All of them stay valid until the Document is destroyed, which frees each exactly once.
// A Node is a cheap, non-owning handle (copy it freely); it is valid while its owning Document
// lives. A node inserted into another document moves there, with its namespaces, and from then
// on belongs to that document.
//
// Namespaces follow MSXML: a namespace declaration is an attribute ("xmlns", "xmlns:p") that can
// be read, set and removed, while every element and attribute keeps the namespace it was created
// with. Declarations that only exist to keep a node's binding (after a clone, a move or the
// removal of an xmlns attribute) are invisible as attributes; they are written when serialising
// needs them and dropped as soon as an ancestor declares the same binding, so a copy inserted
// under an element that declares its prefix carries no declaration of its own.
//
// Parsing is always safe: no DTD is read, no entity is substituted, nothing is fetched, and a
// document with a DOCTYPE is refused. Text that is only white space is dropped after parsing
// (except under xml:space="preserve"); comments, processing instructions and CDATA stay.
// Serialising gives UTF-8 (never character references for non-ASCII), no indentation and no XML
// declaration unless the document was loaded with one.
//
// Errors in tree operations (a null node, a node inserted into itself, a reference node that is
// not a child) raise ComError, as the DOM raised COM errors. Parse failures never raise.
// A Document and its nodes are used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace flnx::xml {

class Document;

enum class NodeType { kElement, kText, kCData, kComment, kProcessingInstruction, kDocument, kOther };

struct Attribute {
  std::string name;   // qualified name as written: "Version", "xsi:schemaLocation", "xmlns:cfdi"
  std::string value;
};

class Node {
 public:
  Node() = default;

  explicit operator bool() const { return raw_ != nullptr; }
  bool operator==(const Node&) const = default;

  NodeType Type() const;
  bool IsElement() const { return raw_ != nullptr && Type() == NodeType::kElement; }
  // nodeName: the qualified name as written ("cfdi:Concepto"); "#text", "#cdata-section",
  // "#comment", "#document"; a processing instruction's target.
  std::string Name() const;
  std::string LocalName() const;
  std::string Prefix() const;
  std::string NamespaceUri() const;
  // The Document that owns this node; nullptr for a null handle.
  Document* OwnerDocument() const;

  Node Parent() const;  // the document node for the document element
  Node FirstChild() const;
  Node LastChild() const;
  Node NextSibling() const;
  Node PreviousSibling() const;
  std::size_t ChildCount() const;
  std::vector<Node> Children() const;
  // The first element child, the next element sibling: text, comments and PIs are skipped.
  Node FirstChildElement() const;
  Node NextSiblingElement() const;

  // Attributes in document order, namespace declarations first. Empty for a non-element.
  std::vector<Attribute> Attributes() const;
  // By qualified name, letter case significant; "xmlns" and "xmlns:p" name declarations.
  std::optional<std::string> GetAttribute(std::string_view qualifiedName) const;
  bool HasAttribute(std::string_view qualifiedName) const;
  // Creates the attribute at the end or replaces its value in place. A prefixed name must have
  // its prefix declared in scope ("xml" always is); "xmlns:p" declares p on this element.
  void SetAttribute(std::string_view qualifiedName, std::string_view value);
  // Removing an absent attribute is no error. Removing a declaration leaves the namespaces of the
  // element and its descendants as they were.
  void RemoveAttribute(std::string_view qualifiedName);

  // The concatenated text and CDATA of the node and its descendants.
  std::string Text() const;
  // Replaces every child by one text node holding `text` (none when it is empty).
  void SetText(std::string_view text);
  // The node as markup, with the declarations of every namespace it uses (see the file comment).
  std::string Xml() const;

  // DOM edits. `newChild` may come from any Document and is moved (out of its old place first);
  // each returns the node as it now stands. A null `refChild` appends.
  Node AppendChild(Node newChild);
  Node InsertBefore(Node newChild, Node refChild);
  // The removed node stays valid, detached, owned by this node's Document.
  Node RemoveChild(Node oldChild);
  // Puts newChild where oldChild was; returns oldChild, now detached.
  Node ReplaceChild(Node newChild, Node oldChild);
  // A detached copy owned by the same Document: name, namespace and attributes (declarations
  // included), and with `deep` every descendant.
  Node Clone(bool deep) const;

  // For the platform layer's own implementation; never dereference outside platform/xml.
  explicit Node(_xmlNode* raw) : raw_(raw) {}
  _xmlNode* Raw() const { return raw_; }

 private:
  _xmlNode* raw_ = nullptr;
};

struct ParseOptions {
  // Lifts the parser's limits on the size of a single text node and on nesting, for answers that
  // carry large base64 payloads. Everything else stays as safe as ever.
  bool allowHugeText = false;
};

struct ParseError {
  std::string reason;  // empty after a successful load
  int line = 0;
  int column = 0;
};

class Document {
 public:
  Document();
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // loadXML: `text` is already decoded UTF-8; an encoding named by its declaration is ignored.
  // On success the previous content (still owned, see above) is replaced; on failure the
  // Document keeps what it had. Returns false for text that is not one well-formed document.
  bool LoadXml(std::string_view text, ParseOptions options = {});
  // The bytes of a file, decoded by their byte-order mark or declared encoding (UTF-8 otherwise).
  bool LoadBytes(std::string_view bytes, ParseOptions options = {});
  const ParseError& LastParseError() const;
  // As if `source`'s text had been loaded again, without parsing it: the tree, its namespace
  // declarations (visible or not), its XML declaration and the source positions of its elements.
  // `source` is only read, so several Documents may copy one shared, unchanging Document at once.
  void LoadCopyOf(const Document& source);
  // As if `element`'s markup (element.Xml()) had been loaded, without writing or parsing it, when
  // the element's subtree is one that markup gives back unchanged (see tree_copy.cpp); the copy's
  // elements have no source positions. False, the Document unchanged, for any other subtree.
  bool LoadElementCopy(Node element);

  bool HasContent() const;
  // The document node (parent of the document element), usable for edits at the top level.
  Node AsNode() const;
  Node DocumentElement() const;

  // A detached copy of `source` (of any Document) owned by this one, made as Node::Clone makes
  // its copy. `source` is only read, so Documents on several threads may import from one shared,
  // unchanging Document at once.
  Node ImportNode(Node source, bool deep);

  // A new detached element owned by this Document; a prefix must come with its URI.
  Node CreateElement(std::string_view qualifiedName, std::string_view namespaceUri = {});
  Node CreateTextNode(std::string_view text);

  // The XML declaration as loaded ("<?xml version="1.0" encoding="UTF-8"?>"), if there was one.
  const std::optional<std::string>& Declaration() const;
  // The whole document as MSXML writes it: the declaration, if any, then each top-level node,
  // each of them followed by CR LF.
  std::string Xml() const;
  // Writes Xml() as UTF-8. False when the file cannot be written.
  bool Save(const std::string& path) const;

  // Where a parsed element's start tag closes: the 1-based line and column of its ">" or "/>".
  // 0, 0 for elements created or copied after parsing.
  std::pair<int, int> SourcePosition(Node element) const;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace flnx::xml
