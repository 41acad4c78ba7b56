// Whole CFDI 4.0 traslados with Carta Porte 3.0 and 3.1 built through the exports (3.0 narrow,
// 3.1 wide), in a call order unlike the schema's: FLNX_SaveCadena writes what xmllint accepts
// against the SAT's schemas, its cadena is xsltproc's with the SAT's stylesheet, and the full
// complements equal the public peer documents that hold the same content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cartaporte_test_util.h"
#include "flnx/stamping.h"
#include "validation/validation_fixtures.h"

namespace flnx::test {
namespace {

std::string FullHead(char minor) {
  return minor == '0' ? "SetCartaPorte30|CCC12AB3-4C5D-4E6F-8A9B-0C1D2E3F4A5B|Sí|EXD|Salida|ZZZ|02|123.9|||"
                      : "SetCartaPorte31|CCC5D7E9-1A2B-4C3D-9E8F-7A6B5C4D3E2F|Sí|Salida|ZZZ|02|123.9|||";
}

// A figure before the locations, details before their goods item's other children, the rail
// node first, the road node before two of the goods items.
const char* const kFullLocations = R"(
  CartaPorte3XAddFiguraTransporteTiposFigura|04|BASJ600902KL9|12345678|3456|123456|ZZZ|PT12|Calle|2|1|Colonia|Localidad|Referencia|Municipio|Estado|ZZZ|123456
  CartaPorte3XAddFiguraTransporteTiposFiguraPartesTransporte|PT05
  CartaPorte3XAddUbicacion|Origen|OR123456|AAA010101AAA|NombreRemitenteDestinatario|123456|ZZZ|EF001|NombreEstacion|Cabotaje|2021-11-01T01:23:59|03|123.45|Calle|2|1|Colonia|Localidad|Referencia|Municipio|Mexico City|MEX|11850
  CartaPorte3XAddUbicacion|Destino|DE234567|BASJ600902KL9|NombreRemitenteDestinatario|012345|ZZZ|EF001|NombreEstacion|Cabotaje|2021-11-01T01:23:59|03|123.45|Calle|2|1|Colonia|Localidad|Referencia|Municipio|Estado|ZZZ|123456
)";
// This line has no trailing newline, and FullDocument appends "\n" after it; in 3.0 that newline
// stands alone and Play skips the blank line it makes.
const char* const kFullRegimes31 = "CartaPorte31AddRegimenAduanero|EXD||ITR|RFS||||||";

// Sparse looks up the text count under the 3.0 name, and the statement keeps "3X" for ForVersion
// to replace later. Positions 12 to 31 stay empty. The raw text that follows starts with a
// newline, which ends the Sparse statement's line.
std::string FullGoodsAndMeans() {
  return "CartaPorte3XSetMercancias|100.123|SM3|101.234|3|10.123456|Sí\n" +
         Sparse("CartaPorte3XAddMercancia",
                {{1, "60141405"}, {2, "1234567"}, {3, "Descripcion"}, {4, "1.000001"}, {5, "ZZ"}, {6, "Unidad"},
                 {7, "30/40/30cm"}, {8, "No"}, {9, "M0005"}, {10, "Z01"}, {11, "DescripEmbalaje"}, {32, "1.123"},
                 {33, "10.123456"}, {34, "ZWL"}, {35, "9807000100"}, {36, "c09b4f17-601c-40a1-b446-addb087e7e2b"}}) +
         R"(
  CartaPorte3XSetDetalleMercancia|SM3|11.000|9.00|9.123|42
  CartaPorte3XAddMercanciaCantidadTransporta|1.000001|OR123456|DE654321|05
  CartaPorte3XAddMercanciaGuiasIdentificacion|1234567890|DescripGuiaIdentificacion|1.234
  CartaPorte3XAddMercanciaDocumentacionAduanera|01|12  34  5678  1234567||AAA010101AAA
  CartaPorte3XAddMercanciaDocumentacionAduanera|02||DOC-A-0001|
  CartaPorte3XSetMercanciasTransporteFerroviario|TS04|TT04|NombreAseg|NumPolizaSeguro|CDP119|12.3|TC05|MatriculaCarro|GuiaCarro|12.001|TC05|9.998|10.001
  CartaPorte3XAddMercanciasTransporteFerroviarioCarro|TC01|FXE123456|G-0002|40.500|TC01|2.300|18.200
  CartaPorte3XAddMercanciasTransporteFerroviarioCarroContenedor|TC02|3.750|20.000
  CartaPorte3XAddMercanciasTransporteFerroviarioCarro|TC03|KCSM778899|G-0003|55.000|||
  CartaPorte3XAddMercanciasTransporteFerroviarioDerechosDePaso|CDP001|250.75
  CartaPorte3XSetMercanciasTransporteAereo|TPTA04|NumPermisoSCT|A123456|NombreAseg|345|12345678901234|LugarContrato|CA156|AAA010101AAA|NumRegIdTribEmbarc|ZZZ|NombreEmbarcador
  CartaPorte3XSetMercanciasTransporteMaritimo|TPAF03|567|2367|631|B15|ABC3456|IMO1234567|2021|789|ZZZ|23.456|PYD|678|12|876|5.25|LineaNaviera|NombreAgenteNaviero|SCT418/021/2021|78|789|PTN-2021-001
)";
}

