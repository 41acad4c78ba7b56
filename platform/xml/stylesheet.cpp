/*
 * Compiles the embedded XSLT resources and runs them over documents to produce text. Cached
 * compiles each resource at most once, under a process-wide mutex, and keeps either the stylesheet
 * or the reason it has none. FromResource puts a per-thread map in front of that cache and returns
 * shared_ptrs that own nothing. TransformToText makes a fresh transform context on each call, with
 * file, directory and network access forbidden and entity loading denied. libxslt's messages are
 * gathered into a string, which becomes the error when the call fails.
 */
#include "platform/xml/stylesheet.h"

#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/xml/xml_internal.h"
#include "resources/embedded_resources.h"

namespace flnx::xml {

struct Stylesheet::Compiled {
  xsltStylesheetPtr style = nullptr;
};

namespace {

// libxslt reports in pieces through a printf-like function; collect them into lines.
void CollectText(void* ctx, const char* msg, ...) {
  // vsnprintf cuts a piece longer than 2047 bytes to fit the buffer and its terminator. A null ctx
  // throws the text away.
  char buffer[2048];
  va_list args;
  va_start(args, msg);
  std::vsnprintf(buffer, sizeof buffer, msg, args);
  va_end(args);
  if (ctx != nullptr) *static_cast<std::string*>(ctx) += buffer;
}

// Splits on '\n' and skips empty lines: "a\n\nb\n" gives {"a", "b"}. Stepping past the final
// newline moves start to size(), which ends the loop.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Nothing may be read or written by a running transformation.
xsltSecurityPrefsPtr ForbidAll() {
  // Built once, under the language's thread-safe static initialisation, and shared by every
  // transformation. It is never freed.
  static xsltSecurityPrefsPtr prefs = [] {
    xsltSecurityPrefsPtr p = xsltNewSecurityPrefs();
    for (xsltSecurityOption option : {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                      XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK}) {
      xsltSetSecurityPrefs(p, option, xsltSecurityForbid);
    }
    return p;
  }();
  return prefs;
}

// Guards the cache and the swap of libxslt's process-wide error handler in Cached.
std::mutex gMutex;

}  // namespace

Stylesheet::~Stylesheet() {
  if (compiled_ != nullptr) {
    if (compiled_->style != nullptr) xsltFreeStylesheet(compiled_->style);
    delete compiled_;
  }
}

// The process-wide cache: each resource's stylesheet (or why it has none), compiled on first use.
const std::pair<std::shared_ptr<const Stylesheet>, std::string>& Stylesheet::Cached(std::uint16_t resourceId) {
  // Entries are never erased, and std::map nodes stay put when others are inserted, so the
  // returned reference outlives the lock.
  static std::map<std::uint16_t, std::pair<std::shared_ptr<const Stylesheet>, std::string>> cache;
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = cache.find(resourceId);
  if (it == cache.end()) {
    std::shared_ptr<Stylesheet> sheet;
    std::string why;
    const resources::EmbeddedResource* r = resources::FindResource(resourceId);
    if (r == nullptr || (r->kind != resources::ResourceKind::kTransformation &&
                         r->kind != resources::ResourceKind::kTransformationPart)) {
      why = "Resource " + std::to_string(resourceId) + " is not an embedded stylesheet";
    } else {
      std::string messages;
      // The compiler reports through libxslt's process-wide handler; it is swapped only here,
      // under the lock, and put back at once.
      void* previousContext = xsltGenericErrorContext;
      xmlGenericErrorFunc previousHandler = xsltGenericError;
      xsltSetGenericErrorFunc(&messages, CollectText);
      xsltStylesheetPtr style = nullptr;
      {
        // ErrorCollector gathers libxml2's parse errors of the file. They are appended to the
        // compiler's own messages.
        detail::LoaderScope embeddedOnly(detail::LoaderMode::kEmbedded);
        detail::ErrorCollector parseErrors;
        style = xsltParseStylesheetFile(detail::ToXml(r->uri));
        for (const std::string& m : parseErrors.Messages()) messages += m + "\n";
      }
      xsltSetGenericErrorFunc(previousContext, previousHandler);
      // libxslt can return a stylesheet while counting errors in it. Such a stylesheet is freed
      // and treated as a failure.
      if (style != nullptr && style->errors == 0) {
        sheet.reset(new Stylesheet());
        sheet->compiled_ = new Compiled{style};
        sheet->messages_ = Lines(messages);
      } else {
        if (style != nullptr) xsltFreeStylesheet(style);
        why = messages.empty() ? "The stylesheet does not compile" : messages;
      }
    }
    // Failures are cached as well (sheet null, why set), so a broken resource is compiled only
    // once.
    it = cache.emplace(resourceId, std::make_pair(std::shared_ptr<const Stylesheet>(sheet), why)).first;
  }
  return it->second;
}

// Each thread remembers what it has been given, so only a thread's first request takes the lock.
// The cache owns every stylesheet until the process ends; callers get handles that count no
// references, so copying and dropping them writes nothing the threads share.
std::shared_ptr<const Stylesheet> Stylesheet::FromResource(std::uint16_t resourceId, std::string* error) {
  // Holds raw pointers, which remain valid because the cache keeps its entries for the life of the
  // process.
  thread_local std::map<std::uint16_t, std::pair<const Stylesheet*, std::string>> seen;
  auto it = seen.find(resourceId);
  if (it == seen.end()) {
    const auto& [sheet, why] = Cached(resourceId);
    it = seen.emplace(resourceId, std::make_pair(sheet.get(), why)).first;
  }
  if (error != nullptr) *error = it->second.second;
  // The aliasing constructor with an empty owner gives a use_count of 0, so no shared count is
  // touched.
  return std::shared_ptr<const Stylesheet>(std::shared_ptr<const Stylesheet>(), it->second.first);
}

std::optional<std::string> Stylesheet::TransformToText(const Document& source, std::string* error) const {
  xmlDocPtr doc = source.impl().doc;
  std::string messages;
  // Each call gets its own context, so the shared compiled stylesheet is only read.
  xsltTransformContextPtr ctxt = xsltNewTransformContext(compiled_->style, doc);
  if (ctxt == nullptr) {
    if (error != nullptr) *error = "out of memory";
    return std::nullopt;
  }
  xsltSetCtxtSecurityPrefs(ForbidAll(), ctxt);
  xsltSetTransformErrorFunc(ctxt, &messages, CollectText);
  xmlDocPtr result = nullptr;
  {
    detail::LoaderScope nothingLoads(detail::LoaderMode::kDeny);
    detail::ErrorCollector quiet;
    result = xsltApplyStylesheetUser(compiled_->style, doc, nullptr, nullptr, nullptr, ctxt);
  }
  // The state is read before the context is freed. A result document can exist even when the run
  // stopped with an error.
  const bool ok = result != nullptr && ctxt->state == XSLT_STATE_OK;
  xsltFreeTransformContext(ctxt);
  std::optional<std::string> text;
  if (ok) {
    xmlChar* bytes = nullptr;
    int length = 0;
    // Success with null bytes means the output was empty. xmlFree of null does nothing.
    if (xsltSaveResultToString(&bytes, &length, result, compiled_->style) == 0) {
      text = bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length))
                              : std::string();
    }
    xmlFree(bytes);
  }
  if (result != nullptr) xmlFreeDoc(result);
  // The error is written only when there is no text, either because the run failed or because
  // saving the result failed.
  if (!text && error != nullptr) *error = messages.empty() ? "The transformation failed" : messages;
  return text;
}

}  // namespace flnx::xml
