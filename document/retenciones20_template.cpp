/*
 * Supplies the withholding 2.0 template as one fixed literal. The TemplateRoot wrapper holds the
 * retenciones:Retenciones root with its namespace, schema location and Version="2.0". The root
 * holds an empty sample of each direct part: related documents, Emisor, Receptor, Nacional,
 * Extranjero, Periodo, Totales and ImpRetenidos. Complemento then carries a TimbreFiscalDigital
 * whose stamp attributes are placeholders, followed by one root per supported complement with its
 * nested child samples, and the Addenda comes last. The two Planes de Retiro roots share the local
 * name Planesderetiro under different prefixes, so a lookup by qualified name keeps them apart.
 */
#include "document/templates.h"

namespace flnx::timbrado {
namespace {

// The Planes de Retiro 1.1 sample names the 1.0 namespace in its schema location; complement
// roots lose that attribute when a builder inserts them, so no document carries it.
constexpr const char kRetenciones20Template[] =
    "<TemplateRoot>"
    "  <retenciones:Retenciones xmlns:retenciones=\"http://www.sat.gob.mx/esquemas/retencionpago/2\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/2 http://www.sat.gob.mx/esquemas/retencionpago/2/retencionpagov2.xsd\" Version=\"2.0\" >"
    "    <retenciones:CfdiRetenRelacionados/>"
    "    <retenciones:Emisor/>"
    "    <retenciones:Receptor/>"
    "    <retenciones:Nacional/>"
    "    <retenciones:Extranjero/>"
    "    <retenciones:Periodo/>"
    "    <retenciones:Totales/>"
    "    <retenciones:ImpRetenidos/>"
    "    <retenciones:Complemento>"
    "      <tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" xsi:schemaLocation=\"http://www.sat.gob.mx/TimbreFiscalDigital http://www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/TimbreFiscalDigitalv11.xsd\" Version=\"1.1\" UUID=\"00000000-0000-0000-0000-000000000000\" FechaTimbrado=\"2011-01-01T00:00:00\" RfcProvCertif=\"AAA010101AAA\" SelloCFD=\"\" NoCertificadoSAT=\"12345678901234567890\" SelloSAT=\"\"/>"
    "      <dividendos:Dividendos xmlns:dividendos=\"http://www.sat.gob.mx/esquemas/retencionpago/1/dividendos\" xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/1/dividendos http://www.sat.gob.mx/esquemas/retencionpago/1/dividendos/dividendos.xsd\" Version=\"1.0\">"
    "        <dividendos:DividOUtil/>"
    "        <dividendos:Remanente/>"
    "      </dividendos:Dividendos>"
    "      <arrendamientoenfideicomiso:Arrendamientoenfideicomiso xmlns:arrendamientoenfideicomiso=\"http://www.sat.gob.mx/esquemas/retencionpago/1/arrendamientoenfideicomiso\" xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/1/arrendamientoenfideicomiso http://www.sat.gob.mx/esquemas/retencionpago/1/arrendamientoenfideicomiso/arrendamientoenfideicomiso.xsd\" Version=\"1.0\"/>"
    "      <enajenaciondeacciones:EnajenaciondeAcciones xmlns:enajenaciondeacciones=\"http://www.sat.gob.mx/esquemas/retencionpago/1/enajenaciondeacciones\" xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/1/enajenaciondeacciones http://www.sat.gob.mx/esquemas/retencionpago/1/enajenaciondeacciones/enajenaciondeacciones.xsd\" Version=\"1.0\"/>"
    "      <fideicomisonoempresarial:Fideicomisonoempresarial xmlns:fideicomisonoempresarial=\"http://www.sat.gob.mx/esquemas/retencionpago/1/fideicomisonoempresarial\" xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/1/fideicomisonoempresarial http://www.sat.gob.mx/esquemas/retencionpago/1/fideicomisonoempresarial/fideicomisonoempresarial.xsd\" Version=\"1.0\">"
    "        <fideicomisonoempresarial:IngresosOEntradas>"
    "          <fideicomisonoempresarial:IntegracIngresos/>"
    "        </fideicomisonoempresarial:IngresosOEntradas>"
    "        <fideicomisonoempresarial:DeduccOSalidas>"
    "          <fideicomisonoempresarial:IntegracEgresos/>"
    "        </fideicomisonoempresarial:DeduccOSalidas>"
    "        <fideicomisonoempresarial:RetEfectFideicomiso/>"
    "      </fideicomisonoempresarial:Fideicomisonoempresarial>"
    "      <intereses:Intereses xmlns:intereses=\"http://www.sat.gob.mx/esquemas/retencionpago/1/intereses\" xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/1/intereses http://www.sat.gob.mx/esquemas/retencionpago/1/intereses/intereses.xsd\" Version=\"1.0\"/>"
    "      <intereseshipotecarios:Intereseshipotecarios xmlns:intereseshipotecarios=\"http://www.sat.gob.mx/esquemas/retencionpago/1/intereseshipotecarios\" xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/1/intereseshipotecarios http://www.sat.gob.mx/esquemas/retencionpago/1/intereseshipotecarios/intereseshipotecarios.xsd\" Version=\"1.0\"/>"
    "      <operacionesconderivados:Operacionesconderivados xmlns:operacionesconderivados=\"http://www.sat.gob.mx/esquemas/retencionpago/1/operacionesconderivados\" xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/1/operacionesconderivados http://www.sat.gob.mx/esquemas/retencionpago/1/operacionesconderivados/operacionesconderivados.xsd\" Version=\"1.0\"/>"
    "      <pagosaextranjeros:Pagosaextranjeros xmlns:pagosaextranjeros=\"http://www.sat.gob.mx/esquemas/retencionpago/1/pagosaextranjeros\" xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/1/pagosaextranjeros http://www.sat.gob.mx/esquemas/retencionpago/1/pagosaextranjeros/pagosaextranjeros.xsd\" Version=\"1.0\">"
    "        <pagosaextranjeros:NoBeneficiario/>"
    "        <pagosaextranjeros:Beneficiario/>"
    "      </pagosaextranjeros:Pagosaextranjeros>"
    "      <planesderetiro:Planesderetiro xmlns:planesderetiro=\"http://www.sat.gob.mx/esquemas/retencionpago/1/planesderetiro\" xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/1/planesderetiro http://www.sat.gob.mx/esquemas/retencionpago/1/planesderetiro/planesderetiro.xsd\" Version=\"1.0\"/>"
    "      <planesderetiro11:Planesderetiro xmlns:planesderetiro11=\"http://www.sat.gob.mx/esquemas/retencionpago/1/planesderetiro11\" xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/1/planesderetiro http://www.sat.gob.mx/esquemas/retencionpago/1/planesderetiro11/planesderetiro.xsd\" Version=\"1.1\">"
    "        <planesderetiro11:AportacionesODepositos/>"
    "      </planesderetiro11:Planesderetiro>"
    "      <plataformasTecnologicas:ServiciosPlataformasTecnologicas xmlns:plataformasTecnologicas=\"http://www.sat.gob.mx/esquemas/retencionpago/1/PlataformasTecnologicas10\" xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/1/PlataformasTecnologicas10 http://www.sat.gob.mx/esquemas/retencionpago/1/PlataformasTecnologicas10/ServiciosPlataformasTecnologicas10.xsd\" Version=\"1.0\">"
    "        <plataformasTecnologicas:Servicios>"
    "          <plataformasTecnologicas:DetallesDelServicio>"
    "            <plataformasTecnologicas:ImpuestosTrasladadosdelServicio/>"
    "            <plataformasTecnologicas:ContribucionGubernamental/>"
    "            <plataformasTecnologicas:ComisionDelServicio/>"
    "          </plataformasTecnologicas:DetallesDelServicio>"
    "        </plataformasTecnologicas:Servicios>"
    "      </plataformasTecnologicas:ServiciosPlataformasTecnologicas>"
    "      <premios:Premios xmlns:premios=\"http://www.sat.gob.mx/esquemas/retencionpago/1/premios\" xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/1/premios http://www.sat.gob.mx/esquemas/retencionpago/1/premios/premios.xsd\" Version=\"1.0\"/>"
    "      <sectorfinanciero:SectorFinanciero xmlns:sectorfinanciero=\"http://www.sat.gob.mx/esquemas/retencionpago/1/sectorfinanciero\" xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/1/sectorfinanciero http://www.sat.gob.mx/esquemas/retencionpago/1/sectorfinanciero/sectorfinanciero.xsd\" Version=\"1.0\"/>"
    "    </retenciones:Complemento>"
    "    <retenciones:Addenda/>"
    "  </retenciones:Retenciones>"
    "</TemplateRoot>"
    ;

}  // namespace

// The version is ignored; every call returns a new copy of the same text.
std::string BuildRetenciones20Template(std::string_view version) {
  (void)version;
  // Copied into a std::string up to the literal's terminating NUL; the text holds no embedded NUL.
  return kRetenciones20Template;
}

}  // namespace flnx::timbrado
