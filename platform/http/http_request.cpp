/*
 * Implements HttpRequest on a libcurl easy handle kept in Impl together with the request settings
 * and the collected answer. Open validates and parses the URL, SetHeader and SetTimeouts record
 * settings, and Send resets the handle, applies every option afresh, performs the transfer and
 * fills status, headers and body through the callbacks; the accessors then read Impl. Process-wide
 * state is a one-time libcurl initialisation, the timeout override guarded by a mutex, and a
 * one-shot flag that makes the next construction fail.
 */
#include "platform/http/http_request.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/http/curl_failure.h"
#include "platform/http/trust_store.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace flnx::http {
namespace {

// Guards gTimeoutsOverride between the test seam and StandardTimeouts.
std::mutex gTimeoutsMutex;
std::optional<Timeouts> gTimeoutsOverride;
// Cleared by exchange in the constructor, so only the next construction fails, however often the
// seam was called.
std::atomic<bool> gFailNextCreation{false};

void GlobalInit() {
  // libcurl's global setup must finish before any handle exists and must not run twice; call_once
  // gives both across threads.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsTokenChar(unsigned char c) {
  return IsCAlnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!IsTokenChar(c)) return false;
  return true;
}

bool HasLineBreakOrNul(std::string_view s) {
  // The view is given length 3 so the NUL is part of the set; a CR or LF in a value would end the
  // header line early.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Blanks and non-ASCII bytes percent-encoded, as a browser does before sending a typed address.
std::string EscapeUnsafeUrlBytes(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (unsigned char c : url) {
    // A blank becomes %20 and the byte 0xC3 becomes %C3; every other byte, '%' included, passes
    // unchanged.
    if (c == ' ' || c >= 0x80) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += char(c);
    }
  }
  return out;
}

// A reason phrase that is not UTF-8 is read as Windows-1252.
std::string ReasonText(std::string_view raw) {
  // Taken as UTF-8 only when converting to UTF-16 and back gives the same bytes.
  const std::string roundTrip = Utf16ToUtf8(Utf8ToUtf16(raw));
  return roundTrip == raw ? roundTrip : AnsiToUtf8(raw);
}

struct CurlHandleDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct CurlUrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

Timeouts StandardTimeouts() {
  std::lock_guard lock(gTimeoutsMutex);
  return gTimeoutsOverride.value_or(Timeouts{});
}

void SetStandardTimeoutsForTesting(std::optional<Timeouts> timeouts) {
  std::lock_guard lock(gTimeoutsMutex);
  gTimeoutsOverride = timeouts;
}

void FailNextRequestCreationForTesting() { gFailNextCreation = true; }

struct HttpRequest::Impl {
  std::unique_ptr<CURL, CurlHandleDeleter> handle;
  std::unique_ptr<CURLU, CurlUrlDeleter> url;
  std::string method;
  std::vector<Header> requestHeaders;
  // Read once at construction, so a later test override does not reach an existing request.
  Timeouts timeouts = StandardTimeouts();
  std::string extraCaFile;
  bool extraCaFailed = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  int status = 0;
  std::string statusText;
  std::vector<Header> responseHeaders;
  std::string body;