// 3.0: one trailer group after all the vessel's containers, made here before them.
const char* const kFullContainers30 = R"(
  CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP|CTR001|AB1234|CTR002|CD5678
  CartaPorte30AddMercanciasTransporteMaritimoContenedor|CM009|ABC45678901|123456|||
  CartaPorte30AddMercanciasTransporteMaritimoContenedor|CM001|MSCU1234567|SEAL-7788|CCCABCDE-1234-4567-89AB-CDEF01234567|XYZ987|2021-11-01T00:00:00
)";
// 3.1: each container with its own trailers: none, two, one.
const char* const kFullContainers31 = R"(
  CartaPorte31AddMercanciasTransporteMaritimoContenedor|CM009|ABC45678901|123456|||||||
  CartaPorte31AddMercanciasTransporteMaritimoContenedor|CM001|MSCU1234567|SEAL-7788|CCCABCDE-1234-4567-89AB-CDEF01234567|XYZ987|2021-11-01T00:00:00|CTR001|AB1234|CTR002|CD5678
  CartaPorte31AddMercanciasTransporteMaritimoContenedor|CM002|TGHU7654321|||||CTR021|EF9012||
)";

// Road transport comes after rail, air and sea, then more goods and a figure after all goods, so
// the saved document only validates if the library places each node in schema order itself. In the
// Sparse item, position 2 holds "&#124;" rather than a bare bar, since Split cuts a statement at
// every '|'.
std::string FullRoadAndLaterGoods() {
  return R"(
  CartaPorte3XSetMercanciasAutotransporte|TPAF01|6789|C2|12.50|123ABC|2021|AseguraRespCivil|PolizaRespCivil|AseguraMedAmbiente|PolizaMedAmbiente|AseguraCarga|PolizaCarga|12.123456|CTR032|Placa|CTR004|49UK1B
  CartaPorte3XAddMercanciaParcial1|51191905||Amoxicilina & ácido clavulánico, suspensión|120|XBX|Caja||No||4G|Caja de cartón|35.500|48000.00|MXN|3004909999||05|Producto terminado
  CartaPorte3XAddMercanciaParcial2|01|Amoxicilina trihidratada|Ácido (2S,5R,6R)-6-amino penicilánico|Amoxicilina/ácido clavulánico|Clavamox Ñ|Laboratorios Peña & Hijos|2027-06-30|L2406-18|05|02|123M2019 SSA|PI0001|VUCEM2024000123|26787-78-0|Importadora Médica del Norte|RSCO-MEZC-1234|Planta 2, Toluca, México|Formuladora del Bajío|Maquila Querétaro|Uso humano
  CartaPorte3XAddMercanciaCantidadTransporta|60|OR123456|DE234567|02
  CartaPorte3XAddMercanciaCantidadTransporta|60|OR123456|DE234567|03
)" + Sparse("CartaPorte3XAddMercancia",
                {{1, "24101500"}, {2, "123&#124;456"}, {3, "Montacargas eléctrico"}, {4, "1"}, {5, "H87"}, {6, "Pieza"},
                 {7, "250/120/210cm"}, {8, "Sí"}, {9, "2810"}, {10, "1A1"}, {11, "Tambor de acero"}, {32, "3200.000"},
                 {33, "650000.00"}, {34, "USD"}, {35, "9807000100"}, {36, "c09b4f17-601c-40a1-b446-addb087e7e2b"},
                 {37, "03"}}) +
         R"(
  CartaPorte3XSetDetalleMercancia|KGM|3200.000|3150.000|50.000|
  CartaPorte3XAddMercanciaCantidadTransporta|1|OR123456|DE234567|
  CartaPorte3XAddMercanciaGuiasIdentificacion|GUIA-0000000001|Bulto principal|3000.000
  CartaPorte3XAddMercanciaGuiasIdentificacion|GUIA-0000000002|Baterías|200.000
  CartaPorte3XAddFiguraTransporteTiposFigura|01|PEÑA800101AB1|LFD01127323|José Ángel Peña Núñez|||||||||||||
)";
}

