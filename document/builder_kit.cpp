/*
 * Runs constant Builder rows. Build is the single entry point, Begin decides whether the call may
 * proceed, and Apply either makes a new element from a prototype and places it among its siblings
 * or edits an existing node. Begin logs the call, then stops on a gated document, a failed version
 * rule, a document of the other kind or the first refusing check, in that order. Make builds the
 * whole element detached, so the document only changes at Place. Arguments are read by index
 * through ArgAt, and an exception inside Build becomes a refusal.
 */
#include "document/builder_kit.h"

#include <array>
#include <exception>
#include <stdexcept>
#include <string>

#include "document/namespaces.h"
#include "document/sat_namespace.h"
#include "foundation/dom_helpers.h"
#include "foundation/text_ops.h"
#include "foundation/time_stamp.h"

namespace flnx::timbrado::kit {
namespace {

// The Fecha that stands for "now", letter for letter.
constexpr std::string_view kDateKeyword = "%zt_date";
// The most children one row makes (a complement root built whole before it enters the document
// makes some forty); rows are constants, so a longer list is a programming error.
constexpr std::size_t kMaxChildren = 48;

// Every index a row names is bounds-checked here. The out_of_range it throws reaches Build's catch
// and becomes an "Error interno" refusal.
std::string_view ArgAt(Args args, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= args.size())
    throw std::out_of_range("builder row names argument " + std::to_string(index) + " of " +
                            std::to_string(args.size()));
  return args[static_cast<std::size_t>(index)];
}

// Messages use row.operation when it is set, otherwise the builder's name.
std::string_view OperationOf(const Builder& row) {
  return row.operation.empty() ? row.name : row.operation;
}

// False when the version rule turned the call away (after refusing or logging as it says).
bool PassesVersionRule(TimbradoBase& doc, const Builder& row) {
  const VersionRule& rule = row.version;
  // A rule of kind kNone, or an exact match with the document's version text, lets the call
  // through.
  if (rule.kind == VersionRule::Kind::kNone || doc.State.Version.Text() == rule.version) return true;
  // A kLog rule turns the call away with only a log line and no abort.
  if (rule.kind == VersionRule::Kind::kLog) {
    doc.Log.Log2(row.name, rule.text);
    return false;
  }
  std::string message(rule.text);
  // With appendVersion the document's own version text ends the message.
  if (rule.appendVersion) message += doc.State.Version.Text();
  doc.SetErrorAbort(message);
  return false;
}

// Checks by name read nothing but the DOM, so they hold on a document of any kind.
bool IsByName(const Check& check) {
  return check.kind == Check::Kind::kExists || check.kind == Check::Kind::kMissing;
}

// True means the check refuses the call.
bool Refuses(TimbradoBase& doc, const Check& check, Args args) {
  switch (check.kind) {
    // kUnset refuses when the locator yields a null node, such as a cursor that was never
    // assigned.
    case Check::Kind::kUnset:
      return !check.where(doc);
    // kHasChild and kLacksChild look only at the direct children of the located node.
    case Check::Kind::kHasChild:
      return static_cast<bool>(FindChildByName(check.where(doc), check.name));
    case Check::Kind::kLacksChild:
      return !FindChildByName(check.where(doc), check.name);
    // kExists and kMissing search the whole document by name.
    case Check::Kind::kExists:
      return static_cast<bool>(FirstNamed(doc, check.name));
    case Check::Kind::kMissing:
      return !FirstNamed(doc, check.name);
    case Check::Kind::kCustom:
      return check.when(doc, args);
  }
  // Reached only for a kind outside the listed ones; such a check never refuses.
  return false;
}

// A document of another kind lacks the row's fields and prototypes: the row's checks by name
// still speak first (a missing complement root is the row's own refusal), then the call is
// refused as a method of the other version.
void RefuseOtherKind(TimbradoBase& doc, const Builder& row, Args args) {
  // Only the leading run of checks by name is tried. The loop stops at the first other check,
  // which could read fields the other kind lacks.
  for (const Check& check : row.checks) {
    if (!IsByName(check)) break;
    if (Refuses(doc, check, args)) return Refuse(doc, check.message);
  }
  // The row's own kind decides which version the message names.
  const std::string_view version = row.kind == kKindCfdi ? "cfdi40" : "Retenciones20";
  Refuse(doc, "(" + std::string(OperationOf(row)) +
                  ") Operacion descartada. Metodo valido unicamente para version " +
                  std::string(version));
}

void SetText(xml::Node element, Text text, Args args) {
  if (text.arg == kNone) return;
  const std::string_view value = ArgAt(args, text.arg);
  element.SetText(text.trim ? Trimmed(value) : std::string(value));
}

void AddChildren(TimbradoBase& doc, xml::Node element, std::span<const Child> children, Args args) {
  // The bound keeps every index inside the fixed made array.
  if (children.size() > kMaxChildren) throw std::length_error("builder row has too many children");
  std::array<xml::Node, kMaxChildren> made{};
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Child& c = children[i];
    // A child names its parent by an earlier index or by kSelf. When that parent was skipped its
    // slot is null, so the child is skipped too, and a whole skipped subtree is left out.
    xml::Node parent = c.parent == kSelf ? element : made.at(static_cast<std::size_t>(c.parent));
    if (!parent || !AnyGiven(args, c.when)) continue;
    xml::Node child = NewElement(c.prototype(doc));
    SetAttributes(child, c.attributes, args);
    SetText(child, c.text, args);
    // Children attach to the detached element, so nothing enters the document until Place.
    made[i] = parent.AppendChild(child);
  }
}

}  // namespace

