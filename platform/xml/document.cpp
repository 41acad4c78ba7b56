/*
 * Keeps one libxml2 tree per Document through Impl. Impl's owner pointer follows the Document
 * across moves, and its address sits in the tree's _private field so ImplOf can reach it from any
 * node. Loading and copying replace the tree but keep the previous one in retired until Impl is
 * destroyed. Created nodes are recorded in orphans, and the destructor frees whatever is still
 * there. Parse positions per element and the implicit mark on namespace declarations are kept
 * beside the tree.
 */
#include <cstdio>

#include "platform/com_error.h"
#include "platform/file_write.h"
#include "platform/xml/xml_internal.h"

namespace flnx::xml {

using detail::ToXml;

Document::Impl::Impl(Document* o) : owner(o) {
  detail::EnsureLibrary();
  doc = NewTree();
}

Document::Impl::~Impl() {
  // Detached nodes first: freeing a node reads its document, never the declarations it uses.
  for (xmlNodePtr node : orphans) xmlFreeNode(node);
  orphans.clear();
  xmlFreeDoc(doc);
  for (xmlDocPtr old : retired) xmlFreeDoc(old);
}

xmlDocPtr Document::Impl::NewTree() {
  xmlDocPtr tree = xmlNewDoc(ToXml("1.0"));
  if (tree == nullptr) throw ComError(kE_OUTOFMEMORY);
  tree->encoding = xmlStrdup(ToXml("UTF-8"));
  // ImplOf relies on this link for every node whose doc is this tree.
  tree->_private = this;
  return tree;
}

namespace detail {

Document::Impl& ImplOf(xmlNodePtr node) {
  // Holds only for nodes whose document came from NewTree, Load or LoadCopyOf, because those set
  // _private.
  return *static_cast<Document::Impl*>(node->doc->_private);
}

}  // namespace detail

Document::Document() : impl_(std::make_unique<Impl>(this)) {}
Document::~Document() = default;

Document::Document(Document&& other) noexcept : impl_(std::move(other.impl_)) {
  // The moved-from Document is left with a null impl_, so only the destination needs its owner
  // updated.
  if (impl_) impl_->owner = this;
}

Document& Document::operator=(Document&& other) noexcept {
  impl_ = std::move(other.impl_);
  if (impl_) impl_->owner = this;
  return *this;
}

namespace {

bool Load(Document::Impl& impl, std::string_view bytes, bool decoded, ParseOptions options) {
  detail::ParseResult parsed = detail::ParseDocument(bytes, decoded, options);
  impl.lastError = parsed.error;
  // A failed parse records its error but leaves the current tree in place.
  if (parsed.doc == nullptr) return false;
  parsed.doc->_private = &impl;
  // The old tree is retired rather than freed, so Node values taken from it keep pointing at live
  // memory.
  impl.retired.push_back(impl.doc);
  impl.doc = parsed.doc;
  // merge moves in only the positions whose keys are new; entries for nodes of retired trees
  // remain.
  impl.positions.merge(parsed.positions);
  impl.declaration = std::move(parsed.declaration);
  return true;
}

}  // namespace

bool Document::LoadXml(std::string_view text, ParseOptions options) {
  return Load(*impl_, text, true, options);
}

bool Document::LoadBytes(std::string_view bytes, ParseOptions options) {
  return Load(*impl_, bytes, false, options);
}

namespace {

// Walks a tree and its copy in step (the copy has the same shape), carrying over what libxml2's
// copy leaves behind: which declarations are invisible, and where each element was parsed.
void CopyBookkeeping(const xmlNode* from, xmlNodePtr to, const Document::Impl& source, Document::Impl& target) {
  while (from != nullptr && to != nullptr) {
    // Only elements carry namespace declarations and positions, so only they recurse; other nodes
    // are passed in step.
    if (from->type == XML_ELEMENT_NODE) {
      const xmlNs* a = from->nsDef;
      // Declarations are paired by their order in each list.
      for (xmlNsPtr b = to->nsDef; a != nullptr && b != nullptr; a = a->next, b = b->next) {
        detail::SetImplicit(b, detail::IsImplicit(a));
      }
      auto it = source.positions.find(from);
      if (it != source.positions.end()) target.positions[to] = it->second;
      CopyBookkeeping(from->children, to->children, source, target);
    }
    from = from->next;
    to = to->next;
  }
}

}  // namespace

void Document::LoadCopyOf(const Document& source) {
  xmlDocPtr copy = xmlCopyDoc(source.impl_->doc, 1);
  if (copy == nullptr) throw ComError(kE_OUTOFMEMORY);
  // Points the copy at this Impl, as NewTree and Load do for their trees.
  copy->_private = impl_.get();
  try {
    impl_->retired.push_back(impl_->doc);
    CopyBookkeeping(source.impl_->doc->children, copy->children, *source.impl_, *impl_);
  } catch (...) {
    // Undoes the retirement only if push_back got that far, then frees the copy, leaving the
    // current tree as it was.
    if (!impl_->retired.empty() && impl_->retired.back() == impl_->doc) impl_->retired.pop_back();
    xmlFreeDoc(copy);
    throw;
  }
  impl_->doc = copy;
  impl_->declaration = source.impl_->declaration;
  // A copy comes from no parse, so the last error is reset.
  impl_->lastError = ParseError{};
}

const ParseError& Document::LastParseError() const { return impl_->lastError; }

bool Document::HasContent() const { return xmlDocGetRootElement(impl_->doc) != nullptr; }

Node Document::AsNode() const { return Node(reinterpret_cast<xmlNodePtr>(impl_->doc)); }

Node Document::DocumentElement() const { return Node(xmlDocGetRootElement(impl_->doc)); }

Node Document::CreateElement(std::string_view qualifiedName, std::string_view namespaceUri) {
  const std::size_t colon = qualifiedName.find(':');
  // The name splits at its first colon: "a:b" gives prefix "a" and local name "b". "x:" has an
  // empty local name and is refused.
  const std::string prefix(colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon));
  const std::string local(colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1));
  if (local.empty() || (!prefix.empty() && namespaceUri.empty())) {
    throw ComError(kE_INVALIDARG, "An element name with a prefix needs a namespace");
  }
  xmlNodePtr element = xmlNewDocNode(impl_->doc, nullptr, ToXml(local.c_str()), nullptr);
  if (element == nullptr) throw ComError(kE_OUTOFMEMORY);
  // Recorded before the namespace step, so if that throws the destructor still frees the element.
  impl_->orphans.insert(element);
  if (!namespaceUri.empty()) {
    const std::string uri(namespaceUri);
    xmlNsPtr ns = xmlNewNs(element, ToXml(uri.c_str()), prefix.empty() ? nullptr : ToXml(prefix.c_str()));
    if (ns == nullptr) throw ComError(kE_INVALIDARG, "Invalid namespace prefix");
    // The declaration is placed on the element itself and marked implicit.
    detail::SetImplicit(ns, true);
    element->ns = ns;
  }
  return Node(element);
}