// The pieces join as head, locations, 3.1's regime line, goods and means, the version's
// containers, then road and later goods. ForVersion then turns every "3X" into "30" or "31".
std::string FullDocument(char minor) {
  const bool is31 = minor == '1';
  return ForVersion(FullHead(minor) + kFullLocations + (is31 ? kFullRegimes31 : "") + "\n" + FullGoodsAndMeans() +
                        (is31 ? kFullContainers31 : kFullContainers30) + FullRoadAndLaterGoods(),
                    minor);
}

// Only what the schema requires.
std::string MinimalDocument(char minor) {
  // "{root}" becomes RootCall's bare root call. Each location gives only position 1 (its kind), 3
  // (the RFC) and 10 (the date-time).
  return ForVersion("{root}\n" +
                        Sparse("CartaPorte3XAddUbicacion", {{1, "Origen"}, {3, "EKU9003173C9"}, {10, "2025-03-14T08:00:00"}}) +
                        "\n" +
                        Sparse("CartaPorte3XAddUbicacion", {{1, "Destino"}, {3, "EKU9003173C9"}, {10, "2025-03-15T02:30:00"}}) +
                        "\nCartaPorte3XSetMercancias|1000.000|KGM||1||\n" +
                        Sparse("CartaPorte3XAddMercancia",
                               {{1, "31181701"}, {3, "Empaque de hule"}, {4, "1000"}, {5, "H87"}, {32, "1000.000"}}),
                    minor);
}

// The Carta Porte of a saved CFDI, as markup that declares its own prefix.
std::string ComplementOf(const std::string& path, char minor) {
  xml::Document d;
  EXPECT_TRUE(d.LoadBytes(ReadBytes(path))) << path;
  // The element name carries the version's prefix, so only that version's complement is found;
  // with none, the result is an empty text.
  const xml::Node cartaPorte = FindElementByName(std::string("cartaporte3") + minor + ":CartaPorte", &d);
  return cartaPorte ? cartaPorte.Xml() : "";
}

// The peer samples sit in a directory beside SatDir, one level up from it.
std::string PeerSample(const std::string& name) { return SatDir() + "/../peer-samples/carta-porte/" + name; }

