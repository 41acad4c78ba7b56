/*
 * Implements the Node handle over libxml2 nodes: navigation, attributes (with "xmlns" names mapped
 * onto namespace declarations rather than properties), text, markup and tree edits. Every edit is
 * checked in full by CheckInsertion before anything changes. Insert then takes the node out of its
 * orphan set, unlinks it, rehomes it across documents and splices it in with Link. Detach does the
 * reverse and records the node as an orphan. After each edit NormalizeNamespaces re-anchors
 * declarations. Copies come from DeepCopy, are registered as orphans of the target document and
 * are then normalised.
 */
#include <cstring>

#include "platform/com_error.h"
#include "platform/xml/node_name.h"
#include "platform/xml/xml_internal.h"

namespace flnx::xml {

using detail::FromXml;
using detail::ImplOf;
using detail::DeclarationOn;
using detail::NearestDeclaration;
using detail::ToXml;

namespace {

// Turns a null handle into E_POINTER; most accessors and every edit start here.
xmlNodePtr Require(const Node& node) {
  if (!node) throw ComError(kE_POINTER);
  return node.Raw();
}

// Used where only elements make sense (attribute edits); any other kind raises E_FAIL instead of
// being ignored.
xmlNodePtr RequireElement(const Node& node) {
  xmlNodePtr n = Require(node);
  if (n->type != XML_ELEMENT_NODE) throw ComError(kE_FAIL, "The node is not an element");
  return n;
}

bool IsDocumentNode(const xmlNode* n) {
  return n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE;
}

// Builds "p:local", or just "local" when there is no prefix: "cfdi" and "Concepto" give
// "cfdi:Concepto".
std::string QualifiedName(const xmlChar* prefix, const xmlChar* local) {
  std::string out;
  if (prefix != nullptr) {
    out = FromXml(prefix);
    out += ':';
  }
  out += FromXml(local);
  return out;
}

// Compares a node's name with a qualified name without building a string. With prefix "cfdi" and
// local "Concepto", "cfdi:Concepto" matches; "Concepto" fails at the prefix test. A node without a
// prefix matches only its bare local name, so "x:Foo" never finds an unprefixed Foo.
bool NameIs(const xmlNs* ns, const xmlChar* local, std::string_view qualifiedName) {
  std::string_view want = qualifiedName;
  if (ns != nullptr && ns->prefix != nullptr) {
    const std::size_t plen = std::strlen(reinterpret_cast<const char*>(ns->prefix));
    // The size test comes first so that want[plen] is in range.
    if (want.size() <= plen || want.compare(0, plen, reinterpret_cast<const char*>(ns->prefix)) != 0 ||
        want[plen] != ':') {
      return false;
    }
    want.remove_prefix(plen + 1);
  }
  return want == reinterpret_cast<const char*>(local);
}

// Returns the first match in property order. Namespace declarations live in nsDef rather than
// properties, so they are never found here.
xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view qualifiedName) {
  for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next) {
    if (NameIs(a->ns, a->name, qualifiedName)) return a;
  }
  return nullptr;
}

// "xmlns" names the default declaration (prefix empty); "xmlns:p" the declaration of p.
bool DeclarationName(std::string_view qualifiedName, std::optional<std::string>& prefix) {
  if (qualifiedName == "xmlns") {
    prefix.reset();
    return true;
  }
  if (qualifiedName.size() > 6 && qualifiedName.substr(0, 6) == "xmlns:") {
    prefix = std::string(qualifiedName.substr(6));
    return true;
  }
  return false;
}

// A name without colon as XML allows it; a name the markup could not carry is refused, as the
// MSXML DOM refuses it, before it can make the document unreadable.
bool IsNcName(std::string_view name) {
  // The copy gives libxml2 a NUL-terminated string; the empty name is rejected before the call,
  // and a return of 0 means valid.
  return !name.empty() && xmlValidateNCName(ToXml(std::string(name).c_str()), 0) == 0;
}

// The pointer aims into the optional's own string, so it is only valid while `prefix` lives and is
// unchanged.
const xmlChar* PrefixArg(const std::optional<std::string>& prefix) {
  return prefix ? ToXml(prefix->c_str()) : nullptr;
}

