// The builder kit: what every node builder of a document does, written once, so that a builder is
// a row of constants read by one small engine. The core CFDI builders, the withholding builders and
// every complement builder are rows of it.
//
// A builder call runs, in this order:
//   1. its call-trace line, with every argument as received;
//   2. the gate: nothing more on a refused (-1) or aborted document;
//   3. the version rule (refuse through SetErrorAbort, or only log, or nothing);
//   4. its checks, in row order, each refusing through SetErrorAbort with its literal message;
//      a document of another kind than the row's is refused here (see Begin);
//   5. the date keyword, when the row has a date argument;
//   6. the element: a childless copy of its prototype with its attributes set in row order
//      (SetAttributeOrRemove: trimmed, empty removes), its text and its children (fixed ones,
//      optional groups, one per given argument), inserted into its parent before the first
//      existing sibling of the row's "before" list, else appended (or, for rows placed only
//      among siblings, not at all); a complement root declares its namespace on the document
//      root first and loses the copied declaration and schema location once inserted;
//      or, for a row without prototype, an existing element filled in place;
//   7. the cursors: the row's cursor designates the new element, the rows' cleared cursors go null.
// A container the document holds by reference but no longer has (a whole-document replacement
// brought a root without it) refuses the call with "(<operation>) Operacion descartada. Nodo
// <name> no existe". A failure of the XML layer inside a call never leaves it: the call is refused
// with "(<operation>) Operacion descartada. Error interno: " and the failure's text.
// Builders reach elements through the document's references, cursors, direct children and
// first-of-a-name look-ups, so a call costs the same on a document of thousands of lines.
//
// Adding a builder (a complement's, say):
//   - write its row as a `constexpr Builder` next to the others of its family: trace name,
//     version rule, checks, prototype (`Proto<CfdiPrototype::X>`), parent (`At<&Doc::Field>`,
//     `Held<&Doc::Field, "p:Name">` for a container, `Root`, `First<"p:Name">`, or a locator
//     function of the family), attributes (`FromArg`, `Fixed`), text, children, the "before"
//     list, repeated children (`EachGiven`), cursor (`Ref<&Doc::Field>`), cleared cursors, and
//     for a complement root its `Declares`;
//   - write the exported function as one line, `Build(doc, kRow, {a, b, c})`, and its export row;
//   - where a builder does something no row says, keep the row for what it does say and give it
//     a `hook`: the engine runs the hook in place of step 6-7, inside the same error guard, and
//     the hook calls `Apply` on the row or on helper rows, or `Make` and `Place`;
//   - a new kind of check, placement or effect is one more enumerator here and one case in the
//     engine, with a case in the kit's table test.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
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
// Where an element is: a field's value, the document root, or one a locator finds or makes.
using Locator = xml::Node (*)(TimbradoBase&);

namespace detail {
template <class T> struct MemberOf;
template <class C, class M> struct MemberOf<M C::*> { using Class = C; };
}  // namespace detail

// Ref<&CfdiDocument::CurrentConcepto>: the field itself. The engine only passes a document of the
// row's kind to a row's field locators, so the cast is safe.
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

// The document class that holds the prototypes of an enumeration; each document class
// specialises it beside its prototype table.
template <class PrototypeEnum> struct PrototypesOf;
template <> struct PrototypesOf<CfdiPrototype> { using Document = CfdiDocument; };
// Proto<CfdiPrototype::Concepto>: a prototype of the document kind that owns the enumeration.
template <auto P>
xml::Node Proto(TimbradoBase& doc) {
  using Doc = typename PrototypesOf<decltype(P)>::Document;
  return static_cast<Doc&>(doc).Prototype(P);
}

