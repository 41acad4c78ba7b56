// Impuestos Locales 1.0: the local taxes of a CFDI 4.0 comprobante. One root per document with the
// caller's two totals (not compared with the taxes added), then withheld and transferred local
// taxes in any order of calls; inside the root every withheld tax stands before every transferred
// one. A withholding document is refused.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

void SetImpuestosLocales10(timbrado::TimbradoBase& doc, std::string_view TotaldeTraslados,
                           std::string_view TotaldeRetenciones);
void ImpLocal10AddRetencionesLocales(timbrado::TimbradoBase& doc, std::string_view ImpLocRetenido,
                                     std::string_view TasadeRetencion, std::string_view Importe);
void ImpLocal10AddTrasladosLocales(timbrado::TimbradoBase& doc, std::string_view ImpLocTrasladado,
                                   std::string_view TasadeTraslado, std::string_view Importe);

}  // namespace flnx::complements
