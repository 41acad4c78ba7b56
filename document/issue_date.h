// The issue date of a CFDI 4.0 comprobante, set on its own apart from the other root attributes.
// It takes the head of either kind: a withholding document handed to it is refused (aborted).
#pragma once

#include <string_view>

namespace flnx::timbrado {

class TimbradoBase;

// Sets the root's Fecha (trimmed; an empty date removes it) and keeps the date as given as result
// value 16. The date is not interpreted: "%zt_date" is stored as it stands. A gated document is
// left without even a trace line; a document of another version is aborted without one.
void SetComprobanteFecha(TimbradoBase& doc, std::string_view date);

}  // namespace flnx::timbrado
