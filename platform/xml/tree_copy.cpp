// A copy of an element's subtree that stands for parsing its markup (Node::Xml) again, made where
// one pass over the tree shows that the markup would parse back into that very tree: same
// elements, attributes and text, the same namespace declarations in the same order (those the
// markup borrows from above the element included) and every name bound to the same URI.
//
// Anything a write-and-parse could change or refuse sends the caller back to parsing:
// - node kinds the writer or the parser treat apart: comments, processing instructions, CDATA,
//   entity references, text written without escaping;
// - text nodes the parse would not give back one for one: empty ones, and two side by side (the
//   parse makes one of them); text that is only white space is kept here and then dropped by the
//   parser's own rule;
// - values (text, attributes, namespace URIs) that are not UTF-8 of characters XML 1.0 allows;
// - names the parser would not read as names (the writer writes any name);
// - namespaces: a declaration of "xml" or "xmlns", of their URIs, a prefix declared empty or
//   twice on one element, a URI the parser does not take as a URI, a URI the writer has to escape;
//   an element or attribute whose prefix the markup would bind to another URI, or whose
//   declaration lies outside the element's own ancestry; an attribute in a namespace without a
//   prefix; an element in the "xml" namespace; an "xml:" attribute other than xml:space and
//   xml:lang (xml:id makes the parser record an ID);
// - an attribute named "xmlns" (the parser reads it as a declaration), or twice the same
//   attribute (by local name and namespace URI);
// - sizes near the parser's limits: nesting, the length of a name, the length of the markup.
#include <cstring>

#include <libxml/parserInternals.h>
#include <libxml/uri.h>

#include "platform/xml/xml_internal.h"

namespace flnx::xml {
namespace {

using detail::ToXml;

// Well inside the parser's own limits (nesting past 256, names past 50,000 bytes, a value or a
// look-ahead past 10 MB); the markup's length is estimated high (every value byte escaped).
constexpr int kMaxDepth = 128;
constexpr std::size_t kMaxName = 1000;
constexpr std::size_t kMaxMarkup = 8'000'000;

const xmlChar* const kXmlnsUri = ToXml("http://www.w3.org/2000/xmlns/");

// The character at `p` (advanced past it), or -1 for bytes that are not UTF-8 of a character XML
// 1.0 allows: no overlong forms, surrogates, U+FFFE, U+FFFF, or C0 controls but tab, LF and CR.
long NextChar(const xmlChar*& p) {
  const unsigned c = *p;
  if (c < 0x80) {
    ++p;
    return c < 0x20 && !detail::IsXmlSpace(c) ? -1 : static_cast<long>(c);
  }
  unsigned code;
  int more;
  if (c >= 0xC2 && c <= 0xDF) {
    code = c & 0x1F;
    more = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    code = c & 0x0F;
    more = 2;
  } else if (c >= 0xF0 && c <= 0xF4) {
    code = c & 0x07;
    more = 3;
  } else {
    return -1;
  }
  for (int i = 1; i <= more; ++i) {
    if ((p[i] & 0xC0) != 0x80) return -1;
    code = (code << 6) | (p[i] & 0x3F);
  }
  if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF))) return -1;
  if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF) return -1;
  p += more + 1;
  return static_cast<long>(code);
}

// Whether `s` is UTF-8 of characters XML 1.0 allows; with its length in bytes, and whether it is
// only white space.
bool IsXmlText(const xmlChar* s, std::size_t& length, bool& blank) {
  blank = true;
  const xmlChar* p = s;
  while (*p != 0) {
    // Printable ASCII, the bulk of every value, needs no decoding.
    const xmlChar* run = p;
    while (*p > 0x20 && *p < 0x80) ++p;
    if (p != run) {
      blank = false;
      continue;
    }
    const long c = NextChar(p);
    if (c < 0) return false;
    blank = blank && detail::IsXmlSpace(static_cast<unsigned>(c));
  }
  length = static_cast<std::size_t>(p - s);
  return true;
}

// A name without colon by the rules the parser reads names with (those of XML 1.0's fifth edition).
bool IsNcName(const xmlChar* s) {
  const auto start = [](long c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
  };
  const auto following = [&start](long c) {
    return start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
           (c >= 0x203F && c <= 0x2040);
  };
  if (s == nullptr || *s == 0) return false;
  const xmlChar* p = s;
  if (!start(NextChar(p))) return false;
  while (*p != 0) {
    if (!following(NextChar(p))) return false;
  }
  return static_cast<std::size_t>(p - s) <= kMaxName;
}

