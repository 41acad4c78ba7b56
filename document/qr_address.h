// The address a stamped document's QR code leads to: the SAT's verification page of the
// document's kind with the document's identifying data as query parameters.
#pragma once

#include <string>

#include "platform/com_error.h"

namespace flnx::timbrado {

class TimbradoBase;

// 0 with the whole address in `address`; E_FAIL, `address` untouched, when the document's
// version does not belong to its kind, or when the document lacks what the address needs (an
// element read, a total that is a number, a seal of at least 8 characters). Values go in as they
// stand except "&", written "%26" so that a value cannot split the query. Writes no log line.
HResult BuildQrVerificationUrl(const TimbradoBase& doc, std::string& address);

}  // namespace flnx::timbrado
