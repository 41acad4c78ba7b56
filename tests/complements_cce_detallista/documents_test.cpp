// Whole comprobantes with each complement, full and minimal, built through the exports: the file
// FLNX_SaveCadena writes validates with xmllint against cfdv40.xsd and the complement's schema,
// its cadena is xsltproc's with the SAT's stylesheet, and the complement equals its golden file
// under C14N.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cce_detallista_test_util.h"
#include "flnx/comercioexterior.h"
#include "flnx/detallista.h"
#include "flnx/stamping.h"
#include "validation/validation_fixtures.h"

namespace flnx::test {
namespace {

// The fullest Comercio Exterior this test builds: two destinatarios each with a second domicilio,
// two propietarios, descripciones especificas on the one mercancia, and receptor and emisor set
// late in the sequence. The TipoCambio entry " 17.50 " has blanks on both sides, yet the cce_full
// cadena piece expects "|17.50|", so the blanks are gone from the output. The name given here in
// Windows-1252 appears in that cadena piece in its UTF-8 form.
void FullComercioExterior(FLNX_HANDLE h) {
  // Narrow entries take Windows-1252: "Envío Ñ & Cía".
  FLNX_SetComercioExterior20(h, "", "A1", "0", "", "", "FOB", "Env\xEDo \xD1 & C\xED" "a", " 17.50 ", "100.00");
  // Called out of schema order on purpose: each lands at its place.
  FLNX_CCE20AddMercancia(h, "SKU-1", "01011001", "1", "01", "100.00", "100.00", "Marca A", "", "", "");
  // Its four values are expected in the cadena in call order, as "|Marca B|M-2|S-3|NS-4", which is
  // one of the pieces kCases checks.
  FLNX_CCE20AddMercanciaDescripcionesEspecificas(h, "Marca B", "M-2", "S-3", "NS-4");
  FLNX_CCE20AddDestinatario(h, "987654321", "DEST UNO", "Main St", "1", "", "", "", "", "", "CA", "USA", "90210");
  FLNX_CCE20AddDestinatarioDomicilio(h, "Second St", "2", "", "", "", "", "", "CA", "USA", "90211");
  // Set between the two destinatarios rather than before or after them; the golden file fixes
  // where the receptor ends up.
  FLNX_CCE20SetReceptor(h, "123456789", "Sunset Blvd", "9", "", "Hills", "", "", "", "CA", "USA", "90001");
  FLNX_CCE20AddDestinatario(h, "", "DEST DOS", "Ocean Ave", "", "", "", "", "", "", "FL", "USA", "33101");
  FLNX_CCE20AddDestinatarioDomicilio(h, "Bay Rd", "", "", "", "", "", "", "FL", "USA", "33102");
  FLNX_CCE20AddPropietario(h, "111111111", "USA");
  FLNX_CCE20AddPropietario(h, "222222222", "CAN");
  FLNX_CCE20SetEmisor(h, "", "Av. Juarez", "100", "", "0001", "01", "", "001", "JAL", "MEX", "52000");
}

// Sets only the values the cce_minimal cadena piece checks and leaves every other entry empty. The
// piece "|2.0|A1|0|17.50|100.00|123456789|SKU-1|100.00" shows empty entries leaving no empty slot
// between bars, and 2.0, which no argument supplies.
void MinimalComercioExterior(FLNX_HANDLE h) {
  FLNX_SetComercioExterior20(h, "", "A1", "0", "", "", "", "", "17.50", "100.00");
  FLNX_CCE20SetReceptor(h, "123456789", "", "", "", "", "", "", "", "", "", "");
  FLNX_CCE20AddMercancia(h, "SKU-1", "", "", "", "", "100.00", "", "", "", "");
}

// The fullest Detallista this test builds: two line items, the first with each kind of child entry
// and the second with a smaller set, then the document-level entries. All of them are called in an
// order unlike the schema's.
void FullDetallista(FLNX_HANDLE h) {
  FLNX_SetDetallista10(h, "ORIGINAL", "INVOICE", "PO-1", "2024-06-30", "ATZ", "REF-A", "7501234567890",
                       "Compras", "7509876543210", "SELLER_ASSIGNED_IDENTIFIER_FOR_A_PARTY", "PROV-9",
                       "7501111111111", "Bodega Norte", "Calle 1", "Monterrey", "64000", "7502222222222", "IA",
                       "ALT-1", "Emisor SA", "Calle 2", "Guadalajara", "44100", "DATE_OF_INVOICE",
                       "REFERENCE_AFTER", "BASIC_NET", "DAYS", "30", "ALLOWANCE_BY_PAYMENT_ON_TIME", "2.00",
                       "1750.00");
  // The second word order, and calls out of schema order: each lands at its place.
  FLNX_Detallista10AddTotalAllowanceCharge(h, "ALLOWANCE", "AA", "10.00");
  // The line-item entries that follow, up to the next line item, fill this first item; the golden
  // file holds where each one lands.
  FLNX_AddDetallista10LineItem(h, "SimpleInvoiceLineItemType", "1", "7500000000001", "ES", "Caballo", "PCE", "1",
                               "1000.00", "990.00", "ON", "LI-REF", "BJ", "SSCC-1", "2", "BOX", "Caja", "PAID_BY_BUYER",
                               "1000.00", "990.00");
  FLNX_AddDetallista10LineItemTradeItemTaxInformation(h, "VAT", "IVA-1", "16.00", "158.40", "TRANSFERIDO");
  FLNX_AddDetallista10LineItemAllowanceCharge(h, "ALLOWANCE_GLOBAL", "OFF_INVOICE", "1", "AA", "1.00", "10.00");
  // This first ExtendedAttributes call is later followed by a second one on the same item, with an
  // empty first value.
  FLNX_AddDetallista10LineItemExtendedAttributes(h, "2024-01-01", "LOTE-1");
  FLNX_Detallista10AddLineItemCustoms(h, "7503333333333", "TN", "PED-1", "2024-06-01", "Aduana Norte");
  FLNX_AddDetallista10LineItemAditionalQuantity(h, "NUM_CONSUMER_UNITS", "12");
  FLNX_AddDetallista10LineItemAlternateTradeItemIdentification(h, "BUYER_ASSIGNED", "ALT-SKU-1");
  FLNX_AddDetallista10LineItemExtendedAttributes(h, "", "LOTE-2");
  // The second line item sets only its number, GTIN, unit, quantity and last amount; the entries
  // after it take mixed word orders again.
  FLNX_AddDetallista10LineItem(h, "", "2", "7500000000002", "", "", "PCE", "2", "", "", "", "", "", "", "", "", "",
                               "", "", "760.00");
  FLNX_AddDetallista10LineItemAlternateTradeItemIdentification(h, "SUPPLIER_ASSIGNED", "ALT-SKU-2");
  FLNX_AddDetallista10LineItemAditionalQuantity(h, "FREE_GOODS", "1");
  FLNX_AddDetallista10LineItemCustoms(h, "", "TN", "PED-2", "2024-06-02", "Aduana Sur");
  FLNX_AddDetallista10LineItemExtendedAttributes(h, "", "LOTE-3");
  FLNX_AddDetallista10LineItemAllowanceCharge(h, "CHARGE_GLOBAL", "", "", "", "2.00", "");
  FLNX_AddDetallista10LineItemTradeItemTaxInformation(h, "VAT", "", "", "", "");
  // An empty shipment detail, which is checked only through the golden file.
  FLNX_AddDetallista10ShipmentDetail(h, "");
  FLNX_AddDetallista10AllowanceCharge(h, "ALLOWANCE_GLOBAL", "OFF_INVOICE", "1", "AA", "INVOICE_VALUE", "5.00");
  FLNX_Detallista10AddCurrency(h, "MXN", "BILLING_CURRENCY", "PRICE_CURRENCY", "", "1.00");
  FLNX_AddDetallista10Customs(h, "7504444444444");
  FLNX_AddDetallista10DeliveryNote(h, "2024-06-29", "DN-1", "", "DN-3", "", "", "", "", "", "", "", "", "", "", "",
                                   "", "", "", "", "", "");
  FLNX_AddDetallista10AdditionalInformationReferenceIdentification(h, "IV", "REF-B");
  // Added last, but the detallista_full cadena piece "|AMC8.1|PO-1|PO-2|..." expects it right
  // after PO-1, so its place follows the schema and not the call order.
  FLNX_Detallista10AddOrderIdentificationReferenceIdentification(h, "PO-2");
  FLNX_AddDetallista10SpecialInstruction(h, "ZZZ", "Fragil", "", "Entregar de dia", "", "", "", "", "", "", "", "", "",
                                         "", "", "");
}

// Sets six of the 31 values, all among the first seven, and leaves the fourth and everything after
// the seventh empty. The cadena piece "|AMC8.1|PO-1|7501234567890" shows two of them after AMC8.1,
// which no argument supplies.
void MinimalDetallista(FLNX_HANDLE h) {
  FLNX_SetDetallista10(h, "ORIGINAL", "INVOICE", "PO-1", "", "ATZ", "REF-A", "7501234567890", "", "", "", "", "", "",
                       "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "");
}

// One comprobante to check. build adds the complement, root names its element in the saved file,
// ns and schema are handed to xmllint, and each inCadena text must occur somewhere in the saved
// cadena.
struct Case {
  const char* name;
  std::function<void(FLNX_HANDLE)> build;
  const char* root;
  const char* ns;
  const char* schema;
  std::vector<std::string> inCadena;
};

// Full and minimal cases of each complement; name also names the saved file and the golden file
// under data/.
const Case kCases[] = {
    {"cce_full", FullComercioExterior, "cce20:ComercioExterior", "http://www.sat.gob.mx/ComercioExterior20",
     "/sitio_internet/cfd/ComercioExterior20/ComercioExterior20.xsd",
     {"|2.0|A1|0|FOB|Env\xC3\xADo \xC3\x91 & C\xC3\xAD" "a|17.50|100.00|", "|Marca B|M-2|S-3|NS-4"}},
    {"cce_minimal", MinimalComercioExterior, "cce20:ComercioExterior", "http://www.sat.gob.mx/ComercioExterior20",
     "/sitio_internet/cfd/ComercioExterior20/ComercioExterior20.xsd", {"|2.0|A1|0|17.50|100.00|123456789|SKU-1|100.00"}},
    {"detallista_full", FullDetallista, "detallista:detallista", "http://www.sat.gob.mx/detallista",
     "/sitio_internet/cfd/detallista/detallista.xsd",
     {"|AMC8.1|PO-1|PO-2|2024-06-30|7501234567890|7509876543210|PROV-9|1750.00|AA|10.00"}},
    {"detallista_minimal", MinimalDetallista, "detallista:detallista", "http://www.sat.gob.mx/detallista",
     "/sitio_internet/cfd/detallista/detallista.xsd", {"|AMC8.1|PO-1|7501234567890"}},
};

TEST(CceDetallistaDocuments, SavedFilesValidateCadenaIsTheSatsAndComplementsMatchTheirGoldenFiles) {
  TempDir dir;
  // openssl's -A keeps the base64 on one line, which is the form handed to FLNX_SaveCadena as the
  // certificate.
  const std::string certificado = test::Run("openssl base64 -A -in " + ShellQuote(SatCer())).out;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
    BuildComprobante(h);
    c.build(h);
    // ASSERT ends the whole test, so a build that aborted also skips the cases after it.
    ASSERT_FALSE(Head(h).State.Aborted) << Head(h).State.AbortText.Text();

    const std::string p = dir / (std::string(c.name) + ".xml");
    // Writes the comprobante to p and its cadena beside it at p + ".cadena", which is read below.
    FLNX_SaveCadena(h, p.c_str(), kSatNoCertificado.c_str(), certificado.c_str());
    // Value 1 holds the save's status; value 2 is printed when that status is not FLNX_OK.
    EXPECT_STREQ(FLNX_GetValue(h, 1), "FLNX_OK") << FLNX_GetValue(h, 2);
    // Freed before the checks, which work only on the files on disk.
    FLNX_Free(h);

    const std::string cadena = ReadBytes(p + ".cadena");
    EXPECT_EQ(cadena, Xsltproc(1, p));
    // These are substring checks only: each piece may sit anywhere in the cadena.
    for (const std::string& piece : c.inCadena) EXPECT_NE(cadena.find(piece), std::string::npos) << piece;

    xml::Document saved;
    ASSERT_TRUE(saved.LoadBytes(ReadBytes(p)));
    // Takes the complement's element out of the whole comprobante, so that only the complement is
    // compared with the golden file.
    const xml::Node complement = FindElementByName(c.root, &saved);
    ASSERT_TRUE(complement);
    // The golden files are indented; read as the library reads XML, their blanks between tags go.
    xml::Document golden;
    ASSERT_TRUE(golden.LoadBytes(ReadBytes(TestsDir() + "/complements_cce_detallista/data/" + c.name + ".xml")));
    // Under C14N, attribute order and quoting no longer affect the comparison.
    EXPECT_EQ(Canonical(complement.Xml()), Canonical(golden.DocumentElement().Xml()));

    const CommandResult lint = XmllintWith(dir.path(), c.ns, c.schema, {p});
    EXPECT_NE(lint.out.find(p + " validates"), std::string::npos) << lint.out;
  }
}

}  // namespace
}  // namespace flnx::test