// A qualified name as a template argument: First<"retenciones:Emisor">.
template <std::size_t N>
struct QName {
  char text[N];
  constexpr QName(const char (&s)[N]) { std::copy_n(s, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};
xml::Node FirstNamed(TimbradoBase& doc, std::string_view name);
// The first element of the name in the whole document, in document order; null when none.
template <QName Name>
xml::Node First(TimbradoBase& doc) {
  return FirstNamed(doc, Name.view());
}

// Raised by a locator whose container the document lacks; the engine refuses the call naming it.
class MissingElement : public std::exception {
 public:
  explicit MissingElement(std::string_view name) : name_(name) {}
  std::string_view Name() const { return name_; }
  const char* what() const noexcept override { return "container element missing"; }

 private:
  std::string_view name_;  // a name with static storage (a row's template argument)
};

// Held<&CfdiDocument::Conceptos, "cfdi:Conceptos">: a container the document keeps by reference,
// which every document has from its creation but a replaced root may lack.
template <auto Member, QName Name>
xml::Node Held(TimbradoBase& doc) {
  xml::Node node = Ref<Member>(doc);
  if (!node) throw MissingElement(Name.view());
  return node;
}

// The document root (cfdi:Comprobante, retenciones:Retenciones), TemplateRoot's child.
xml::Node Root(TimbradoBase& doc);
// The document's live Complemento, where CFDI complement roots go (held like the containers).
xml::Node LiveComplemento(TimbradoBase& doc);

inline constexpr int kNone = -2;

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

// A condition a hook-free row cannot say as data: true refuses.
using Predicate = bool (*)(TimbradoBase&, Args);

// A refusal: the condition and its literal message.
struct Check {
  enum class Kind {
    kUnset,      // the node `where` gives is null (a cursor, a reference, a look-up)
    kHasChild,   // `where` has a direct child named `name`
    kLacksChild, // `where` has no direct child named `name`
    kExists,     // an element named `name` exists anywhere in the document
    kMissing,    // no element named `name` exists in the document
    kCustom,     // `when` says so
  };
  Kind kind;
  Locator where;
  std::string_view name;
  std::string_view message;
  Predicate when = nullptr;
};
constexpr Check RefuseIfUnset(Locator node, std::string_view message) {
  return {Check::Kind::kUnset, node, {}, message};
}
constexpr Check RefuseIfChild(Locator parent, std::string_view child, std::string_view message) {
  return {Check::Kind::kHasChild, parent, child, message};
}
constexpr Check RefuseIfNoChild(Locator parent, std::string_view child, std::string_view message) {
  return {Check::Kind::kLacksChild, parent, child, message};
}
// Once-only by qualified name.
constexpr Check RefuseIfExists(std::string_view name, std::string_view message) {
  return {Check::Kind::kExists, nullptr, name, message};
}
constexpr Check RefuseIfMissing(std::string_view name, std::string_view message) {
  return {Check::Kind::kMissing, nullptr, name, message};
}
constexpr Check RefuseIf(Predicate when, std::string_view message) {
  return {Check::Kind::kCustom, nullptr, {}, message, when};
}

// One attribute in row order: from an argument (by index) or a fixed value.
struct Attr {
  std::string_view name;
  int arg;  // kFixed: `fixed` is the value
  std::string_view fixed;
};
inline constexpr int kFixed = -1;
constexpr Attr FromArg(std::string_view name, int arg) { return {name, arg, {}}; }
constexpr Attr Fixed(std::string_view name, std::string_view value) { return {name, kFixed, value}; }

// An element's text from an argument: as passed, or trimmed like an attribute value. Unlike an
// attribute, an empty text leaves the element present and empty.
struct Text {
  int arg = kNone;
  bool trim = false;
};
constexpr Text Verbatim(int arg) { return {arg, false}; }
constexpr Text TrimmedText(int arg) { return {arg, true}; }

// An optional group: made when at least one argument of the range is given, that is non-empty
// as passed (blanks count as given). A count of 0 makes it always.
struct Given {
  int first = 0;
  int count = 0;
};
constexpr Given Always() { return {}; }
constexpr Given AnyOf(int first, int count) { return {first, count}; }

// A child element the builder makes inside its element in the same call, in row order.
inline constexpr int kSelf = -1;
struct Child {
  Locator prototype = nullptr;
  int parent = kSelf;  // kSelf: the builder's element; n: the row's n-th child (made before it)
  std::span<const Attr> attributes = {};
  Text text = {};
  Given when = {};     // a child whose parent was not made is not made either
};

// One child per given argument: each argument of the range whose text is not empty (blanks count
// as given) makes a copy of `prototype` with `attribute` set to it, appended in argument order.
struct EachGiven {
  Locator prototype = nullptr;
  std::string_view attribute = {};
  int first = 0;
  int count = 0;
};

// How a new element joins its parent: before the first existing sibling named in the "before"
// list, trying the names in order; when none exists, appended, or left out altogether.
enum class Placement { kBeforeElseAppend, kBeforeOnly };

// A complement root's namespace: declared on the document root (AddNameSpace) before the root is
// inserted; the copied declaration and schema location are then removed from the root itself.
// The URIs are the SAT's namespace base followed by these paths.
struct Declares {
  std::string_view prefix = {};
  std::string_view namespacePath = {};
  std::string_view schemaPath = {};
};

struct Builder;
// A builder's own part where no row can say it; runs in place of the element and cursor steps.
using Hook = void (*)(TimbradoBase&, const Builder&, Args);

struct Builder {
  std::string_view name = {};  // trace name, also the operation named in messages
  std::string_view operation = {};  // the builder's own name, when its trace name is shorter
  std::int32_t kind = kKindCfdi;  // the document kind the row's fields belong to
  VersionRule version = {};
  std::span<const Check> checks = {};
  // An argument holding a date: "%zt_date" becomes the current local time (traced as
  // SetComprobanteFecha), and the document's Fecha takes the argument's value.
  int dateArg = kNone;
  // The element: a copy of `prototype` placed under `parent`; or, without a prototype, the
  // existing element `parent` (its direct child named `child`, when one is named) filled in place.
  Locator prototype = nullptr;
  Locator parent = nullptr;
  std::string_view child = {};
  Declares declares = {};
  std::span<const Attr> attributes = {};
  Text text = {};
  std::span<const Child> children = {};
  // Qualified names of the siblings the schema places after the new element, tried in this order.
  std::span<const std::string_view> before = {};
  Placement placement = Placement::kBeforeElseAppend;
  EachGiven each = {};
  NodeRef cursor = nullptr;  // designates the new (or filled) element afterwards
  std::span<const NodeRef> clear = {};  // cursors emptied afterwards
  // The element is made only when one of these values is given; otherwise, once its parent is
  // reached, the call adds nothing and moves no cursor (a count of 0 makes it always).
  Given when = {};
  Hook hook = nullptr;
};

// Steps 1 to 4. True when the call may go on; the document is then of the row's kind.
bool Begin(TimbradoBase& doc, const Builder& row, Args args);
// The element with its attributes, text and children, not yet placed.
xml::Node Make(TimbradoBase& doc, const Builder& row, Args args);
// Inserts `element` into `parent` as `placement` says; null when it was left out.
xml::Node Place(xml::Node parent, xml::Node element, std::span<const std::string_view> before,
                Placement placement = Placement::kBeforeElseAppend);
// Steps 6 and 7; returns the element made or filled (null when left out).
xml::Node Apply(TimbradoBase& doc, const Builder& row, Args args);
// The whole call. Never throws for a failure of the XML layer: the call is refused instead.
void Build(TimbradoBase& doc, const Builder& row, Args args);
inline void Build(TimbradoBase& doc, const Builder& row, std::initializer_list<std::string_view> args) {
  Build(doc, row, Args(args.begin(), args.size()));
}
// Refuses the running call with the row's message through SetErrorAbort.
void Refuse(TimbradoBase& doc, std::string_view message);

// A childless copy of an element (prototypes are childless; template references are not).
xml::Node NewElement(xml::Node source);
void SetAttributes(xml::Node element, std::span<const Attr> attributes, Args args);
// Inserts `element` into `parent` before its first direct child named by `later`, the names tried
// in list order; appends when none exists. Returns the inserted element.
xml::Node InsertBeforeFirst(xml::Node parent, xml::Node element,
                            std::span<const std::string_view> later);
// A complement root's two namespace steps, for a hook that orders them itself: the declaration on
// the document root (AddNameSpace), and the removal of the copied one from the inserted root.
void DeclareNamespace(TimbradoBase& doc, const Declares& ns);
void DropCopiedDeclaration(xml::Node root, const Declares& ns);
// True when at least one argument of the group is non-empty as passed.
bool AnyGiven(Args args, Given group);

}  // namespace flnx::timbrado::kit
