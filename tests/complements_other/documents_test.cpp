// Whole documents built through the exports, each with one kind of complement in its fullest form
// and in the smallest its schema takes: FLNX_SaveCadena's file validates with xmllint against the
// SAT's schemas, its cadena is xsltproc's with the SAT's stylesheet, each prefix is declared once
// on the comprobante, and the Complemento equals its expected file under C14N.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "document/document_registry.h"
#include "flnx/cfdi40.h"
#include "flnx/complementos.h"
#include "flnx/document.h"
#include "flnx/stamping.h"
#include "foundation/dom_helpers.h"
#include "platform/text.h"
#include "builders/builders_test_util.h"
#include "validation/validation_fixtures.h"

namespace flnx::test {
namespace {

// One complement case; its build runs on a fresh document after BuildCore.
struct Built {
  const char* name;      // the expected file data/<name>.xml holds its cfdi:Complemento
  const char* prefix;    // the complement's prefix, declared once on the comprobante
  // Adds the complement through the exported entries.
  std::function<void(FLNX_HANDLE)> build;
};

// Source literals are UTF-8, so accented values for the narrow exports pass through Utf8ToAnsi
// first. The returned string lives until the end of the full expression, which is long enough for
// .c_str() inside a call.
std::string W1252(const std::string& utf8) { return Utf8ToAnsi(utf8); }

// Built once; this order is also the order of the files handed to xmllint at the end.
const std::vector<Built>& Documents() {
  static const std::vector<Built> all = {
      {"implocal_full", "implocal",
       [](FLNX_HANDLE h) {
         // The totals equal the sums below: 6.00 is 3.00 + 3.00 from the two traslados, and 2.50
         // is 2.00 + 0.50 from the two retenciones. Older and newer entry names alternate within
         // this case.
         FLNX_SetImpuestosLocalesInfo(h, "6.00", "2.50");
         FLNX_ImpLocal10AddTrasladosLocales(h, "ISH", "3.00", "3.00");
         FLNX_AddImpuestoLocalRetenido(h, "ISN", "2.00", "2.00");
         FLNX_AddImpuestoLocalTrasladado(h, "Tenencia", "3.00", "3.00");
         FLNX_ImpLocal10AddRetencionesLocales(h, "Cedular", "0.50", "0.50");
       }},
      {"implocal_min", "implocal", [](FLNX_HANDLE h) { FLNX_SetImpuestosLocales10(h, "0.00", "0.00"); }},

      {"ine_full", "ine",
       [](FLNX_HANDLE h) {
         FLNX_SetINE11(h, "Ordinario", "Ejecutivo Estatal", "123456", "AGU", "Local", "100");
         // Contabilidad is added both before and after the second entidad; the expected file holds
         // which entidad each one joins.
         FLNX_INE11AddEntidadContabilidad(h, "101");
         FLNX_INE11AddEntidad(h, "BCN", "Federal", "200");
         FLNX_INE11AddEntidadContabilidad(h, "201");
       }},
      {"ine_min", "ine", [](FLNX_HANDLE h) { FLNX_SetINE11(h, W1252("Campaña").c_str(), "", "", "", "", ""); }},

      {"notarios_full", "notariospublicos",
       [](FLNX_HANDLE h) {
         FLNX_SetNotariosPublicos10(h, "03", "Paseo de la Reforma", "222", "4B", "Juarez", "Ciudad de Mexico", "Esquina",
                                    "Cuauhtemoc", "09", "MEX", "06600", "4512", "2024-05-02", "3000000.00",
                                    "2600000.00", "400000.00", "PEPA000101HDFRRN09", "125", "09", "Ciudad de Mexico",
                                    "Si", "Si");
         FLNX_NotariosPublicos10AddDescInmueble(h, "01", "Amsterdam", "10", "", "Condesa", "", "", "Cuauhtemoc", "09",
                                                "MEX", "06140");
         FLNX_NotariosPublicos10AddDescInmueble(h, "07", "Durango", "5", "", "Roma", "", "", "Cuauhtemoc", "09",
                                                "MEX", "06700");
         // The two enajenante shares add to 100.00 (60.00 + 40.00), as do the adquirientes' shares
         // (50.00 + 50.00).
         FLNX_NotariosPublicos10AddDatosEnajenanteCopSC(h, "Ana", "Lopez", "Ruiz", "LORA800101AB1", "LORA800101MDFPZN09",
                                                        "60.00");
         FLNX_NotariosPublicos10AddDatosEnajenanteCopSC(h, "Eva", "", "", "SOEV800101AB2", "", "40.00");
         FLNX_NotariosPublicos10AddDatosAdquirienteCopSC(h, "Luis", "Paz", "", "PALU800101AB3", "", "50.00");
         FLNX_NotariosPublicos10AddDatosAdquirienteCopSC(h, "Ivan", "Mora", "Gil", "MOGI800101AB4",
                                                         "MOGI800101HDFRLV01", "50.00");
       }},
      {"notarios_singles", "notariospublicos",
       [](FLNX_HANDLE h) {
         // Uses the same base values as notarios_min, plus one enajenante and one adquiriente
         // through the single-person entries instead of the CopSC ones.
         FLNX_SetNotariosPublicos10(h, "03", "Reforma", "", "", "", "", "", "Cuauhtemoc", "09", "MEX", "06600", "1",
                                    "2024-05-02", "100.00", "100.00", "0.00", "PEPA000101HDFRRN09", "1", "09", "",
                                    "No", "No");
         FLNX_NotariosPublicos10AddDatosUnEnajenante(h, "Ana", "Lopez", "", "LORA800101AB1", "LORA800101MDFPZN09");
         FLNX_NotariosPublicos10AddDatosUnAdquiriente(h, "Luis", "", "", "PALU800101AB3", "");
       }},
      {"notarios_min", "notariospublicos",
       [](FLNX_HANDLE h) {
         FLNX_SetNotariosPublicos10(h, "03", "Reforma", "", "", "", "", "", "Cuauhtemoc", "09", "MEX", "06600", "1",
                                    "2024-05-02", "100.00", "100.00", "0.00", "PEPA000101HDFRRN09", "1", "09", "",
                                    "No", "No");
       }},

      {"leyendas_full", "leyendasFisc",
       [](FLNX_HANDLE h) {
         // Held in a named string because it is used in the middle of a 30-value call.
         const std::string accented = W1252("Artículo 1");
         FLNX_SetLeyendasFiscales10Full(h, "ISR", "Regla 1", "Leyenda 1", "IVA", "", "Leyenda 2", "", "", "", "",
                                        accented.c_str(), "Leyenda 4", "IEPS", "Regla 5", "Leyenda 5", "", "", "",
                                        "ISR", "Regla 7", "Leyenda 7", "", "", "Leyenda 8", "", "", "", "CFF",
                                        "Regla 10", "Leyenda 10");
       }},
      {"leyendas_min", "leyendasFisc", [](FLNX_HANDLE h) { FLNX_SetLeyendasFiscales10(h, "", "", "Efectos fiscales al pago"); }},

      {"obrasarte_full", "obrasarte",
       [](FLNX_HANDLE h) {
         FLNX_SetObrasArte10(h, "04", W1252("Escultura en bronce").c_str(), "05", W1252("Permuta").c_str(), "50000.00",
                             "8000.00", "2019-03-15", "02");
       }},
      {"obrasarte_min", "obrasarte",
       [](FLNX_HANDLE h) { FLNX_SetObrasArte10(h, "01", "", "01", "", "", "", "2019-03-15", "01"); }},

      {"pagoenespecie", "pagoenespecie",
       [](FLNX_HANDLE h) {
         // The accented value goes through W1252; the others are plain text.
         FLNX_SetPagoEnEspecie10(h, "ABC010101AB1-20200115-001", "PE-12-12345", W1252("Paisaje del Valle").c_str(),
                                 W1252("Óleo sobre tela").c_str(), "1998", "120 x 80 cm");
       }},

      {"divisas", "divisas", [](FLNX_HANDLE h) { FLNX_SetDivisas10(h, "compra"); }},

      {"donatarias_two", "donat",
       [](FLNX_HANDLE h) {
         // An Add and then a Set of Donatarias11 on one document; the expected file fixes what the
         // two calls leave.
         FLNX_AddDonatarias11(h, "400-01-02-2020", "2020-01-15", W1252("Donativo deducible en términos de ley").c_str());
         FLNX_SetDonatarias11(h, "400-01-03-2021", "2021-02-20", "Segunda leyenda");
       }},
      {"donatarias_legacy", "donat", [](FLNX_HANDLE h) { FLNX_AddDonatarias(h, "2020-01-15", "400-01-02-2020"); }},

      {"pfic_full", "pfic", [](FLNX_HANDLE h) { FLNX_SetPFintegranteCoordinado10(h, "V123", "ABC1234", "CACX7605101P8"); }},
      {"pfic_min", "pfic", [](FLNX_HANDLE h) { FLNX_SetPFintegranteCoordinado10(h, "V123", "ABC1234", ""); }},

      {"registrofiscal", "registrofiscal", [](FLNX_HANDLE h) { FLNX_SetRegistroFiscal10(h, "1234567890123456"); }},

      {"servicioparcial_full", "servicioparcial",
       [](FLNX_HANDLE h) {
         FLNX_SetServicioParcial10(h, "05", "Insurgentes Sur", "1000", "3", "Del Valle", "Benito Juarez", "Frente al parque",
                                   "Benito Juarez", "09", "03100");
       }},
      {"servicioparcial_min", "servicioparcial",
       [](FLNX_HANDLE h) {
         FLNX_SetServicioParcial10(h, "05", "Insurgentes Sur", "", "", "", "", "", "Benito Juarez", "09", "03100");
       }},

      {"tpe_full", "tpe",
       [](FLNX_HANDLE h) {
         // The wide entry takes UTF-16 literals directly, so the accented values need no W1252.
         FLNX_SetTuristaPasajeroExtranjero10W(h, u"2024-05-02T09:30:00", u"Arribo", u"A\u00e9rea", u"Pasaporte",
                                              u"G1234567", u"Canad\u00e1", u"Aerolinea del Norte", u"AN-102");
       }},
      {"tpe_min", "tpe",
       [](FLNX_HANDLE h) {
         // The narrow entry of the same builder, with its last value empty.
         FLNX_SetTuristaPasajeroExtranjero10(h, "2024-05-02T09:30:00", "Salida", "Terrestre", "Pasaporte", "G1234567",
                                             "Chile", "Autobuses", "");
       }},

      {"aerolineas_full", "aerolineas",
       [](FLNX_HANDLE h) {
         FLNX_SetAerolineas10(h, "850.00", "1200.00", "XA", "500.00");
         FLNX_Aerolineas10AddCargo(h, "XB", "400.00");
         // An all-empty cargo between two full ones; the expected file fixes what, if anything, it
         // adds.
         FLNX_Aerolineas10AddCargo(h, "", "");
         FLNX_Aerolineas10AddCargo(h, "YR", "300.00");
       }},
      {"aerolineas_min", "aerolineas", [](FLNX_HANDLE h) { FLNX_SetAerolineas10(h, "850.00", "", "XA", "500.00"); }},

      {"vales_full", "valesdedespensa",
       [](FLNX_HANDLE h) {
         FLNX_SetValesDeDespensa10(h, "B5510768108", "0123456789", "1500.00", "T-001", "2024-05-01T10:00:00",
                                   "XOJI740919U48", "XOJI740919MNEXXX01", W1252("Ingrid Xodar Jiménez").c_str(),
                                   "04078873454", "500.00");
         FLNX_ValesDeDespensa10AddConcepto(h, "T-002", "2024-05-02T10:00:00", "CACX7605101P8", "PEPA000101HDFRRN09",
                                           "Pedro Perez", "", "600.00");
         // An all-empty concepto between two full ones, checked only against the expected file.
         FLNX_ValesDeDespensa10AddConcepto(h, "", "", "", "", "", "", "");
         FLNX_ValesDeDespensa10AddConcepto(h, "T-003", "2024-05-03T10:00:00", "LORA800101AB1", "LORA800101MDFPZN09",
                                           "Ana Lopez", "12345678901", "400.00");
       }},
      {"vales_min", "valesdedespensa",
       [](FLNX_HANDLE h) {
         // The first value is left empty while the remaining ones are set.
         FLNX_SetValesDeDespensa10(h, "", "0123456789", "500.00", "T-001", "2024-05-01T10:00:00", "XOJI740919U48",
                                   "XOJI740919MNEXXX01", "Ingrid", "", "500.00");
       }},

      {"vehiculo_full", "vehiculousado",
       [](FLNX_HANDLE h) {
         FLNX_SetVehiculoUsado10(h, "150000.00", "120000.00", "0010203", "Nissan", "Sentra", "2018", "MR20123456",
                                 "3N1AB7AP1JY123456", "3N1AB7AP1JY123456", "110000.00", "18 47 3807 8003832",
                                 "2018-02-10", "Veracruz");
         FLNX_VehiculoUsado10AddInformacionAduanera(h, "18 47 3807 8003833", "2018-02-11", "");
         // A fully empty aduanera entry after a partly filled one.
         FLNX_VehiculoUsado10AddInformacionAduanera(h, "", "", "");
       }},
      {"vehiculo_min", "vehiculousado",
       [](FLNX_HANDLE h) {
         FLNX_SetVehiculoUsado10(h, "150000.00", "120000.00", "0010203", "Nissan", "Sentra", "2018", "", "", "",
                                 "110000.00", "", "", "");
       }},
  };
  return all;
}

// The shared comprobante. The subtotal of 1000.00 plus the single IVA traslado of 1000.00 x
// 0.160000 = 160.00 gives the total of 1160.00. The concepto's traslado and the comprobante's
// traslado carry the same figures.
void BuildCore(FLNX_HANDLE h) {
  FLNX_SetComprobanteInfo_cfdi40(h, "X", "101", "2024-05-20T09:00:00", "03", "", "1000.00", "", "MXN", "", "1160.00",
                                 "I", "PUE", "06600", "", "01");
  FLNX_SetEmisorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "XOJI740919U48", "INGRID XODAR JIMENEZ", "", "", "G03", "88965", "605");
  FLNX_AddConcepto_cfdi40(h, "84111506", "", "1", "E48", "", "Servicio", "1000.00", "1000.00", "", "02");
  FLNX_AddConceptoTraslado(h, "1000.00", "002", "Tasa", "0.160000", "160.00");
  FLNX_SetImpuestosInfo_cfdi40(h, "160.00", "");
  FLNX_AddTraslado_cfdi40(h, "002", "Tasa", "0.160000", "160.00", "1000.00");
}

// xmllint --c14n reads the text from stdin. A non-zero exit fails the check, but the output is
// still returned.
std::string Canonical(const std::string& xmlText) {
  const CommandResult r = Run("xmllint --c14n -", xmlText);
  EXPECT_EQ(r.exitCode, 0) << xmlText;
  return r.out;
}

// The path of a case's expected cfdi:Complemento.
std::string ExpectedFile(const std::string& name) { return TestsDir() + "/complements_other/data/" + name + ".xml"; }

TEST(ComplementDocuments, SavedCadenaValidatesAndMatchesTheSatTools) {
  TempDir dir;
  const std::string certificado = test::Run("openssl base64 -A -in " + ShellQuote(SatCer())).out;
  // With FLNX_UPDATE_EXPECTED set, each expected file is rewritten from the current output before
  // the comparison, which then passes.
  const bool update = std::getenv("FLNX_UPDATE_EXPECTED") != nullptr;
  std::vector<std::string> saved;
  for (const Built& b : Documents()) {
    SCOPED_TRACE(b.name);
    FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
    BuildCore(h);
    b.build(h);
    const std::string p = dir / (std::string(b.name) + ".xml");
    FLNX_SaveCadena(h, p.c_str(), kSatNoCertificado.c_str(), certificado.c_str());
    EXPECT_STREQ(FLNX_GetValue(h, 1), "FLNX_OK") << FLNX_GetValue(h, 2);
    FLNX_Free(h);
    // Collected for a single xmllint run over all the files at the end.
    saved.push_back(p);

    // The cadena the save wrote must be byte for byte what Xsltproc makes of the saved file.
    EXPECT_EQ(ReadBytes(p + ".cadena"), Xsltproc(1, p));
    const std::string text = ReadBytes(p);
    // The leading space and the trailing = match only real declarations of the prefix, and there
    // must be exactly one in the whole document.
    EXPECT_EQ(Occurrences(text, std::string(" xmlns:") + b.prefix + "="), 1u);
    xml::Document file;
    ASSERT_TRUE(file.LoadBytes(text));
    const std::string namespaceUri = GetAttributeValue(file.DocumentElement(), std::string("xmlns:") + b.prefix);
    // The namespace URI followed by a space, as the first half of a URI-location pair, must appear
    // exactly once in schemaLocation; a second pair for the same namespace would count two.
    EXPECT_EQ(Occurrences(GetAttributeValue(file.DocumentElement(), "xsi:schemaLocation"), namespaceUri + " "), 1u);
    const std::string complemento = Canonical(FindElementByName("cfdi:Complemento", &file).Xml());
    // Written before the comparison, so the read-back below sees the fresh file.
    if (update) WriteBytes(ExpectedFile(b.name), complemento);
    EXPECT_EQ(complemento, Canonical(ReadBytes(ExpectedFile(b.name))));
  }
  // One verdict per saved file, in saved order, and all of them must be true.
  EXPECT_EQ(XmllintVerdicts(1, dir.path(), saved), std::vector<bool>(saved.size(), true));
}

// The older Donatarias entry: date first, number second, and the template's standard legend.
TEST(ComplementDocuments, OlderDonationEntrySwapsItsValuesAndKeepsTheStandardLegend) {
  // No log and no core comprobante; only the Donatarias element is examined.
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
  FLNX_AddDonatarias(h, "2020-01-15", "400-01-02-2020");
  // Read straight from the document's DOM; no file is saved.
  xml::Node donat = FindElementByName("donat:Donatarias", timbrado::FindDocument(h)->Dom.get());
  ASSERT_TRUE(donat);
  EXPECT_EQ(GetAttributeValue(donat, "noAutorizacion"), "400-01-02-2020");
  EXPECT_EQ(GetAttributeValue(donat, "fechaAutorizacion"), "2020-01-15");
  // The legacy entry takes no legend, so the builder fills in this fixed text.
  EXPECT_EQ(GetAttributeValue(donat, "leyenda"),
            "Este comprobante ampara un donativo, el cual ser\xC3\xA1 destinado por la donataria a los fines propios "
            "de su objeto social. En el caso de que los bienes donados hayan sido deducidos previamente para los "
            "efectos del impuesto sobre la renta, este donativo no es deducible. La reproducci\xC3\xB3n no autorizada "
            "de este comprobante constituye un delito en los t\xC3\xA9rminos de las disposiciones fiscales.");
  FLNX_Free(h);
}

// Every name of an operation writes the same element and the same trace line, the builder's.
TEST(ComplementDocuments, OtherNamesOfAnOperationTraceTheBuilder) {
  TempDir dir;
  // Builds one document and returns its trace lines together with its Complemento XML.
  const auto run = [&](const std::string& log, const std::function<void(FLNX_HANDLE)>& calls) {
    FLNX_HANDLE h = FLNX_NewWithLog("4.0", log.c_str());
    calls(h);
    timbrado::TimbradoBase& doc = *timbrado::FindDocument(h);
    EXPECT_FALSE(doc.State.Aborted) << doc.State.AbortText.Text();
    std::string traces;
    for (const std::string& line : SplitLines(doc.Log.GetLogText()))
      if (line.starts_with("|>|") && !line.starts_with("|>|FLNX_NewWithLog|")) traces += line + "\n";
    // Taken before FLNX_Free releases the document.
    const std::string complemento = FindElementByName("cfdi:Complemento", doc.Dom.get()).Xml();
    FLNX_Free(h);
    return std::make_pair(traces, complemento);
  };
  const auto named = run(dir / "named.log", [](FLNX_HANDLE h) {
    FLNX_SetImpuestosLocales10(h, "1.00", "2.00");
    FLNX_ImpLocal10AddRetencionesLocales(h, "ISN", "2.00", "2.00");
    FLNX_ImpLocal10AddTrasladosLocales(h, "ISH", "1.00", "1.00");
    FLNX_AddDonatarias11(h, "1", "2020-01-01", "L");
  });
  // Other names of the four operations above, including Folionix_ and wide UTF-16 entries, called
  // with equal values.
  const auto other = run(dir / "other.log", [](FLNX_HANDLE h) {
    Folionix_SetImpuestosLocalesInfo_sc(h, "1.00", "2.00");
    FLNX_AddImpuestoLocalRetenido(h, "ISN", "2.00", "2.00");
    FLNX_AddImpuestoLocalTrasladadoW(h, u"ISH", u"1.00", u"1.00");
    Folionix_SetDonatarias11W(h, u"1", u"2020-01-01", u"L");
  });
  // Both the trace lines and the Complemento must be identical between the two runs.
  EXPECT_EQ(other, named);
  // Because the pairs are equal, the other run's FLNX_AddImpuestoLocalRetenido call is also traced
  // under this name.
  EXPECT_NE(named.first.find("|>|FLNX_ImpLocal10AddRetencionesLocales|ISN|2.00|2.00|<|\n"), std::string::npos)
      << named.first;
  // One namespace declaration per complement, implocal and donat, however many calls each one
  // takes.
  EXPECT_EQ(Occurrences(named.first, "|>|FLNX_AddNameSpace|"), 2u);
}

}  // namespace
}  // namespace flnx::test
