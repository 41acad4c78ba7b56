/*
 * Builds the Obras de Arte y Antigüedades and Pago en Especie complements from two static
 * descriptors that the shared Build routine runs. Each descriptor refuses a second element of its
 * kind, puts the new element under the live Complemento, declares its prefix, namespace and
 * schema, and maps each positional argument to one attribute by index. The public functions only
 * pack their parameters in that index order.
 */
#include "complements/payroll/obras_arte.h"

#include "document/builder_kit.h"

namespace flnx::complements {
namespace {

using namespace timbrado;
using namespace timbrado::kit;

// The check fails as soon as one obrasarte:obrasarteantiguedades is already in the document, so a
// second SetObrasArte10 adds nothing and reports this text.
constexpr Check kObrasArteChecks[] = {RefuseIfExists(
    "obrasarte:obrasarteantiguedades",
    "(SetObrasArte10) Operacion descartada. Nodo <obrasarte:obrasarteantiguedades> creado previamente")};
// The schema spells the last attribute with an accented letter (UTF-8 here, like all our text).
constexpr Attr kObrasArteAttrs[] = {
    FromArg("TipoBien", 0),         FromArg("OtrosTipoBien", 1),
    FromArg("TituloAdquirido", 2),  FromArg("OtrosTituloAdquirido", 3),
    FromArg("Subtotal", 4),         FromArg("IVA", 5),
    FromArg("FechaAdquisicion", 6), FromArg("Caracter\xC3\xADsticasDeObraoPieza", 7)};
// The declared prefix is obrasarte while the namespace and schema paths end in arteantiguedades.
// The element names used by the check and the prototype carry that same prefix, so changing one of
// them means changing all of them.
constexpr Builder kObrasArte{
    .name = "SetObrasArte10",
    .checks = kObrasArteChecks,
    .prototype = Proto<CfdiPrototype::obrasarte_obrasarteantiguedades>,
    .parent = LiveComplemento,
    .declares = {"obrasarte", "/arteantiguedades",
                 "/sitio_internet/cfd/arteantiguedades/obrasarteantiguedades.xsd"},
    .attributes = kObrasArteAttrs};

constexpr Check kPagoEnEspecieChecks[] = {RefuseIfExists(
    "pagoenespecie:PagoEnEspecie",
    "(SetPagoEnEspecie10) Operacion descartada. Nodo <pagoenespecie:PagoEnEspecie> creado previamente")};
// Indexes 0 to 5 follow the parameter order of SetPagoEnEspecie10, one attribute each.
constexpr Attr kPagoEnEspecieAttrs[] = {FromArg("CvePIC", 0),       FromArg("FolioSolDon", 1),
                                        FromArg("PzaArtNombre", 2), FromArg("PzaArtTecn", 3),
                                        FromArg("PzaArtAProd", 4),  FromArg("PzaArtDim", 5)};
constexpr Builder kPagoEnEspecie{
    .name = "SetPagoEnEspecie10",
    .checks = kPagoEnEspecieChecks,
    .prototype = Proto<CfdiPrototype::pagoenespecie_PagoEnEspecie>,
    .parent = LiveComplemento,
    .declares = {"pagoenespecie", "/pagoenespecie", "/sitio_internet/cfd/pagoenespecie/pagoenespecie.xsd"},
    .attributes = kPagoEnEspecieAttrs};

}  // namespace

void SetObrasArte10(TimbradoBase& doc, std::string_view TipoBien, std::string_view OtrosTipoBien,
                    std::string_view TituloAdquirido, std::string_view OtrosTituloAdquirido,
                    std::string_view Subtotal, std::string_view IVA,
                    std::string_view FechaAdquisicion, std::string_view CaracteristicasDeObraoPieza) {
  // Position i of this list fills the attribute whose FromArg index is i, so the eighth value
  // lands on the accented attribute. Reordering a parameter here moves its value to another
  // attribute.
  Build(doc, kObrasArte,
        {TipoBien, OtrosTipoBien, TituloAdquirido, OtrosTituloAdquirido, Subtotal, IVA,
         FechaAdquisicion, CaracteristicasDeObraoPieza});
}

void SetPagoEnEspecie10(TimbradoBase& doc, std::string_view CvePIC, std::string_view FolioSolDon,
                        std::string_view PzaArtNombre, std::string_view PzaArtTecn,
                        std::string_view PzaArtAProd, std::string_view PzaArtDim) {
  // Same pattern: the six values are matched to kPagoEnEspecieAttrs by position.
  Build(doc, kPagoEnEspecie, {CvePIC, FolioSolDon, PzaArtNombre, PzaArtTecn, PzaArtAProd, PzaArtDim});
}

}  // namespace flnx::complements