bool IsXmlPrefix(const xmlChar* prefix) { return prefix != nullptr && xmlStrEqual(prefix, ToXml("xml")); }

// A declaration the markup writes as it is and the parser takes back unchanged.
bool IsPlainDeclaration(const xmlChar* prefix, const xmlChar* href) {
  if (prefix != nullptr && (!IsNcName(prefix) || IsXmlPrefix(prefix) || xmlStrEqual(prefix, ToXml("xmlns")))) {
    return false;
  }
  if (href == nullptr) return false;
  if (*href == 0) return prefix == nullptr;
  std::size_t length = 0;
  bool blank = false;
  if (!IsXmlText(href, length, blank) || std::strpbrk(reinterpret_cast<const char*>(href), "&<>\"\t\n\r") != nullptr ||
      xmlStrEqual(href, XML_XML_NAMESPACE) || xmlStrEqual(href, kXmlnsUri)) {
    return false;
  }
  xmlURIPtr uri = xmlParseURI(reinterpret_cast<const char*>(href));
  if (uri == nullptr) return false;
  xmlFreeURI(uri);
  return true;
}

class TreeCopy {
 public:
  TreeCopy(xmlNodePtr top, xmlDocPtr into) : top_(top), into_(into) {}

  bool Run() {
    if (!Element(top_, reinterpret_cast<xmlNodePtr>(into_), 0)) return false;
    if (blankText_) detail::DropBlankText(reinterpret_cast<xmlNodePtr>(into_), false);
    return true;
  }

 private:
  enum class Where { kInside, kAbove, kElsewhere };

  // Where `ns` is declared, seen from `element`: on it or an ancestor inside the copied subtree,
  // on an ancestor above it, or on no ancestor at all.
  Where DeclaredWhere(const xmlNode* element, const xmlNs* ns) const {
    bool above = false;
    for (const xmlNode* n = element; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent) {
      for (const xmlNs* d = n->nsDef; d != nullptr; d = d->next) {
        if (d == ns) return above ? Where::kAbove : Where::kInside;
      }
      if (n == top_) above = true;
    }
    return Where::kElsewhere;
  }

  // The declaration in the copy that the parser would bind a reference of `from` (the element or
  // one of its attributes) to `ns` to, declaring on `to` first what the markup borrows from above
  // the copied subtree. False when the markup would bind the prefix to another URI or to none.
  bool Bind(const xmlNode* from, xmlNodePtr to, const xmlNs* ns, xmlNsPtr& bound) {
    if (ns->href == nullptr || *ns->href == 0) return false;
    if (IsXmlPrefix(ns->prefix)) {
      bound = xmlSearchNs(into_, to, ToXml("xml"));
      return bound != nullptr && xmlStrEqual(ns->href, XML_XML_NAMESPACE);
    }
    const Where where = DeclaredWhere(from, ns);
    if (where == Where::kElsewhere) return false;
    bound = xmlSearchNs(into_, to, ns->prefix);
    if (bound == nullptr && where == Where::kAbove) {
      // Node::Xml declares it on the outermost element that uses it, in front of its own.
      if (!IsPlainDeclaration(ns->prefix, ns->href)) return false;
      bound = xmlNewNs(nullptr, ns->href, ns->prefix);
      if (bound == nullptr) return false;
      bound->next = to->nsDef;
      to->nsDef = bound;
      markup_ += 16 + 6 * static_cast<std::size_t>(xmlStrlen(ns->href)) + static_cast<std::size_t>(xmlStrlen(ns->prefix));
    }
    return bound != nullptr && xmlStrEqual(bound->href, ns->href);
  }

