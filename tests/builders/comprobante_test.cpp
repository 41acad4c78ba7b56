// The comprobante's root, parties, global information and related documents: attribute order,
// placement among the root's children, the date keyword and the group cursor.
#include <gtest/gtest.h>

#include <ctime>

#include "builders_test_util.h"
#include "document/comprobante_builders.h"
#include "platform/system_info.h"

namespace flnx {
namespace {

using test::AttributeNames;
using test::ChildNames;
using test::Root;
using namespace timbrado;
using Names = std::vector<std::string>;

// The blanks around " 100.5 " test trimming and "1,160.00" tests that values are not reformatted;
// the argument order differs from the attribute order the builder writes.
void FillRoot(TimbradoBase& doc, std::string_view serie, std::string_view fecha) {
  SetComprobanteInfo_cfdi40(doc, serie, "7", fecha, "01", "Contado", " 100.5 ", "1", "MXN", "1",
                            "1,160.00", "I", "PUE", "20000", "ABC12", "01");
}

TEST(Comprobante, AttributesInSchemaOrderWithPlaceholders) {
  auto doc = test::NewCfdi();
  FillRoot(*doc, "A", "2024-05-10T12:30:00");
  const xml::Node root = Root(*doc);
  // Attributes come out in schema order, not argument order, and Sello, NoCertificado and
  // Certificado appear though no argument sets them.
  EXPECT_EQ(AttributeNames(root),
            (Names{"xmlns:cfdi", "xmlns:xsi", "xsi:schemaLocation", "Version", "Serie", "Folio",
                   "Fecha", "Sello", "FormaPago", "NoCertificado", "Certificado",
                   "CondicionesDePago", "SubTotal", "Descuento", "Moneda", "TipoCambio", "Total",
                   "TipoDeComprobante", "Exportacion", "MetodoPago", "LugarExpedicion",
                   "Confirmacion"}));
  EXPECT_EQ(GetAttributeValue(root, "Sello"), ".");
  EXPECT_EQ(GetAttributeValue(root, "NoCertificado"), "12345678901234567890");
  EXPECT_EQ(GetAttributeValue(root, "Certificado"), ".");
  EXPECT_EQ(GetAttributeValue(root, "SubTotal"), "100.5") << "trimmed, nothing else";
  EXPECT_EQ(GetAttributeValue(root, "Total"), "1,160.00");
  EXPECT_EQ(doc->State.Fecha.Text(), "2024-05-10T12:30:00");
  EXPECT_FALSE(doc->State.Aborted);

  // The last call decides: an empty Serie removes it; the others keep their places.
  FillRoot(*doc, "", "2024-05-11T00:00:00");
  // Serie sat at index 4, after the three namespace attributes and Version; once it is removed,
  // Folio moves into that index.
  EXPECT_FALSE(root.HasAttribute("Serie"));
  EXPECT_EQ(AttributeNames(root)[4], "Folio");
  EXPECT_EQ(GetAttributeValue(root, "Fecha"), "2024-05-11T00:00:00");
}

TEST(Comprobante, EmptyArgumentsLeaveOnlyTemplateAttributesAndPlaceholders) {
  auto doc = test::NewCfdi();
  SetComprobanteInfo_cfdi40(*doc, "", "", "", "", "", "", "", "", "", "", "", "", "", "", "");
  EXPECT_EQ(AttributeNames(Root(*doc)),
            (Names{"xmlns:cfdi", "xmlns:xsi", "xsi:schemaLocation", "Version", "Sello",
                   "NoCertificado", "Certificado"}));
  // An empty Fecha still counts as given: the state has a value whose text is empty.
  EXPECT_TRUE(doc->State.Fecha.HasValue());
  EXPECT_EQ(doc->State.Fecha.Text(), "");
}

TEST(Comprobante, DateKeywordBecomesNowAndIsRecordedForReplay) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  // tm_mon counts from zero, so 2 is March; tm_isdst -1 lets mktime decide daylight saving, so the
  // expected local text is 2024-03-09T08:07:06.
  t.tm_mon = 2;
  t.tm_mday = 9;
  t.tm_hour = 8;
  t.tm_min = 7;
  t.tm_sec = 6;
  t.tm_isdst = -1;
  SetClockForTests(std::mktime(&t));
  auto doc = test::NewCfdi();
  // The log length before the call, so only this call's lines are compared.
  const std::size_t mark = doc->Log.GetLogText().size();
  FillRoot(*doc, "A", "%zt_date");
  // The fixed clock is released right after the call so no later test sees it.
  SetClockForTests(std::nullopt);

  EXPECT_EQ(GetAttributeValue(Root(*doc), "Fecha"), "2024-03-09T08:07:06");
  EXPECT_EQ(doc->State.Fecha.Text(), "2024-03-09T08:07:06");
  // The call is logged with the keyword as given and followed by a SetComprobanteFecha line with
  // the resolved time, so a replay writes the same date instead of a new current time.
  EXPECT_EQ(test::LogLinesSince(*doc, mark),
            (Names{"|>|FLNX_SetComprobanteInfo_cfdi40|A|7|%zt_date|01|Contado| 100.5 |1|MXN|1|"
                   "1,160.00|I|PUE|20000|ABC12|01|<|",
                   "|>|FLNX_SetComprobanteFecha|2024-03-09T08:07:06|<|"}));