void DeclareNamespace(TimbradoBase& doc, const Declares& ns) {
  const std::string base(kSatNamespaceBase);
  AddNameSpace(doc, "xmlns:" + std::string(ns.prefix), base + std::string(ns.namespacePath),
               base + std::string(ns.schemaPath));
}

// The declaration stands on the document root; the inserted complement root keeps only its own
// attributes.
void DropCopiedDeclaration(xml::Node root, const Declares& ns) {
  SetAttributeOrRemove(root, "xsi:schemaLocation", "");
  SetAttributeOrRemove(root, "xmlns:" + std::string(ns.prefix), "");
}

xml::Node FirstNamed(TimbradoBase& doc, std::string_view name) {
  return FindElementByName(name, doc.Dom.get());
}

xml::Node Root(TimbradoBase& doc) { return FindElementByName(doc.RootName, doc.Dom.get()); }

xml::Node LiveComplemento(TimbradoBase& doc) {
  return Held<&TimbradoBase::LiveComplemento, "cfdi:Complemento">(doc);
}

bool AnyGiven(Args args, Given group) {
  // An empty group is unconditional. Example: AnyOf(6, 4) passes when any of arguments 6 to 9 is
  // non-empty.
  if (group.count == 0) return true;
  for (int i = group.first; i < group.first + group.count; ++i)
    if (!ArgAt(args, i).empty()) return true;
  return false;
}

void Refuse(TimbradoBase& doc, std::string_view message) { doc.SetErrorAbort(message); }

bool Begin(TimbradoBase& doc, const Builder& row, Args args) {
  // Logged before any test, so refused and gated calls still appear in the log.
  doc.Log.LogCall(doc.DocumentKind, row.name, args);
  // A gated document returns without a new message.
  if (doc.IsGated() || !PassesVersionRule(doc, row)) return false;
  if (doc.DocumentKind != row.kind) {
    RefuseOtherKind(doc, row, args);
    return false;
  }
  // Checks run in row order, and the first refusing one supplies the message.
  for (const Check& check : row.checks) {
    if (Refuses(doc, check, args)) {
      Refuse(doc, check.message);
      return false;
    }
  }
  return true;
}

xml::Node NewElement(xml::Node source) { return source.Clone(false); }

void SetAttributes(xml::Node element, std::span<const Attr> attributes, Args args) {
  // A kFixed attribute takes the row's constant; any other takes the argument as given.
  for (const Attr& a : attributes)
    SetAttributeOrRemove(element, a.name, a.arg == kFixed ? a.fixed : ArgAt(args, a.arg));
}

xml::Node InsertBeforeFirst(xml::Node parent, xml::Node element,
                            std::span<const std::string_view> later) {
  return Place(parent, element, later, Placement::kBeforeElseAppend);
}