  // Returning fewer bytes than offered would make libcurl abort the transfer, so every chunk is
  // appended and acknowledged.
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    static_cast<Impl*>(self)->body.append(data, size * count);
    return size * count;
  }

  // libcurl passes one whole header line per call, with its line break.
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    static_cast<Impl*>(self)->HeaderLine(std::string_view(data, size * count));
    return size * count;
  }

  void HeaderLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty()) return;
    // For "HTTP/1.1 200 OK" the reason is "OK"; "HTTP/1.1 204" with no second blank leaves it
    // empty.
    if (line.substr(0, 5) == "HTTP/") {
      // A new status line: an interim 1xx answer before it is forgotten.
      responseHeaders.clear();
      statusText.clear();
      const std::size_t sp = line.find(' ');
      if (sp != std::string_view::npos) {
        std::string_view rest = line.substr(sp + 1);
        const std::size_t sp2 = rest.find(' ');
        if (sp2 != std::string_view::npos) statusText = ReasonText(rest.substr(sp2 + 1));
      }
      return;
    }
    // A line starting with a blank continues the previous header and is joined on with one space.
    if ((line.front() == ' ' || line.front() == '\t') && !responseHeaders.empty()) {
      responseHeaders.back().value += ' ';
      responseHeaders.back().value.append(line.substr(line.find_first_not_of(" \t")));
      return;
    }
    // Lines without a colon are dropped; "Content-Type:  text/xml " is stored as name Content-Type
    // and value text/xml.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    responseHeaders.push_back({std::string(line.substr(0, colon)), std::string(value)});
  }

  // Gives the exchange the shared store of the system's CAs plus FLNX_CA_FILE, in place of the
  // empty one libcurl made (it loads nothing itself: its CA locations are unset below).
  static CURLcode OnSslContext(CURL*, void* sslCtx, void* self) {
    auto* impl = static_cast<Impl*>(self);
    TrustStoreFailure failure = TrustStoreFailure::kNone;
    X509_STORE* store = SharedTrustStore(impl->extraCaFile, failure);
    if (store == nullptr) {
      // Records whether the extra CA file caused the failure, so Send can name that file instead
      // of reporting libcurl's error.
      impl->extraCaFailed = failure == TrustStoreFailure::kExtraCaFile;
      return CURLE_SSL_CACERT_BADFILE;
    }
    // set1 takes its own reference to the store, so the one SharedTrustStore handed back is
    // released here.
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslCtx), store);
    X509_STORE_free(store);
    return CURLE_OK;
  }

  void Check(CURLcode rc) const {
    // errorBuffer holds libcurl's detail for the failed call, or is empty.
    if (rc != CURLE_OK) throw CurlFailure(rc, errorBuffer);
  }
};

HttpRequest::HttpRequest() : impl_(std::make_unique<Impl>()) {
  GlobalInit();
  // A pending test failure is cleared and leaves the handle null, taking the same path as a failed
  // curl_easy_init.
  if (!gFailNextCreation.exchange(false)) impl_->handle.reset(curl_easy_init());
  if (!impl_->handle) throw ComError(kE_OUTOFMEMORY, "The HTTP request object cannot be created");
}

HttpRequest::~HttpRequest() = default;

void HttpRequest::Open(std::string_view method, std::string_view url) {
  if (!IsToken(method)) throw ComError(kE_INVALIDARG, "Invalid HTTP method");
  std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
  if (!parsed) throw ComError(kE_OUTOFMEMORY, "The URL cannot be parsed");
  const std::string escaped = EscapeUnsafeUrlBytes(url);
  if (const CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, escaped.c_str(), 0); rc != CURLUE_OK)
    throw ComError(kHResultInvalidUrl, std::string("Invalid URL: ") + curl_url_strerror(rc));
  char* scheme = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
    throw ComError(kHResultInvalidUrl, "Invalid URL: no scheme");
  const bool web = EqualsNoCase(scheme, "http") || EqualsNoCase(scheme, "https");
  curl_free(scheme);
  if (!web) throw ComError(kHResultUnknownScheme, "Only http and https addresses are supported");
  // Nothing is replaced until every check passes, so a failed Open keeps the previous URL and
  // headers; a successful one drops the old headers.
  impl_->url = std::move(parsed);
  impl_->method = std::string(method);
  impl_->requestHeaders.clear();
}

void HttpRequest::SetHeader(std::string_view name, std::string_view value) {
  if (!IsToken(name) || HasLineBreakOrNul(value)) throw ComError(kE_INVALIDARG, "Invalid HTTP header");
  impl_->requestHeaders.push_back({std::string(name), std::string(value)});
}

void HttpRequest::SetTimeouts(const Timeouts& timeouts) { impl_->timeouts = timeouts; }

