// Process-wide setup of libxml2 and the external entity loader that serves the embedded SAT files.
#include <libxml/parserInternals.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/xml/xml_internal.h"
#include "resources/embedded_resources.h"

namespace flnx::xml::detail {
namespace {

// Per thread, so a LoaderScope on one thread never changes what parses on other threads are given;
// outside any scope, requests go to the loader that was in place before ours.
thread_local LoaderMode tlLoaderMode = LoaderMode::kDelegate;
// The loader found in place when ours was installed, written only under gLoaderMutex; kDelegate
// forwards to it, or refuses when there was none.
xmlExternalEntityLoader gHostLoader = nullptr;
std::once_flag gInitOnce;
std::mutex gLoaderMutex;

// Schemas and stylesheets import and include by address; only the embedded copies are ever
// handed out, and while the library parses outside input nothing at all is.
xmlParserInputPtr EntityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  switch (tlLoaderMode) {
    case LoaderMode::kDelegate:
      return gHostLoader != nullptr ? gHostLoader(url, id, ctxt) : nullptr;
    case LoaderMode::kDeny:
      return nullptr;
    case LoaderMode::kEmbedded:
      break;
  }
  // The lookup uses the URL alone, ignoring the public id, and an unknown URL is refused with
  // nullptr.
  if (url == nullptr) return nullptr;
  const resources::EmbeddedResource* r = resources::FindResourceByUri(url);
  if (r == nullptr) return nullptr;
  xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateMem(
      reinterpret_cast<const char*>(r->data), static_cast<int>(r->size), XML_CHAR_ENCODING_NONE);
  if (buffer == nullptr) return nullptr;
  xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
  // When the input stream cannot be made, the buffer was not taken over and is freed here.
  if (input == nullptr) {
    xmlFreeParserInputBuffer(buffer);
    return nullptr;
  }
  // The stream carries the resource's own URI as its name, so relative imports and includes inside
  // it resolve against that address and come back through this loader.
  input->filename = reinterpret_cast<char*>(xmlStrdup(ToXml(r->uri)));
  return input;
}

void InstallLoader() {
  std::lock_guard<std::mutex> lock(gLoaderMutex);
  // Swapping only when ours is not current keeps gHostLoader from ever pointing at EntityLoader
  // itself, which in kDelegate mode would call itself without end.
  xmlExternalEntityLoader current = xmlGetExternalEntityLoader();
  if (current != EntityLoader) {
    gHostLoader = current;
    xmlSetExternalEntityLoader(EntityLoader);
  }
}

// The message is formatted into a stack buffer, cut at 1023 bytes, and handed on as an error-level
// entry; Add copies the text before the buffer goes away.
void GenericErrorSink(void* ctx, const char* msg, ...) {
  auto* collector = static_cast<ErrorCollector*>(ctx);
  char buffer[1024];
  va_list args;
  va_start(args, msg);
  std::vsnprintf(buffer, sizeof buffer, msg, args);
  va_end(args);
  if (collector != nullptr) {
    xmlError e{};
    e.message = buffer;
    e.level = XML_ERR_ERROR;
    collector->Add(e);
  }
}

}  // namespace

void EnsureLibrary() {
  std::call_once(gInitOnce, [] {
    xmlInitParser();
    InstallLoader();
  });
}

// Remembers the calling thread's previous mode, so nested scopes restore in reverse order.
LoaderScope::LoaderScope(LoaderMode mode) : previous_(tlLoaderMode) {
  EnsureLibrary();
  // A host program may have put its own loader in place after ours; take ours back.
  if (mode == LoaderMode::kEmbedded && xmlGetExternalEntityLoader() != EntityLoader) InstallLoader();
  tlLoaderMode = mode;
}

LoaderScope::~LoaderScope() { tlLoaderMode = previous_; }

// Saves the structured and generic handlers with their contexts and routes both here; the
// destructor puts them back, so collectors must end in reverse order of creation.
ErrorCollector::ErrorCollector()
    : previousContext_(xmlStructuredErrorContext),
      previousHandler_(xmlStructuredError),
      previousGenericContext_(xmlGenericErrorContext),
      previousGeneric_(xmlGenericError) {
  xmlSetStructuredErrorFunc(this, &ErrorCollector::Handler);
  xmlSetGenericErrorFunc(this, &GenericErrorSink);
}

ErrorCollector::~ErrorCollector() {
  xmlSetStructuredErrorFunc(previousContext_, previousHandler_);
  xmlSetGenericErrorFunc(previousGenericContext_, previousGeneric_);
}

void ErrorCollector::Handler(void* self, xmlErrorPtr error) {
  if (self != nullptr && error != nullptr) static_cast<ErrorCollector*>(self)->Add(*error);
}

void ErrorCollector::Add(const xmlError& error) {
  // Warnings are dropped once 65 messages are stored; errors are always kept.
  if (error.level == XML_ERR_WARNING && messages_.size() > 64) return;
  messages_.push_back(TrimmedMessage(error.message));
}

std::string ErrorCollector::Joined() const {
  std::string out;
  for (const std::string& m : messages_) {
    if (!out.empty()) out += '\n';
    out += m;
  }
  return out;
}

std::string FromXml(const xmlChar* s) {
  return s == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(s));
}

std::string TrimmedMessage(const char* message) {
  std::string m = message == nullptr ? std::string() : std::string(message);
  while (!m.empty() && (m.back() == '\n' || m.back() == '\r' || m.back() == ' ')) m.pop_back();
  return m;
}

}  // namespace flnx::xml::detail