TEST(CartaPorteDocuments, SavedDocumentsValidateTheirCadenaIsTheSatsAndTheFullComplementsMatchThePeers) {
  struct Case {
    const char* name;
    std::vector<std::string> statements;
    bool wide;
    const char* peer;  // the public document holding the same complement
    char minor;
  };
  // "both versions" must stay last, because saved.back() is read as its file after the loop. It
  // plays both minimal documents into one handle through the narrow entries, so one Complemento
  // gets two roots.
  const std::vector<Case> cases = {
      {"full 3.0", {FullDocument('0')}, false, "cp30-multimodal.xml", '0'},
      {"full 3.1", {FullDocument('1')}, true, "cp31-multimodal.xml", '1'},
      {"minimal 3.0", {MinimalDocument('0')}, false, nullptr, '0'},
      {"minimal 3.1", {MinimalDocument('1')}, true, nullptr, '1'},
      {"both versions", {MinimalDocument('0'), MinimalDocument('1')}, false, nullptr, '0'},
  };
  TempDir dir;
  // The SAT test certificate becomes one base64 line (-A), passed to FLNX_SaveCadena with its
  // number.
  const std::string certificado = test::Run("openssl base64 -A -in " + ShellQuote(SatCer())).out;
  std::vector<std::string> saved;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FLNX_HANDLE h = NewTraslado();
    for (const std::string& s : c.statements) Play(h, s, c.wide);
    // The check runs before saving, so an aborted build reports its abort text rather than a
    // failed save.
    ASSERT_FALSE(Doc(h).State.Aborted) << Doc(h).State.AbortText.Text();
    // File names run cp0.xml, cp1.xml and so on by how many files were saved, so each case writes
    // its own file.
    const std::string p = dir / ("cp" + std::to_string(saved.size()) + ".xml");
    // Writes the document at p and its cadena at p + ".cadena". The status is read back as value 1
    // and its message as value 2.
    FLNX_SaveCadena(h, p.c_str(), kSatNoCertificado.c_str(), certificado.c_str());
    EXPECT_STREQ(FLNX_GetValue(h, 1), "FLNX_OK") << FLNX_GetValue(h, 2);
    // The cadena the library wrote must equal, byte for byte, the one xsltproc derives from the
    // saved file.
    EXPECT_EQ(ReadBytes(p + ".cadena"), Xsltproc(1, p));
    if (c.peer) {
      // Both sides go through C14N, so attribute order, quoting and where namespaces are declared
      // don't affect the comparison. The peer is looked up with the same version prefix.
      EXPECT_EQ(Canonical(ComplementOf(p, c.minor)), Canonical(ComplementOf(PeerSample(c.peer), c.minor)));
    }
    saved.push_back(p);
    FLNX_Free(h);
  }
  // All files are validated in one run, which returns one verdict per file in saved order; every
  // verdict must be true.
  EXPECT_EQ(XmllintVerdicts(1, dir.path(), saved), std::vector<bool>(saved.size(), true));
  // Side by side: both roots under the one Complemento, in call order, each namespace declared.
  xml::Document both;
  // saved.back() is the "both versions" file, written with the 3.0 root played first.
  ASSERT_TRUE(both.LoadBytes(ReadBytes(saved.back())));
  EXPECT_EQ(ChildNames(FindElementByName("cfdi:Complemento", &both)),
            (std::vector<std::string>{"cartaporte30:CartaPorte", "cartaporte31:CartaPorte"}));
  // schemaLocation holds namespace and schema pairs, and each version's pair must appear in it.
  const std::string schemaLocation = *both.DocumentElement().GetAttribute("xsi:schemaLocation");
  EXPECT_NE(schemaLocation.find("http://www.sat.gob.mx/CartaPorte30 http://www.sat.gob.mx/sitio_internet/cfd/CartaPorte/CartaPorte30.xsd"),
            std::string::npos);
  EXPECT_NE(schemaLocation.find("http://www.sat.gob.mx/CartaPorte31 http://www.sat.gob.mx/sitio_internet/cfd/CartaPorte/CartaPorte31.xsd"),
            std::string::npos);
}

// The narrow and the wide entries of every operation give the same document and trace lines.
TEST(CartaPorteDocuments, NarrowAndWideEntriesBuildTheSameDocument) {
  // No CFDI head is built here: nothing is saved, and only the complement's markup and trace lines
  // are compared.
  for (char minor : {'0', '1'}) {
    std::vector<std::string> logs, markups;
    for (bool wide : {false, true}) {
      FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
      Play(h, FullDocument(minor), wide);
      ASSERT_FALSE(Doc(h).State.Aborted) << Doc(h).State.AbortText.Text();
      markups.push_back(Markup(h));
      const std::string log = Doc(h).Log.GetLogText();
      // The log is compared from the first root call's trace line onward, so whatever it records
      // before that call is left out.
      logs.push_back(log.substr(log.find("|>|FLNX_SetCartaPorte3")));
      FLNX_Free(h);
    }
    // The full documents hold accented letters and Ñ, which reach the narrow entry as Windows-1252
    // and the wide entry as UTF-16. Equal markup shows that both arrive as the same text.
    EXPECT_EQ(markups[0], markups[1]);
    EXPECT_EQ(logs[0], logs[1]);
  }
}

}  // namespace
}  // namespace flnx::test
