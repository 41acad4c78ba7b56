/*
 * Maps a libcurl result code to the HRESULT the HTTP layer reports and wraps both in a ComError
 * with the most specific text available.
 */
#include "platform/http/curl_failure.h"

#include <string>

#include "platform/http/http_request.h"

namespace flnx::http {
namespace {

struct FailureRow {
  CURLcode code;
  HResult hr;
};

// Several libcurl codes share one HRESULT; a code not listed becomes kE_FAIL.
constexpr FailureRow kFailures[] = {
    {CURLE_OPERATION_TIMEDOUT, kHResultTimeout},
    {CURLE_URL_MALFORMAT, kHResultInvalidUrl},
    {CURLE_UNSUPPORTED_PROTOCOL, kHResultUnknownScheme},
    {CURLE_COULDNT_RESOLVE_HOST, kHResultNameNotResolved},
    {CURLE_COULDNT_RESOLVE_PROXY, kHResultNameNotResolved},
    {CURLE_COULDNT_CONNECT, kHResultCannotConnect},
    {CURLE_SEND_ERROR, kHResultConnectionReset},
    {CURLE_RECV_ERROR, kHResultConnectionReset},
    {CURLE_PEER_FAILED_VERIFICATION, kHResultInvalidCa},
    {CURLE_SSL_CACERT_BADFILE, kHResultInvalidCa},
    {CURLE_SSL_CONNECT_ERROR, kHResultSecurityChannel},
    {CURLE_SSL_CERTPROBLEM, kHResultSecurityChannel},
    {CURLE_SSL_CIPHER, kHResultSecurityChannel},
    {CURLE_SSL_ISSUER_ERROR, kHResultSecurityChannel},
    {CURLE_GOT_NOTHING, kHResultInvalidResponse},
    {CURLE_PARTIAL_FILE, kHResultInvalidResponse},
    {CURLE_WEIRD_SERVER_REPLY, kHResultInvalidResponse},
    {CURLE_HTTP2, kHResultInvalidResponse},
    {CURLE_OUT_OF_MEMORY, kE_OUTOFMEMORY},
};

}  // namespace

ComError CurlFailure(CURLcode code, std::string_view detail) {
  HResult hr = kE_FAIL;
  for (const auto& row : kFailures)
    if (row.code == code) hr = row.hr;
  // The transfer's error buffer wins; when it is empty libcurl's generic text is used, so
  // CURLE_COULDNT_CONNECT with an empty buffer gives kHResultCannotConnect with that generic text.
  std::string description(detail.empty() ? std::string_view(curl_easy_strerror(code)) : detail);
  return ComError(hr, std::move(description));
}

}  // namespace flnx::http
