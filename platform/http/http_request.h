// One synchronous HTTP/1.1 exchange over its own libcurl handle, shaped like the request object
// the services were written against: create, open, set headers, send, then read the status line,
// the response headers and the body. Failures are raised as ComError with a WinINet-style HRESULT
// and libcurl's description of what went wrong, so callers report them as network errors.
//
// Fixed safety rules, not options: TLS peer and host name verification are always on (the system
// CA store plus the file named by FLNX_CA_FILE, when set); only http and https are spoken; no
// redirect is followed (a 3xx comes back as the answer); no "Expect: 100-continue" and no header
// the caller did not set other than Host and Content-Length.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com_error.h"

namespace flnx::http {

struct Header {
  std::string name;
  std::string value;
};

struct Timeouts {
  std::chrono::milliseconds connect{30'000};
  // Whole exchange; zero means no limit (big downloads rely on the low-speed limit instead).
  std::chrono::milliseconds total{300'000};
  // The exchange fails when fewer than lowSpeedBytes per second arrive for lowSpeedTime;
  // zero bytes switches the check off.
  long lowSpeedBytes = 0;
  std::chrono::seconds lowSpeedTime{0};
};

// 30 s to connect, 300 s for the whole exchange, unless a test shortened them.
Timeouts StandardTimeouts();
// Test seam: replaces what StandardTimeouts() returns (nullopt restores the standard values).
// Call it between requests, never while one runs on another thread.
void SetStandardTimeoutsForTesting(std::optional<Timeouts> timeouts);
// Test seam: the next HttpRequest constructed fails as if no handle could be created.
void FailNextRequestCreationForTesting();

// HRESULTs raised by HttpRequest, as WinINet reports the same failures (HRESULT_FROM_WIN32).
inline constexpr HResult kHResultTimeout = HResult(0x80072EE2u);           // 12002
inline constexpr HResult kHResultInvalidUrl = HResult(0x80072EE5u);        // 12005
inline constexpr HResult kHResultUnknownScheme = HResult(0x80072EE6u);     // 12006
inline constexpr HResult kHResultNameNotResolved = HResult(0x80072EE7u);   // 12007
inline constexpr HResult kHResultCannotConnect = HResult(0x80072EFDu);     // 12029
inline constexpr HResult kHResultConnectionReset = HResult(0x80072EFFu);   // 12031
inline constexpr HResult kHResultInvalidCa = HResult(0x80072F0Du);         // 12045
inline constexpr HResult kHResultInvalidResponse = HResult(0x80072F78u);   // 12152
inline constexpr HResult kHResultSecurityChannel = HResult(0x80072F7Du);   // 12157

class HttpRequest {
 public:
  // Raises ComError(E_OUTOFMEMORY) when no handle can be created.
  HttpRequest();
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Method as given (e.g. "POST"); the URL must be absolute http:// or https://. Blanks and
  // bytes above 0x7F are percent-encoded; anything else malformed raises ComError.
  void Open(std::string_view method, std::string_view url);
  // Sent in the order set, exactly as given.
  void SetHeader(std::string_view name, std::string_view value);
  // Defaults to StandardTimeouts() as it was when the request was created.
  void SetTimeouts(const Timeouts& timeouts);
  // Performs the exchange and waits for the whole answer. An empty body is no body: a POST,
  // PUT or PATCH then carries "Content-Length: 0", any other method no length at all.
  // Raises ComError for every failure short of a complete HTTP answer.
  void Send(std::string_view body = {});

  // Of the final answer (interim 1xx answers are skipped).
  int Status() const;
  // The reason phrase of the status line, as the server wrote it (may be empty).
  const std::string& StatusText() const;
  const std::vector<Header>& ResponseHeaders() const;
  // The first header of that name (ASCII case-insensitive), or nullopt.
  std::optional<std::string> ResponseHeader(std::string_view name) const;
  // Raw bytes as received.
  const std::string& ResponseBody() const;
  // The body decoded by its charset to UTF-8 (see DecodeResponseText).
  std::string ResponseText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The text of a body: the charset parameter of the Content-Type when there is one, else a byte
// order mark, else UTF-8. A leading byte order mark is dropped; bytes invalid in the charset
// become U+FFFD; a charset this system does not know reads as UTF-8.
std::string DecodeResponseText(std::string_view body, std::string_view contentType);

}  // namespace flnx::http
