// The CFDI 4.0 document object behind a document handle: the common head followed by what the
// builders need to create elements without naming namespaces or fixed attributes themselves:
// the prototypes, a few template elements kept by reference, and one cursor per repeatable level.
// Every tail field is a node of the head's Dom (or null); none owns anything.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "document/cfdi_prototypes.h"
#include "document/timbrado_base.h"

namespace flnx::timbrado {

// The repeatable levels: each cursor designates the element of that level the builders added
// last, so the builders of the level below know where to add.
#define FLNX_CFDI_CURSORS(X)                                                                      \
  X(CurrentConcepto) X(CurrentConceptoImpuestos) X(CurrentComplementoConcepto)                    \
  X(CurrentCfdiRelacionados) X(CurrentNomina12) X(CurrentEccConcepto) X(CurrentConsumoConcepto)   \
  X(CurrentGcehErogacion) X(CurrentGcehActividades) X(CurrentGcehSubActividades)                  \
  X(CurrentGcehCentroCostos) X(CurrentGcehYacimientos) X(CurrentCceDestinatario)                  \
  X(CurrentCceMercancia) X(CurrentDecretoRenovVehicular) X(CurrentIneEntidad) X(CurrentPago20Pago) \
  X(CurrentPago20DoctoRelacionado) X(CurrentCartaPorte30Mercancia) X(CurrentCartaPorte30Carro)    \
  X(CurrentCartaPorte30TiposFigura) X(CurrentCartaPorte31Mercancia) X(CurrentCartaPorte31Carro)   \
  X(CurrentCartaPorte31TiposFigura) X(CurrentDetallistaLineItem)

class CfdiDocument : public TimbradoBase {
 public:
  static constexpr std::int32_t kKind = kKindCfdi;

  // A childless copy of the template's first element of the prototype's name; made on first use.
  const xml::Node& Prototype(CfdiPrototype p);

  // The prototypes made so far.
  std::array<xml::Node, kCfdiPrototypeCount> Prototypes;

  // The live cfdi:Conceptos.
  xml::Node Conceptos;
  // The template's cfdi:Retenciones and cfdi:Traslados (detached, each still holding its sample
  // child) and a childless copy of cfdi:Impuestos, until the document-level tax builders replace
  // each by the live element they insert.
  xml::Node DocumentRetenciones;
  xml::Node DocumentTraslados;
  xml::Node DocumentImpuestos;
  // The template's implocal:ImpuestosLocales, detached, with its two sample children.
  xml::Node ImpuestosLocales;

#define FLNX_CURSOR_MEMBER(name) xml::Node name;
  FLNX_CFDI_CURSORS(FLNX_CURSOR_MEMBER)
#undef FLNX_CURSOR_MEMBER
};

// Returns a document to the cleared state: every element reference of the head and every tail
// field null, the DOM released.
void ClearCfdiObject(CfdiDocument& doc);
// Builds the head, checks the version, loads the template, takes the prototypes and detaches the
// optional parts. A version other than "4.0" leaves a refused document (result code -1, no DOM).
CfdiDocument& InitCfdiDocument(CfdiDocument& doc, std::int32_t brandCode, std::string_view version,
                               std::string_view logPath);
// Writes "Free|Workflow", releases the tail and tears the head down; the caller frees the memory.
void FreeCfdiDocument(CfdiDocument& doc);

}  // namespace flnx::timbrado
