// The element prototypes of a Retenciones 2.0 document: one childless copy per element kind the
// builders make, each of the first template element of its qualified name, in record order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace flnx::retenciones {

// X(field, qualified name of the template element it copies), in record order.
#define FLNX_RETENCIONES_PROTOTYPES(X)                                                        \
  X(CfdiRetenRelacionados, "retenciones:CfdiRetenRelacionados")                               \
  X(Emisor, "retenciones:Emisor")                                                             \
  X(Receptor, "retenciones:Receptor")                                                         \
  X(Nacional, "retenciones:Nacional")                                                         \
  X(Extranjero, "retenciones:Extranjero")                                                     \
  X(Periodo, "retenciones:Periodo")                                                           \
  X(Totales, "retenciones:Totales")                                                           \
  X(ImpRetenidos, "retenciones:ImpRetenidos")                                                 \
  X(dividendos_Dividendos, "dividendos:Dividendos")                                           \
  X(dividendos_DividOUtil, "dividendos:DividOUtil")                                           \
  X(dividendos_Remanente, "dividendos:Remanente")                                             \
  X(arrendamientoenfideicomiso_Arrendamientoenfideicomiso,                                    \
    "arrendamientoenfideicomiso:Arrendamientoenfideicomiso")                                  \
  X(enajenaciondeacciones_EnajenaciondeAcciones, "enajenaciondeacciones:EnajenaciondeAcciones") \
  X(fideicomisonoempresarial_Fideicomisonoempresarial,                                        \
    "fideicomisonoempresarial:Fideicomisonoempresarial")                                      \
  X(fideicomisonoempresarial_IngresosOEntradas, "fideicomisonoempresarial:IngresosOEntradas") \
  X(fideicomisonoempresarial_IntegracIngresos, "fideicomisonoempresarial:IntegracIngresos")   \
  X(fideicomisonoempresarial_DeduccOSalidas, "fideicomisonoempresarial:DeduccOSalidas")       \
  X(fideicomisonoempresarial_IntegracEgresos, "fideicomisonoempresarial:IntegracEgresos")     \
  X(fideicomisonoempresarial_RetEfectFideicomiso, "fideicomisonoempresarial:RetEfectFideicomiso") \
  X(intereses_Intereses, "intereses:Intereses")                                               \
  X(intereseshipotecarios_Intereseshipotecarios, "intereseshipotecarios:Intereseshipotecarios") \
  X(operacionesconderivados_Operacionesconderivados,                                          \
    "operacionesconderivados:Operacionesconderivados")                                        \
  X(pagosaextranjeros_Pagosaextranjeros, "pagosaextranjeros:Pagosaextranjeros")               \
  X(pagosaextranjeros_NoBeneficiario, "pagosaextranjeros:NoBeneficiario")                     \
  X(pagosaextranjeros_Beneficiario, "pagosaextranjeros:Beneficiario")                         \
  X(planesderetiro_Planesderetiro, "planesderetiro:Planesderetiro")                           \
  X(planesderetiro11_Planesderetiro, "planesderetiro11:Planesderetiro")                       \
  X(planesderetiro11_AportacionesODepositos, "planesderetiro11:AportacionesODepositos")       \
  X(plataformasTecnologicas_ServiciosPlataformasTecnologicas,                                 \
    "plataformasTecnologicas:ServiciosPlataformasTecnologicas")                               \
  X(plataformasTecnologicas_Servicios, "plataformasTecnologicas:Servicios")                   \
  X(plataformasTecnologicas_DetallesDelServicio, "plataformasTecnologicas:DetallesDelServicio") \
  X(plataformasTecnologicas_ImpuestosTrasladadosdelServicio,                                  \
    "plataformasTecnologicas:ImpuestosTrasladadosdelServicio")                                \
  X(plataformasTecnologicas_ContribucionGubernamental,                                        \
    "plataformasTecnologicas:ContribucionGubernamental")                                      \
  X(plataformasTecnologicas_ComisionDelServicio, "plataformasTecnologicas:ComisionDelServicio") \
  X(premios_Premios, "premios:Premios")                                                       \
  X(sectorfinanciero_SectorFinanciero, "sectorfinanciero:SectorFinanciero")

// One enumerator per X-macro row, in the same order, so each value is its row index:
// CfdiRetenRelacionados is 0, Emisor 1, sectorfinanciero_SectorFinanciero 35.
// RetencionesDocument::Prototype and RetencionesPrototypeSource index their arrays with this
// value. The enum, the Prototypes array and kPrototypeSources therefore line up only as long as
// all three are expanded from this same list. The uint8_t underlying type holds up to 256 rows.
enum class RetencionesPrototype : std::uint8_t {
// Keeps only each row's field name followed by a comma; the qualified name is dropped here and
// used by the source table instead.
#define FLNX_RETENCIONES_PROTOTYPE_ENUM(field, name) field,
  // Expands the whole list inside the enum body, so a row added to the list also adds a name to
  // kPrototypeSources and a slot to Prototypes.
  FLNX_RETENCIONES_PROTOTYPES(FLNX_RETENCIONES_PROTOTYPE_ENUM)
#undef FLNX_RETENCIONES_PROTOTYPE_ENUM
};

// Counts the rows by expanding each one to "+1" after the starting 0. With 36 rows the expression
// becomes 0 +1 +1 … and evaluates to 36. The #undef sits between the expansion and the semicolon,
// and the preprocessor removes it before the expression is parsed.
inline constexpr std::size_t kRetencionesPrototypeCount = 0
#define FLNX_RETENCIONES_PROTOTYPE_COUNT(field, name) +1
    FLNX_RETENCIONES_PROTOTYPES(FLNX_RETENCIONES_PROTOTYPE_COUNT)
#undef FLNX_RETENCIONES_PROTOTYPE_COUNT
    ;
// Stops the build when a row is added or removed without updating this number. A new row also
// needs its element in the template, because TheTemplate throws through Required for any source
// name it cannot find, and InitRetencionesDocument copies one prototype per counted row.
static_assert(kRetencionesPrototypeCount == 36);

}  // namespace flnx::retenciones