Node Document::CreateTextNode(std::string_view text) {
  xmlNodePtr node = xmlNewDocTextLen(impl_->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                     static_cast<int>(text.size()));
  if (node == nullptr) throw ComError(kE_OUTOFMEMORY);
  impl_->orphans.insert(node);
  return Node(node);
}

const std::optional<std::string>& Document::Declaration() const { return impl_->declaration; }

std::string Document::Xml() const {
  std::string out;
  if (impl_->declaration) {
    out += *impl_->declaration;
    // The declaration and every top-level node each end with CR LF; DTD nodes are left out.
    out += "\r\n";
  }
  for (xmlNodePtr n = impl_->doc->children; n != nullptr; n = n->next) {
    if (n->type == XML_DTD_NODE) continue;
    out += detail::SerializeNode(n);
    out += "\r\n";
  }
  return out;
}

bool Document::Save(const std::string& path) const {
  // True only when ReplaceFileContents reports the file written.
  return ReplaceFileContents(path, Xml()) == FileWrite::Written;
}

std::pair<int, int> Document::SourcePosition(Node element) const {
  auto it = impl_->positions.find(element.Raw());
  // Elements with no recorded parse position, such as created ones, give {0, 0}.
  return it == impl_->positions.end() ? std::pair<int, int>{0, 0} : it->second;
}

}  // namespace flnx::xml
