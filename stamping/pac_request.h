// The PAC stamping call of a sealed document: the PAC account and the demo switch read from the
// document, the operation, namespace and service path by document kind and brand, the SOAP 1.1
// request around the sealed document (without Addenda and TimbreFiscalDigital), the post, the
// reading of the answer, and the QR images of the stamped document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com_error.h"

namespace flnx::timbrado {

class TimbradoBase;

// What the PAC receives in front of the document, and what the stamped XML begins with.
inline constexpr std::string_view kUtf8XmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Runs the call for the output path P and returns the document's result code: 0 once the PAC's
// TimbreFiscalDigital is in the document; -16 without a PAC user, -15 when the request cannot be
// built, -10/-11 from the transport, -12 from the answer. After a stamp, P.bmp and P.jpg are made
// from the verification address; their failures are only logged.
std::int32_t Timbra(TimbradoBase& doc, std::string_view outputPath, bool useHttps);

// Removes the TimbreFiscalDigital from the working document for good, then fills
// State.SoapRequest with the request for `operation` in namespace `ns`, made from a reloaded copy
// of the document root without its Addenda. E_FAIL with result code -15 and its status text when
// the copy does not load or the text cannot be made.
HResult PrepareTimbraSoap(TimbradoBase& doc, std::string_view operation, std::string_view ns);

// The request text itself: `documentText` (the document root's markup) follows the UTF-8 XML
// declaration inside one CDATA section, split wherever it holds "]]>"; the user is character data.
std::string TimbraSoapText(std::string_view ns, std::string_view operation, std::string_view pacUser,
                           std::string_view documentText);

}  // namespace flnx::timbrado
