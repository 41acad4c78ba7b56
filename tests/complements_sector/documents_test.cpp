// Whole comprobantes with each sector complement, full (every group and level filled) and minimal
// (what the complement's schema requires), built through the exports: FLNX_SaveCadena's file
// validates with xmllint against cfdv40.xsd and the complement's XSD, its cadena is xsltproc's with
// the SAT's stylesheet, and the complement equals its expected markup under C14N.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "flnx/stamping.h"
#include "sector_test_util.h"
#include "validation/validation_fixtures.h"

namespace flnx::test {
namespace {

// One complement under test. A Case says how to add the complement to a comprobante that is
// already built, and how to find, validate and compare the result.
struct Case {
  const char* golden;  // data/<golden>.xml: the complement as the document must hold it
  // This is the qualified element name as it appears in the saved file. ElementOfFile uses it to
  // cut the complement out for the golden comparison, and the replay test uses it to find each
  // root.
  const char* root;
  const char* ns;
  // This is the schema path handed to XmllintWithComplement together with ns, so the file
  // validates against the complement's XSD as well as the comprobante's.
  const char* schema;
  // This function runs after BuildComprobante, so every call here extends a complete comprobante.
  std::function<void(FLNX_HANDLE)> build;
};

// These values fill the folio-fiscal fields of several cases. Two different ones let the golden
// files show which value went where.
constexpr const char* kUuid1 = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr const char* kUuid2 = "7A9619FF-8B86-D011-B42D-00C04FC964AA";

const char* const kRenovNs = "http://www.sat.gob.mx/renovacionysustitucionvehiculos";
const char* const kRenovXsd = "/sitio_internet/cfd/renovacionysustitucionvehiculos/renovacionysustitucionvehiculos.xsd";
const char* const kDestruccionNs = "http://www.sat.gob.mx/certificadodestruccion";
const char* const kDestruccionXsd = "/sitio_internet/cfd/certificadodestruccion/certificadodedestruccion.xsd";
const char* const kConsumoNs = "http://www.sat.gob.mx/ConsumoDeCombustibles11";
const char* const kConsumoXsd = "/sitio_internet/cfd/consumodecombustibles/consumodeCombustibles11.xsd";
const char* const kEccNs = "http://www.sat.gob.mx/EstadoDeCuentaCombustible12";
const char* const kEccXsd = "/sitio_internet/cfd/EstadoDeCuentaCombustible/ecc12.xsd";
const char* const kGcehNs = "http://www.sat.gob.mx/GastosHidrocarburos10";
const char* const kGcehXsd = "/sitio_internet/cfd/GastosHidrocarburos10/GastosHidrocarburos10.xsd";
const char* const kIeehNs = "http://www.sat.gob.mx/IngresosHidrocarburos10";
const char* const kIeehXsd = "/sitio_internet/cfd/IngresosHidrocarburos10/IngresosHidrocarburos.xsd";

// The cases are built once and shared by all three tests. The replay test picks the _full entries
// by name, so adding a case named *_full also adds it to the combined document.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"renovacion_full", "decreto:renovacionysustitucionvehiculos", kRenovNs, kRenovXsd,
       [](FLNX_HANDLE h) {
         FLNX_SetRenovSustitVehiculos10(h, "01");
         // The substitution first: the renewal block still goes before it.
         FLNX_RenovSustitVehiculos10AddSustitVehicular(
             h, "02", "80000.00", "03", "Chevrolet", "Chevy", "2006", "Monza", "3G1SF21X06S123456", "6S123456",
             "GHI9012", "C20LE998877", "TC-445566", "AV-7788", "16 47 3807 8003833", "470", "2021-03-10", kUuid2,
             "2025", "Aveo", "JKL3456", "COSC8001137NA");
         // The renewal block's second value, 150000.00, is also the price of its first used
         // vehicle. The edges test shows this price on the first
         // VehiculosUsadosEnajenadoPermAlFab.
         FLNX_RenovSustitVehiculos10AddRenovVehicular(
             h, "01", "150000.00", "01", "Nissan", "Tsuru", "2005", "GS", "3N1EB31S05K123456", "5K123456", "ABC1234",
             "GA16123456", "TC-998877", "16 47 3807 8003832", "470", "2020-01-15", kUuid1, "2024", "Versa",
             "XYZ9876", "EKU9003173C9");
         // This call adds a second used vehicle to the renewal block made just above, even though
         // the substitution block was created earlier.
         FLNX_RenovSustitVehiculos10AddRenovVehicularVehiculoUsado(
             h, "95000.00", "02", "Ford", "Ranger", "2008", "XL", "", "", "DEF5678", "", "TC-112233", "", "", "",
             kUuid2);
       }},
      {"renovacion_min", "decreto:renovacionysustitucionvehiculos", kRenovNs, kRenovXsd,
       [](FLNX_HANDLE h) { FLNX_SetRenovSustitVehiculos10(h, "02"); }},
      {"destruccion_full", "destruccion:certificadodedestruccion", kDestruccionNs, kDestruccionXsd,
       [](FLNX_HANDLE h) {
         FLNX_SetDestruccion10(h, "SERIE A", "DV-0001", "Nissan", "Tsuru", "2005", "GS", "3N1EB31S05K123456",
                               "5K123456", "ABC1234", "GA16123456", "TC-998877", "16 47 3807 8003832",
                               "2019-05-20", "470");
       }},
      {"destruccion_min", "destruccion:certificadodedestruccion", kDestruccionNs, kDestruccionXsd,
       [](FLNX_HANDLE h) {
         // Only the values the schema requires are given; the empty optional values leave their
         // attributes out.
         FLNX_SetDestruccion10(h, "SERIE B", "DV-0002", "Ford", "Ka", "2003", "", "", "", "MNO4567", "", "TC-1", "",
                               "", "");
       }},
      {"consumo_full", "consumodecombustibles11:ConsumoDeCombustibles", kConsumoNs, kConsumoXsd,
       [](FLNX_HANDLE h) {
         // The figures agree with each other: 430.00 + 70.00 make the 500.00 subtotal, and the IVA
         // amounts 68.80 + 11.20 bring the total to 580.00.
         FLNX_SetConsumoDeCombustibles11(h, "CTA-001", "500.00", "580.00");
         FLNX_ConsumoDeCombustibles11AddConcepto(h, "ID-1", "2024-06-01T08:00:00", "EKU9003173C9", "EST01", "1",
                                                 "20.000", "Gasolina Magna", "F-100", "21.50", "430.00");
         // Each determinado goes to the purchase added last, so this IVA belongs to ID-1 and the
         // two calls after ID-2 belong to ID-2.
         FLNX_ConsumoDeCombustibles11AddConceptoDeterminado(h, "IVA", "0.160000", "68.80");
         FLNX_ConsumoDeCombustibles11AddConcepto(h, "ID-2", "2024-06-02T08:00:00", "EKU9003173C9", "EST02", "2",
                                                 "3.256", "Gasolina Premium", "F-101", "21.50", "70.00");
         FLNX_ConsumoDeCombustibles11AddConceptoDeterminado(h, "IVA", "0.160000", "11.20");
         // 3.256 × 0.500000 = 1.628, which is given as 1.63.
         FLNX_ConsumoDeCombustibles11AddConceptoDeterminado(h, "IEPS", "0.500000", "1.63");
       }},
      {"consumo_min", "consumodecombustibles11:ConsumoDeCombustibles", kConsumoNs, kConsumoXsd,
       [](FLNX_HANDLE h) {
         // The subtotal is left empty, so the root carries no subTotal attribute. tipoOperacion is
         // not passed at all because the builder writes it itself, as the non-ASCII test checks.
         FLNX_SetConsumoDeCombustibles11(h, "CTA-002", "", "100.00");
         FLNX_ConsumoDeCombustibles11AddConcepto(h, "ID-9", "2024-06-01T08:00:00", "EKU9003173C9", "EST09", "3",
                                                 "1.000", "Diesel", "F-9", "100.00", "100.00");
         FLNX_ConsumoDeCombustibles11AddConceptoDeterminado(h, "IVA", "0.160000", "16.00");
       }},
      {"ecc_full", "ecc12:EstadoDeCuentaCombustible", kEccNs, kEccXsd,
       [](FLNX_HANDLE h) {
         FLNX_SetEstadoDeCuentaCombustible12(h, "CTA-9", "500.00", "580.00");
         FLNX_EstadoDeCuentaCombustible12AddConcepto(h, "ID-1", "2024-06-01T08:00:00", "EKU9003173C9", "EST01",
                                                     "20.5", "1", "Litros", "Gasolina Magna", "F-100", "21.5",
                                                     "430.00");
         // As with the fuel consumption case, each traslado attaches to the last concept added:
         // this one to ID-1, and the two below to ID-2.
         FLNX_EstadoDeCuentaCombustible12AddConceptoTraslado(h, "IVA", "0.160000", "68.80");
         FLNX_EstadoDeCuentaCombustible12AddConcepto(h, "ID-2", "2024-06-02T08:00:00", "EKU9003173C9", "EST02",
                                                     "3.256", "2", "Litros", "Gasolina Premium", "F-101", "21.5",
                                                     "70.00");
         FLNX_EstadoDeCuentaCombustible12AddConceptoTraslado(h, "IVA", "0.160000", "11.20");
         FLNX_EstadoDeCuentaCombustible12AddConceptoTraslado(h, "IEPS", "0.500000", "1.63");
       }},
      {"ecc_min", "ecc12:EstadoDeCuentaCombustible", kEccNs, kEccXsd,
       [](FLNX_HANDLE h) {
         FLNX_SetEstadoDeCuentaCombustible12(h, "CTA-8", "100.00", "116.00");
         // The unit is left empty here to cover the optional attribute being absent in an
         // otherwise minimal concept.
         FLNX_EstadoDeCuentaCombustible12AddConcepto(h, "ID-8", "2024-06-01T08:00:00", "EKU9003173C9", "EST08",
                                                     "1.0", "3", "", "Diesel", "F-8", "100.0", "100.00");
         FLNX_EstadoDeCuentaCombustible12AddConceptoTraslado(h, "IVA", "0.160000", "16.00");
       }},
      {"gastos_full", "gceh:GastosHidrocarburos", kGcehNs, kGcehXsd,
       [](FLNX_HANDLE h) {
         // "Inversión" in Windows-1252 through the narrow entry, in UTF-16 through the wide one.
         FLNX_SetGastosHidrocarburos10(h, "CNH-R01-L01-2015", "AREA-1", "Inversi\xF3n", "1000.00", "50.000",
                                       "Nacional", kUuid1, "EKU9003173C9", "160.00", "0.00", "0.00", "0.00", "",
                                       "", "", "", "", "2024-05-01", "05", "1000.00");
         // Repeated calls at each level (activities, subactivities, tasks, cost centres,
         // reservoirs, wells) check that repeated levels keep their call order in the output.
         FLNX_gceh10AddActividades(h, "01");
         FLNX_gceh10AddSubActividades(h, "001");
         FLNX_gceh10AddTareas(h, "0001");
         FLNX_gceh10AddTareas(h, "0002");
         FLNX_gceh10AddSubActividades(h, "002");
         FLNX_gceh10AddActividades(h, "02");
         FLNX_gceh10AddCentroCostos(h, "Campo Uno");
         FLNX_gceh10AddYacimientos(h, "Yacimiento A");
         FLNX_gceh10AddPozos(h, "Pozo 1");
         FLNX_gceh10AddPozos(h, "Pozo 2");
         FLNX_gceh10AddCentroCostos(h, "Campo Dos");
         // After the activities and cost centres, a related document still lands before them.
         FLNX_gceh10AddDocumentoRelacionado(h, "Extranjero", "", "", "", "", "", "", "", "A1", "00", "16.00",
                                            "0.00", "", "05", "500.00");
         // A second erogación is given through the wide entry, so the same text reaches the file
         // from both encodings; the non-ASCII test checks the result.
         FLNX_gceh10AddErogacionW(h, u"Inversi\u00f3n", u"200.00", u"20.000", u"Nacional", u"", u"", u"", u"",
                                  u"", u"", u"", u"", u"", u"", u"", u"", u"06", u"200.00");
         FLNX_gceh10AddCentroCostos(h, "Campo Tres");
         FLNX_gceh10AddYacimientos(h, "Yacimiento B");
         FLNX_gceh10AddPozos(h, "Pozo 3");
         FLNX_gceh10AddActividades(h, "03");
         FLNX_gceh10AddSubActividades(h, "003");
         FLNX_gceh10AddTareas(h, "0003");
       }},
      {"gastos_min", "gceh:GastosHidrocarburos", kGcehNs, kGcehXsd,
       [](FLNX_HANDLE h) {
         // Only the contract number, the erogación type and the amounts the schema needs are
         // filled.
         FLNX_SetGastosHidrocarburos10(h, "CNH-1", "", "Costo", "10.00", "1.000", "Nacional", "", "", "", "", "",
                                       "", "", "", "", "", "", "", "01", "10.00");
       }},
      {"ingresos_full", "ieeh:IngresosHidrocarburos", kIeehNs, kIeehXsd,
       [](FLNX_HANDLE h) {
         // The last three values make one related document on the root. The two calls below add
         // two more, one narrow and one wide.
         FLNX_SetIngresosHidrocarburos10(h, "CNH-R01", "1000.00", "12.500", kUuid1, "2024-05-01", "05");
         FLNX_ieeh10AddDocumentoRelacionado(h, kUuid2, "2024-05-02", "05");
         FLNX_ieeh10AddDocumentoRelacionadoW(h, u"8B9619FF-8B86-D011-B42D-00C04FC964BB", u"2024-06-02", u"06");
       }},
      {"ingresos_min", "ieeh:IngresosHidrocarburos", kIeehNs, kIeehXsd,
       [](FLNX_HANDLE h) { FLNX_SetIngresosHidrocarburos10(h, "CNH-2", "10.00", "0.001", kUuid1, "2024-05-01", "12"); }},
  };
  return cases;
}

