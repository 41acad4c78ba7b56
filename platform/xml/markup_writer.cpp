// Markup of an element subtree written directly, byte for byte as libxml2's node dump writes it
// (no formatting, no encoder, UTF-8), for the trees documents are made of: elements, text and
// attributes whose values are text. Anything else, and any byte the dump would report as an error,
// is left to libxml2 (nullopt), so the two can never differ.
#include <libxml/globals.h>
#include <libxml/parserInternals.h>

#include "platform/xml/xml_internal.h"

namespace flnx::xml::detail {
namespace {

bool IsXmlChar(long c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendHexReference(std::string& out, long c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char digits[8];
  int n = 0;
  for (; c > 0; c >>= 4) digits[n++] = kDigits[c & 0xF];
  out += "&#x";
  while (n > 0) out += digits[--n];
  out += ';';
}

class MarkupWriter {
 public:
  explicit MarkupWriter(const xmlDoc* doc) : refer_(doc == nullptr || doc->encoding == nullptr) {}

  bool Element(const xmlNode* e) {
    out_ += '<';
    QualifiedName(e->ns, e->name);
    for (const xmlNs* ns = e->nsDef; ns != nullptr; ns = ns->next) {
      if (ns->type != XML_LOCAL_NAMESPACE || ns->href == nullptr) return false;
      if (ns->prefix != nullptr && xmlStrEqual(ns->prefix, BAD_CAST "xml")) continue;
      // A URI with a double quote is written between single quotes, or escaped: left to libxml2.
      if (xmlStrchr(ns->href, '"') != nullptr) return false;
      out_ += ns->prefix != nullptr ? " xmlns:" : " xmlns";
      if (ns->prefix != nullptr) out_ += Text(ns->prefix);
      out_ += "=\"";
      out_ += Text(ns->href);
      out_ += '"';
    }
    for (const xmlAttr* a = e->properties; a != nullptr; a = a->next) {
      if (a->type != XML_ATTRIBUTE_NODE) return false;
      out_ += ' ';
      QualifiedName(a->ns, a->name);
      out_ += "=\"";
      for (const xmlNode* v = a->children; v != nullptr; v = v->next) {
        if (v->type != XML_TEXT_NODE || !AttributeValue(v->content)) return false;
      }
      out_ += '"';
    }
    if (e->children == nullptr) {
      out_ += "/>";
      return true;
    }
    out_ += '>';
    for (const xmlNode* c = e->children; c != nullptr; c = c->next) {
      if (c->parent != e) return false;
      if (c->type == XML_ELEMENT_NODE) {
        if (!Element(c)) return false;
      } else if (c->type == XML_TEXT_NODE) {
        if (c->content == nullptr) continue;
        if (c->name == xmlStringTextNoenc) {
          out_ += Text(c->content);
        } else {
          TextContent(c->content);
        }
      } else {
        return false;
      }
    }
    out_ += "</";
    QualifiedName(e->ns, e->name);
    out_ += '>';
    return true;
  }

  std::string& Out() { return out_; }

 private:
  static std::string_view Text(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

  void QualifiedName(const xmlNs* ns, const xmlChar* name) {
    if (ns != nullptr && ns->prefix != nullptr) {
      out_ += Text(ns->prefix);
      out_ += ':';
    }
    out_ += Text(name);
  }

  void TextContent(const xmlChar* s) {
    for (; *s != 0; ++s) {
      switch (*s) {
        case '<': out_ += "&lt;"; break;
        case '>': out_ += "&gt;"; break;
        case '&': out_ += "&amp;"; break;
        case '\r': out_ += "&#13;"; break;
        default: out_ += static_cast<char>(*s);
      }
    }
  }

  // A document without a declared encoding gets its non-ASCII characters in attribute values as
  // character references; a sequence libxml2 would report as broken is left to it.
  bool AttributeValue(const xmlChar* s) {
    if (s == nullptr) return true;
    while (*s != 0) {
      switch (*s) {
        case '\n': out_ += "&#10;"; break;
        case '\r': out_ += "&#13;"; break;
        case '\t': out_ += "&#9;"; break;
        case '"': out_ += "&quot;"; break;
        case '<': out_ += "&lt;"; break;
        case '>': out_ += "&gt;"; break;
        case '&': out_ += "&amp;"; break;
        default:
          if (*s >= 0x80 && s[1] != 0 && refer_) {
            long c = 0;
            int length = 1;
            if (*s < 0xC0) {
              return false;
            } else if (*s < 0xE0) {
              c = ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
              length = 2;
            } else if (*s < 0xF0 && s[2] != 0) {
              c = ((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
              length = 3;
            } else if (*s < 0xF8 && s[2] != 0 && s[3] != 0) {
              c = ((s[0] & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
              length = 4;
            }
            if (length == 1 || !IsXmlChar(c)) return false;
            AppendHexReference(out_, c);
            s += length;
            continue;
          }
          out_ += static_cast<char>(*s);
      }
      ++s;
    }
    return true;
  }

  const bool refer_;
  std::string out_;
};

}  // namespace

std::optional<std::string> WriteMarkup(xmlNodePtr element) {
  // An XHTML document type or the process-wide empty-tag switch changes how libxml2 writes.
  if (element == nullptr || element->type != XML_ELEMENT_NODE || xmlSaveNoEmptyTags != 0 ||
      (element->doc != nullptr && element->doc->intSubset != nullptr)) {
    return std::nullopt;
  }
  MarkupWriter writer(element->doc);
  if (!writer.Element(element)) return std::nullopt;
  return std::move(writer.Out());
}

}  // namespace flnx::xml::detail
