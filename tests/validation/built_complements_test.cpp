// Documents built through the exports with several complements, at the root and inside a
// Concepto: sealed as the stamping run seals them, their cadena is xsltproc's with the SAT's
// stylesheet, the seal verifies with openssl, and FLNX_SaveCadena writes what xmllint accepts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document_registry.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "flnx/stamping.h"
#include "platform/text.h"
#include "stamping/cadena.h"
#include "stamping/seal.h"
#include "stamping/validation.h"
#include "validation_fixtures.h"

namespace flnx::test {
namespace {

struct Namespace {
  const char *attribute, *uri, *schema;
};

// One document variant. An empty conceptoComplement means BuildCore adds nothing inside the
// Concepto. The root complements are added in list order, after every namespace has been declared.
// Each inCadena piece only needs to occur somewhere in the cadena, so its position is not checked.
struct Case {
  const char* name;
  std::vector<Namespace> namespaces;
  std::string conceptoComplement;
  std::vector<std::string> complements;
  std::vector<std::string> inCadena;  // a piece of each complement's part of the cadena
};

// In the second case nombreAlumno holds the UTF-8 bytes of é and an escaped &amp;. Its inCadena
// piece expects the unescaped & and the same UTF-8 bytes, so the cadena comes out as UTF-8 even
// though the complement reaches the export through Utf8ToAnsi.
const std::vector<Case> kCases = {
    {"three at the root",
     {{"xmlns:implocal", "http://www.sat.gob.mx/implocal",
       "http://www.sat.gob.mx/sitio_internet/cfd/implocal/implocal.xsd"},
      {"xmlns:leyendasFisc", "http://www.sat.gob.mx/leyendasFiscales",
       "http://www.sat.gob.mx/sitio_internet/cfd/leyendasFiscales/leyendasFisc.xsd"},
      {"xmlns:divisas", "http://www.sat.gob.mx/divisas",
       "http://www.sat.gob.mx/sitio_internet/cfd/divisas/divisas.xsd"}},
     "",
     {R"(<implocal:ImpuestosLocales xmlns:implocal="http://www.sat.gob.mx/implocal" version="1.0" )"
      R"(TotaldeRetenciones="0.00" TotaldeTraslados="3.00"><implocal:TrasladosLocales ImpLocTrasladado="ISH" )"
      R"(TasadeTraslado="3.00" Importe="3.00"/></implocal:ImpuestosLocales>)",
      R"(<leyendasFisc:LeyendasFiscales xmlns:leyendasFisc="http://www.sat.gob.mx/leyendasFiscales" version="1.0">)"
      R"(<leyendasFisc:Leyenda disposicionFiscal="RMF" norma="Regla 2.7.1.11" textoLeyenda="Efectos fiscales al pago"/>)"
      R"(</leyendasFisc:LeyendasFiscales>)",
      R"(<divisas:Divisas xmlns:divisas="http://www.sat.gob.mx/divisas" version="1.0" tipoOperacion="venta"/>)"},
     {"|ISH|3.00|3.00", "|RMF|Regla 2.7.1.11|Efectos fiscales al pago", "|1.0|venta"}},
    {"in a Concepto and at the root",
     {{"xmlns:iedu", "http://www.sat.gob.mx/iedu", "http://www.sat.gob.mx/sitio_internet/cfd/iedu/iedu.xsd"},
      {"xmlns:donat", "http://www.sat.gob.mx/donat", "http://www.sat.gob.mx/sitio_internet/cfd/donat/donat11.xsd"}},
     R"(<iedu:instEducativas xmlns:iedu="http://www.sat.gob.mx/iedu" version="1.0" nombreAlumno="Ana P)"
     "\xC3\xA9"
     R"(rez &amp; Hijos" CURP="PEPA000101MDFRRNA1" nivelEducativo="Primaria" autRVOE="1234"/>)",
     {R"(<donat:Donatarias xmlns:donat="http://www.sat.gob.mx/donat" version="1.1" noAutorizacion="55" )"
      R"(fechaAutorizacion="2020-01-15" leyenda="Donativo deducible"/>)"},
     {"|Ana P\xC3\xA9rez & Hijos|PEPA000101MDFRRNA1|Primaria|1234", "|55|2020-01-15|Donativo deducible"}},
};

// A CFDI 4.0 with one Concepto and its tax, made by the core builders of the SAT's test issuer.
void BuildCore(FLNX_HANDLE h, const std::string& conceptoComplement) {
  // The amounts have to agree with one another. The SubTotal of 100.00 plus the 16.00 traslado at
  // 0.160000 gives the Total of 116.00, and both traslado calls carry the same 16.00 tax on a
  // 100.00 base.
  FLNX_SetComprobanteInfo_cfdi40(h, "C", "31", "2024-05-10T10:00:00", "01", "", "100.00", "", "MXN", "", "116.00",
                                 "I", "PUE", "52000", "", "01");
  FLNX_SetEmisorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "COSC8001137NA", "CARLOS OSORIO", "", "", "G03", "52000", "612");
  FLNX_AddConcepto_cfdi40(h, "86121500", "", "1", "E48", "", "Colegiatura", "100.00", "100.00", "", "02");
  FLNX_AddConceptoTraslado(h, "100.00", "002", "Tasa", "0.160000", "16.00");
  // This is called right after the Concepto and its traslado are added. The literal is UTF-8, and
  // the export is given its Utf8ToAnsi form.
  if (!conceptoComplement.empty()) FLNX_AddComplementoConcepto(h, Utf8ToAnsi(conceptoComplement).c_str());
  FLNX_SetImpuestosInfo_cfdi40(h, "16.00", "");
  FLNX_AddTraslado_cfdi40(h, "002", "Tasa", "0.160000", "16.00", "100.00");
}

TEST(BuiltComplements, CadenaSealAndSavedFileAgreeWithTheOutsideTools) {
  TempDir dir;
  const std::string certificado = test::Run("openssl base64 -A -in " + ShellQuote(SatCer())).out;
  std::vector<std::string> saved;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The empty second argument is the log path.
    FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
    BuildCore(h, c.conceptoComplement);
    for (const Namespace& ns : c.namespaces) FLNX_AddNameSpace(h, ns.attribute, ns.uri, ns.schema);
    for (const std::string& complement : c.complements) FLNX_AddComplemento(h, Utf8ToAnsi(complement).c_str());
    // FindDocument reaches the internal document behind the handle, so the test can drive the
    // stamping steps itself. Aborted is set when a builder call refused its input, and the log
    // text then says which call it was.
    timbrado::TimbradoBase& head = *timbrado::FindDocument(h);
    ASSERT_FALSE(head.State.Aborted) << head.Log.GetLogText();

    // What the stamping run does between reading the CSD and calling the PAC.
    LoadSatCsdInto(head);
    // The order matters. ComputeSello seals the cadena, so it must follow TransformCadenaOriginal,
    // which in turn needs the document that ValidateDocument has checked.
    ASSERT_EQ(timbrado::ValidateDocument(head), 0) << head.State.StatusText.Text();
    ASSERT_EQ(timbrado::SetCertificado(head), 0);
    ASSERT_EQ(timbrado::TransformCadenaOriginal(head), 0) << head.State.StatusText.Text();
    ASSERT_EQ(timbrado::ComputeSello(head), 0) << head.State.StatusText.Text();
    const std::string sealed = dir / "sealed.xml", cadena = dir / "cadena.txt";
    // The sealed Comprobante is written to disk so that xsltproc reads exactly the markup the
    // library turned into its cadena. Kind 1 is the CFDI stylesheet.
    WriteBytes(sealed, FindElementByName("cfdi:Comprobante", head.Dom.get()).Xml());
    const std::string& text = head.State.CadenaOriginal.Text();
    EXPECT_EQ(text, Xsltproc(1, sealed));
    for (const std::string& piece : c.inCadena) EXPECT_NE(text.find(piece), std::string::npos) << piece;
    WriteBytes(cadena, text);
    // openssl checks the Sello against the very cadena bytes written on the previous line.
    EXPECT_TRUE(OpensslVerifies(head.State.Sello.Text(), cadena, dir.path()));

    // Each case gets its own file name (saved0.xml, saved1.xml, and so on), so that all of them
    // can go to xmllint in one batch at the end.
    const std::string p = dir / (std::string("saved") + std::to_string(saved.size()) + ".xml");
    FLNX_SaveCadena(h, p.c_str(), kSatNoCertificado.c_str(), certificado.c_str());
    EXPECT_STREQ(FLNX_GetValue(h, 1), "FLNX_OK") << FLNX_GetValue(h, 2);
    EXPECT_EQ(ReadBytes(p + ".cadena"), Xsltproc(1, p));
    // The .digest file holds the 32 raw bytes of the SHA-256 of the .cadena file. Only those bytes
    // are turned to hex to compare with Sha256Hex.
    EXPECT_EQ(Hex(ReadBytes(p + ".digest").data(), 32), Sha256Hex(p + ".cadena"));
    saved.push_back(p);
    FLNX_Free(h);
  }
  // One verdict is expected per saved file, and every one of them must be true.
  EXPECT_EQ(XmllintVerdicts(1, dir.path(), saved), std::vector<bool>(saved.size(), true));
}

}  // namespace
}  // namespace flnx::test
