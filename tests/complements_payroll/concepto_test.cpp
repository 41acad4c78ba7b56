// The concept-level complements: one container per Concepto holding one kind, made ahead of the
// Concepto's parts; the two namespace timings; the two export orders of the iedu builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/builders_test_util.h"
#include "complements/payroll/concepto_complementos.h"
#include "document/concepto_builders.h"
#include "document/document_registry.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "flnx/payroll.h"

namespace flnx::test {
namespace {

using namespace complements;
using timbrado::CfdiDocument;
using Names = std::vector<std::string>;

// The exact trace line a namespace declaration writes to the log; the tests count it in the log
// text written after a mark.
const std::string kIeduNs =
    "|>|FLNX_AddNameSpace|xmlns:iedu|http://www.sat.gob.mx/iedu|http://www.sat.gob.mx/sitio_internet/cfd/iedu/iedu.xsd|<|";
const std::string kVehiculosNs =
    "|>|FLNX_AddNameSpace|xmlns:ventavehiculos|http://www.sat.gob.mx/ventavehiculos|"
    "http://www.sat.gob.mx/sitio_internet/cfd/ventavehiculos/ventavehiculos11.xsd|<|";

// Adds a Concepto with fixed values, which becomes the document's current Concepto, so the
// complement calls that follow attach to it.
void Concepto(CfdiDocument& d) { timbrado::AddConcepto_cfdi40(d, "1", "", "1", "H87", "", "x", "1", "1", "", "01"); }
// Only the student's name varies, and the last field is empty, so the element gets no rfcPago
// attribute (five attributes, as the first test checks).
void Iedu(CfdiDocument& d, const char* nombre) { AddConceptoComplementoIedu10(d, nombre, "C", "Primaria", "1", ""); }
// numero, fecha and aduana default to empty; with all three empty the builder makes no
// InformacionAduanera child.
void Vehiculo(CfdiDocument& d, const char* niv, const char* numero = "", const char* fecha = "",
              const char* aduana = "") {
  AddConceptoComplementoVentaVehiculos11(d, "1", niv, numero, fecha, aduana);
}

std::string Attr(xml::Node e, const char* name) { return GetAttributeValue(e, name); }

TEST(ConceptoComplementos, OneContainerPerConceptoWithItsCallsInOrder) {
  auto doc = NewCfdi();
  Concepto(*doc);
  // Log length before the complement calls, so that substr(mark) sees only what those calls wrote.
  std::size_t mark = doc->Log.GetLogText().size();
  Iedu(*doc, "Ana");
  Iedu(*doc, "Beto");
  // The iedu declaration is traced once per call, so two calls give two lines.
  EXPECT_EQ(Occurrences(doc->Log.GetLogText().substr(mark), kIeduNs), 2u);
  xml::Node first = doc->CurrentConcepto;
  xml::Node container = doc->CurrentComplementoConcepto;
  // Two complements but a single ComplementoConcepto: the second call reuses the container the
  // first one made.
  EXPECT_EQ(ChildNames(first), Names{"cfdi:ComplementoConcepto"});
  EXPECT_EQ(ChildNames(container), (Names{"iedu:instEducativas", "iedu:instEducativas"}));
  EXPECT_EQ(Attr(container.LastChild(), "nombreAlumno"), "Beto");
  EXPECT_EQ(AttributeNames(container.FirstChildElement()),
            (Names{"version", "nombreAlumno", "CURP", "nivelEducativo", "autRVOE"}));

  // A new Concepto gets a new container, which CurrentComplementoConcepto now points at.
  Concepto(*doc);
  mark = doc->Log.GetLogText().size();
  Vehiculo(*doc, "N1");
  // The fecha is padded with spaces; the check below expects it stored trimmed, as "2024-01-15".
  Vehiculo(*doc, "N2", "", " 2024-01-15 ", "");
  Vehiculo(*doc, "N3", "1", "2", "3");
  const std::string log = doc->Log.GetLogText().substr(mark);
  // Unlike iedu, the vehicle namespace is traced once for three calls, and after the first call's
  // own trace line.
  EXPECT_EQ(Occurrences(log, kVehiculosNs), 1u);
  EXPECT_LT(log.find("|>|FLNX_AddConceptoComplementoVentaVehiculos11|1|N1||||<|"), log.find(kVehiculosNs));
  xml::Node vehicles = doc->CurrentComplementoConcepto;
  EXPECT_NE(vehicles, container);
  EXPECT_EQ(ChildNames(vehicles), (Names{"ventavehiculos:VentaVehiculos", "ventavehiculos:VentaVehiculos",
                                         "ventavehiculos:VentaVehiculos"}));
  xml::Node v1 = vehicles.FirstChildElement(), v2 = v1.NextSiblingElement(), v3 = v2.NextSiblingElement();
  // Only non-empty fields become attributes: with no customs data, three attributes and no child.
  EXPECT_EQ(AttributeNames(v1), (Names{"version", "ClaveVehicular", "Niv"}));
  EXPECT_TRUE(ChildNames(v1).empty());
  EXPECT_EQ(ChildNames(v2), Names{"ventavehiculos:InformacionAduanera"});
  EXPECT_EQ(AttributeNames(v2.FirstChildElement()), Names{"fecha"});
  EXPECT_EQ(Attr(v2.FirstChildElement(), "fecha"), "2024-01-15");
  // With all three customs fields given, the attributes keep the order numero, fecha, aduana.
  EXPECT_EQ(AttributeNames(v3.FirstChildElement()), (Names{"numero", "fecha", "aduana"}));
  // The first Concepto keeps its own container.
  EXPECT_EQ(ChildNames(FindChildByName(first, "cfdi:ComplementoConcepto")).size(), 2u);
  EXPECT_FALSE(doc->State.Aborted);
  // Placed, neither element carries a declaration of its own.
  EXPECT_EQ(Markup(*doc).find("xmlns:iedu=", Markup(*doc).find("<cfdi:Conceptos")), std::string::npos);
}

// The container must sit after CuentaPredial and ahead of the Partes, even though both Partes were
// added before the complement.
TEST(ConceptoComplementos, TheContainerGoesAheadOfTheConceptosParts) {
  auto doc = NewCfdi();
  Concepto(*doc);
  timbrado::AddConceptoCuentaPredial_cfdi40(*doc, "123");
  timbrado::AddConceptoParte(*doc, "1", "", "1", "", "p", "", "", "", "", "", "", "");
  timbrado::AddConceptoParte(*doc, "2", "", "1", "", "q", "", "", "", "", "", "", "");
  Vehiculo(*doc, "N");
  EXPECT_EQ(ChildNames(doc->CurrentConcepto),
            (Names{"cfdi:CuentaPredial", "cfdi:ComplementoConcepto", "cfdi:Parte", "cfdi:Parte"}));
  // Without Partes, the container simply follows CuentaPredial.
  Concepto(*doc);
  timbrado::AddConceptoCuentaPredial_cfdi40(*doc, "456");
  Iedu(*doc, "Ana");
  EXPECT_EQ(ChildNames(doc->CurrentConcepto), (Names{"cfdi:CuentaPredial", "cfdi:ComplementoConcepto"}));
}

// Each round uses one export; the two take the same values in different orders
// (FLNX_AddinstEducativas starts with CURP and has the name fourth).
TEST(ConceptoComplementos, BothExportOrdersOfTheIeduBuilderGiveTheSameElementAndTraceLine) {
  std::vector<std::string> elements, traces;
  for (int i = 0; i < 2; ++i) {
    FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
    FLNX_AddConcepto_cfdi40(h, "86121500", "", "1", "E48", "", "x", "1", "1", "", "01");
    // The mark is taken after the Concepto, so the first line logged since then is the complement
    // call's own trace.
    const std::size_t mark = timbrado::FindDocument(h)->Log.GetLogText().size();
    if (i == 0)
      FLNX_AddConceptoComplementoIedu10(h, "Ana", "PEPA000101MDFRRNA1", "Primaria", "1234", "COSC8001137NA");
    else
      FLNX_AddinstEducativas(h, "PEPA000101MDFRRNA1", "1234", "Primaria", "Ana", "COSC8001137NA");
    // FindDocument gives the base type; the handle was made for "4.0", so it is a CfdiDocument.
    auto& doc = static_cast<CfdiDocument&>(*timbrado::FindDocument(h));
    elements.push_back(doc.CurrentComplementoConcepto.FirstChildElement().Xml());
    traces.push_back(LogLinesSince(doc, mark).front());
    FLNX_Free(h);
  }
  EXPECT_EQ(elements[0], elements[1]);
  EXPECT_EQ(traces[0], traces[1]);
  // Both exports log under the FLNX_AddConceptoComplementoIedu10 name, in its argument order.
  EXPECT_EQ(traces[0], "|>|FLNX_AddConceptoComplementoIedu10|Ana|PEPA000101MDFRRNA1|Primaria|1234|COSC8001137NA|<|");
}

// With no Concepto both builders abort, but only the vehicle builder declares its namespace first,
// on the root and in the log.
TEST(ConceptoComplementos, BeforeAnyConceptoOnlyTheVehicleBuilderDeclaresItsNamespace) {
  auto iedu = NewCfdi();
  Iedu(*iedu, "Ana");
  EXPECT_TRUE(iedu->State.Aborted);
  EXPECT_FALSE(Root(*iedu).HasAttribute("xmlns:iedu"));
  EXPECT_EQ(iedu->Log.GetLogText().find(kIeduNs), std::string::npos);

  auto vehicle = NewCfdi();
  Vehiculo(*vehicle, "N");
  EXPECT_TRUE(vehicle->State.Aborted);
  EXPECT_TRUE(Root(*vehicle).HasAttribute("xmlns:ventavehiculos"));
  EXPECT_NE(vehicle->Log.GetLogText().find(kVehiculosNs), std::string::npos);
}

// The wide form takes UTF-16 text and the narrow _sc form takes single-byte text; both are stored
// as UTF-8.
TEST(ConceptoComplementos, WideAndNarrowFormsConvertTheirTexts) {
  FLNX_HANDLE h = Folionix_NewWithLog("4.0", "");
  FLNX_AddConcepto_cfdi40(h, "86121500", "", "1", "E48", "", "x", "1", "1", "", "01");
  // A nullptr rfcPago is treated as empty, so no rfcPago attribute appears.
  Folionix_AddConceptoComplementoIedu10W(h, u"Ana Pe\u00f1a", u"C", u"Primaria", u"1", nullptr);
  FLNX_AddConcepto_cfdi40(h, "25101500", "", "1", "H87", "", "x", "1", "1", "", "01");
  // The byte 0xD1 comes back as the two UTF-8 bytes C3 91; the nullptr numero and aduana leave
  // only fecha on the customs child.
  FLNX_AddVentaVehiculos11_sc(h, "1", "N\xD1", nullptr, "2024-01-15", nullptr);
  auto& doc = static_cast<CfdiDocument&>(*timbrado::FindDocument(h));
  ASSERT_FALSE(doc.State.Aborted) << doc.State.AbortText.Text();
  xml::Node vehicle = doc.CurrentComplementoConcepto.FirstChildElement();
  EXPECT_EQ(Attr(vehicle, "Niv"), "N\xC3\x91");
  EXPECT_EQ(AttributeNames(vehicle.FirstChildElement()), Names{"fecha"});
  // Searched in the whole DOM, since the current container now belongs to the second Concepto.
  xml::Node iedu = FindElementByName("iedu:instEducativas", doc.Dom.get());
  EXPECT_EQ(Attr(iedu, "nombreAlumno"), "Ana Pe\xC3\xB1" "a");
  EXPECT_FALSE(iedu.HasAttribute("rfcPago"));
  FLNX_Free(h);
}

}  // namespace
}  // namespace flnx::test