void HttpRequest::Send(std::string_view body) {
  Impl& d = *impl_;
  if (!d.url) throw ComError(kE_UNEXPECTED, "The HTTP request was not opened");
  CURL* h = d.handle.get();
  // The reset drops every option of a previous Send, so each exchange starts from libcurl's
  // defaults, and the answer fields are cleared before it.
  curl_easy_reset(h);
  d.status = 0;
  d.statusText.clear();
  d.responseHeaders.clear();
  d.body.clear();
  d.errorBuffer[0] = '\0';
  d.extraCaFailed = false;

  d.Check(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, d.errorBuffer));
  d.Check(curl_easy_setopt(h, CURLOPT_CURLU, d.url.get()));
  d.Check(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"));
  d.Check(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L));
  d.Check(curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1)));
  d.Check(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  d.Check(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
  d.Check(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
  // Read at each Send and handed to OnSslContext through Impl.
  d.extraCaFile = ExtraCaFile();
  d.Check(curl_easy_setopt(h, CURLOPT_CAINFO, nullptr));
  d.Check(curl_easy_setopt(h, CURLOPT_CAPATH, nullptr));
  d.Check(curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &Impl::OnSslContext));
  d.Check(curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &d));
  d.Check(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(d.timeouts.connect.count())));
  d.Check(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(d.timeouts.total.count())));
  d.Check(curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, d.timeouts.lowSpeedBytes));
  d.Check(curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(d.timeouts.lowSpeedTime.count())));
  d.Check(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Impl::OnBody));
  d.Check(curl_easy_setopt(h, CURLOPT_WRITEDATA, &d));
  d.Check(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Impl::OnHeader));
  d.Check(curl_easy_setopt(h, CURLOPT_HEADERDATA, &d));

  // Body rules compare the upper-cased method while the verb sent stays as given: "post" with a
  // body is posted but sent as "post" through CUSTOMREQUEST.
  const std::string method = AsciiUpper(d.method);
  const bool carriesBody = !body.empty() || method == "POST" || method == "PUT" || method == "PATCH";
  if (method == "HEAD") {
    d.Check(curl_easy_setopt(h, CURLOPT_NOBODY, 1L));
  } else if (carriesBody) {
    d.Check(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size())));
    // Never a null pointer: libcurl would then read the body from standard input.
    d.Check(curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data()));
  } else {
    d.Check(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L));
  }
  // Needed whenever the options above would make libcurl pick another verb: "PUT" with a body is
  // set up as a POST, so CUSTOMREQUEST sends PUT.
  if (d.method != "GET" && d.method != "HEAD" && !(d.method == "POST" && carriesBody))
    d.Check(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, d.method.c_str()));

  // The caller's headers in order; libcurl's own Accept, Expect and form Content-Type removed.
  std::unique_ptr<curl_slist, SlistDeleter> list;
  // On success curl_slist_append returns the same list with the line added, so ownership is
  // released before reset to avoid freeing it; on failure the old list stays owned and is freed.
  auto append = [&](const std::string& line) {
    curl_slist* next = curl_slist_append(list.get(), line.c_str());
    if (!next) throw ComError(kE_OUTOFMEMORY, "Out of memory");
    list.release();
    list.reset(next);
  };
  bool hasContentType = false;
  for (const Header& header : d.requestHeaders) {
    // "Name;" is libcurl's way to send a header with an empty value.
    append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    hasContentType = hasContentType || EqualsNoCase(header.name, "Content-Type");
  }
  append("Expect:");
  append("Accept:");
  // Only when the caller set none, so the caller's own Content-Type is not cancelled by an empty
  // one.
  if (!hasContentType) append("Content-Type:");
  d.Check(curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get()));

  const CURLcode rc = curl_easy_perform(h);
  // Detached before the list is freed at scope end, so the handle keeps no pointer to freed
  // memory.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  if (rc != CURLE_OK) {
    // Checked first because libcurl reports only a generic CA failure; this names the unreadable
    // file.
    if (d.extraCaFailed)
      throw ComError(kHResultInvalidCa, "The CA file named by FLNX_CA_FILE cannot be read: " + d.extraCaFile);
    d.Check(rc);
  }
  long status = 0;
  // Read only after a completed transfer, matching the status line HeaderLine kept after skipping
  // interim answers.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  d.status = int(status);
}

int HttpRequest::Status() const { return impl_->status; }
const std::string& HttpRequest::StatusText() const { return impl_->statusText; }
const std::vector<Header>& HttpRequest::ResponseHeaders() const { return impl_->responseHeaders; }
const std::string& HttpRequest::ResponseBody() const { return impl_->body; }

std::optional<std::string> HttpRequest::ResponseHeader(std::string_view name) const {
  for (const Header& header : impl_->responseHeaders)
    if (EqualsNoCase(header.name, name)) return header.value;
  return std::nullopt;
}

std::string HttpRequest::ResponseText() const {
  // A missing Content-Type is passed as empty text.
  return DecodeResponseText(impl_->body, ResponseHeader("Content-Type").value_or(""));
}

}  // namespace flnx::http
