// The element prototypes of a CFDI 4.0 document: one childless copy per element kind the builders
// make (one per role where a kind serves several), each of the first template element of its
// qualified name. Core prototypes go by their local names, complement prototypes by prefix and
// local name; a role is the last part of the name (cce20_Domicilio_Emisor).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace flnx::timbrado {

// X(field, qualified name of the template element it copies), in record order.
#define FLNX_CFDI_PROTOTYPES(X) \
  /* CFDI 4.0 core */ \
  X(Concepto, "cfdi:Concepto") \
  X(InformacionAduanera, "cfdi:InformacionAduanera") \
  X(CuentaPredial, "cfdi:CuentaPredial") \
  X(Parte, "cfdi:Parte") \
  X(Retencion, "cfdi:Retencion") \
  X(Traslado, "cfdi:Traslado") \
  X(InformacionGlobal, "cfdi:InformacionGlobal") \
  X(ACuentaTerceros, "cfdi:ACuentaTerceros") \
  X(CfdiRelacionados, "cfdi:CfdiRelacionados") \
  X(CfdiRelacionado, "cfdi:CfdiRelacionado") \
  X(ConceptoImpuestos, "cfdi:Impuestos") \
  X(ComplementoConcepto, "cfdi:ComplementoConcepto") \
  /* Instituciones Educativas, Venta de Vehiculos */ \
  X(iedu_instEducativas, "iedu:instEducativas") \
  X(ventavehiculos_VentaVehiculos, "ventavehiculos:VentaVehiculos") \
  X(ventavehiculos_InformacionAduanera, "ventavehiculos:InformacionAduanera") \
  /* Impuestos Locales */ \
  X(implocal_RetencionesLocales, "implocal:RetencionesLocales") \
  X(implocal_TrasladosLocales, "implocal:TrasladosLocales") \
  /* Nomina 1.2 */ \
  X(nomina12_Nomina, "nomina12:Nomina") \
  X(nomina12_Emisor, "nomina12:Emisor") \
  X(nomina12_EntidadSNCF, "nomina12:EntidadSNCF") \
  X(nomina12_Receptor, "nomina12:Receptor") \
  X(nomina12_SubContratacion, "nomina12:SubContratacion") \
  X(nomina12_Percepciones, "nomina12:Percepciones") \
  X(nomina12_Percepcion, "nomina12:Percepcion") \
  X(nomina12_AccionesOTitulos, "nomina12:AccionesOTitulos") \
  X(nomina12_HorasExtra, "nomina12:HorasExtra") \
  X(nomina12_JubilacionPensionRetiro, "nomina12:JubilacionPensionRetiro") \
  X(nomina12_SeparacionIndemnizacion, "nomina12:SeparacionIndemnizacion") \
  X(nomina12_Deducciones, "nomina12:Deducciones") \
  X(nomina12_Deduccion, "nomina12:Deduccion") \
  X(nomina12_OtrosPagos, "nomina12:OtrosPagos") \
  X(nomina12_OtroPago, "nomina12:OtroPago") \
  X(nomina12_SubsidioAlEmpleo, "nomina12:SubsidioAlEmpleo") \
  X(nomina12_CompensacionSaldosAFavor, "nomina12:CompensacionSaldosAFavor") \
  X(nomina12_Incapacidades, "nomina12:Incapacidades") \
  X(nomina12_Incapacidad, "nomina12:Incapacidad") \
  /* Estado de Cuenta de Combustibles 1.2 */ \
  X(ecc12_EstadoDeCuentaCombustible, "ecc12:EstadoDeCuentaCombustible") \
  X(ecc12_Conceptos, "ecc12:Conceptos") \
  X(ecc12_ConceptoEstadoDeCuentaCombustible, "ecc12:ConceptoEstadoDeCuentaCombustible") \
  X(ecc12_Traslados, "ecc12:Traslados") \
  X(ecc12_Traslado, "ecc12:Traslado") \
  /* Certificado de Destruccion 1.0 */ \
  X(destruccion_certificadodedestruccion, "destruccion:certificadodedestruccion") \
  X(destruccion_VehiculoDestruido, "destruccion:VehiculoDestruido") \
  X(destruccion_InformacionAduanera, "destruccion:InformacionAduanera") \
  /* Gastos Hidrocarburos 1.0 */ \
  X(gceh_GastosHidrocarburos, "gceh:GastosHidrocarburos") \
  X(gceh_Erogacion, "gceh:Erogacion") \
  X(gceh_DocumentoRelacionado, "gceh:DocumentoRelacionado") \
  X(gceh_Actividades, "gceh:Actividades") \
  X(gceh_SubActividades, "gceh:SubActividades") \
  X(gceh_Tareas, "gceh:Tareas") \
  X(gceh_CentroCostos, "gceh:CentroCostos") \
  X(gceh_Yacimientos, "gceh:Yacimientos") \
  X(gceh_Pozos, "gceh:Pozos") \
  /* Ingresos Hidrocarburos 1.0 */ \
  X(ieeh_IngresosHidrocarburos, "ieeh:IngresosHidrocarburos") \
  X(ieeh_DocumentoRelacionado, "ieeh:DocumentoRelacionado") \
  /* Consumo de Combustibles 1.1 */ \
  X(consumodecombustibles11_ConsumoDeCombustibles, "consumodecombustibles11:ConsumoDeCombustibles") \
  X(consumodecombustibles11_Conceptos, "consumodecombustibles11:Conceptos") \
  X(consumodecombustibles11_ConceptoConsumoDeCombustibles, "consumodecombustibles11:ConceptoConsumoDeCombustibles") \
  X(consumodecombustibles11_Determinados, "consumodecombustibles11:Determinados") \
  X(consumodecombustibles11_Determinado, "consumodecombustibles11:Determinado") \
  /* Notarios Publicos 1.0 */ \
  X(notariospublicos_NotariosPublicos, "notariospublicos:NotariosPublicos") \
  X(notariospublicos_DescInmuebles, "notariospublicos:DescInmuebles") \
  X(notariospublicos_DescInmueble, "notariospublicos:DescInmueble") \
  X(notariospublicos_DatosOperacion, "notariospublicos:DatosOperacion") \
  X(notariospublicos_DatosNotario, "notariospublicos:DatosNotario") \
  X(notariospublicos_DatosEnajenante, "notariospublicos:DatosEnajenante") \
  X(notariospublicos_DatosUnEnajenante, "notariospublicos:DatosUnEnajenante") \
  X(notariospublicos_DatosEnajenantesCopSC, "notariospublicos:DatosEnajenantesCopSC") \
  X(notariospublicos_DatosEnajenanteCopSC, "notariospublicos:DatosEnajenanteCopSC") \
  X(notariospublicos_DatosAdquiriente, "notariospublicos:DatosAdquiriente") \
  X(notariospublicos_DatosUnAdquiriente, "notariospublicos:DatosUnAdquiriente") \
  X(notariospublicos_DatosAdquirientesCopSC, "notariospublicos:DatosAdquirientesCopSC") \
  X(notariospublicos_DatosAdquirienteCopSC, "notariospublicos:DatosAdquirienteCopSC") \
  /* Comercio Exterior 2.0 */ \
  X(cce20_ComercioExterior, "cce20:ComercioExterior") \
  X(cce20_Emisor, "cce20:Emisor") \
  X(cce20_Domicilio_Emisor, "cce20:Domicilio") \
  X(cce20_Propietario, "cce20:Propietario") \
  X(cce20_Receptor, "cce20:Receptor") \
  X(cce20_Domicilio_Receptor, "cce20:Domicilio") \
  X(cce20_Destinatario, "cce20:Destinatario") \
  X(cce20_Domicilio_Destinatario, "cce20:Domicilio") \
  X(cce20_Mercancias, "cce20:Mercancias") \
  X(cce20_Mercancia, "cce20:Mercancia") \
  X(cce20_DescripcionesEspecificas, "cce20:DescripcionesEspecificas") \
  /* Renovacion y Sustitucion de Vehiculos 1.0 */ \
  X(decreto_renovacionysustitucionvehiculos, "decreto:renovacionysustitucionvehiculos") \
  X(decreto_DecretoRenovVehicular, "decreto:DecretoRenovVehicular") \
  X(decreto_VehiculosUsadosEnajenadoPermAlFab, "decreto:VehiculosUsadosEnajenadoPermAlFab") \
  X(decreto_VehiculoNuvoSemEnajenadoFabAlPerm_Renov, "decreto:VehiculoNuvoSemEnajenadoFabAlPerm") \
  X(decreto_DecretoSustitVehicular, "decreto:DecretoSustitVehicular") \
  X(decreto_VehiculoUsadoEnajenadoPermAlFab, "decreto:VehiculoUsadoEnajenadoPermAlFab") \
  X(decreto_VehiculoNuvoSemEnajenadoFabAlPerm_Sustit, "decreto:VehiculoNuvoSemEnajenadoFabAlPerm") \
  /* INE 1.1 */ \
  X(ine_INE, "ine:INE") \
  X(ine_Entidad, "ine:Entidad") \
  X(ine_Contabilidad, "ine:Contabilidad") \
  /* Pagos 2.0 */ \
  X(pago20_Pagos, "pago20:Pagos") \
  X(pago20_Totales, "pago20:Totales") \
  X(pago20_Pago, "pago20:Pago") \
  X(pago20_DoctoRelacionado, "pago20:DoctoRelacionado") \
  X(pago20_ImpuestosDR, "pago20:ImpuestosDR") \
  X(pago20_RetencionesDR, "pago20:RetencionesDR") \
  X(pago20_RetencionDR, "pago20:RetencionDR") \
  X(pago20_TrasladosDR, "pago20:TrasladosDR") \
  X(pago20_TrasladoDR, "pago20:TrasladoDR") \
  X(pago20_ImpuestosP, "pago20:ImpuestosP") \
  X(pago20_RetencionesP, "pago20:RetencionesP") \
  X(pago20_RetencionP, "pago20:RetencionP") \
  X(pago20_TrasladosP, "pago20:TrasladosP") \
  X(pago20_TrasladoP, "pago20:TrasladoP") \
  /* Carta Porte 3.0 */ \
  X(cartaporte30_CartaPorte, "cartaporte30:CartaPorte") \
  X(cartaporte30_Ubicaciones, "cartaporte30:Ubicaciones") \
  X(cartaporte30_Ubicacion, "cartaporte30:Ubicacion") \
  X(cartaporte30_Domicilio_Ubicacion, "cartaporte30:Domicilio") \
  X(cartaporte30_Mercancias, "cartaporte30:Mercancias") \
  X(cartaporte30_Mercancia, "cartaporte30:Mercancia") \
  X(cartaporte30_DocumentacionAduanera, "cartaporte30:DocumentacionAduanera") \
  X(cartaporte30_GuiasIdentificacion, "cartaporte30:GuiasIdentificacion") \
  X(cartaporte30_CantidadTransporta, "cartaporte30:CantidadTransporta") \
  X(cartaporte30_DetalleMercancia, "cartaporte30:DetalleMercancia") \
  X(cartaporte30_Autotransporte, "cartaporte30:Autotransporte") \
  X(cartaporte30_IdentificacionVehicular, "cartaporte30:IdentificacionVehicular") \
  X(cartaporte30_Seguros, "cartaporte30:Seguros") \
  X(cartaporte30_Remolques, "cartaporte30:Remolques") \
  X(cartaporte30_Remolque, "cartaporte30:Remolque") \
  X(cartaporte30_TransporteMaritimo, "cartaporte30:TransporteMaritimo") \
  X(cartaporte30_Contenedor_Maritimo, "cartaporte30:Contenedor") \
  X(cartaporte30_RemolquesCCP, "cartaporte30:RemolquesCCP") \
  X(cartaporte30_RemolqueCCP, "cartaporte30:RemolqueCCP") \
  X(cartaporte30_TransporteAereo, "cartaporte30:TransporteAereo") \
  X(cartaporte30_TransporteFerroviario, "cartaporte30:TransporteFerroviario") \
  X(cartaporte30_DerechosDePaso, "cartaporte30:DerechosDePaso") \
  X(cartaporte30_Carro, "cartaporte30:Carro") \
  X(cartaporte30_Contenedor_Carro, "cartaporte30:Contenedor") \
  X(cartaporte30_FiguraTransporte, "cartaporte30:FiguraTransporte") \
  X(cartaporte30_TiposFigura, "cartaporte30:TiposFigura") \
  X(cartaporte30_PartesTransporte, "cartaporte30:PartesTransporte") \
  X(cartaporte30_Domicilio_TiposFigura, "cartaporte30:Domicilio") \
  /* Carta Porte 3.1 */ \
  X(cartaporte31_CartaPorte, "cartaporte31:CartaPorte") \
  X(cartaporte31_RegimenesAduaneros, "cartaporte31:RegimenesAduaneros") \
  X(cartaporte31_RegimenAduaneroCCP, "cartaporte31:RegimenAduaneroCCP") \
  X(cartaporte31_Ubicaciones, "cartaporte31:Ubicaciones") \
  X(cartaporte31_Ubicacion, "cartaporte31:Ubicacion") \
  X(cartaporte31_Domicilio_Ubicacion, "cartaporte31:Domicilio") \
  X(cartaporte31_Mercancias, "cartaporte31:Mercancias") \
  X(cartaporte31_Mercancia, "cartaporte31:Mercancia") \
  X(cartaporte31_DocumentacionAduanera, "cartaporte31:DocumentacionAduanera") \
  X(cartaporte31_GuiasIdentificacion, "cartaporte31:GuiasIdentificacion") \
  X(cartaporte31_CantidadTransporta, "cartaporte31:CantidadTransporta") \
  X(cartaporte31_DetalleMercancia, "cartaporte31:DetalleMercancia") \
  X(cartaporte31_Autotransporte, "cartaporte31:Autotransporte") \
  X(cartaporte31_IdentificacionVehicular, "cartaporte31:IdentificacionVehicular") \
  X(cartaporte31_Seguros, "cartaporte31:Seguros") \
  X(cartaporte31_Remolques, "cartaporte31:Remolques") \
  X(cartaporte31_Remolque, "cartaporte31:Remolque") \
  X(cartaporte31_TransporteMaritimo, "cartaporte31:TransporteMaritimo") \
  X(cartaporte31_Contenedor_Maritimo, "cartaporte31:Contenedor") \
  X(cartaporte31_RemolquesCCP, "cartaporte31:RemolquesCCP") \
  X(cartaporte31_RemolqueCCP, "cartaporte31:RemolqueCCP") \
  X(cartaporte31_TransporteAereo, "cartaporte31:TransporteAereo") \
  X(cartaporte31_TransporteFerroviario, "cartaporte31:TransporteFerroviario") \
  X(cartaporte31_DerechosDePaso, "cartaporte31:DerechosDePaso") \
  X(cartaporte31_Carro, "cartaporte31:Carro") \
  X(cartaporte31_Contenedor_Carro, "cartaporte31:Contenedor") \
  X(cartaporte31_FiguraTransporte, "cartaporte31:FiguraTransporte") \
  X(cartaporte31_TiposFigura, "cartaporte31:TiposFigura") \
  X(cartaporte31_PartesTransporte, "cartaporte31:PartesTransporte") \
  X(cartaporte31_Domicilio_TiposFigura, "cartaporte31:Domicilio") \
  /* Detallista */ \
  X(detallista_detallista, "detallista:detallista") \
  X(detallista_requestForPaymentIdentification, "detallista:requestForPaymentIdentification") \
  X(detallista_entityType, "detallista:entityType") \
  X(detallista_specialInstruction, "detallista:specialInstruction") \
  X(detallista_text, "detallista:text") \
  X(detallista_orderIdentification, "detallista:orderIdentification") \
  X(detallista_referenceIdentification, "detallista:referenceIdentification") \
  X(detallista_ReferenceDate, "detallista:ReferenceDate") \
  X(detallista_AdditionalInformation, "detallista:AdditionalInformation") \
  X(detallista_DeliveryNote, "detallista:DeliveryNote") \
  X(detallista_buyer, "detallista:buyer") \
  X(detallista_gln, "detallista:gln") \
  X(detallista_contactInformation, "detallista:contactInformation") \
  X(detallista_personOrDepartmentName, "detallista:personOrDepartmentName") \
  X(detallista_seller, "detallista:seller") \
  X(detallista_alternatePartyIdentification, "detallista:alternatePartyIdentification") \
  X(detallista_shipTo, "detallista:shipTo") \
  X(detallista_nameAndAddress, "detallista:nameAndAddress") \
  X(detallista_name, "detallista:name") \
  X(detallista_streetAddressOne, "detallista:streetAddressOne") \
  X(detallista_city, "detallista:city") \
  X(detallista_postalCode, "detallista:postalCode") \
  X(detallista_InvoiceCreator, "detallista:InvoiceCreator") \
  X(detallista_Customs, "detallista:Customs") \
  X(detallista_currency, "detallista:currency") \
  X(detallista_currencyFunction, "detallista:currencyFunction") \
  X(detallista_rateOfChange, "detallista:rateOfChange") \
  X(detallista_paymentTerms, "detallista:paymentTerms") \
  X(detallista_netPayment, "detallista:netPayment") \
  X(detallista_paymentTimePeriod, "detallista:paymentTimePeriod") \
  X(detallista_timePeriodDue, "detallista:timePeriodDue") \
  X(detallista_value, "detallista:value") \
  X(detallista_discountPayment, "detallista:discountPayment") \
  X(detallista_percentage, "detallista:percentage") \
  X(detallista_shipmentDetail, "detallista:shipmentDetail") \
  X(detallista_allowanceCharge, "detallista:allowanceCharge") \
  X(detallista_specialServicesType, "detallista:specialServicesType") \
  X(detallista_monetaryAmountOrPercentage, "detallista:monetaryAmountOrPercentage") \
  X(detallista_rate, "detallista:rate") \
  X(detallista_lineItem, "detallista:lineItem") \
  X(detallista_tradeItemIdentification, "detallista:tradeItemIdentification") \
  X(detallista_gtin, "detallista:gtin") \
  X(detallista_alternateTradeItemIdentification, "detallista:alternateTradeItemIdentification") \
  X(detallista_tradeItemDescriptionInformation, "detallista:tradeItemDescriptionInformation") \
  X(detallista_longText, "detallista:longText") \
  X(detallista_invoicedQuantity, "detallista:invoicedQuantity") \
  X(detallista_aditionalQuantity, "detallista:aditionalQuantity") \
  X(detallista_grossPrice, "detallista:grossPrice") \
  X(detallista_Amount, "detallista:Amount") \
  X(detallista_netPrice, "detallista:netPrice") \
  X(detallista_LogisticUnits, "detallista:LogisticUnits") \
  X(detallista_serialShippingContainerCode, "detallista:serialShippingContainerCode") \
  X(detallista_palletInformation, "detallista:palletInformation") \
  X(detallista_palletQuantity, "detallista:palletQuantity") \
  X(detallista_description, "detallista:description") \
  X(detallista_transport, "detallista:transport") \
  X(detallista_methodOfPayment, "detallista:methodOfPayment") \
  X(detallista_extendedAttributes, "detallista:extendedAttributes") \
  X(detallista_lotNumber, "detallista:lotNumber") \
  X(detallista_percentagePerUnit, "detallista:percentagePerUnit") \
  X(detallista_ratePerUnit, "detallista:ratePerUnit") \
  X(detallista_amountPerUnit, "detallista:amountPerUnit") \
  X(detallista_tradeItemTaxInformation, "detallista:tradeItemTaxInformation") \
  X(detallista_taxTypeDescription, "detallista:taxTypeDescription") \
  X(detallista_referenceNumber, "detallista:referenceNumber") \
  X(detallista_tradeItemTaxAmount, "detallista:tradeItemTaxAmount") \
  X(detallista_taxPercentage, "detallista:taxPercentage") \
  X(detallista_taxAmount, "detallista:taxAmount") \
  X(detallista_taxCategory, "detallista:taxCategory") \
  X(detallista_totalLineAmount, "detallista:totalLineAmount") \
  X(detallista_grossAmount, "detallista:grossAmount") \
  X(detallista_netAmount, "detallista:netAmount") \
  X(detallista_totalAmount, "detallista:totalAmount") \
  X(detallista_TotalAllowanceCharge, "detallista:TotalAllowanceCharge") \
  /* Registro Fiscal, Obras de Arte, Donatarias, Turista Pasajero Extranjero, Divisas, Leyendas Fiscales, PFintegranteCoordinado, Pago en Especie, Vales de Despensa, Aerolineas, Vehiculo Usado, Servicio Parcial de Construccion */ \
  X(registrofiscal_CFDIRegistroFiscal, "registrofiscal:CFDIRegistroFiscal") \
  X(obrasarte_obrasarteantiguedades, "obrasarte:obrasarteantiguedades") \
  X(donat_Donatarias, "donat:Donatarias") \
  X(tpe_TuristaPasajeroExtranjero, "tpe:TuristaPasajeroExtranjero") \
  X(tpe_datosTransito, "tpe:datosTransito") \
  X(divisas_Divisas, "divisas:Divisas") \
  X(leyendasFisc_LeyendasFiscales, "leyendasFisc:LeyendasFiscales") \
  X(leyendasFisc_Leyenda, "leyendasFisc:Leyenda") \
  X(pfic_PFintegranteCoordinado, "pfic:PFintegranteCoordinado") \
  X(pagoenespecie_PagoEnEspecie, "pagoenespecie:PagoEnEspecie") \
  X(valesdedespensa_ValesDeDespensa, "valesdedespensa:ValesDeDespensa") \
  X(valesdedespensa_Conceptos, "valesdedespensa:Conceptos") \
  X(valesdedespensa_Concepto, "valesdedespensa:Concepto") \
  X(aerolineas_Aerolineas, "aerolineas:Aerolineas") \
  X(aerolineas_OtrosCargos, "aerolineas:OtrosCargos") \
  X(aerolineas_Cargo, "aerolineas:Cargo") \
  X(vehiculousado_VehiculoUsado, "vehiculousado:VehiculoUsado") \
  X(vehiculousado_InformacionAduanera, "vehiculousado:InformacionAduanera") \
  X(servicioparcial_parcialesconstruccion, "servicioparcial:parcialesconstruccion") \
  X(servicioparcial_Inmueble, "servicioparcial:Inmueble")
