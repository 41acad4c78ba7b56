// Saving the cadena: the stamping road up to the cadena original, without key, seal or PAC. The
// caller's certificate number and certificate go into the document, which is cleaned up,
// validated and transformed; then P.cadena (the cadena's UTF-8 bytes), P.digest (their SHA-256,
// 32 raw bytes) and P (the document's XML with its declaration) are written. Any failure leaves
// its status text in P.error.
#pragma once

#include <string_view>

namespace flnx::timbrado {

class TimbradoBase;

// Returns nothing: the outcome is read with GetValue (1 the result code's name, 2 the status
// text, 5 the cadena). A file that cannot be written is a failure of its own: it is logged in
// place of its "Saved" line and ends the run with FLNX_ERROR_NOFILE and P.error; the other files
// are still written.
void SaveCadena(TimbradoBase& doc, std::string_view path, std::string_view noCertificado,
                std::string_view certificado);

}  // namespace flnx::timbrado
