// Safe parsing of outside text into libxml2 trees with MSXML's load behaviour.
#include <libxml/SAX2.h>
#include <libxml/dict.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <string>

#include "platform/xml/xml_internal.h"

namespace flnx::xml::detail {
namespace {

struct ParseState {
  bool sawDoctype = false;
  bool haveError = false;
  ParseError firstError;
  std::unordered_map<const xmlNode*, std::pair<int, int>> positions;
};

ParseState& StateOf(void* ctx) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  return *static_cast<ParseState*>(ctxt->_private);
}

// Any DOCTYPE ends the parse before its declarations are read: no DTD, no entities.
void OnInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  StateOf(ctx).sawDoctype = true;
  xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                    const xmlChar** attributes) {
  xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                        nbDefaulted, attributes);
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (ctxt->node != nullptr && ctxt->input != nullptr) {
    StateOf(ctx).positions[ctxt->node] = {ctxt->input->line, ctxt->input->col};
  }
}

void OnError(void* ctx, xmlErrorPtr error) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  ParseState& state = StateOf(ctxt);
  if (error == nullptr || error->level == XML_ERR_WARNING || state.haveError) return;
  state.haveError = true;
  state.firstError.reason = TrimmedMessage(error->message);
  state.firstError.line = error->line;
  state.firstError.column = error->int2;
}


bool IsBlank(const xmlChar* s) {
  if (s == nullptr) return true;
  for (; *s != 0; ++s) {
    if (!IsXmlSpace(*s)) return false;
  }
  return true;
}

}  // namespace

// MSXML without preserveWhiteSpace keeps no text node that is only white space, except where
// xml:space="preserve" is in force.
void DropBlankText(xmlNodePtr parent, bool preserve) {
  xmlNodePtr child = parent->children;
  while (child != nullptr) {
    xmlNodePtr next = child->next;
    if (child->type == XML_TEXT_NODE && !preserve && IsBlank(child->content)) {
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    } else if (child->type == XML_ELEMENT_NODE) {
      DropBlankText(child, xmlNodeGetSpacePreserve(child) == 1);
    }
    child = next;
  }
}

namespace {

std::optional<std::string> LeadingDeclaration(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (bytes.size() < 6 || bytes.substr(0, 5) != "<?xml" || !IsXmlSpace(xmlChar(bytes[5]))) {
    return std::nullopt;
  }
  std::size_t end = bytes.find("?>");
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(bytes.substr(0, end + 2));
}

// libxml2 serialises the making and freeing of every dictionary on one process-wide lock, and a
// parser context makes one. So each thread keeps a context for each set of options it parses with
// (the huge-text option excepted, which also lifts the dictionary's limit) and lends it to one
// parse at a time; a nested parse, or a thread whose context is lent, gets a context of its own.
// The dictionary only holds the names met; past a few thousand the context is made anew.
class ParserContext {
 public:
  explicit ParserContext(int flags) {
    thread_local Kept kept[2];  // without and with XML_PARSE_IGNORE_ENC
    if ((flags & XML_PARSE_HUGE) == 0) {
      Kept& k = kept[(flags & XML_PARSE_IGNORE_ENC) != 0 ? 1 : 0];
      if (!k.lent) {
        if (k.ctxt != nullptr && xmlDictSize(k.ctxt->dict) > kMaxKeptNames) {
          xmlFreeParserCtxt(k.ctxt);
          k.ctxt = nullptr;
        }
        if (k.ctxt == nullptr) k.ctxt = xmlNewParserCtxt();
        if (k.ctxt != nullptr) {
          k.lent = true;
          kept_ = &k;
          ctxt_ = k.ctxt;
          return;
        }
      }
    }
    ctxt_ = xmlNewParserCtxt();
  }
  ~ParserContext() {
    if (kept_ == nullptr) {
      if (ctxt_ != nullptr) xmlFreeParserCtxt(ctxt_);
      return;
    }
    // Drops the input (a copy of the text) now rather than at the thread's next parse.
    xmlCtxtReset(ctxt_);
    ctxt_->_private = nullptr;
    kept_->lent = false;
  }
  ParserContext(const ParserContext&) = delete;
  ParserContext& operator=(const ParserContext&) = delete;
  xmlParserCtxtPtr get() const { return ctxt_; }

