// Comercio Exterior 2.0 builders: the refusals (message, abort, tree untouched), the schema order
// of the complement's children whatever the call order, the namespace on the document root, the
// optional groups, the cursors, and a withholding handle.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "cce_detallista_test_util.h"
#include "complements/transport/comercio_exterior.h"
#include "document/complete_xml.h"
#include "flnx/comercioexterior.h"
#include "flnx/retenciones.h"

namespace flnx::test {
namespace {

using namespace complements;
using Names = std::vector<std::string>;
using timbrado::TimbradoBase;

void Root(TimbradoBase& d) { SetComercioExterior20(d, "", "A1", "0", "", "", "", "", "17.50", "100.00"); }
void Emisor(TimbradoBase& d) { CCE20SetEmisor(d, "", "Calle", "", "", "", "", "", "", "JAL", "MEX", "52000"); }
void Propietario(TimbradoBase& d) { CCE20AddPropietario(d, "1", "USA"); }
void Receptor(TimbradoBase& d) { CCE20SetReceptor(d, "2", "", "", "", "", "", "", "", "", "", ""); }
void Destinatario(TimbradoBase& d) {
  CCE20AddDestinatario(d, "3", "D", "Calle", "", "", "", "", "", "", "CA", "USA", "90210");
}
void DestinatarioDomicilio(TimbradoBase& d) {
  CCE20AddDestinatarioDomicilio(d, "Otra", "", "", "", "", "", "", "CA", "USA", "90211");
}
void Mercancia(TimbradoBase& d) { CCE20AddMercancia(d, "SKU", "", "", "", "", "1.00", "", "", "", ""); }
void Descripciones(TimbradoBase& d) { CCE20AddMercanciaDescripcionesEspecificas(d, "M", "", "", ""); }

// The document's CCE as a replacement of the whole comprobante: the complement is there, the
// cursors are not.
void ReplacedWithCce(TimbradoBase& d) {
  Root(d);
  Destinatario(d);
  Mercancia(d);
  timbrado::SetCompleteXML(d, Markup(d));
}

TEST(CceRefusals, EachAbortsWithItsMessageAndLeavesTheTreeAsItWas) {
  using Step = std::function<void(TimbradoBase&)>;
  struct Case {
    std::vector<Step> before;
    Step call;
    std::string message;
  };
  const std::string tip = "no existe. Tip: antes llamar SetComercioExterior20";
  const Case cases[] = {
      {{Root}, Root, "(SetComercioExterior20) Operacion descartada. Nodo <cce20:ComercioExterior> creado previamente"},
      {{}, Emisor, "(CCE20SetEmisor) Operacion descartada. Nodo <cce20:ComercioExterior> " + tip},
      {{}, Propietario, "(CCE20AddPropietario) Operacion descartada. Nodo <cce20:ComercioExterior> " + tip},
      {{}, Receptor, "(CCE20SetReceptor) Operacion descartada. Nodo <cce20:ComercioExterior> " + tip},
      {{}, Destinatario, "(CCE20AddDestinatario) Operacion descartada. Nodo <cce20:ComercioExterior> " + tip},
      {{}, DestinatarioDomicilio,
       "(CCE20AddDestinatarioDomicilio) Operacion descartada. Nodo <cce20:ComercioExterior> " + tip},
      {{}, Mercancia, "(CCE20AddMercancia) Operacion descartada. Nodo <cce20:ComercioExterior> " + tip},
      {{}, Descripciones,
       "(CCE20AddMercanciaDescripcionesEspecificas) Operacion descartada. Nodo <cce20:ComercioExterior> " + tip},
      {{Root, Emisor}, Emisor, "(CCE20SetEmisor) Operacion descartada. Nodo <cce20:Emisor> creado previamente"},
      {{Root, Receptor}, Receptor, "(CCE20SetReceptor) Operacion descartada. Nodo <cce20:Receptor> creado previamente"},
      {{Root}, DestinatarioDomicilio,
       "(CCE20AddDestinatarioDomicilio) Operacion descartada. Nodo <cce20:Destinatario> no existe. Tip: antes llamar "
       "CCE20AddDestinatario"},
      {{Root}, Descripciones,
       "(CCE20AddMercanciaDescripcionesEspecificas) Operacion descartada. Nodo <cce20:Mercancias> no existe. Tip: "
       "antes llamar ComercioExterior20AddMercancia"},
      // After a whole-document replacement the elements are there but the cursors are not.
      {{ReplacedWithCce}, DestinatarioDomicilio,
       "(CCE20AddDestinatarioDomicilio) Operacion descartada. Nodo <cce20:Destinatario> no existe. Tip: antes llamar "
       "CCE20AddDestinatario"},
      {{ReplacedWithCce}, Descripciones,
       "(CCE20AddMercanciaDescripcionesEspecificas) Operacion descartada. Nodo <cce20:Mercancias> no existe. Tip: "
       "antes llamar ComercioExterior20AddMercancia"},
  };
  for (const Case& c : cases) {
    auto doc = NewCfdi();
    for (const Step& s : c.before) s(*doc);
    ExpectRefused(*doc, c.call, c.message);
    const std::string before = Markup(*doc);
    // From then on every builder only records its call.
    const std::size_t afterRefusal = doc->Log.GetLogText().size();
    Root(*doc);
    Propietario(*doc);
    EXPECT_EQ(LogLinesSince(*doc, afterRefusal).size(), 2u);
    EXPECT_EQ(Markup(*doc), before);
  }
}

TEST(CceRefusals, AWithholdingDocumentIsRefusedByTheVersionCheckAndByTheMissingRoot) {
  FLNX_HANDLE h = FLNXRET_NewWithLog("2.0", "");
  FLNX_SetComercioExterior20(h, "", "A1", "0", "", "", "", "", "17.50", "100.00");
  EXPECT_EQ(Head(h).State.AbortText.Text(), "(SetComercioExterior20) Operacion descartada. Version CFDI invalida");
  EXPECT_NE(Head(h).Log.GetLogText().find("|>|FLNXRET_SetComercioExterior20||A1|0|||||17.50|100.00|<|"),
            std::string::npos);
  FLNXRET_Free(h);
  h = FLNXRET_NewWithLog("2.0", "");
  FLNX_CCE20AddPropietario(h, "1", "USA");
  EXPECT_EQ(Head(h).State.AbortText.Text(),
            "(CCE20AddPropietario) Operacion descartada. Nodo <cce20:ComercioExterior> no existe. Tip: antes llamar "
            "SetComercioExterior20");
  FLNXRET_Free(h);
}

TEST(CceRoot, EmptyValuesLeaveOnlyTheVersionAndTheNamespaceStandsOnceOnTheDocumentRoot) {
  auto doc = NewCfdi();
  const std::size_t mark = doc->Log.GetLogText().size();
  SetComercioExterior20(*doc, "", "", "", "", "", "", "", "", "");
  const Names lines = LogLinesSince(*doc, mark);
  EXPECT_EQ(lines, (Names{"|>|FLNX_SetComercioExterior20||||||||||<|",
                          "|>|FLNX_AddNameSpace|xmlns:cce20|http://www.sat.gob.mx/ComercioExterior20|"
                          "http://www.sat.gob.mx/sitio_internet/cfd/ComercioExterior20/ComercioExterior20.xsd|<|"}));
  xml::Node cce = Element(*doc, "cce20:ComercioExterior");
  ASSERT_TRUE(cce);
  EXPECT_EQ(cce.Parent(), doc->LiveComplemento);
  EXPECT_EQ(AttributeNames(cce), Names{"Version"});
  const std::string root = Markup(*doc);
  EXPECT_EQ(Occurrences(root, "xmlns:cce20="), 1u);
  EXPECT_EQ(Occurrences(root, " http://www.sat.gob.mx/ComercioExterior20 "
                              "http://www.sat.gob.mx/sitio_internet/cfd/ComercioExterior20/ComercioExterior20.xsd"),
            1u);
  EXPECT_EQ(GetAttributeValue(test::Root(*doc), "xmlns:cce20"), "http://www.sat.gob.mx/ComercioExterior20");

  // Values are trimmed and set after the Version; a refused second root leaves one trace line.
  auto full = NewCfdi();
  SetComercioExterior20(*full, " 02 ", "A1", "0", "", "", "FOB", "", "17.50", "100.00");
  EXPECT_EQ(AttributeNames(Element(*full, "cce20:ComercioExterior")),
            (Names{"Version", "MotivoTraslado", "ClaveDePedimento", "CertificadoOrigen", "Incoterm", "TipoCambioUSD",
                   "TotalUSD"}));
  EXPECT_EQ(GetAttributeValue(Element(*full, "cce20:ComercioExterior"), "MotivoTraslado"), "02");
  const std::size_t again = full->Log.GetLogText().size();
  Root(*full);
  EXPECT_EQ(LogLinesSince(*full, again).size(), 2u);  // its trace line and the Error.Abort line
}

TEST(CceOrder, EveryCallOrderGivesTheSchemaOrder) {
  using Step = void (*)(TimbradoBase&);
  std::array<Step, 5> steps = {Emisor, Propietario, Receptor, Destinatario, Mercancia};
  std::sort(steps.begin(), steps.end());
  int orders = 0;
  do {
    auto doc = NewCfdi();
    Root(*doc);
    for (Step s : steps) s(*doc);
    Propietario(*doc);
    Destinatario(*doc);
    Mercancia(*doc);
    ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    EXPECT_EQ(ChildNames(Element(*doc, "cce20:ComercioExterior")),
              (Names{"cce20:Emisor", "cce20:Propietario", "cce20:Propietario", "cce20:Receptor", "cce20:Destinatario",
                     "cce20:Destinatario", "cce20:Mercancias"}));
    EXPECT_EQ(ChildNames(Element(*doc, "cce20:Mercancias")), (Names{"cce20:Mercancia", "cce20:Mercancia"}));
    ++orders;
  } while (std::next_permutation(steps.begin(), steps.end()));
  EXPECT_EQ(orders, 120);
}

TEST(CceGroups, AddressesAndDescriptionsAreMadeAsTheirRulesSay) {
  auto doc = NewCfdi();
  Root(*doc);
  CCE20SetEmisor(*doc, "", "", "", "", "", "", "", "", "", "", "");
  CCE20SetReceptor(*doc, "2", "", "", "", "", "", "", "", "", "", "");
  // The issuer's address is required by the schema: always made; the receiver's is optional.
  EXPECT_EQ(ChildNames(Element(*doc, "cce20:Emisor")), Names{"cce20:Domicilio"});
  EXPECT_TRUE(AttributeNames(Element(*doc, "cce20:Emisor").FirstChildElement()).empty());
  EXPECT_TRUE(ChildNames(Element(*doc, "cce20:Receptor")).empty());
  auto withAddress = NewCfdi();
  Root(*withAddress);
  CCE20SetReceptor(*withAddress, "2", "", "", "", "", "", "", "", "", " ", "");
  EXPECT_EQ(AttributeNames(Element(*withAddress, "cce20:Receptor").FirstChildElement()), Names{"Pais"});

  CCE20AddMercancia(*doc, "A", "", "", "", "", "1", "", "", "", "");
  CCE20AddMercancia(*doc, "B", "", "", "", "", "1", "Marca", "", "", "");
  CCE20AddMercancia(*doc, "C", "", "", "", "", "1", "  ", "", "", "");
  CCE20AddMercanciaDescripcionesEspecificas(*doc, "", "", "", "");
  const auto mercancias = Element(*doc, "cce20:Mercancias").Children();
  ASSERT_EQ(mercancias.size(), 3u);
  EXPECT_TRUE(ChildNames(mercancias[0]).empty());
  EXPECT_EQ(AttributeNames(mercancias[1].FirstChildElement()), Names{"Marca"});
  // Blanks count as given: the attribute is present and empty.
  ASSERT_EQ(ChildNames(mercancias[2]).size(), 2u);
  EXPECT_EQ(mercancias[2].FirstChildElement().GetAttribute("Marca"), std::optional<std::string>(""));
  EXPECT_TRUE(AttributeNames(mercancias[2].LastChild()).empty());
  EXPECT_EQ(doc->CurrentCceMercancia, mercancias[2]);
  EXPECT_EQ(ChildNames(Element(*doc, "cce20:ComercioExterior")).back(), "cce20:Mercancias");
}

TEST(CceCursors, AnAddressGoesToTheRecipientAddedLast) {
  auto doc = NewCfdi();
  Root(*doc);
  CCE20AddDestinatario(*doc, "1", "Uno", "C1", "", "", "", "", "", "", "CA", "USA", "1");
  CCE20AddDestinatario(*doc, "2", "Dos", "C2", "", "", "", "", "", "", "CA", "USA", "2");
  CCE20AddDestinatarioDomicilio(*doc, " C3 ", "", "", "", "", "", "", "CA", "USA", "3");
  xml::Node first = Element(*doc, "cce20:Destinatario");
  xml::Node second = first.NextSiblingElement();
  EXPECT_EQ(ChildNames(first).size(), 1u);
  ASSERT_EQ(ChildNames(second).size(), 2u);
  EXPECT_EQ(GetAttributeValue(second.LastChild(), "Calle"), "C3");
  EXPECT_EQ(doc->CurrentCceDestinatario, second);
}

}  // namespace
}  // namespace flnx::test