// xmlNodeGetContent returns an allocated copy, freed here; a null result becomes "".
std::string Content(xmlNodePtr node) {
  xmlChar* text = xmlNodeGetContent(node);
  std::string out = FromXml(text);
  xmlFree(text);
  return out;
}

// Links without libxml2's merging of adjacent text nodes, which would free a node a handle holds.
void Link(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before) {
  child->parent = parent;
  if (before != nullptr) {
    child->next = before;
    child->prev = before->prev;
    if (before->prev != nullptr) {
      before->prev->next = child;
    } else {
      parent->children = child;
    }
    before->prev = child;
  } else {
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last != nullptr) {
      parent->last->next = child;
    } else {
      parent->children = child;
    }
    parent->last = child;
  }
}

// Takes a node out of the tree; it stays owned by its Document and declares what it uses.
void Detach(xmlNodePtr node) {
  // Unlinking first matters: NormalizeNamespaces then sees no element parent, so the node gets
  // declarations for every namespace it uses.
  xmlUnlinkNode(node);
  ImplOf(node).orphans.insert(node);
  detail::NormalizeNamespaces(node);
}

// Raises an error before any change, so a failed edit leaves both trees as they were. `replaced`
// names a child about to leave, which lets ReplaceChild swap out the document element.
void CheckInsertion(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref, xmlNodePtr replaced) {
  if (parent->type != XML_ELEMENT_NODE && !IsDocumentNode(parent)) {
    throw ComError(kE_FAIL, "This node cannot have children");
  }
  switch (child->type) {
    case XML_ELEMENT_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
      if (IsDocumentNode(parent)) throw ComError(kE_FAIL, "Text cannot stand at the top level");
      break;
    default:
      throw ComError(kE_FAIL, "This kind of node cannot be inserted");
  }
  if (ref != nullptr && ref->parent != parent) {
    throw ComError(kE_INVALIDARG, "The reference node is not a child of this node");
  }
  // Walks up from the parent, so inserting a node into itself or into any of its descendants
  // fails.
  for (xmlNodePtr n = parent; n != nullptr; n = n->parent) {
    if (n == child) throw ComError(kE_FAIL, "A node cannot be inserted into itself");
  }
  // A document holds one element: appending a second one under the document node throws, but
  // replacing or re-inserting the current root is allowed.
  if (IsDocumentNode(parent) && child->type == XML_ELEMENT_NODE) {
    xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(parent));
    if (root != nullptr && root != child && root != replaced) {
      throw ComError(kE_FAIL, "Only one top level element is allowed in an XML document");
    }
  }
}

// Erasing from the orphan set is a no-op for a node that was in a tree. The node is unlinked
// before Link, which needs it free.
xmlNodePtr Insert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref) {
  Document::Impl& from = ImplOf(child);
  from.orphans.erase(child);
  if (child->parent != nullptr) xmlUnlinkNode(child);
  // Into another document: the subtree is rehomed, then its namespaces are re-anchored below,
  // while the declarations it used in its old tree are still alive.
  if (child->doc != parent->doc) {
    if (&from != &ImplOf(parent)) {
      // Source positions belong to the old Document's parse and are dropped, so moved elements
      // report 0, 0.
      detail::ForEachElement(child, [&](xmlNodePtr n) { from.positions.erase(n); });
    }
    xmlSetTreeDoc(child, parent->doc);
  }
  Link(parent, child, ref);
  detail::NormalizeNamespaces(child);
  return child;
}

// Makes one node without children. Only visible declarations are copied, because normalisation
// recreates whatever implicit ones the copy needs. Attribute values are read as flattened text.
// Unsupported kinds give nullptr; an allocation failure throws E_OUTOFMEMORY after freeing the
// partial copy.
xmlNodePtr Copy(xmlNodePtr src, xmlDocPtr doc) {
  xmlNodePtr copy = nullptr;
  switch (src->type) {
    case XML_ELEMENT_NODE: {
      copy = xmlNewDocNode(doc, nullptr, src->name, nullptr);
      if (copy == nullptr) break;
      for (xmlNsPtr ns = src->nsDef; ns != nullptr; ns = ns->next) {
        if (!detail::IsImplicit(ns)) xmlNewNs(copy, ns->href, ns->prefix);
      }
      // The originals' declarations stand in until the copy is normalised.
      copy->ns = src->ns;
      for (xmlAttrPtr a = src->properties; a != nullptr; a = a->next) {
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
        xmlAttrPtr attr = xmlNewNsProp(copy, nullptr, a->name, value);
        xmlFree(value);
        if (attr == nullptr) {
          xmlFreeNode(copy);
          throw ComError(kE_OUTOFMEMORY);
        }
        attr->ns = a->ns;
      }
      break;
    }
    case XML_TEXT_NODE:
      copy = xmlNewDocTextLen(doc, src->content, xmlStrlen(src->content));
      break;
    case XML_CDATA_SECTION_NODE:
      copy = xmlNewCDataBlock(doc, src->content, xmlStrlen(src->content));
      break;
    case XML_COMMENT_NODE:
      copy = xmlNewDocComment(doc, src->content);
      break;
    case XML_PI_NODE:
      copy = xmlNewDocPI(doc, src->name, src->content);
      break;
    default:
      return nullptr;
  }
  if (copy == nullptr) throw ComError(kE_OUTOFMEMORY);
  return copy;
}

