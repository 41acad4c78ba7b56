#include "document/builder_kit.h"

#include <stdexcept>
#include <string>

#include "foundation/dom_helpers.h"

namespace flnx::timbrado::kit {
namespace {

std::string_view ArgAt(Args args, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= args.size())
    throw std::out_of_range("builder row names argument " + std::to_string(index) + " of " +
                            std::to_string(args.size()));
  return args[static_cast<std::size_t>(index)];
}

// False when the version rule turned the call away (after refusing or logging as it says).
bool PassesVersionRule(TimbradoBase& doc, const Builder& row) {
  const VersionRule& rule = row.version;
  if (rule.kind == VersionRule::Kind::kNone || doc.State.Version.Text() == rule.version) return true;
  if (rule.kind == VersionRule::Kind::kLog) {
    doc.Log.Log2(row.name, rule.text);
    return false;
  }
  std::string message(rule.text);
  if (rule.appendVersion) message += doc.State.Version.Text();
  doc.SetErrorAbort(message);
  return false;
}

bool Refuses(TimbradoBase& doc, const Check& check) {
  const xml::Node where = check.where(doc);
  switch (check.kind) {
    case Check::Kind::kUnset:
      return !where;
    case Check::Kind::kHasChild:
      return static_cast<bool>(FindChildByName(where, check.child));
  }
  return false;
}

}  // namespace

xml::Node Root(TimbradoBase& doc) { return FindElementByName(doc.RootName, doc.Dom.get()); }

bool Begin(TimbradoBase& doc, const Builder& row, Args args) {
  doc.Log.LogCall(doc.DocumentKind, row.name, args);
  if (doc.IsGated() || !PassesVersionRule(doc, row)) return false;
  // A handle of another kind lacks the row's fields; the export turns this into an abort.
  if (doc.DocumentKind != row.kind) throw std::runtime_error("El handle es de otro tipo de documento");
  for (const Check& check : row.checks) {
    if (Refuses(doc, check)) {
      doc.SetErrorAbort(check.message);
      return false;
    }
  }
  return true;
}

xml::Node NewElement(xml::Node source) { return source.Clone(false); }

void SetAttributes(xml::Node element, std::span<const Attr> attributes, Args args) {
  for (const Attr& a : attributes)
    SetAttributeOrRemove(element, a.name, a.arg == kFixed ? a.fixed : ArgAt(args, a.arg));
}

xml::Node InsertBeforeFirst(xml::Node parent, xml::Node element,
                            std::span<const std::string_view> later) {
  for (std::string_view name : later) {
    if (xml::Node sibling = FindChildByName(parent, name)) return parent.InsertBefore(element, sibling);
  }
  return parent.AppendChild(element);
}

xml::Node Make(TimbradoBase& doc, const Builder& row, Args args) {
  xml::Node element = NewElement(row.prototype(doc));
  SetAttributes(element, row.attributes, args);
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
    element = Make(doc, row, args);
    element = InsertBeforeFirst(row.parent(doc), element, row.before);
  } else {
    element = row.parent(doc);
    if (!row.child.empty()) element = FindChildByName(element, row.child);
    SetAttributes(element, row.attributes, args);
  }
  if (row.cursor) row.cursor(doc) = element;
  for (NodeRef cleared : row.clear) cleared(doc) = {};
  return element;
}

void Build(TimbradoBase& doc, const Builder& row, std::initializer_list<std::string_view> args) {
  const Args view(args.begin(), args.size());
  if (Begin(doc, row, view)) Apply(doc, row, view);
}

}  // namespace flnx::timbrado::kit
