// libcurl result codes as the errors the services report: a WinINet-style HRESULT with a
// description of the failure. Only platform/http includes this header.
#pragma once

#include <curl/curl.h>

#include <string_view>

#include "platform/com_error.h"

namespace flnx::http {

// `detail` is libcurl's error buffer for the failed transfer (may be empty).
ComError CurlFailure(CURLcode code, std::string_view detail);

}  // namespace flnx::http