TEST(SectorDocuments, SavedCadenaValidatesAndMatchesTheSatStylesheetAndTheExpectedComplement) {
  TempDir dir;
  // The certificate is read as one line of base64 (-A) so it can be passed as a single string to
  // FLNX_SaveCadena.
  const std::string certificado = test::Run("openssl base64 -A -in " + ShellQuote(SatCer())).out;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.golden);
    // An empty log path means these documents are built without a script log.
    FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
    BuildComprobante(h);
    c.build(h);
    // A builder that aborts the document would make the later failures misleading, so this stops
    // the case here and shows the abort text.
    ASSERT_FALSE(Head(h).State.Aborted) << Head(h).State.AbortText.Text();

    const std::string p = dir / (std::string(c.golden) + ".xml");
    // Besides the XML at p, this call writes the cadena to p + ".cadena", which is compared below.
    FLNX_SaveCadena(h, p.c_str(), kSatNoCertificado.c_str(), certificado.c_str());
    // Value 1 holds the call's status and value 2 its message, shown when the status is not
    // FLNX_OK.
    EXPECT_STREQ(FLNX_GetValue(h, 1), "FLNX_OK") << FLNX_GetValue(h, 2);
    // The handle is freed before the files are read; nothing below needs it.
    FLNX_Free(h);

    // The library's cadena must equal the one xsltproc makes from the saved file with the SAT's
    // stylesheet.
    EXPECT_EQ(ReadBytes(p + ".cadena"), Xsltproc(1, p));
    const CommandResult lint = XmllintWithComplement(dir.path(), c.ns, c.schema, p);
    EXPECT_NE(lint.out.find(p + " validates"), std::string::npos) << lint.out;

    const std::string golden = TestsDir() + "/complements_sector/data/" + c.golden + ".xml";
    const std::string made = ElementOfFile(p, c.root);
    // Printing made when the golden file is missing shows the markup that was produced.
    ASSERT_TRUE(PathExists(golden)) << made;
    // The comparison is canonical, so differences of attribute quoting or namespace placement
    // between the extracted element and the golden file do not count.
    EXPECT_EQ(Canonical(made), Canonical(ReadBytes(golden)));
  }
}

