// Leyendas Fiscales 1.0: fiscal legends on a CFDI 4.0 comprobante, written in one call, either ten
// legend slots (a slot with three empty values is skipped) or one legend. One complement per
// document, whichever form made it. A withholding document is refused.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

// Ten triples of disposicionFiscal, norma and textoLeyenda, slot by slot.
void SetLeyendasFiscales10Full(
    timbrado::TimbradoBase& doc, std::string_view disposicionFiscal1, std::string_view norma1,
    std::string_view textoLeyenda1, std::string_view disposicionFiscal2, std::string_view norma2,
    std::string_view textoLeyenda2, std::string_view disposicionFiscal3, std::string_view norma3,
    std::string_view textoLeyenda3, std::string_view disposicionFiscal4, std::string_view norma4,
    std::string_view textoLeyenda4, std::string_view disposicionFiscal5, std::string_view norma5,
    std::string_view textoLeyenda5, std::string_view disposicionFiscal6, std::string_view norma6,
    std::string_view textoLeyenda6, std::string_view disposicionFiscal7, std::string_view norma7,
    std::string_view textoLeyenda7, std::string_view disposicionFiscal8, std::string_view norma8,
    std::string_view textoLeyenda8, std::string_view disposicionFiscal9, std::string_view norma9,
    std::string_view textoLeyenda9, std::string_view disposicionFiscal10, std::string_view norma10,
    std::string_view textoLeyenda10);
// Traced as SetleyendasFisc10; the legend is made whatever its values.
void SetleyendasFisc10(timbrado::TimbradoBase& doc, std::string_view disposicionFiscal,
                       std::string_view norma, std::string_view textoLeyenda);

}  // namespace flnx::complements