 private:
  static constexpr int kMaxKeptNames = 4096;
  struct Kept {
    xmlParserCtxtPtr ctxt = nullptr;
    bool lent = false;
    ~Kept() {
      if (ctxt != nullptr) xmlFreeParserCtxt(ctxt);
    }
  };
  xmlParserCtxtPtr ctxt_ = nullptr;
  Kept* kept_ = nullptr;
};

}  // namespace

// Without entity substitution libxml2 keeps each "&" of a namespace declaration's value as the
// reference "&#38;" in the namespace URI; the DOM holds the URI itself.
void DecodeNamespaceAmpersands(xmlNodePtr root) {
  ForEachElement(root, [](xmlNodePtr n) {
    for (xmlNsPtr ns = n->nsDef; ns != nullptr; ns = ns->next) {
      if (ns->href == nullptr || xmlStrstr(ns->href, ToXml("&#38;")) == nullptr) continue;
      std::string uri(reinterpret_cast<const char*>(ns->href));
      for (std::size_t at = uri.find("&#38;"); at != std::string::npos; at = uri.find("&#38;", at + 1))
        uri.replace(at, 5, "&");
      xmlChar* decoded = xmlStrdup(ToXml(uri.c_str()));
      if (decoded == nullptr) continue;
      xmlFree(const_cast<xmlChar*>(ns->href));
      ns->href = decoded;
    }
  });
}

ParseResult ParseDocument(std::string_view bytes, bool textIsDecoded, ParseOptions options) {
  EnsureLibrary();
  ParseResult result;
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    result.error.reason = bytes.empty() ? "Document is empty" : "Document is too large";
    return result;
  }
  LoaderScope noLoading(LoaderMode::kDeny);
  ErrorCollector quiet;
  int flags = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOWARNING;
  if (textIsDecoded) flags |= XML_PARSE_IGNORE_ENC;
  if (options.allowHugeText) flags |= XML_PARSE_HUGE;
  ParseState state;
  bool ok = false;
  xmlDocPtr doc = nullptr;
  {
    ParserContext context(flags);
    xmlParserCtxtPtr ctxt = context.get();
    if (ctxt == nullptr) {
      result.error.reason = "out of memory";
      return result;
    }
    ctxt->_private = &state;
    ctxt->sax->internalSubset = OnInternalSubset;
    ctxt->sax->startElementNs = OnStartElement;
    ctxt->sax->serror = OnError;
    doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                            textIsDecoded ? "UTF-8" : nullptr, flags);
    ok = doc != nullptr && ctxt->wellFormed && ctxt->nsWellFormed && !state.sawDoctype &&
         xmlDocGetRootElement(doc) != nullptr;
  }
  if (!ok) {
    if (doc != nullptr) xmlFreeDoc(doc);
    result.error = state.firstError;
    if (state.sawDoctype) result.error.reason = "DOCTYPE is not allowed";
    if (result.error.reason.empty()) result.error.reason = "Document is not well-formed";
    return result;
  }
  DropBlankText(reinterpret_cast<xmlNodePtr>(doc), false);
  DecodeNamespaceAmpersands(xmlDocGetRootElement(doc));
  if (doc->encoding != nullptr) xmlFree(const_cast<xmlChar*>(doc->encoding));
  // Serialisation escapes non-ASCII in attribute values as character references unless the
  // document names an encoding; everything here is UTF-8.
  doc->encoding = xmlStrdup(ToXml("UTF-8"));
  result.doc = doc;
  result.positions = std::move(state.positions);
  result.declaration = LeadingDeclaration(bytes);
  return result;
}

}  // namespace flnx::xml::detail