TEST(SectorDocuments, NonAsciiNamesAndValuesAreUtf8InTheSavedFile) {
  TempDir dir;
  // Each entry lists raw byte pieces the saved file must contain for one case. \xC3\xB1 and
  // \xC3\xB3 are the UTF-8 forms of ñ and ó.
  struct Expect {
    const char* golden;
    std::vector<std::string> pieces;
  };
  const Expect expects[] = {
      {"renovacion_full", {" A\xC3\xB1o=\"2005\"", " A\xC3\xB1o=\"2024\""}},
      {"destruccion_full", {" A\xC3\xB1o=\"2005\""}},
      {"consumo_min", {" tipoOperacion=\"monedero electr\xC3\xB3nico\""}},
      {"gastos_full", {"TipoErogacion=\"Inversi\xC3\xB3n\""}},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.golden);
    // This is a linear lookup by golden name. If a name matches no case, nothing is checked for
    // that entry.
    for (const Case& c : Cases()) {
      if (std::string(c.golden) != e.golden) continue;
      FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
      BuildComprobante(h);
      c.build(h);
      const std::string p = dir / "current.xml";
      FLNX_SaveCurrentXML(h, p.c_str());
      FLNX_Free(h);
      const std::string saved = ReadBytes(p);
      for (const std::string& piece : e.pieces) EXPECT_NE(saved.find(piece), std::string::npos) << piece;
    }
  }
}

