// Obras de Arte y Antigüedades 1.0 and Pago en Especie 1.0: two single-element complements of a
// CFDI 4.0 comprobante, for the sale of a work of art or an antique and for a donation paid in
// kind. Each once per document, with all its attributes in one call. A withholding document is
// refused.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

// The last value fills the attribute "CaracterísticasDeObraoPieza".
void SetObrasArte10(timbrado::TimbradoBase& doc, std::string_view TipoBien,
                    std::string_view OtrosTipoBien, std::string_view TituloAdquirido,
                    std::string_view OtrosTituloAdquirido, std::string_view Subtotal,
                    std::string_view IVA, std::string_view FechaAdquisicion,
                    std::string_view CaracteristicasDeObraoPieza);
void SetPagoEnEspecie10(timbrado::TimbradoBase& doc, std::string_view CvePIC,
                        std::string_view FolioSolDon, std::string_view PzaArtNombre,
                        std::string_view PzaArtTecn, std::string_view PzaArtAProd,
                        std::string_view PzaArtDim);

}  // namespace flnx::complements