// On a failure deeper down, the partial copy is freed before rethrowing, so nothing leaks.
// Children of kinds Copy cannot make are skipped. Link keeps adjacent text copies apart, as they
// were in the source.
xmlNodePtr DeepCopy(xmlNodePtr src, xmlDocPtr doc, bool deep) {
  xmlNodePtr copy = Copy(src, doc);
  if (copy == nullptr || !deep || src->type != XML_ELEMENT_NODE) return copy;
  for (xmlNodePtr child = src->children; child != nullptr; child = child->next) {
    xmlNodePtr c = nullptr;
    try {
      c = DeepCopy(child, doc, true);
    } catch (...) {
      xmlFreeNode(copy);
      throw;
    }
    if (c != nullptr) Link(copy, c, nullptr);
  }
  return copy;
}

}  // namespace

NodeType Node::Type() const {
  switch (Require(*this)->type) {
    case XML_ELEMENT_NODE: return NodeType::kElement;
    case XML_TEXT_NODE: return NodeType::kText;
    case XML_CDATA_SECTION_NODE: return NodeType::kCData;
    case XML_COMMENT_NODE: return NodeType::kComment;
    case XML_PI_NODE: return NodeType::kProcessingInstruction;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return NodeType::kDocument;
    default: return NodeType::kOther;
  }
}

// An element's name takes its prefix from its namespace, so it follows the binding rather than any
// attribute.
std::string Node::Name() const {
  xmlNodePtr n = Require(*this);
  switch (n->type) {
    case XML_ELEMENT_NODE: return QualifiedName(n->ns != nullptr ? n->ns->prefix : nullptr, n->name);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return "#document";
    default: return FromXml(n->name);
  }
}

// For kinds other than element and PI this equals Name, for instance "#text".
std::string Node::LocalName() const {
  xmlNodePtr n = Require(*this);
  return n->type == XML_ELEMENT_NODE || n->type == XML_PI_NODE ? FromXml(n->name) : Name();
}

// Only elements report a prefix or URI; an element in no namespace gives "" for both.
std::string Node::Prefix() const {
  xmlNodePtr n = Require(*this);
  return n->type == XML_ELEMENT_NODE && n->ns != nullptr ? FromXml(n->ns->prefix) : std::string();
}

std::string Node::NamespaceUri() const {
  xmlNodePtr n = Require(*this);
  return n->type == XML_ELEMENT_NODE && n->ns != nullptr ? FromXml(n->ns->href) : std::string();
}

// A null handle gives nullptr rather than throwing.
Document* Node::OwnerDocument() const {
  if (!*this) return nullptr;
  return ImplOf(raw_).owner;
}

// A detached node's parent is a null handle; the document element's parent is the document node.
Node Node::Parent() const { return Node(Require(*this)->parent); }
// Only elements and document nodes expose children; every other kind reads as childless.
Node Node::FirstChild() const {
  xmlNodePtr n = Require(*this);
  return Node(n->type == XML_ELEMENT_NODE || IsDocumentNode(n) ? n->children : nullptr);
}
Node Node::LastChild() const {
  xmlNodePtr n = Require(*this);
  return Node(n->type == XML_ELEMENT_NODE || IsDocumentNode(n) ? n->last : nullptr);
}
// The document node has no siblings in this view.
Node Node::NextSibling() const {
  xmlNodePtr n = Require(*this);
  return IsDocumentNode(n) ? Node() : Node(n->next);
}
Node Node::PreviousSibling() const {
  xmlNodePtr n = Require(*this);
  return IsDocumentNode(n) ? Node() : Node(n->prev);
}

