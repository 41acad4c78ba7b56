// The builder kit: what every node builder of a document does, written once, so that a builder is
// a row of constants read by one small engine.
//
// A builder call runs, in this order:
//   1. its call-trace line, with every argument as received;
//   2. the gate: nothing more on a refused (-1) or aborted document;
//   3. the version rule (refuse through SetErrorAbort, or only log, or nothing);
//   4. its checks, in row order, each refusing through SetErrorAbort with its literal message;
//   5. the element: a childless copy of its prototype with its attributes set in schema order
//      (SetAttributeOrRemove: trimmed, empty removes) and its repeated children, inserted into its
//      parent before the first existing sibling that the schema places after it, else appended;
//      or, for a row without prototype, an existing element filled in place;
//   6. the cursors: the row's cursor designates the new element, the rows' cleared cursors go null.
// Builders reach elements through the document's references, cursors and direct children, never by
// searching the whole document, so a call costs the same on a document of thousands of lines.
//
// Adding a builder (a complement's, say):
//   - write its row as a `constexpr Builder` next to the others of its family: trace name,
//     version rule, checks, prototype (`Proto<CfdiPrototype::X>`), parent (`At<&Doc::Field>`,
//     `Root`, or a locator function of the family), attributes (`FromArg`, `Fixed`), the "before"
//     list, repeated children (`EachGiven`), cursor (`Ref<&Doc::Field>`) and cleared cursors;
//   - write the exported function as one line, `Build(doc, kRow, {a, b, c})`, and its export row;
//   - where a builder does something no row says (a keyword in an argument, a container made on
//     demand), keep the row for what it does say and write the rest as a short function: call
//     `Begin`, then do the special part with `NewElement`, `SetAttributes`, `InsertBeforeFirst`,
//     then `Apply` (or `Make`); or give the row a locator function that makes its parent on demand;
//   - a new kind of check or version rule is one more enumerator here and one case in the engine.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "document/cfdi_document.h"
#include "document/timbrado_base.h"
#include "platform/xml/document.h"

namespace flnx::timbrado::kit {

// The call's arguments, as the export received them (UTF-8).
using Args = std::span<const std::string_view>;
// A node field of the document that a builder reads and moves: a cursor or a reference.
using NodeRef = xml::Node& (*)(TimbradoBase&);
// Where an element is: a field's value, the document root, or one a locator makes on demand.
using Locator = xml::Node (*)(TimbradoBase&);

namespace detail {
template <class T> struct MemberOf;
template <class C, class M> struct MemberOf<M C::*> { using Class = C; };
}  // namespace detail

// Ref<&CfdiDocument::CurrentConcepto>: the field itself. The engine only passes a document of the
// row's kind, so the cast is safe.
template <auto Member>
xml::Node& Ref(TimbradoBase& doc) {
  using Doc = typename detail::MemberOf<decltype(Member)>::Class;
  return static_cast<Doc&>(doc).*Member;
}
// At<&CfdiDocument::CurrentConcepto>: the field's value, as a locator.
template <auto Member>
xml::Node At(TimbradoBase& doc) {
  return Ref<Member>(doc);
}
// Proto<CfdiPrototype::Concepto>: a prototype of the CFDI document.
template <CfdiPrototype P>
xml::Node Proto(TimbradoBase& doc) {
  return static_cast<CfdiDocument&>(doc).Prototype(P);
}
// The document root (cfdi:Comprobante, retenciones:Retenciones), TemplateRoot's child.
xml::Node Root(TimbradoBase& doc);

// What a builder does when the document's version is not the one it serves.
struct VersionRule {
  enum class Kind { kNone, kRefuse, kLog };
  Kind kind = Kind::kNone;
  std::string_view version;  // the version served
  std::string_view text;     // kRefuse: the abort message; kLog: the log line's second field
  bool appendVersion = false;  // kRefuse: the document's version text follows the message
};
// Refuses any other version with the literal message.
constexpr VersionRule Only(std::string_view version, std::string_view message) {
  return {VersionRule::Kind::kRefuse, version, message, false};
}
// Refuses any other version with the message followed by the document's version text.
constexpr VersionRule OnlyNaming(std::string_view version, std::string_view message) {
  return {VersionRule::Kind::kRefuse, version, message, true};
}
// Answers any other version with the LogLine "trace name|text" and leaves the document usable.
constexpr VersionRule OnlyLogging(std::string_view version, std::string_view text) {
  return {VersionRule::Kind::kLog, version, text, false};
}

// A refusal: the condition and its literal message.
struct Check {
  enum class Kind { kUnset, kHasChild };
  Kind kind;
  Locator where;           // kUnset: the node that must be set; kHasChild: the parent looked at
  std::string_view child;  // kHasChild: qualified name of the direct child that must not exist
  std::string_view message;
};
constexpr Check RefuseIfUnset(Locator node, std::string_view message) {
  return {Check::Kind::kUnset, node, {}, message};
}
constexpr Check RefuseIfChild(Locator parent, std::string_view child, std::string_view message) {
  return {Check::Kind::kHasChild, parent, child, message};
}

// One attribute in schema order: from an argument (by index) or a fixed value.
struct Attr {
  std::string_view name;
  int arg;  // kFixed: `fixed` is the value
  std::string_view fixed;
};
inline constexpr int kFixed = -1;
constexpr Attr FromArg(std::string_view name, int arg) { return {name, arg, {}}; }
constexpr Attr Fixed(std::string_view name, std::string_view value) { return {name, kFixed, value}; }

// One child per given argument: each argument of the range whose text is not empty (blanks count
// as given) makes a copy of `prototype` with `attribute` set to it, appended in argument order.
struct EachGiven {
  Locator prototype = nullptr;
  std::string_view attribute = {};
  int first = 0;
  int count = 0;
};

struct Builder {
  std::string_view name = {};  // trace name, also the operation named in messages
  std::int32_t kind = kKindCfdi;  // the document kind the row's fields belong to
  VersionRule version = {};
  std::span<const Check> checks = {};
  // The element: a copy of `prototype` placed under `parent`; or, without a prototype, the
  // existing element `parent` (its direct child named `child`, when one is named) filled in place.
  Locator prototype = nullptr;
  Locator parent = nullptr;
  std::string_view child = {};
  std::span<const Attr> attributes = {};
  // Qualified names of the siblings the schema places after the new element, tried in this order.
  std::span<const std::string_view> before = {};
  EachGiven each = {};
  NodeRef cursor = nullptr;  // designates the new (or filled) element afterwards
  std::span<const NodeRef> clear = {};  // cursors emptied afterwards
};

// Steps 1 to 4. True when the call may go on; the document is then of the row's kind.
bool Begin(TimbradoBase& doc, const Builder& row, Args args);
// Step 5 without placing: the new element with its attributes and repeated children.
xml::Node Make(TimbradoBase& doc, const Builder& row, Args args);
// Steps 5 and 6; returns the element made or filled.
xml::Node Apply(TimbradoBase& doc, const Builder& row, Args args);
// The whole call.
void Build(TimbradoBase& doc, const Builder& row, std::initializer_list<std::string_view> args);

// A childless copy of an element (prototypes are childless; template references are not).
xml::Node NewElement(xml::Node source);
void SetAttributes(xml::Node element, std::span<const Attr> attributes, Args args);
// Inserts `element` into `parent` before its first direct child named by `later`, the names tried
// in list order; appends when none exists. Returns the inserted element.
xml::Node InsertBeforeFirst(xml::Node parent, xml::Node element,
                            std::span<const std::string_view> later);

}  // namespace flnx::timbrado::kit