// A document's log is a script: the flnx program replays it into the same document.
TEST(SectorDocuments, TheLogOfADocumentWithEveryComplementReplaysToTheSameDocument) {
  // Every _full complement goes into one comprobante, so a single log covers all six builders at
  // once.
  TempDir dir;
  const std::string log = dir / "doc.log";
  const std::string out = dir / "out.xml";
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", log.c_str());
  BuildComprobante(h);
  for (const Case& c : Cases())
    if (std::string(c.golden).find("_full") != std::string::npos) c.build(h);
  ASSERT_FALSE(Head(h).State.Aborted) << Head(h).State.AbortText.Text();
  FLNX_SaveCurrentXML(h, out.c_str());
  FLNX_Free(h);
  const std::string original = ReadBytes(out);
  for (const char* root : {"decreto:renovacionysustitucionvehiculos", "destruccion:certificadodedestruccion",
                           "consumodecombustibles11:ConsumoDeCombustibles", "ecc12:EstadoDeCuentaCombustible",
                           "gceh:GastosHidrocarburos", "ieeh:IngresosHidrocarburos"})
    EXPECT_NE(original.find(std::string("<") + root + " "), std::string::npos) << root;

  WriteBytes(dir / "replay.txt", ReadBytes(log));
  // The output is removed so that only the replay can recreate it.
  std::remove(out.c_str());
  const CommandResult run =
      test::Run("cd " + ShellQuote(dir.path()) + " && " + ShellQuote(BinaryDir() + "/flnx") + " replay.txt");
  EXPECT_EQ(run.exitCode, 0);
  // If the replay wrote nothing, the runner's own log is printed to explain why.
  ASSERT_TRUE(PathExists(out)) << ReadBytes(dir / "FLNX_script.log");
  // Unlike the payroll replay test, this one compares canonical forms rather than bytes.
  EXPECT_EQ(Canonical(ReadBytes(out)), Canonical(original));
}

}  // namespace
}  // namespace flnx::test