// Counts by walking the sibling chain, so the cost grows with the number of children.
std::size_t Node::ChildCount() const {
  std::size_t count = 0;
  for (Node c = FirstChild(); c; c = c.NextSibling()) ++count;
  return count;
}

std::vector<Node> Node::Children() const {
  std::vector<Node> out;
  for (Node c = FirstChild(); c; c = c.NextSibling()) out.push_back(c);
  return out;
}

// A null handle throws through FirstChild; no element child gives a null handle.
Node Node::FirstChildElement() const {
  for (xmlNodePtr c = FirstChild().raw_; c != nullptr; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) return Node(c);
  }
  return Node();
}

Node Node::NextSiblingElement() const {
  for (xmlNodePtr c = NextSibling().raw_; c != nullptr; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) return Node(c);
  }
  return Node();
}

// Visible declarations come first, then properties in stored order. An element declaring
// xmlns:cfdi and holding Version yields {"xmlns:cfdi", uri} then {"Version", value}; implicit
// declarations never appear.
std::vector<Attribute> Node::Attributes() const {
  xmlNodePtr n = Require(*this);
  std::vector<Attribute> out;
  if (n->type != XML_ELEMENT_NODE) return out;
  for (xmlNsPtr ns = n->nsDef; ns != nullptr; ns = ns->next) {
    if (detail::IsImplicit(ns)) continue;
    out.push_back({ns->prefix != nullptr ? "xmlns:" + FromXml(ns->prefix) : "xmlns", FromXml(ns->href)});
  }
  for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
    out.push_back({QualifiedName(a->ns != nullptr ? a->ns->prefix : nullptr, a->name),
                   Content(reinterpret_cast<xmlNodePtr>(a))});
  }
  return out;
}

// A non-element answers nullopt rather than throwing. Declaration names are answered from nsDef,
// where an implicit declaration counts as absent.
std::optional<std::string> Node::GetAttribute(std::string_view qualifiedName) const {
  xmlNodePtr n = Require(*this);
  if (n->type != XML_ELEMENT_NODE) return std::nullopt;
  std::optional<std::string> prefix;
  if (DeclarationName(qualifiedName, prefix)) {
    xmlNsPtr ns = DeclarationOn(n, PrefixArg(prefix));
    if (ns == nullptr || detail::IsImplicit(ns)) return std::nullopt;
    return FromXml(ns->href);
  }
  xmlAttrPtr a = FindAttribute(n, qualifiedName);
  if (a == nullptr) return std::nullopt;
  return Content(reinterpret_cast<xmlNodePtr>(a));
}

bool Node::HasAttribute(std::string_view qualifiedName) const {
  return GetAttribute(qualifiedName).has_value();
}

