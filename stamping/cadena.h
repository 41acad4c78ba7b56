// The cadena original of a document: the SAT's stylesheet of its kind (1025 for CFDI 4.0, 1026
// for Retenciones 2.0) applied to the validated copy, through its build-time translation
// (stamping/compiled_cadena.h). The stylesheet is still loaded from the XML layer's process-wide
// cache, so its loading lines are written on every call and a missing one fails as before.
#pragma once

#include "platform/com_error.h"

namespace flnx::timbrado {

class TimbradoBase;

// 0 with State.CadenaOriginal set. E_FAIL with nothing changed on a refused document (result code
// -1); E_FAIL with result code -2 and "Unable load transform" when the stylesheet is not there,
// or "Unable to transform xml" when the transformation fails or gives no text (the cadena is then
// empty).
HResult TransformCadenaOriginal(TimbradoBase& doc);

}  // namespace flnx::timbrado
