// Refusals: each message once, the document aborted and left as it was, later builders only
// traced; a withholding document refused by every builder's version rule (AddRetencion_cfdi40
// only logs); a gated document only traced.
#include <gtest/gtest.h>

#include <functional>

#include "builders_test_util.h"
#include "document/comprobante_builders.h"
#include "document/concepto_builders.h"
#include "document/tax_builders.h"

namespace flnx {
namespace {

using namespace timbrado;
using Call = std::function<void(TimbradoBase&)>;
using Names = std::vector<std::string>;

// Checks that a builder which refuses a call writes its message once, aborts the document and
// leaves it unchanged, and that every later builder call then only writes its trace line.
// EveryBuilder holds each builder with fixed arguments next to the exact trace line that call
// writes, and BuilderCall finds one of them by name so that test cases can name builders. The
// first test replays the accepted builders of each case, records the markup and the log length,
// and then calls the refused builder. The second test gives every builder a withholding document:
// all of them abort on the version rule except AddRetencion_cfdi40, which only logs a note. The
// third test uses a document created for version "3.3", whose result code is already -1, and
// checks that builders only trace on it.
struct Builder {
  const char* trace;  // the line the call writes, after "|>|FLNX_" or "|>|FLNXRET_"
  // The call must reproduce the trace text exactly, because the tests compare log lines with the
  // trace text character for character.
  Call call;
};

// Every builder with fixed arguments.
const std::vector<Builder>& EveryBuilder() {
  // The static is built on the first call and reused after that. The order of the entries matters:
  // the tests expect log lines in this order after they run every builder.
  static const std::vector<Builder> all = {
      {"SetComprobanteInfo_cfdi40|A|1|2024-01-01T00:00:00|01||10|||||I|PUE|20000||01|<|",
       [](TimbradoBase& d) {
         // Each empty argument becomes an empty field between bars in the trace. Here the four
         // empty strings between "10" and "I" give the "10|||||I" part of the trace.
         SetComprobanteInfo_cfdi40(d, "A", "1", "2024-01-01T00:00:00", "01", "", "10", "", "",
                                   "", "", "I", "PUE", "20000", "", "01");
       }},
      {"SetEmisorInfo_cfdi40|RFC|N|601||<|",
       [](TimbradoBase& d) { SetEmisorInfo_cfdi40(d, "RFC", "N", "601", ""); }},
      {"SetReceptorInfo_cfdi40|RFC|N|||S01|20000|616|<|",
       [](TimbradoBase& d) { SetReceptorInfo_cfdi40(d, "RFC", "N", "", "", "S01", "20000", "616"); }},
      {"SetInformacionGlobal_cfdi40|01|05|2024|<|",
       [](TimbradoBase& d) { SetInformacionGlobal_cfdi40(d, "01", "05", "2024"); }},
      {"AddCfdiRelacionados_cfdi40|04|U||||||||||<|",
       [](TimbradoBase& d) { AddCfdiRelacionados_cfdi40(d, "04", "U", "", "", "", "", "", "", "", "", ""); }},
      {"AddCfdiRelacionado_cfdi40|U|<|", [](TimbradoBase& d) { AddCfdiRelacionado_cfdi40(d, "U"); }},
      {"AddConcepto_cfdi40|1||1|H87||x|1|1||01|<|",
       [](TimbradoBase& d) { AddConcepto_cfdi40(d, "1", "", "1", "H87", "", "x", "1", "1", "", "01"); }},
      {"SetConceptoACuentaTerceros_cfdi40|RFC|N|601|20000|<|",
       [](TimbradoBase& d) { SetConceptoACuentaTerceros_cfdi40(d, "RFC", "N", "601", "20000"); }},
      {"AddConceptoCuentaPredial_cfdi40|CP|<|",
       [](TimbradoBase& d) { AddConceptoCuentaPredial_cfdi40(d, "CP"); }},
      {"AddConceptoTraslado|1|002|Tasa|0.160000|0.16|<|",
       [](TimbradoBase& d) { AddConceptoTraslado(d, "1", "002", "Tasa", "0.160000", "0.16"); }},
      {"AddConceptoRetencion|1|001|Tasa|0.100000|0.10|<|",
       [](TimbradoBase& d) { AddConceptoRetencion(d, "1", "001", "Tasa", "0.100000", "0.10"); }},
      {"AddConceptoInformacionAduanera|IA|<|",
       [](TimbradoBase& d) { AddConceptoInformacionAduanera(d, "IA"); }},
      {"AddConceptoParte|1||1|||1|1|P1|||||<|",
       [](TimbradoBase& d) { AddConceptoParte(d, "1", "", "1", "", "", "1", "1", "P1", "", "", "", ""); }},
      {"SetImpuestosInfo_cfdi40|0.16|0.10|<|",
       [](TimbradoBase& d) { SetImpuestosInfo_cfdi40(d, "0.16", "0.10"); }},
      {"AddTraslado_cfdi40|002|Tasa|0.160000|0.16|1|<|",
       [](TimbradoBase& d) { AddTraslado_cfdi40(d, "002", "Tasa", "0.160000", "0.16", "1"); }},
      {"AddRetencion_cfdi40|001|0.10|<|", [](TimbradoBase& d) { AddRetencion_cfdi40(d, "001", "0.10"); }},
  };
  // The function returns a reference to the static, so the Builder entries and their calls stay
  // valid for the whole run.
  return all;
}

// The trailing bar means only the complete name before the first field can match, so a name that
// is a prefix of a longer builder name cannot select the wrong entry. The returned reference
// points into the static list.
const Call& BuilderCall(std::string_view name) {
  for (const Builder& b : EveryBuilder())
    if (std::string_view(b.trace).starts_with(std::string(name) + "|")) return b.call;
  // An unknown name throws here, and gtest reports the exception as a failure of the running test.
  throw std::invalid_argument(std::string(name));
}

// Builds the log line for an abort. For example, the message "M" gives "|*|Error.Abort|M|*|".
std::string AbortLine(const std::string& message) { return "|*|Error.Abort|" + message + "|*|"; }

struct Refusal {
  // This label goes into SCOPED_TRACE so that a failure names its case.
  const char* what;
  std::vector<const char*> before;  // builders called first, all accepted
  // The name of the builder that must abort, given in the same form BuilderCall takes.
  const char* refused;
  // The exact AbortText expected, which is also counted in the full log to check that it appears
  // only once.
  std::string message;
};

TEST(Refusals, EachAbortsOnceAndChangesNothing) {
  // Some cases first call an unrelated builder that is accepted. For example, the document-level
  // AddTraslado_cfdi40 runs before AddConceptoTraslado, which shows that a document tax does not
  // count as the Concepto the refused builder needs.
  const std::vector<Refusal> cases = {
      {"second InformacionGlobal", {"SetInformacionGlobal_cfdi40"}, "SetInformacionGlobal_cfdi40",
       "(SetInformacionGlobal_cfdi40) Operacion descartada. Solo 1 complemento InformacionGlobal es permitido"},
      {"related document before any group", {}, "AddCfdiRelacionado_cfdi40",
       "(AddCfdiRelacionado_cfdi40) Operacion descartada. No se ha llamado al metodo AddCfdiRelacionados_cfdi40"},
      {"third party before any Concepto", {"AddCfdiRelacionados_cfdi40"}, "SetConceptoACuentaTerceros_cfdi40",
       "(SetConceptoACuentaTerceros_cfdi40) Operacion descartada. No se ha llamado al metodo AddConcepto_cfdi40"},
      {"second third party", {"AddConcepto_cfdi40", "SetConceptoACuentaTerceros_cfdi40"},
       "SetConceptoACuentaTerceros_cfdi40",
       "(SetConceptoACuentaTerceros_cfdi40) Operacion descartada. Solo 1 nodo ACuentaTerceros es permitido"},
      {"property account before any Concepto", {}, "AddConceptoCuentaPredial_cfdi40",
       "(AddConceptoCuentaPredial_cfdi40) Operacion descartada. No se ha llamado al metodo AddConcepto_cfdi40"},
      {"transferred tax before any Concepto", {"AddTraslado_cfdi40"}, "AddConceptoTraslado",
       "(AddConceptoTraslado) Operacion descartada. No se ha llamado al metodo AddConcepto_cfdiXX"},
      {"withheld tax before any Concepto", {"AddRetencion_cfdi40"}, "AddConceptoRetencion",
       "(AddConceptoRetencion) Operacion descartada. No se ha llamado al metodo AddConcepto_cfdiXX"},
      {"customs number before any Concepto", {}, "AddConceptoInformacionAduanera",
       "(AddConceptoInformacionAduanera) Operacion descartada. No se ha llamado al metodo AddConcepto_cfdiXX"},
      {"part before any Concepto", {"SetEmisorInfo_cfdi40"}, "AddConceptoParte",
       "(AddConceptoParte) Operacion descartada. No se ha llamado al metodo AddConcepto_cfdiXX"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh document, so one case's abort cannot affect another.
    auto doc = test::NewCfdi();
    for (const char* name : c.before) BuilderCall(name)(*doc);
    // An ASSERT failure here ends the whole TEST and skips any remaining cases, because an abort
    // in a setup builder would make the later checks meaningless.
    ASSERT_FALSE(doc->State.Aborted);
    const std::string markup = test::Markup(*doc);
    // LogLinesSince reads only the log text after this offset, which isolates the lines written by
    // the refused call.
    const std::size_t mark = doc->Log.GetLogText().size();

    BuilderCall(c.refused)(*doc);
    EXPECT_TRUE(doc->State.Aborted);
    EXPECT_EQ(doc->State.AbortText.Text(), c.message);
    // The result code stays 0. The refusal shows only through State.Aborted and AbortText.
    EXPECT_EQ(doc->State.ResultCode, 0);
    const auto lines = test::LogLinesSince(*doc, mark);
    // Exactly two lines are expected: the call's own trace line and then the abort line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with(std::string("|>|FLNX_") + c.refused + "|")) << lines[0];
    EXPECT_EQ(lines[1], AbortLine(c.message));
    EXPECT_EQ(test::Markup(*doc), markup);

    // From now on every builder only records its call.
    const std::size_t after = doc->Log.GetLogText().size();
    // Every builder runs here, including those that would succeed on a fresh document, to show
    // that the aborted document takes no further changes.
    for (const Builder& b : EveryBuilder()) b.call(*doc);
    Names traces;
    for (const Builder& b : EveryBuilder()) traces.push_back(std::string("|>|FLNX_") + b.trace);
    EXPECT_EQ(test::LogLinesSince(*doc, after), traces);
    EXPECT_EQ(test::Markup(*doc), markup);
    // The message is counted over the whole log. A count of 1 shows that none of the later calls
    // repeated the abort.
    EXPECT_EQ(test::Occurrences(doc->Log.GetLogText(), c.message), 1u);
  }
}

// A withholding head rejects each builder named for the other document type. The only exception is
// AddRetencion_cfdi40, which writes a note instead of aborting.
TEST(Refusals, WithholdingDocumentIsTurnedAwayByTheVersionRule) {
  const std::string only40 = ") Operacion descartada. Metodo valido unicamente para version cfdi40";
  // This suffix gets a version appended: "2.0" for most builders, and "XX" for AddConceptoParte,
  // which gives "(AddConceptoParte) Operacion descartada. Metodo no valido para version cfdiXX".
  const std::string notFor = ") Operacion descartada. Metodo no valido para version cfdi";
  // AddRetencion_cfdi40 is left out of this list because it does not abort; it is checked
  // separately after the loop.
  const std::vector<std::pair<const char*, std::string>> messages = {
      {"SetComprobanteInfo_cfdi40", "(SetComprobanteInfo_cfdi40" + only40},
      {"SetEmisorInfo_cfdi40", "(SetEmisorInfo_cfdi40" + only40},
      {"SetReceptorInfo_cfdi40", "(SetReceptorInfo_cfdi40" + only40},
      {"SetInformacionGlobal_cfdi40", "(SetInformacionGlobal_cfdi40" + only40},
      {"AddCfdiRelacionados_cfdi40", "(AddCfdiRelacionados_cfdi40" + only40},
      {"AddCfdiRelacionado_cfdi40", "(AddCfdiRelacionado_cfdi40" + only40},
      {"AddConcepto_cfdi40", "(AddConcepto_cfdi40" + only40},
      {"SetConceptoACuentaTerceros_cfdi40", "(SetConceptoACuentaTerceros_cfdi40" + only40},
      {"AddConceptoCuentaPredial_cfdi40", "(AddConceptoCuentaPredial_cfdi40" + only40},
      {"AddConceptoTraslado", "(AddConceptoTraslado" + notFor + "2.0"},
      {"AddConceptoRetencion", "(AddConceptoRetencion" + notFor + "2.0"},
      {"AddConceptoInformacionAduanera", "(AddConceptoInformacionAduanera" + notFor + "2.0"},
      {"AddConceptoParte", "(AddConceptoParte" + notFor + "XX"},
      {"SetImpuestosInfo_cfdi40", "(SetImpuestosInfo_cfdi40" + notFor + "2.0"},
      {"AddTraslado_cfdi40", "(AddTraslado_cfdi40" + only40},
  };
  for (const auto& [name, message] : messages) {
    SCOPED_TRACE(name);
    // A new head is made on every pass, so each builder meets a document that has not yet aborted.
    test::WithholdingHead ret;
    const std::size_t mark = ret.head.Log.GetLogText().size();
    BuilderCall(name)(ret.head);
    EXPECT_TRUE(ret.head.State.Aborted);
    EXPECT_EQ(ret.head.State.AbortText.Text(), message);
    const auto lines = test::LogLinesSince(ret.head, mark);
    ASSERT_EQ(lines.size(), 2u);
    // Trace lines on a withholding document use the FLNXRET_ prefix instead of FLNX_.
    EXPECT_TRUE(lines[0].starts_with(std::string("|>|FLNXRET_") + name + "|")) << lines[0];
    EXPECT_EQ(lines[1], AbortLine(message));
  }

  // AddRetencion_cfdi40 only notes the call: the document stays usable.
  test::WithholdingHead ret;
  // Only the lines written by the single AddRetencion_cfdi40 call are compared below.
  const std::size_t mark = ret.head.Log.GetLogText().size();
  AddRetencion_cfdi40(ret.head, "001", "0.10");
  // The document is not aborted, so later builders on it would still run.
  EXPECT_FALSE(ret.head.State.Aborted);
  EXPECT_EQ(ret.head.State.AbortText.Text(), "");
  // The second line has the "|*|" note form with the bare builder name. It is not an Error.Abort
  // line and has no parenthesised name.
  EXPECT_EQ(test::LogLinesSince(ret.head, mark),
            (Names{"|>|FLNXRET_AddRetencion_cfdi40|001|0.10|<|",
                   "|*|AddRetencion_cfdi40|Operacion descartada. Metodo valido unicamente para version cfdi40|*|"}));
}

// A document whose version is refused at creation stays untouched: every builder only traces and
// nothing aborts.
TEST(Refusals, RefusedVersionOnlyRecordsTheCalls) {
  auto doc = test::NewCfdi("3.3");
  // The creation has already failed with result code -1 before any builder is called.
  ASSERT_EQ(doc->State.ResultCode, -1);
  const std::size_t mark = doc->Log.GetLogText().size();
  Names traces;
  for (const Builder& b : EveryBuilder()) {
    b.call(*doc);
    // The cfdi prefix FLNX_ is still used, so the refused version does not switch the document to
    // withholding traces.
    traces.push_back(std::string("|>|FLNX_") + b.trace);
  }
  EXPECT_EQ(test::LogLinesSince(*doc, mark), traces);
  EXPECT_EQ(doc->State.ResultCode, -1);
  // Dom stays empty, which shows that no builder created the markup.
  EXPECT_FALSE(doc->Dom);
}

}  // namespace
}  // namespace flnx
