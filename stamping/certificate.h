// Reading the issuer's CSD certificate (DER X.509): the CsdInfo the seal and result values need,
// and the optional checks of the issuer RFC and the document date against it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com_error.h"
#include "document/csd_info.h"
#include "stamping/openssl_handles.h"

namespace flnx {

// 0, or E_FAIL with `status` and `message` set (-3 unreadable, -4 RFC differs, -5 date outside the
// validity). `cert` and `info` are replaced once the certificate is read, so a -4 or -5 failure
// hands them over too. With `check` on, a non-empty `rfc` must equal the certificate's RFC and a
// non-empty `documentDate` (YYYY-MM-DDTHH:MM:SS, local time of the process's zone, TZ) must fall
// within the validity. Appends its pieces to `log`.
HResult ReadCsdCertificate(std::string_view path, X509Ptr& cert, CsdInfo& info, std::int32_t& status,
                           std::string& message, bool check, std::string_view rfc, std::string_view documentDate,
                           std::string& log);

// The RFC in the one-line rendering of an x500UniqueIdentifier value: the text before the first
// line break, blank or "/", with the escaped forms of "Ñ" ("\xC3\x91", "\xD1") turned back into
// the letter. The result is UTF-8.
std::string ExtractRfcFromSubject(std::string_view oneLineValue);

}  // namespace flnx