void Node::SetAttribute(std::string_view qualifiedName, std::string_view value) {
  xmlNodePtr e = RequireElement(*this);
  // libxml2 strings end at NUL, so the value is cut at the first one: "a\0b" is stored as "a".
  const std::string v(value.substr(0, value.find('\0')));
  std::optional<std::string> prefix;
  if (DeclarationName(qualifiedName, prefix)) {
    // A prefixed declaration needs a valid, reserved-free prefix and a non-empty URI; a default
    // declaration may be empty, giving xmlns="".
    if (prefix && (!IsNcName(*prefix) || *prefix == "xml" || *prefix == "xmlns" || v.empty())) {
      throw ComError(kE_INVALIDARG, "Invalid namespace declaration");
    }
    const xmlChar* p = PrefixArg(prefix);
    // Changing the URI of a declaration this subtree uses would silently move those nodes into
    // another namespace, so that is refused; otherwise the href is swapped and the declaration
    // becomes visible.
    if (xmlNsPtr existing = DeclarationOn(e, p)) {
      if (!xmlStrEqual(existing->href, ToXml(v.c_str()))) {
        if (detail::Referenced(e, existing)) {
          throw ComError(kE_FAIL, "The namespace declaration is in use and cannot change");
        }
        xmlFree(const_cast<xmlChar*>(existing->href));
        existing->href = xmlStrdup(ToXml(v.c_str()));
      }
      detail::SetImplicit(existing, false);
    } else {
      // A new declaration must not capture the element or one of its attributes that is bound to
      // the same prefix with another URI. An element in no namespace refuses any non-empty
      // default, so SetAttribute("xmlns", "urn:x") on such an element throws.
      auto bindsOtherwise = [&](const xmlNs* ns) {
        if (ns == nullptr) return false;
        const bool samePrefix = (p == nullptr || ns->prefix == nullptr) ? p == ns->prefix
                                                                        : xmlStrEqual(p, ns->prefix);
        return samePrefix && !xmlStrEqual(ns->href, ToXml(v.c_str()));
      };
      bool conflict = bindsOtherwise(e->ns) || (p == nullptr && e->ns == nullptr && !v.empty());
      for (xmlAttrPtr a = e->properties; a != nullptr; a = a->next) conflict = conflict || bindsOtherwise(a->ns);
      if (conflict) throw ComError(kE_FAIL, "The element's own prefix is bound to another namespace");
      xmlNsPtr ns = xmlNewNs(e, ToXml(v.c_str()), p);
      if (ns == nullptr) throw ComError(kE_OUTOFMEMORY);
    }
    // Normalising afterwards drops descendants' implicit declarations that this one now makes
    // redundant.
    detail::NormalizeNamespaces(e);
    return;
  }
  // An existing attribute keeps its namespace and position; only the value changes.
  if (xmlAttrPtr a = FindAttribute(e, qualifiedName)) {
    if (xmlSetNsProp(e, a->ns, a->name, ToXml(v.c_str())) == nullptr) throw ComError(kE_OUTOFMEMORY);
    return;
  }
  // The prefix ends at the first colon, so "a:b:c" leaves the local name "b:c", which is refused.
  // The prefix must be in scope; "xml" is looked up with xmlSearchNs, which supplies the built-in
  // binding. New attributes go at the end.
  const std::size_t colon = qualifiedName.find(':');
  const std::string local(colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1));
  if (!IsNcName(local) || (colon != std::string_view::npos && !IsNcName(qualifiedName.substr(0, colon)))) {
    throw ComError(kE_INVALIDARG, "Invalid attribute name");
  }
  xmlNsPtr ns = nullptr;
  if (colon != std::string_view::npos) {
    const std::string p(qualifiedName.substr(0, colon));
    ns = p == "xml" ? xmlSearchNs(e->doc, e, ToXml("xml")) : NearestDeclaration(e, ToXml(p.c_str()));
    if (ns == nullptr) throw ComError(kE_FAIL, "Reference to undeclared namespace prefix: '" + p + "'");
  }
  if (xmlNewNsProp(e, ns, ToXml(local.c_str()), ToXml(v.c_str())) == nullptr) {
    throw ComError(kE_OUTOFMEMORY);
  }
}

void Node::RemoveAttribute(std::string_view qualifiedName) {
  xmlNodePtr e = RequireElement(*this);
  std::optional<std::string> prefix;
  if (DeclarationName(qualifiedName, prefix)) {
    xmlNsPtr ns = DeclarationOn(e, PrefixArg(prefix));
    if (ns == nullptr || detail::IsImplicit(ns)) return;
    // The nodes keep their namespace: the declaration becomes invisible, and goes once an
    // ancestor declares the same binding or nothing uses it.
    detail::SetImplicit(ns, true);
    detail::NormalizeNamespaces(e);
    return;
  }
  xmlAttrPtr a = FindAttribute(e, qualifiedName);
  if (a == nullptr) return;
  // Removing a namespaced attribute may leave an implicit declaration unused, which normalisation
  // then drops; a plain attribute cannot.
  const bool namespaced = a->ns != nullptr;
  xmlRemoveProp(a);
  if (namespaced) detail::NormalizeNamespaces(e);
}

// Concatenates all text and CDATA below the node via xmlNodeGetContent.
std::string Node::Text() const { return Content(Require(*this)); }

