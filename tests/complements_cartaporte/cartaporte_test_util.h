// Helpers of the Carta Porte tests: documents written as statements ("Operation|value|value"),
// played through the narrow or the wide exports, one text for both versions: "3X" in a statement
// is the version's number, "3Y" the other version's, "{root}" the version's root call.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "builders/builders_test_util.h"
#include "complements/transport/carta_porte.h"
#include "document/document_registry.h"
#include "document/timbrado_base.h"
#include "flnx/cartaporte.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "foundation/dom_helpers.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace flnx::test {

// An export's narrow and wide entries, untyped, with its number of texts.
struct Entry {
  std::string_view name;
  void (*narrow)();
  void (*wide)();
  std::size_t texts;
};

#define FLNX_TEST_ENTRY(op, count) \
  {#op, reinterpret_cast<void (*)()>(&FLNX_##op), reinterpret_cast<void (*)()>(&FLNX_##op##W), count},
inline const Entry kEntries[] = {
    FLNX_CARTA_PORTE_OPERATIONS(FLNX_TEST_ENTRY)
    // What the tests build around the complement.
    FLNX_TEST_ENTRY(AddComplemento, 1) FLNX_TEST_ENTRY(SetCompleteXML, 1)};
#undef FLNX_TEST_ENTRY

inline const Entry* EntryOf(std::string_view name) {
  for (const Entry& e : kEntries)
    if (e.name == name) return &e;
  return nullptr;
}

template <std::size_t, class T>
using Repeat = T;

template <class Char, std::size_t... I>
void InvokeWith(void (*entry)(), FLNX_HANDLE h, const Char* const* values, std::index_sequence<I...>) {
  reinterpret_cast<void (*)(FLNX_HANDLE, Repeat<I, const Char*>...)>(entry)(h, values[I]...);
}
// The entry back at its own type: the handle and `n` texts.
template <class Char, std::size_t... N>
void Invoke(void (*entry)(), std::size_t n, FLNX_HANDLE h, const Char* const* values, std::index_sequence<N...>) {
  ((n == N ? InvokeWith<Char>(entry, h, values, std::make_index_sequence<N>{}) : void()), ...);
}

inline std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (std::size_t at = 0;; ++at) {
    const std::size_t end = text.find(separator, at);
    parts.emplace_back(text.substr(at, end - at));
    if (end == std::string_view::npos) return parts;
    at = end;
  }
}

// Calls one statement's export with its values (UTF-8 here; Windows-1252 or UTF-16 at the
// entry). The values a statement leaves out at its end are empty texts.
inline void Call(FLNX_HANDLE h, std::string_view statement, bool wide = false) {
  std::vector<std::string> values = Split(statement, '|');
  const std::string name = values.front();
  values.erase(values.begin());
  const Entry* e = EntryOf(name);
  ASSERT_NE(e, nullptr) << statement;
  if (statement.find('|') == std::string_view::npos) values.clear();
  ASSERT_LE(values.size(), e->texts) << statement;
  values.resize(e->texts);
  if (wide) {
    std::vector<std::u16string> texts;
    std::vector<const char16_t*> pointers;
    for (const std::string& v : values) texts.push_back(Utf8ToUtf16(v));
    for (const std::u16string& t : texts) pointers.push_back(t.c_str());
    Invoke<char16_t>(e->wide, e->texts, h, pointers.data(), std::make_index_sequence<39>{});
  } else {
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    for (const std::string& v : values) texts.push_back(Utf8ToAnsi(v));
    for (const std::string& t : texts) pointers.push_back(t.c_str());
    Invoke<char>(e->narrow, e->texts, h, pointers.data(), std::make_index_sequence<39>{});
  }
}

inline std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// A statement with the values given by position (from 1), the others empty; the operation
// may say "3X".
inline std::string Sparse(std::string_view name, std::vector<std::pair<std::size_t, std::string>> values) {
  const Entry* e = EntryOf(Replaced(std::string(name), "3X", "30"));
  std::vector<std::string> fields(e ? e->texts : 0);
  for (auto& [position, value] : values) fields.at(position - 1) = std::move(value);
  std::string statement(name);
  for (const std::string& f : fields) statement += "|" + f;
  return statement;
}

// A root call of the version with only IdCCP and TranspInternac.
inline std::string RootCall(char minor) {
  return minor == '0' ? "SetCartaPorte30|CCC12AB3-4C5D-4E6F-8A9B-0C1D2E3F4A5B|No||||||||"
                      : "SetCartaPorte31|CCC5D7E9-1A2B-4C3D-9E8F-7A6B5C4D3E2F|No|||||||";
}

// The text as version 3.<minor> says it.
inline std::string ForVersion(std::string text, char minor) {
  const char other = minor == '0' ? '1' : '0';
  text = Replaced(text, "{root}", RootCall(minor));
  text = Replaced(text, "{other root}", RootCall(other));
  text = Replaced(text, "3X", std::string("3") + minor);
  return Replaced(text, "3Y", std::string("3") + other);
}

// Every line of the text that is not blank, as a statement.
inline void Play(FLNX_HANDLE h, std::string_view statements, bool wide = false) {
  for (const std::string& line : Split(statements, '\n')) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos) Call(h, line.substr(start), wide);
  }
}

inline timbrado::TimbradoBase& Doc(FLNX_HANDLE h) { return *timbrado::FindDocument(h); }

inline xml::Node Element(FLNX_HANDLE h, std::string_view name) {
  return FindElementByName(name, Doc(h).Dom.get());
}

inline std::string Markup(FLNX_HANDLE h) { return FindElementByName(Doc(h).RootName, Doc(h).Dom.get()).Xml(); }

// name=value of every attribute, in order.
inline std::vector<std::string> Attributes(xml::Node element) {
  std::vector<std::string> out;
  for (const auto& a : element.Attributes()) out.push_back(a.name + "=" + a.value);
  return out;
}

// The canonical form (C14N) by xmllint.
inline std::string Canonical(const std::string& xmlText) {
  const CommandResult r = Run("xmllint --c14n -", xmlText);
  EXPECT_EQ(r.exitCode, 0) << xmlText;
  return r.out;
}

// A CFDI 4.0 traslado of the SAT's test issuer to itself: what the schema asks around a Carta Porte.
inline FLNX_HANDLE NewTraslado(const std::string& logPath = "") {
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", logPath.c_str());
  FLNX_SetComprobanteInfo_cfdi40(h, "CP", "1207", "2025-03-14T07:45:00", "", "", "0", "", "XXX", "", "0", "T", "",
                                 "42501", "", "01");
  FLNX_SetEmisorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "", "", "S01", "42501", "601");
  FLNX_AddConcepto_cfdi40(h, "43211503", "LAP-14", "40", "H87", "Pieza", "Computadora", "0", "0", "", "01");
  return h;
}

}  // namespace flnx::test