  bool Attributes(const xmlNode* from, xmlNodePtr to) {
    for (const xmlAttr* a = from->properties; a != nullptr; a = a->next) {
      if (a->type != XML_ATTRIBUTE_NODE || !IsNcName(a->name)) return false;
      const xmlNode* value = a->children;
      if (value != nullptr && (value->type != XML_TEXT_NODE || value->next != nullptr ||
                               value->name != xmlStringText || value->content == nullptr)) {
        return false;
      }
      const xmlChar* text = value != nullptr ? value->content : ToXml("");
      std::size_t length = 0;
      bool blank = false;
      if (!IsXmlText(text, length, blank)) return false;
      xmlNsPtr ns = nullptr;
      if (a->ns == nullptr) {
        if (xmlStrEqual(a->name, ToXml("xmlns"))) return false;
      } else {
        if (a->ns->prefix == nullptr) return false;
        if (IsXmlPrefix(a->ns->prefix) && !xmlStrEqual(a->name, ToXml("space")) && !xmlStrEqual(a->name, ToXml("lang"))) {
          return false;
        }
        if (!Bind(from, to, a->ns, ns)) return false;
      }
      for (const xmlAttr* b = to->properties; b != nullptr; b = b->next) {
        if (xmlStrEqual(b->name, a->name) &&
            (b->ns == nullptr ? ns == nullptr : ns != nullptr && xmlStrEqual(b->ns->href, ns->href))) {
          return false;
        }
      }
      if (xmlNewNsProp(to, ns, a->name, text) == nullptr) return false;
      markup_ += 8 + static_cast<std::size_t>(xmlStrlen(a->name)) + 6 * length;
    }
    return true;
  }

  bool Element(const xmlNode* from, xmlNodePtr parent, int depth) {
    if (depth > kMaxDepth || !IsNcName(from->name)) return false;
    xmlNodePtr to = xmlNewDocNode(into_, nullptr, from->name, nullptr);
    if (to == nullptr) return false;
    xmlAddChild(parent, to);
    markup_ += 16 + 2 * static_cast<std::size_t>(xmlStrlen(from->name));
    for (const xmlNs* d = from->nsDef; d != nullptr; d = d->next) {
      if (d->type != XML_LOCAL_NAMESPACE || !IsPlainDeclaration(d->prefix, d->href)) return false;
      if (xmlNewNs(to, d->href, d->prefix) == nullptr) return false;  // a prefix declared twice
      markup_ += 16 + 6 * static_cast<std::size_t>(xmlStrlen(d->href)) + static_cast<std::size_t>(xmlStrlen(d->prefix));
    }
    if (from->ns != nullptr) {
      if (IsXmlPrefix(from->ns->prefix) || !Bind(from, to, from->ns, to->ns)) return false;
    }
    if (!Attributes(from, to)) return false;
    if (from->ns == nullptr) {
      // An element of no namespace stays so only where no default namespace is in force.
      const xmlNs* defaultNs = xmlSearchNs(into_, to, nullptr);
      if (defaultNs != nullptr && *defaultNs->href != 0) return false;
    }
    if (markup_ > kMaxMarkup) return false;

    for (const xmlNode* child = from->children; child != nullptr; child = child->next) {
      if (child->type == XML_ELEMENT_NODE) {
        if (!Element(child, to, depth + 1)) return false;
        continue;
      }
      if (child->type != XML_TEXT_NODE || child->name != xmlStringText || child->content == nullptr ||
          *child->content == 0 || (child->prev != nullptr && child->prev->type == XML_TEXT_NODE)) {
        return false;
      }
      std::size_t length = 0;
      bool blank = false;
      if (!IsXmlText(child->content, length, blank)) return false;
      markup_ += 6 * length;
      if (markup_ > kMaxMarkup) return false;
      xmlNodePtr text = xmlNewDocTextLen(into_, child->content, static_cast<int>(length));
      // Never merged into a text before it: the scan refused two texts side by side.
      if (text == nullptr) return false;
      xmlAddChild(to, text);
      blankText_ = blankText_ || blank;
    }
    return true;
  }

  xmlNodePtr top_;
  xmlDocPtr into_;
  std::size_t markup_ = 0;
  bool blankText_ = false;
};

}  // namespace

bool Document::LoadElementCopy(Node element) {
  xmlNodePtr top = element.Raw();
  if (top == nullptr || top->type != XML_ELEMENT_NODE) return false;
  xmlDocPtr tree = impl_->NewTree();
  try {
    if (!TreeCopy(top, tree).Run()) {
      xmlFreeDoc(tree);
      return false;
    }
    impl_->retired.push_back(impl_->doc);
  } catch (...) {
    xmlFreeDoc(tree);
    throw;
  }
  impl_->doc = tree;
  impl_->declaration.reset();
  impl_->lastError = ParseError{};
  return true;
}

}  // namespace flnx::xml