xml::Node Place(xml::Node parent, xml::Node element, std::span<const std::string_view> before,
                Placement placement) {
  for (std::string_view name : before) {
    // Names are tried in list order and the first one present decides, so lists are written in
    // schema order.
    if (xml::Node sibling = FindChildByName(parent, name)) return parent.InsertBefore(element, sibling);
  }
  // With kBeforeOnly and no named sibling present, the element stays out of the document and a
  // null node comes back.
  if (placement == Placement::kBeforeOnly) return {};
  return parent.AppendChild(element);
}

xml::Node Make(TimbradoBase& doc, const Builder& row, Args args) {
  xml::Node element = NewElement(row.prototype(doc));
  SetAttributes(element, row.attributes, args);
  SetText(element, row.text, args);
  AddChildren(doc, element, row.children, args);
  // The each group makes one child per non-empty argument in its range, all setting the same
  // attribute.
  for (int i = row.each.first; i < row.each.first + row.each.count; ++i) {
    const std::string_view value = ArgAt(args, i);
    if (value.empty()) continue;
    xml::Node child = NewElement(row.each.prototype(doc));
    SetAttributeOrRemove(child, row.each.attribute, value);
    element.AppendChild(child);
  }
  return element;
}

xml::Node Apply(TimbradoBase& doc, const Builder& row, Args args) {
  xml::Node element;
  if (row.prototype) {
    // The parent is fetched before the when test, so a parent function that creates a node runs
    // even when the group turns the call into a no-op.
    xml::Node parent = row.parent(doc);
    if (!AnyGiven(args, row.when)) return {};
    const bool complementRoot = !row.declares.prefix.empty();
    // The namespace is declared on the document before placement.
    if (complementRoot) DeclareNamespace(doc, row.declares);
    element = Place(parent, Make(doc, row, args), row.before, row.placement);
    if (complementRoot && element) DropCopiedDeclaration(element, row.declares);
  } else {
    // Without a prototype the row edits an existing node: the parent itself, or the parent's child
    // of the given name.
    element = row.parent(doc);
    if (!row.child.empty()) element = FindChildByName(element, row.child);
    SetAttributes(element, row.attributes, args);
    SetText(element, row.text, args);
    AddChildren(doc, element, row.children, args);
  }
  // The cursor moves only when an element was actually placed or found.
  if (row.cursor && element) row.cursor(doc) = element;
  // Cursors listed in clear are reset to null, so RefuseIfUnset checks on them refuse until they
  // are set again.
  for (NodeRef cleared : row.clear) cleared(doc) = {};
  return element;
}

void Build(TimbradoBase& doc, const Builder& row, Args args) {
  try {
    if (!Begin(doc, row, args)) return;
    // The dated copy stands in for the arguments only when the row has a date argument; now is
    // declared here so it lives as long as the span that points into it.
    std::array<std::string_view, 64> dated{};
    std::string now;
    if (row.dateArg != kNone) {
      if (args.size() > dated.size()) throw std::length_error("too many builder arguments");
      std::copy(args.begin(), args.end(), dated.begin());
      // Only the exact keyword is replaced by the local time, and that replacement is traced as
      // SetComprobanteFecha.
      if (ArgAt(args, row.dateArg) == kDateKeyword) {
        now = NowLocalIso();
        dated[static_cast<std::size_t>(row.dateArg)] = now;
        doc.Trace("SetComprobanteFecha", {now});
      }
      args = Args(dated.data(), args.size());
    }
    if (row.hook)
      row.hook(doc, row, args);
    else
      Apply(doc, row, args);
    // Fecha records the value actually used, which is the generated time when the keyword was
    // given.
    if (row.dateArg != kNone) doc.State.Fecha = args[static_cast<std::size_t>(row.dateArg)];
  } catch (const MissingElement& e) {
    // A missing element becomes the operation's own refusal naming that element.
    Refuse(doc, "(" + std::string(OperationOf(row)) + ") Operacion descartada. Nodo <" + std::string(e.Name()) +
                    "> no existe");
  } catch (const std::exception& e) {
    // Any other exception, including ArgAt's, becomes an internal-error refusal under the
    // operation's name.
    Refuse(doc, "(" + std::string(OperationOf(row)) + ") Operacion descartada. Error interno: " + e.what());
  }
}

}  // namespace flnx::timbrado::kit