void Node::SetText(std::string_view text) {
  xmlNodePtr n = Require(*this);
  // Leaf kinds get their content replaced in place, so existing handles to them stay the same
  // node.
  if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE || n->type == XML_COMMENT_NODE ||
      n->type == XML_PI_NODE) {
    const std::string t(text);
    xmlNodeSetContentLen(n, ToXml(t.c_str()), static_cast<int>(t.size()));
    return;
  }
  // Other kinds refuse. An element's children are then detached one at a time rather than freed,
  // so handles to them stay valid as orphans.
  if (n->type != XML_ELEMENT_NODE) throw ComError(kE_FAIL, "This node has no text to set");
  while (n->children != nullptr) Detach(n->children);
  if (!text.empty()) {
    xmlNodePtr t = xmlNewDocTextLen(n->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                    static_cast<int>(text.size()));
    if (t == nullptr) throw ComError(kE_OUTOFMEMORY);
    Link(n, t, nullptr);
  }
}

std::string Node::Xml() const {
  xmlNodePtr n = Require(*this);
  // The document node gives the whole document, with its declaration and CR LF endings; any other
  // node is serialised alone.
  if (IsDocumentNode(n)) return ImplOf(n).owner->Xml();
  return detail::SerializeNode(n);
}

Node Node::AppendChild(Node newChild) { return InsertBefore(newChild, Node()); }

Node Node::InsertBefore(Node newChild, Node refChild) {
  xmlNodePtr parent = Require(*this);
  xmlNodePtr child = Require(newChild);
  CheckInsertion(parent, child, refChild.raw_, nullptr);
  // Inserting a node before itself changes nothing; Link would otherwise splice it relative to
  // itself.
  if (child == refChild.raw_) return newChild;
  return Node(Insert(parent, child, refChild.raw_));
}

Node Node::RemoveChild(Node oldChild) {
  xmlNodePtr parent = Require(*this);
  xmlNodePtr child = Require(oldChild);
  if (child->parent != parent) throw ComError(kE_INVALIDARG, "The node is not a child of this node");
  Detach(child);
  return oldChild;
}

Node Node::ReplaceChild(Node newChild, Node oldChild) {
  xmlNodePtr parent = Require(*this);
  xmlNodePtr child = Require(newChild);
  xmlNodePtr old = Require(oldChild);
  if (old->parent != parent) throw ComError(kE_INVALIDARG, "The node is not a child of this node");
  // The old child is passed as `replaced`, so the document element can be exchanged for another
  // element.
  CheckInsertion(parent, child, old, old);
  if (child == old) return oldChild;
  // Inserting before `old` and only then detaching it puts the new node exactly where the old one
  // stood.
  Insert(parent, child, old);
  Detach(old);
  return oldChild;
}

namespace {

// The copy joins the orphan set before normalisation, so if normalising throws, the Document still
// owns the copy and frees it.
xmlNodePtr DetachedCopy(xmlNodePtr source, xmlDocPtr into, bool deep) {
  if (IsDocumentNode(source)) throw ComError(kE_NOTIMPL, "Documents are not cloned");
  xmlNodePtr copy = DeepCopy(source, into, deep);
  if (copy == nullptr) throw ComError(kE_FAIL, "This kind of node cannot be cloned");
  ImplOf(copy).orphans.insert(copy);
  detail::NormalizeNamespaces(copy);
  return copy;
}

}  // namespace

Node Node::Clone(bool deep) const {
  xmlNodePtr n = Require(*this);
  return Node(DetachedCopy(n, n->doc, deep));
}

Node Document::ImportNode(Node source, bool deep) {
  return Node(DetachedCopy(Require(source), impl_->doc, deep));
}

// These helpers never throw: a null handle or a non-element simply fails the test or gives an
// empty view.
bool ElementNameIs(Node node, std::string_view qualifiedName) {
  const xmlNodePtr n = node.Raw();
  return n != nullptr && n->type == XML_ELEMENT_NODE && NameIs(n->ns, n->name, qualifiedName);
}

// The view points into the node's own name and is valid only while that node lives unchanged.
std::string_view ElementLocalName(Node node) {
  const xmlNodePtr n = node.Raw();
  if (n == nullptr || n->type != XML_ELEMENT_NODE || n->name == nullptr) return {};
  return reinterpret_cast<const char*>(n->name);
}

// An element in no namespace gives an empty view.
std::string_view ElementNamespaceUri(Node node) {
  const xmlNodePtr n = node.Raw();
  if (n == nullptr || n->type != XML_ELEMENT_NODE || n->ns == nullptr || n->ns->href == nullptr) return {};
  return reinterpret_cast<const char*>(n->ns->href);
}

}  // namespace flnx::xml
