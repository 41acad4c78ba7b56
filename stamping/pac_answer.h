// The PAC's answer to a stamping request: its own attributes (pac, status, warn, id, cbb, modo,
// disp) copied into the results, the PAC's QR picture saved as P.png, the TimbreFiscalDigital
// appended to the document's Complemento, the stamp's values and cadena recorded, and the stamped
// document saved as P.
#pragma once

#include <cstdint>
#include <string_view>

namespace flnx::timbrado {

class TimbradoBase;

// Reads State.SoapResponse. 0 with StampElement set and result code 0; otherwise a negative value
// with result code -12: the answer is not XML ("Respuesta invalida del WS"), has no answer element
// or no stamp (the PAC's status stays the status text), or the document has no Complemento.
std::int32_t LoadTimbraResponse(TimbradoBase& doc, std::string_view outputPath);

// Checks that the appended stamp is a TimbreFiscalDigital 1.1 (else result code -12), records its
// values and its cadena, and saves the stamped document to P. A P that cannot be written keeps
// the result 0, is logged and is added to the WARN value: the stamp exists either way.
std::int32_t ReadTimbreFiscalDigital(TimbradoBase& doc, std::string_view outputPath);

// The cadena original of a TimbreFiscalDigital 1.1: "||1.1|UUID|FechaTimbrado|RfcProvCertif|
// [Leyenda|]SelloCFD|NoCertificadoSAT||", the Leyenda field left out when it is empty.
std::string TfdCadena(std::string_view uuid, std::string_view fechaTimbrado, std::string_view rfcProvCertif,
                      std::string_view leyenda, std::string_view selloCfd, std::string_view noCertificadoSat);

}  // namespace flnx::timbrado