// One enumerator per row of FLNX_CFDI_PROTOTYPES, used as an index: CfdiDocument::Prototype,
// CfdiPrototypeSource and the template's source table all cast it to std::size_t and read the slot
// of that position. Rows sharing a qualified name, such as the three cce20:Domicilio roles or the
// two decreto:VehiculoNuvoSemEnajenadoFabAlPerm roles, still get separate enumerators and slots.
// Their sources are the same element, because the template index keeps only the first element of
// each name (try_emplace). Each role is still imported on its own the first time it is asked for.
enum class CfdiPrototype : std::uint16_t {
// Each row becomes its field name and a comma, and the enum accepts the trailing comma after the
// last row. The enumerators take consecutive values from zero in row order: Concepto is 0,
// InformacionAduanera 1, CuentaPredial 2, and so on. cfdi_document.cpp expands the same list into
// its name array, so enumerator n and source name n always come from one row. Moving or inserting
// a row renumbers every enumerator after it, but never separates an enumerator from its name.
#define FLNX_PROTOTYPE_ENUM(field, name) field,
  // A new row also needs its qualified name in the template. The template build runs Required on
  // every source name when the template is first used, and a name it cannot find throws a ComError
  // ("template element missing: …"). That throw escapes TheTemplate() before any document gets a
  // DOM. A row placed outside the comment-marked family blocks still works, since only its
  // position matters, not the block it sits in.
  FLNX_CFDI_PROTOTYPES(FLNX_PROTOTYPE_ENUM)
#undef FLNX_PROTOTYPE_ENUM
};

// Counts the rows by expanding each one to "+1" after the leading 0; a list of three rows gives 0
// +1 +1 +1 = 3. Because the enumerators run from 0 without gaps, every one of them is below this
// count, so indexing by static_cast<std::size_t>(p) stays inside any array of this size. It sizes
// CfdiDocument::Prototypes and the shared template's prototypeSources, and it bounds the loop that
// fills that second array. It equals the length of the source-name array as well, since all three
// come from one list. ReleaseTail nulls every one of these slots, so the next Prototype call
// re-imports from the shared template if a DOM is present.
inline constexpr std::size_t kCfdiPrototypeCount = 0
#define FLNX_PROTOTYPE_COUNT(field, name) +1
    FLNX_CFDI_PROTOTYPES(FLNX_PROTOTYPE_COUNT)
#undef FLNX_PROTOTYPE_COUNT
    ;

// The qualified name of the template element a prototype copies.
std::string_view CfdiPrototypeSource(CfdiPrototype prototype);

}  // namespace flnx::timbrado
