// What the Carta Porte builders write, in both versions: the schema's order whatever the order of
// the calls, the current goods item, car and figure, optional groups made on values given before
// trimming, and the ClaveSTCC bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "cartaporte_test_util.h"

namespace flnx::test {
namespace {

using Names = std::vector<std::string>;

// Checks the Carta Porte builders in versions 3.0 and 3.1. Statement scripts are played through
// Play, and names written with "3X" are turned into each version by ForVersion. Permutation tests
// call builders in every order and expect the schema's order of children, with goods details, cars
// and figures going to the last one made in their own version. Edge cases check attributes and
// children after short scripts, including values made only of blanks and the ClaveSTCC bar
// reference. Further tests check the trace text, null arguments, all 38 goods values through both
// entries, and the alias entry points. Names3X builds space-separated name strings so that a
// failed comparison shows both orders readably.
std::string Names3X(const Names& names, char minor) {
  std::string out;
  for (const std::string& n : names) out += ForVersion(n, minor) + " ";
  return out;
}
// Child names already carry their real version, so this overload only joins them.
std::string Names3X(xml::Node element) {
  std::string out;
  for (const std::string& n : ChildNames(element)) out += n + " ";
  return out;
}

TEST(CartaPorteOrder, TransportMeansAndGoodsTakeTheSchemaOrderWhateverTheCallOrder) {
  std::array<std::string, 4> means = {"CartaPorte3XSetMercanciasAutotransporte", "CartaPorte3XSetMercanciasTransporteAereo",
                                      "CartaPorte3XSetMercanciasTransporteFerroviario",
                                      "CartaPorte3XSetMercanciasTransporteMaritimo"};
  // next_permutation enumerates every order only when it starts from the sorted arrangement, which
  // gives 24 orders of the four calls.
  std::sort(means.begin(), means.end());
  // Whatever the call order, the three goods items come first, followed by road, maritime, air and
  // rail transport.
  const Names expected = {"cartaporte3X:Mercancia", "cartaporte3X:Mercancia", "cartaporte3X:Mercancia",
                          "cartaporte3X:Autotransporte", "cartaporte3X:TransporteMaritimo",
                          "cartaporte3X:TransporteAereo", "cartaporte3X:TransporteFerroviario"};
  for (char minor : {'0', '1'}) {
    do {
      SCOPED_TRACE(means[0] + " " + means[1] + " " + means[2] + " " + means[3]);
      // Each permutation gets its own handle, which is freed at the end of the pass.
      FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
      // The goods item calls are interleaved with the transport calls, and the Parcial1 call also
      // counts as a goods item.
      Play(h, ForVersion("{root}\nCartaPorte3XAddMercancia|1\n" + means[0] + "\n" + means[1] +
                             "\nCartaPorte3XAddMercanciaParcial1|2\n" + means[2] + "\n" + means[3] +
                             "\nCartaPorte3XAddMercancia|3",
                         minor));
      ASSERT_FALSE(Doc(h).State.Aborted) << Doc(h).State.AbortText.Text();
      const xml::Node mercancias = Element(h, ForVersion("cartaporte3X:Mercancias", minor));
      EXPECT_EQ(Names3X(mercancias), Names3X(expected, minor));
      // Goods items in call order, the last one current.
      std::string bienes;
      // The loop stops at the first child that is not a goods item. With BienesTransp values 1, 2
      // and 3 in call order, the result is "123".
      for (xml::Node m = mercancias.FirstChildElement(); m && m.Name() == ForVersion("cartaporte3X:Mercancia", minor);
           m = m.NextSiblingElement())
        bienes += GetAttributeValue(m, "BienesTransp");
      EXPECT_EQ(bienes, "123");
      FLNX_Free(h);
    } while (std::next_permutation(means.begin(), means.end()));
  }
}

TEST(CartaPorteOrder, GoodsDetailsTakeTheSchemaOrderInTheLastGoodsItem) {
  std::array<std::string, 4> details = {"CartaPorte3XAddMercanciaCantidadTransporta|a|||",
                                        "CartaPorte3XAddMercanciaDocumentacionAduanera|||x|",
                                        "CartaPorte3XAddMercanciaGuiasIdentificacion|g||",
                                        "CartaPorte3XSetDetalleMercancia|KGM||||"};
  // The details are sorted so that next_permutation covers all 24 call orders.
  std::sort(details.begin(), details.end());
  const Names expected = {"cartaporte3X:DocumentacionAduanera", "cartaporte3X:GuiasIdentificacion",
                          "cartaporte3X:CantidadTransporta", "cartaporte3X:CantidadTransporta",
                          "cartaporte3X:DetalleMercancia"};
  for (char minor : {'0', '1'}) {
    do {
      FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
      // "first" is created by AddMercancia and "second" by Parcial1, and every detail after that
      // belongs to the second item.
      Play(h, ForVersion("{root}\nCartaPorte3XAddMercancia|first\nCartaPorte3XAddMercanciaParcial1|second\n" + details[0] +
                             "\n" + details[1] + "\n" + details[2] + "\n" + details[3] +
                             "\nCartaPorte3XAddMercanciaCantidadTransporta|b|||",
                         minor));
      ASSERT_FALSE(Doc(h).State.Aborted) << Doc(h).State.AbortText.Text();
      const xml::Node first = Element(h, ForVersion("cartaporte3X:Mercancia", minor));
      const xml::Node second = first.NextSiblingElement();
      // The earlier goods item gets no details, whatever the order of the calls.
      EXPECT_TRUE(ChildNames(first).empty());
      EXPECT_EQ(Names3X(second), Names3X(expected, minor)) << details[0] << details[1] << details[2] << details[3];
      const xml::Node quantity = FindChildByName(second, ForVersion("cartaporte3X:CantidadTransporta", minor));
      // The permuted quantity "a" comes before the final "b", so a new CantidadTransporta goes
      // after any existing ones, which gives "ab".
      EXPECT_EQ(GetAttributeValue(quantity, "Cantidad") + GetAttributeValue(quantity.NextSiblingElement(), "Cantidad"),
                "ab");
      FLNX_Free(h);
    } while (std::next_permutation(details.begin(), details.end()));
  }
}

// The current car and figure are the last made; the versions keep their own.
TEST(CartaPorteOrder, CarContainersAndPartsGoIntoTheLastCarAndFigureOfTheirVersion) {
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
  // Both version roots exist together. The 3.0 rail gets two more cars after its Set call, and the
  // container, right-of-way, figure and part calls alternate between the versions.
  Play(h, RootCall('0') + "\n" + RootCall('1') + R"(
    CartaPorte30SetMercanciasTransporteFerroviario||||||||1
    CartaPorte31SetMercanciasTransporteFerroviario||||||||A
    CartaPorte30AddMercanciasTransporteFerroviarioCarro||2|||||
    CartaPorte30AddMercanciasTransporteFerroviarioCarro||3|||||
    CartaPorte31AddMercanciasTransporteFerroviarioCarroContenedor|TC01||
    CartaPorte30AddMercanciasTransporteFerroviarioCarroContenedor|TC02||
    CartaPorte30AddMercanciasTransporteFerroviarioDerechosDePaso|CDP001|
    CartaPorte30AddFiguraTransporteTiposFigura|01||||||PT01||||||||||1
    CartaPorte30AddFiguraTransporteTiposFigura|02||||||||||||||||
    CartaPorte31AddFiguraTransporteTiposFigura|03||||||||||||||||
    CartaPorte30AddFiguraTransporteTiposFiguraPartesTransporte|PT02
    CartaPorte31AddFiguraTransporteTiposFiguraPartesTransporte|PT03
  )");
  ASSERT_FALSE(Doc(h).State.Aborted) << Doc(h).State.AbortText.Text();
  const xml::Node rail30 = Element(h, "cartaporte30:TransporteFerroviario");
  // DerechosDePaso comes before the cars, and the Set call's car, with plate 1, is followed by the
  // two added cars.
  EXPECT_EQ(Names3X(rail30), "cartaporte30:DerechosDePaso cartaporte30:Carro cartaporte30:Carro cartaporte30:Carro ");
  std::string cars;
  for (xml::Node c = FindChildByName(rail30, "cartaporte30:Carro"); c; c = c.NextSiblingElement())
    cars += GetAttributeValue(c, "MatriculaCarro") + ":" + std::to_string(ChildNames(c).size()) + " ";
  // "3:1" shows that TC02 went only into the last 3.0 car, while TC01 went to the 3.1 car shown
  // next.
  EXPECT_EQ(cars, "1:0 2:0 3:1 ");
  EXPECT_EQ(ChildNames(Element(h, "cartaporte31:Carro")), Names{"cartaporte31:Contenedor"});
  const xml::Node figure30 = Element(h, "cartaporte30:TiposFigura");
  // The first 3.0 figure keeps its own PT01 part and its address. PT02 went to the second 3.0
  // figure, which was the last one made.
  EXPECT_EQ(Names3X(figure30), "cartaporte30:PartesTransporte cartaporte30:Domicilio ");
  EXPECT_EQ(Names3X(figure30.NextSiblingElement()), "cartaporte30:PartesTransporte ");
  EXPECT_EQ(GetAttributeValue(FindChildByName(Element(h, "cartaporte31:TiposFigura"), "cartaporte31:PartesTransporte"),
                              "ParteTransporte"),
            "PT03");
  // The figures' container stands after the goods, last in its root.
  EXPECT_EQ(Names3X(Element(h, "cartaporte30:CartaPorte")),
            "cartaporte30:Ubicaciones cartaporte30:Mercancias cartaporte30:FiguraTransporte ");
  FLNX_Free(h);
}

// One element after the statements: its attributes and its children, "3X" as the version says.
struct Edge {
  // This label is combined with the version digit in SCOPED_TRACE.
  const char* what;
  // The script uses "3X" names wherever both versions apply.
  std::string statements;
  const char* element;  // the first of this name
  Names attributes;     // name=value in order
  // Expected child names, in order and in "3X" form.
  Names children;
};

// Examples of what these cases check. Blank values are trimmed but still count as given: "  ID  "
// gives IdCCP=ID, and "   " keeps an empty TranspInternac. An address value of " " creates an
// empty Domicilio, while giving no address value creates none. "ClaveSTCC read once" shows the bar
// reference is replaced in a single pass: "&#1&#124;24;&&#124;#124;" becomes "&#1|24;&|#124;", and
// the new "&#124;" it forms is not decoded again.
std::vector<Edge> Edges() {
  // More examples: a second SetMercancias with only "2" replaces the totals and drops the rest. A
  // Parcial2 with no values removes the SectorCOFEPRIS and UsoAutorizado that AddMercancia set.
  // Trailer, container and figure cases check that an optional group appears only for the values
  // that were given.
  return {
      {"3.0 root without values", "SetCartaPorte30", "cartaporte30:CartaPorte", {"Version=3.0"},
       {"cartaporte30:Ubicaciones", "cartaporte30:Mercancias"}},
      {"3.1 root without values", "SetCartaPorte31", "cartaporte31:CartaPorte", {"Version=3.1"},
       {"cartaporte31:Ubicaciones", "cartaporte31:Mercancias"}},
      {"a root value of blanks", Sparse("SetCartaPorte30", {{1, "  ID  "}, {2, "   "}}), "cartaporte30:CartaPorte",
       {"Version=3.0", "IdCCP=ID", "TranspInternac="}, {"cartaporte30:Ubicaciones", "cartaporte30:Mercancias"}},
      {"only the postal code", "{root}\n" + Sparse("CartaPorte3XAddUbicacion", {{1, "Origen"}, {22, "42501"}}),
       "cartaporte3X:Domicilio", {"CodigoPostal=42501"}, {}},
      {"an address value of blanks", "{root}\n" + Sparse("CartaPorte3XAddUbicacion", {{20, " "}}),
       "cartaporte3X:Ubicacion", {}, {"cartaporte3X:Domicilio"}},
      {"no address value", "{root}\nCartaPorte3XAddUbicacion",
       "cartaporte3X:Ubicacion", {}, {}},
      {"first and third regime", "{root}\nCartaPorte31AddRegimenAduanero|IMD||EXD|||||||", "cartaporte31:CartaPorte",
       {"Version=3.1", "IdCCP=CCC5D7E9-1A2B-4C3D-9E8F-7A6B5C4D3E2F", "TranspInternac=No"},
       {"cartaporte31:RegimenesAduaneros", "cartaporte31:Ubicaciones", "cartaporte31:Mercancias"}},
      {"regimes in argument order", "{root}\nCartaPorte31AddRegimenAduanero|IMD||EXD|||||||",
       "cartaporte31:RegimenesAduaneros", {}, {"cartaporte31:RegimenAduaneroCCP", "cartaporte31:RegimenAduaneroCCP"}},
      {"no regime given", "{root}\nCartaPorte31AddRegimenAduanero", "cartaporte31:RegimenesAduaneros", {}, {}},
      {"totals replaced and removed", "{root}\nCartaPorte3XSetMercancias|1|KGM|1|1|1|Sí\nCartaPorte3XSetMercancias|2|||||",
       "cartaporte3X:Mercancias", {"PesoBrutoTotal=2"}, {}},
      {"goods item without values, completed", "{root}\nCartaPorte3XAddMercancia\n" + Sparse("CartaPorte3XAddMercanciaParcial2", {{1, "01"}, {20, "Uso"}}),
       "cartaporte3X:Mercancia", {"SectorCOFEPRIS=01", "UsoAutorizado=Uso"}, {}},
      {"partial goods item in two calls",
       "{root}\n" + Sparse("CartaPorte3XAddMercanciaParcial1", {{1, "B"}, {18, "D"}}) + "\n" +
           Sparse("CartaPorte3XAddMercanciaParcial2", {{1, "S"}, {20, "U"}}),
       "cartaporte3X:Mercancia", {"BienesTransp=B", "DescripcionMateria=D", "SectorCOFEPRIS=S", "UsoAutorizado=U"}, {}},
      {"second partial without values removes",
       "{root}\n" + Sparse("CartaPorte3XAddMercancia", {{1, "B"}, {12, "S"}, {31, "U"}, {32, "1"}}) +
           "\nCartaPorte3XAddMercanciaParcial2",
       "cartaporte3X:Mercancia", {"BienesTransp=B", "PesoEnKg=1"}, {}},
      {"ClaveSTCC bar", "{root}\n" + Sparse("CartaPorte3XAddMercancia", {{2, "&#124;"}}), "cartaporte3X:Mercancia",
       {"ClaveSTCC=|"}, {}},
      {"ClaveSTCC bars", "{root}\n" + Sparse("CartaPorte3XAddMercanciaParcial1", {{2, " a&#124;b&#124; "}}),
       "cartaporte3X:Mercancia", {"ClaveSTCC=a|b|"}, {}},
      {"ClaveSTCC read once", "{root}\n" + Sparse("CartaPorte3XAddMercancia", {{2, "&#1&#124;24;&&#124;#124;"}}),
       "cartaporte3X:Mercancia", {"ClaveSTCC=&#1|24;&|#124;"}, {}},
      {"detail without values", "{root}\nCartaPorte3XAddMercancia\nCartaPorte3XAddMercanciaGuiasIdentificacion",
       "cartaporte3X:Mercancia", {}, {"cartaporte3X:GuiasIdentificacion"}},
      {"road without trailers", "{root}\nCartaPorte3XSetMercanciasAutotransporte", "cartaporte3X:Autotransporte", {},
       {"cartaporte3X:IdentificacionVehicular", "cartaporte3X:Seguros"}},
      {"only the second trailer's plate", "{root}\n" + Sparse("CartaPorte3XSetMercanciasAutotransporte", {{17, "P2"}}),
       "cartaporte3X:Remolque", {"Placa=P2"}, {}},
      {"a trailer of blanks", "{root}\n" + Sparse("CartaPorte3XSetMercanciasAutotransporte", {{14, "CTR001"}, {17, " "}}),
       "cartaporte3X:Remolques", {}, {"cartaporte3X:Remolque", "cartaporte3X:Remolque"}},
      {"the blank trailer's plate", "{root}\n" + Sparse("CartaPorte3XSetMercanciasAutotransporte", {{16, " "}}),
       "cartaporte3X:Remolque", {"SubTipoRem="}, {}},
      {"vessel trailers: empty call then the second plate",
       "{root}\nCartaPorte30SetMercanciasTransporteMaritimo\nCartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP\n"
       "CartaPorte30AddMercanciasTransporteMaritimoContenedor\nCartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP||||P\n"
       "CartaPorte30AddMercanciasTransporteMaritimoContenedor|CM002|||||",
       "cartaporte30:TransporteMaritimo", {},
       {"cartaporte30:Contenedor", "cartaporte30:Contenedor", "cartaporte30:RemolquesCCP"}},
      {"the vessel trailer", "{root}\nCartaPorte30SetMercanciasTransporteMaritimo\nCartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP||||P",
       "cartaporte30:RemolqueCCP", {"PlacaCCP=P"}, {}},
      {"3.1 container's own trailer", "{root}\nCartaPorte31SetMercanciasTransporteMaritimo\n" +
           Sparse("CartaPorte31AddMercanciasTransporteMaritimoContenedor", {{9, "CTR002"}}),
       "cartaporte31:RemolquesCCP", {}, {"cartaporte31:RemolqueCCP"}},
      {"3.1 container without trailers", "{root}\nCartaPorte31SetMercanciasTransporteMaritimo\nCartaPorte31AddMercanciasTransporteMaritimoContenedor",
       "cartaporte31:Contenedor", {}, {}},
      {"vessel before rail after road",
       "{root}\nCartaPorte3XSetMercanciasTransporteFerroviario\nCartaPorte3XSetMercanciasAutotransporte\nCartaPorte3XSetMercanciasTransporteMaritimo",
       "cartaporte3X:Mercancias", {},
       {"cartaporte3X:Autotransporte", "cartaporte3X:TransporteMaritimo", "cartaporte3X:TransporteFerroviario"}},
      {"rail without values", "{root}\nCartaPorte3XSetMercanciasTransporteFerroviario\nCartaPorte3XAddMercanciasTransporteFerroviarioCarroContenedor",
       "cartaporte3X:Carro", {}, {"cartaporte3X:Contenedor"}},
      {"rail with only the paid distance", "{root}\n" + Sparse("CartaPorte3XSetMercanciasTransporteFerroviario", {{6, "7"}}),
       "cartaporte3X:TransporteFerroviario", {}, {"cartaporte3X:DerechosDePaso", "cartaporte3X:Carro"}},
      {"rail with only the container's empty weight", "{root}\n" + Sparse("CartaPorte3XSetMercanciasTransporteFerroviario", {{12, "1.5"}}),
       "cartaporte3X:Contenedor", {"PesoContenedorVacio=1.5"}, {}},
      {"figure without part or address", "{root}\nCartaPorte3XAddFiguraTransporteTiposFigura|01||||||||||||||||",
       "cartaporte3X:TiposFigura", {"TipoFigura=01"}, {}},
      {"figure with only a postal code", "{root}\n" + Sparse("CartaPorte3XAddFiguraTransporteTiposFigura", {{17, "42501"}}),
       "cartaporte3X:Domicilio", {"CodigoPostal=42501"}, {}},
      {"parts before the address", "{root}\n" + Sparse("CartaPorte3XAddFiguraTransporteTiposFigura", {{7, "PT01"}, {15, "HID"}}) +
           "\nCartaPorte3XAddFiguraTransporteTiposFiguraPartesTransporte|PT02\nCartaPorte3XAddFiguraTransporteTiposFiguraPartesTransporte",
       "cartaporte3X:TiposFigura", {},
       {"cartaporte3X:PartesTransporte", "cartaporte3X:PartesTransporte", "cartaporte3X:PartesTransporte",
        "cartaporte3X:Domicilio"}},
  };
}

TEST(CartaPorteBuilders, EdgeCasesInBothVersions) {
  for (const Edge& e : Edges()) {
    for (char minor : {'0', '1'}) {
      const std::string statements = ForVersion(e.statements, minor);
      // After the version substitution, a case that names the other version explicitly is skipped.
      // For example, a "CartaPorte31" statement runs only for minor '1'.
      if (statements.find(minor == '0' ? "CartaPorte31" : "CartaPorte30") != std::string::npos) continue;
      SCOPED_TRACE(std::string(e.what) + " " + minor);
      FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
      Play(h, statements);
      ASSERT_FALSE(Doc(h).State.Aborted) << Doc(h).State.AbortText.Text();
      // Element returns the first element of that name. The next line's ASSERT stops the test if
      // no such element exists.
      const xml::Node element = Element(h, ForVersion(e.element, minor));
      ASSERT_TRUE(element);
      // Attributes are compared as name=value strings in document order.
      EXPECT_EQ(Attributes(element), e.attributes);
      EXPECT_EQ(Names3X(element), Names3X(e.children, minor));
      FLNX_Free(h);
    }
  }
}

// The trace keeps "&#124;" and null texts are empty ones.
TEST(CartaPorteBuilders, TheTraceKeepsTheBarReferenceAndNullTextsAreEmpty) {
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
  // A 3.0 root must exist before the goods item call.
  Call(h, RootCall('0'));
  const std::size_t mark = Doc(h).Log.GetLogText().size();
  // Only the first two arguments carry values, and the second one holds the bar reference.
  Call(h, Sparse("CartaPorte30AddMercancia", {{1, "B"}, {2, "a&#124;b&#124;"}}));
  FLNX_CartaPorte30AddMercanciaGuiasIdentificacion(h, nullptr, "x", nullptr);
  const std::vector<std::string> lines = LogLinesSince(Doc(h), mark);
  ASSERT_EQ(lines.size(), 2u);
  // The 38 arguments give 36 empty fields after the two given values, hence the 36 bars before
  // "|<|". The trace keeps "&#124;" undecoded.
  EXPECT_EQ(lines[0], "|>|FLNX_CartaPorte30AddMercancia|B|a&#124;b&#124;" + std::string(36, '|') + "|<|");
  // The null arguments appear as empty fields in the trace.
  EXPECT_EQ(lines[1], "|>|FLNX_CartaPorte30AddMercanciaGuiasIdentificacion||x||<|");
  EXPECT_EQ(GetAttributeValue(Element(h, "cartaporte30:Mercancia"), "ClaveSTCC"), "a|b|");
  // The null arguments create no attributes, so only the description is written.
  EXPECT_EQ(Attributes(Element(h, "cartaporte30:GuiasIdentificacion")), Names{"DescripGuiaIdentificacion=x"});
  FLNX_Free(h);
}

// Every one of the 38 values reaches its own attribute, through the narrow and the wide entry,
// and the other names of an entry are the same function.
TEST(CartaPorteBuilders, TheGoodsEntriesDeliverAll38ValuesInOrder) {
  // The 38 attribute names, in the order of the arguments that fill them.
  const Names attributes = {
      "BienesTransp", "ClaveSTCC", "Descripcion", "Cantidad", "ClaveUnidad", "Unidad", "Dimensiones",
      "MaterialPeligroso", "CveMaterialPeligroso", "Embalaje", "DescripEmbalaje", "SectorCOFEPRIS",
      "NombreIngredienteActivo", "NomQuimico", "DenominacionGenericaProd", "DenominacionDistintivaProd", "Fabricante",
      "FechaCaducidad", "LoteMedicamento", "FormaFarmaceutica", "CondicionesEspTransp",
      "RegistroSanitarioFolioAutorizacion", "PermisoImportacion", "FolioImpoVUCEM", "NumCAS", "RazonSocialEmpImp",
      "NumRegSanPlagCOFEPRIS", "DatosFabricante", "DatosFormulador", "DatosMaquilador", "UsoAutorizado", "PesoEnKg",
      "ValorMercancia", "Moneda", "FraccionArancelaria", "UUIDComercioExt", "TipoMateria", "DescripcionMateria"};
  std::string statement = "CartaPorte3XAddMercancia";
  Names expected;
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    // Each value is numbered and ends in "ñ", so a value that lands on the wrong attribute, or is
    // mangled on its way through the narrow or the wide entry, shows up in the comparison.
    statement += "|v" + std::to_string(i + 1) + "ñ";
    expected.push_back(attributes[i] + "=v" + std::to_string(i + 1) + "ñ");
  }
  for (char minor : {'0', '1'}) {
    for (bool wide : {false, true}) {
      FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
      // The flag makes Play use the wide entry.
      Play(h, ForVersion("{root}\n" + statement, minor), wide);
      EXPECT_EQ(Attributes(Element(h, ForVersion("cartaporte3X:Mercancia", minor))), expected) << minor << wide;
      FLNX_Free(h);
    }
  }
  // Equal addresses show that each alias name is bound to the same function as its FLNX_ entry.
  EXPECT_EQ(&Folionix_CartaPorte31AddMercancia, &FLNX_CartaPorte31AddMercancia);
  EXPECT_EQ(&FLNX_CartaPorte31AddMercancia_sc, &FLNX_CartaPorte31AddMercancia);
  EXPECT_EQ(&Folionix_CartaPorte30AddMercanciaW, &FLNX_CartaPorte30AddMercanciaW);
}

}  // namespace
}  // namespace flnx::test