  // Only the exact keyword counts: with a blank in front it is a value like any other.
  FillRoot(*doc, "A", " %zt_date");
  // The attribute gets the trimmed text while the state keeps the argument untouched, blank
  // included.
  EXPECT_EQ(GetAttributeValue(Root(*doc), "Fecha"), "%zt_date");
  EXPECT_EQ(doc->State.Fecha.Text(), " %zt_date");
}

TEST(Comprobante, PartiesFilledInPlaceInSchemaOrder) {
  auto doc = test::NewCfdi();
  // The Emisor's fourth argument lands in FacAtrAdquirente; the blanks around the Rfc are trimmed.
  SetEmisorInfo_cfdi40(*doc, " EKU9003173C9 ", "ESCUELA", "601", "0123456789");
  SetReceptorInfo_cfdi40(*doc, "XAXX010101000", "PUBLICO", "USA", "123", "S01", "20000", "616");
  const xml::Node emisor = FindChildByName(Root(*doc), "cfdi:Emisor");
  const xml::Node receptor = FindChildByName(Root(*doc), "cfdi:Receptor");
  EXPECT_EQ(AttributeNames(emisor), (Names{"Rfc", "Nombre", "RegimenFiscal", "FacAtrAdquirente"}));
  EXPECT_EQ(GetAttributeValue(emisor, "Rfc"), "EKU9003173C9");
  // The Receptor's arguments 5 to 7 are UsoCFDI, domicile and regime, but the attributes put
  // domicile and regime first and UsoCFDI last.
  EXPECT_EQ(AttributeNames(receptor),
            (Names{"Rfc", "Nombre", "DomicilioFiscalReceptor", "ResidenciaFiscal", "NumRegIdTrib",
                   "RegimenFiscalReceptor", "UsoCFDI"}));
  EXPECT_EQ(GetAttributeValue(receptor, "UsoCFDI"), "S01");
  EXPECT_EQ(GetAttributeValue(receptor, "DomicilioFiscalReceptor"), "20000");
  EXPECT_EQ(GetAttributeValue(receptor, "RegimenFiscalReceptor"), "616");
  // Emisor and Receptor are filled where they already stand; no new elements are added.
  EXPECT_EQ(ChildNames(Root(*doc)),
            (Names{"cfdi:Emisor", "cfdi:Receptor", "cfdi:Conceptos", "cfdi:Complemento"}));
}

TEST(Comprobante, InformacionGlobalAndGroupsKeepTheSchemaOrder) {
  // Either call order gives InformacionGlobal first, then the groups in call order.
  for (bool globalFirst : {true, false}) {
    auto doc = test::NewCfdi();
    if (globalFirst) SetInformacionGlobal_cfdi40(*doc, "01", "05", "2024");
    // Empty UUID slots are skipped: arguments 1, 3 and 10 give U1, U3 and U10 in that order.
    AddCfdiRelacionados_cfdi40(*doc, "04", "U1", "", "U3", "", "", "", "", "", "", "U10");
    if (!globalFirst) SetInformacionGlobal_cfdi40(*doc, "01", "05", "2024");
    AddCfdiRelacionados_cfdi40(*doc, "07", "", "", "", "", "", "", "", "", "", "");
    AddCfdiRelacionado_cfdi40(*doc, "U11");
    AddCfdiRelacionado_cfdi40(*doc, "");

    const xml::Node root = Root(*doc);
    EXPECT_EQ(ChildNames(root), (Names{"cfdi:InformacionGlobal", "cfdi:CfdiRelacionados",
                                       "cfdi:CfdiRelacionados", "cfdi:Emisor", "cfdi:Receptor",
                                       "cfdi:Conceptos", "cfdi:Complemento"}));
    const xml::Node global = root.FirstChildElement();
    EXPECT_EQ(AttributeNames(global), (Names{"Periodicidad", "Meses", "Año"}));
    EXPECT_EQ(GetAttributeValue(global, "Año"), "2024");

    const xml::Node first = global.NextSiblingElement();
    const xml::Node second = first.NextSiblingElement();
    std::vector<std::string> uuids;
    for (xml::Node r = first.FirstChildElement(); r; r = r.NextSiblingElement())
      uuids.push_back(GetAttributeValue(r, "UUID"));
    EXPECT_EQ(uuids, (Names{"U1", "U3", "U10"}));
    EXPECT_EQ(GetAttributeValue(second, "TipoRelacion"), "07");
    // The cursor points at the group made last, which is where AddCfdiRelacionado_cfdi40 appends.
    EXPECT_EQ(doc->CurrentCfdiRelacionados, second);
    ASSERT_EQ(ChildNames(second), (Names{"cfdi:CfdiRelacionado", "cfdi:CfdiRelacionado"}));
    EXPECT_EQ(GetAttributeValue(second.FirstChildElement(), "UUID"), "U11");
    // AddCfdiRelacionado_cfdi40 makes its element even for an empty UUID, leaving it without
    // attributes, unlike the group builder.
    EXPECT_TRUE(second.LastChild().Attributes().empty()) << "an empty UUID is not skipped here";
    EXPECT_FALSE(doc->State.Aborted);
  }
}

TEST(Comprobante, BlankUuidCountsAsGivenAndAnEmptyGroupIsStillMade) {
  auto doc = test::NewCfdi();
  // An empty TipoRelacion leaves the group without attributes; the blank-only UUID is kept and
  // trimmed to an empty value, while the empty slots are skipped.
  AddCfdiRelacionados_cfdi40(*doc, "", "  ", "", "", "", "", "", "", "", "", "");
  const xml::Node group = Root(*doc).FirstChildElement();
  ASSERT_EQ(group.Name(), "cfdi:CfdiRelacionados");
  EXPECT_TRUE(group.Attributes().empty());
  ASSERT_EQ(ChildNames(group), (Names{"cfdi:CfdiRelacionado"}));
  EXPECT_EQ(group.FirstChildElement().GetAttribute("UUID"), std::optional<std::string>(""));
}

}  // namespace
}  // namespace flnx
