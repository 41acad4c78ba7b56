// Helpers of the complement tests: every builder of these complements callable by name with a
// list of texts, its trace line, and a table of calls with plausible values.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "builders/builders_test_util.h"
#include "complements/payroll/impuestos_locales.h"
#include "complements/payroll/ine.h"
#include "complements/payroll/leyendas.h"
#include "complements/payroll/notarios.h"
#include "complements/payroll/obras_arte.h"
#include "complements/payroll/repeatable_child.h"
#include "complements/payroll/single_call.h"

namespace flnx::test {

using Texts = std::vector<std::string>;
using Invoker = void (*)(timbrado::TimbradoBase&, const Texts&);

// Counts a builder's parameters after the document. S is deduced from the pointer's type, so a
// builder taking three texts gives 3. constexpr lets Invoke use the count as a template argument.
template <typename... S>
constexpr std::size_t Arity(void (*)(timbrado::TimbradoBase&, S...)) {
  return sizeof...(S);
}

// Expands to F(doc, args[0], args[1], ...), with one string_view per index. The views point into
// args, which outlives the call.
template <auto F, std::size_t... I>
void InvokeWith(timbrado::TimbradoBase& doc, const Texts& args, std::index_sequence<I...>) {
  F(doc, std::string_view(args[I])...);
}

// Gives every builder, whatever its parameter count, the single Invoker signature, so that all of
// them fit in one table.
template <auto F>
void Invoke(timbrado::TimbradoBase& doc, const Texts& args) {
  constexpr std::size_t n = Arity(F);
  // Checked before indexing, because with fewer texts than parameters args[I] would read past the
  // vector. For example, three texts for a two-parameter builder throw here, and nothing reaches
  // doc.
  if (args.size() != n) throw std::invalid_argument("wrong number of values");
  InvokeWith<F>(doc, args, std::make_index_sequence<n>());
}

// A table row that pairs a builder's trace name with its Invoker.
struct Operation {
  const char* name;  // the trace name
  Invoker invoke;
};

// Built once on first use and shared by every caller. Names are stored without the FLNX_ prefix,
// which TraceOf adds.
inline const std::vector<Operation>& Operations() {
  using namespace complements;
  static const std::vector<Operation> all = {
      {"SetImpuestosLocales10", Invoke<&SetImpuestosLocales10>},
      {"ImpLocal10AddRetencionesLocales", Invoke<&ImpLocal10AddRetencionesLocales>},
      {"ImpLocal10AddTrasladosLocales", Invoke<&ImpLocal10AddTrasladosLocales>},
      {"SetINE11", Invoke<&SetINE11>},
      {"INE11AddEntidad", Invoke<&INE11AddEntidad>},
      {"INE11AddEntidadContabilidad", Invoke<&INE11AddEntidadContabilidad>},
      {"SetNotariosPublicos10", Invoke<&SetNotariosPublicos10>},
      {"NotariosPublicos10AddDescInmueble", Invoke<&NotariosPublicos10AddDescInmueble>},
      {"NotariosPublicos10AddDatosUnEnajenante", Invoke<&NotariosPublicos10AddDatosUnEnajenante>},
      {"NotariosPublicos10AddDatosEnajenanteCopSC", Invoke<&NotariosPublicos10AddDatosEnajenanteCopSC>},
      {"NotariosPublicos10AddDatosUnAdquiriente", Invoke<&NotariosPublicos10AddDatosUnAdquiriente>},
      {"NotariosPublicos10AddDatosAdquirienteCopSC", Invoke<&NotariosPublicos10AddDatosAdquirienteCopSC>},
      {"SetLeyendasFiscales10Full", Invoke<&SetLeyendasFiscales10Full>},
      {"SetleyendasFisc10", Invoke<&SetleyendasFisc10>},
      {"SetObrasArte10", Invoke<&SetObrasArte10>},
      {"SetPagoEnEspecie10", Invoke<&SetPagoEnEspecie10>},
      {"SetDivisas10", Invoke<&SetDivisas10>},
      {"AddDonatarias11", Invoke<&AddDonatarias11>},
      {"SetPFintegranteCoordinado10", Invoke<&SetPFintegranteCoordinado10>},
      {"SetRegistroFiscal10", Invoke<&SetRegistroFiscal10>},
      {"SetServicioParcial10", Invoke<&SetServicioParcial10>},
      {"SetTuristaPasajeroExtranjero10", Invoke<&SetTuristaPasajeroExtranjero10>},
      {"SetAerolineas10", Invoke<&SetAerolineas10>},
      {"Aerolineas10AddCargo", Invoke<&Aerolineas10AddCargo>},
      {"SetValesDeDespensa10", Invoke<&SetValesDeDespensa10>},
      {"ValesDeDespensa10AddConcepto", Invoke<&ValesDeDespensa10AddConcepto>},
      {"SetVehiculoUsado10", Invoke<&SetVehiculoUsado10>},
      {"VehiculoUsado10AddInformacionAduanera", Invoke<&VehiculoUsado10AddInformacionAduanera>},
  };
  return all;
}

// One builder call: its trace name and values.
struct Call {
  std::string name;
  Texts args;
};

// Searches by name in table order, and the first match runs. An unknown name throws before
// anything touches doc.
inline void Perform(timbrado::TimbradoBase& doc, const Call& call) {
  for (const Operation& op : Operations())
    if (call.name == op.name) return op.invoke(doc, call.args);
  throw std::invalid_argument("no builder " + call.name);
}

// Runs the calls in order. A throw stops at that call and leaves the earlier ones applied to doc.
inline void Perform(timbrado::TimbradoBase& doc, const std::vector<Call>& calls) {
  for (const Call& c : calls) Perform(doc, c);
}

// The call-trace line the call writes on a document of the given prefix.
inline std::string TraceOf(const Call& call, const std::string& tag = "FLNX") {
  std::string line = "|>|" + tag + "_" + call.name;
  // Empty values still write their bars: {"X", {"a", ""}} gives "|>|FLNX_X|a||<|", and a call with
  // no values gives "|>|FLNX_X|<|".
  for (const std::string& a : call.args) line += "|" + a;
  return line + "|<|";
}

// Every builder with plausible values, in the order of the table above.
inline const std::vector<Call>& Sample() {
  // Each entry's value count must equal its builder's arity, or Perform throws through Invoke. For
  // example, SetLeyendasFiscales10Full takes 30 values.
  static const std::vector<Call> calls = {
      {"SetImpuestosLocales10", {"3.00", "1.00"}},
      {"ImpLocal10AddRetencionesLocales", {"ISN", "2.00", "1.00"}},
      {"ImpLocal10AddTrasladosLocales", {"ISH", "3.00", "3.00"}},
      {"SetINE11", {"Ordinario", "Ejecutivo", "123", "AGU", "Local", "456"}},
      {"INE11AddEntidad", {"BCN", "Federal", "789"}},
      {"INE11AddEntidadContabilidad", {"1011"}},
      {"SetNotariosPublicos10",
       {"01", "Reforma", "10", "2", "Centro", "Local", "Ref", "Cuauhtemoc", "09", "MEX", "06000", "77",
        "2024-05-01", "100.00", "100.00", "16.00", "PEPA000101MDFRRNA1", "12", "09", "Adsc", "No", "No"}},
      {"NotariosPublicos10AddDescInmueble",
       {"02", "Juarez", "5", "", "Roma", "", "", "Cuauhtemoc", "09", "MEX", "06700"}},
      {"NotariosPublicos10AddDatosUnEnajenante", {"Ana", "Lopez", "Ruiz", "LORA800101AB1", "LORA800101MDFPZN09"}},
      {"NotariosPublicos10AddDatosEnajenanteCopSC", {"Eva", "Soto", "", "SOEV800101AB2", "", "50.00"}},
      {"NotariosPublicos10AddDatosUnAdquiriente", {"Luis", "Paz", "", "PALU800101AB3", ""}},
      {"NotariosPublicos10AddDatosAdquirienteCopSC", {"Ivan", "Mora", "", "MOIV800101AB4", "", "50.00"}},
      {"SetLeyendasFiscales10Full",
       {"ISR", "Art. 1", "Texto 1", "", "", "", "IVA", "", "Texto 3", "", "", "", "", "", "", "", "",
        "", "", "", "", "", "", "", "", "", "", "", "", ""}},
      {"SetleyendasFisc10", {"ISR", "Art. 2", "Texto"}},
      {"SetObrasArte10", {"01", "", "01", "", "100.00", "16.00", "2020-01-01", "Oleo sobre tela"}},
      {"SetPagoEnEspecie10", {"PIC1", "F1", "Pieza", "Oleo", "2020", "1x1"}},
      {"SetDivisas10", {"venta"}},
      {"AddDonatarias11", {"55", "2020-01-15", "Texto"}},
      {"SetPFintegranteCoordinado10", {"V1", "ABC123", "CACX7605101P8"}},
      {"SetRegistroFiscal10", {"1234567890123456"}},
      {"SetServicioParcial10", {"01", "Reforma", "10", "", "Centro", "", "", "Cuauhtemoc", "09", "06000"}},
      {"SetTuristaPasajeroExtranjero10",
       {"2024-05-01T10:00:00", "Arribo", "Terrestre", "Pasaporte", "P1", "USA", "Bus", "B1"}},
      {"SetAerolineas10", {"10.00", "5.00", "XA", "5.00"}},
      {"Aerolineas10AddCargo", {"XB", "1.00"}},
      {"SetValesDeDespensa10",
       {"R1", "C1", "10.00", "T1", "2024-05-01T10:00:00", "CACX7605101P8", "PEPA000101MDFRRNA1", "Ana", "", "10.00"}},
      {"ValesDeDespensa10AddConcepto",
       {"T2", "2024-05-02T10:00:00", "CACX7605101P8", "PEPA000101MDFRRNA1", "Eva", "", "5.00"}},
      {"SetVehiculoUsado10",
       {"100.00", "90.00", "V1", "Marca", "Tipo", "2020", "", "", "", "80.00", "", "", ""}},
      {"VehiculoUsado10AddInformacionAduanera", {"123", "2020-01-01", "Aduana"}},
  };
  return calls;
}

// Returns the first sample of that name and throws when there is none.
inline const Call& SampleOf(const std::string& name) {
  for (const Call& c : Sample())
    if (c.name == name) return c;
  throw std::invalid_argument("no sample " + name);
}

// Builds the log line of an abort: AbortLine("x") gives "|*|Error.Abort|x|*|".
inline std::string AbortLine(const std::string& message) { return "|*|Error.Abort|" + message + "|*|"; }

}  // namespace flnx::test
