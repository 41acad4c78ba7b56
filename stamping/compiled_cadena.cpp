/*
 * Produces the cadena original by interpreting a translated Program over a parsed document instead
 * of running XSLT. A Walker starts at the program's root operations with the document node as
 * context and appends everything to one output string. kApply operations go through Find, which
 * picks the element's template by binary search on the local name and then on the namespace, or
 * fall back to XSLT's built-in rule. Paths are followed step by step, and the walk stops early
 * once a callback returns true, so value and test operations read only as far as they need.
 * Recursion through Apply is counted, and going past kMaxDepth fails the whole run.
 */
#include "stamping/compiled_cadena.h"

#include <algorithm>

#include "platform/xml/node_name.h"

namespace flnx::timbrado {
namespace {

using cadena::Axis;
using cadena::Op;
using cadena::OpKind;
using cadena::Path;
using cadena::Program;
using cadena::Step;
using cadena::Template;

// Far beyond what the parser lets a document nest, and well inside the stack.
constexpr int kMaxDepth = 2000;

bool IsXPathSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// XPath's normalize-space: only space, tab, CR and LF count as white space.
void AppendNormalized(std::string& out, std::string_view value) {
  // gap marks a pending separator and is set only after some text has been written, so leading
  // white space is dropped and trailing white space never gets its space: "  a \t b " becomes "a
  // b".
  bool gap = false;
  bool any = false;
  for (char c : value) {
    if (IsXPathSpace(c)) {
      gap = any;
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    any = true;
    out += c;
  }
}

// Holds the program by reference and the output of one run. It is single use, since depth_ and
// tooDeep_ are never reset and Out hands out the string itself.
class Walker {
 public:
  Walker(const Program& program, xml::Node documentNode) : program_(program), documentNode_(documentNode) {}

  bool Run() {
    // A depth overflow does not stop the walk early; it only marks the run as failed here.
    RunOps(program_.rootFirstOp, program_.rootOpCount, documentNode_);
    return !tooDeep_;
  }

  std::string& Out() { return out_; }

 private:
  static bool Selects(const Step& step, xml::Node element) {
    // The Any axes match without looking at the name; otherwise both the local name and the
    // namespace URI must equal the step's.
    if (step.axis == Axis::kChildAny || step.axis == Axis::kDescendantAny) return true;
    return xml::ElementLocalName(element) == step.local && xml::ElementNamespaceUri(element) == step.ns;
  }

  // Calls f on each element the steps select, in document order, until f returns true.
  template <class F>
  bool VisitSteps(const Path& path, std::uint16_t index, xml::Node node, F& f) {
    // Past the last step, the current node is the selected one; with stepCount 0 that is the
    // starting node itself.
    if (index == path.stepCount) return f(node);
    const Step& step = program_.steps[path.firstStep + index];
    const bool descend = step.axis == Axis::kDescendant || step.axis == Axis::kDescendantAny;
    return VisitChildren(path, index, step, descend, node, f);
  }

  template <class F>
  bool VisitChildren(const Path& path, std::uint16_t index, const Step& step, bool descend, xml::Node node, F& f) {
    for (xml::Node c = node.FirstChildElement(); c; c = c.NextSiblingElement()) {
      // For a descendant step, each child is tested first and then its subtree is searched with
      // the same step index, which keeps document order: the child, then its descendants, then its
      // next sibling. A true from f unwinds every level.
      if (Selects(step, c) && VisitSteps(path, static_cast<std::uint16_t>(index + 1), c, f)) return true;
      if (descend && VisitChildren(path, index, step, descend, c, f)) return true;
    }
    return false;
  }

  // Calls f with the string value of each node of the path, in document order, until it returns true.
  template <class F>
  bool VisitValues(const Path& path, xml::Node context, F&& f) {
    auto each = [&](xml::Node element) {
      // With an attribute named, an element lacking it is skipped rather than given an empty
      // value, so kIfEquals against "" does not hold for a missing attribute.
      if (path.attribute.empty()) return f(element.Text());
      std::optional<std::string> value = element.GetAttribute(path.attribute);
      return value.has_value() && f(std::move(*value));
    };
    return VisitSteps(path, 0, path.absolute ? documentNode_ : context, each);
  }

  template <class F>
  void VisitElements(const Path& path, xml::Node context, F&& f) {
    auto each = [&](xml::Node element) {
      f(element);
      // Returning false keeps the walk going, so f sees every selected element.
      return false;
    };
    VisitSteps(path, 0, path.absolute ? documentNode_ : context, each);
  }

  void RunOps(std::uint16_t first, std::uint16_t count, xml::Node context) {
    const std::uint16_t end = static_cast<std::uint16_t>(first + count);
    for (std::uint16_t i = first; i < end; ++i) {
      const Op& op = program_.ops[i];
      const Path& path = program_.paths[op.path];
      const std::uint16_t body = static_cast<std::uint16_t>(i + 1);
      switch (op.kind) {
        case OpKind::kText:
          out_ += op.text;
          break;
        case OpKind::kValue:
          VisitValues(path, context, [&](std::string value) {
            AppendNormalized(out_, value);
            // Returning true stops at the first node, so only the first value in document order is
            // written, normalized.
            return true;
          });
          break;
        case OpKind::kApply:
          VisitElements(path, context, [&](xml::Node e) { Apply(e); });
          break;
        case OpKind::kForEach:
          VisitElements(path, context, [&](xml::Node e) { RunOps(body, op.bodySize, e); });
          // The body is the next bodySize ops, run once per selected element with that element as
          // context. i then skips past them so this level does not run them a second time.
          i = static_cast<std::uint16_t>(i + op.bodySize);
          break;
        case OpKind::kIfExists:
        case OpKind::kIfEquals: {
          // kIfExists holds on the first value found; kIfEquals keeps looking until one equals
          // op.text. Either way the body runs at most once, with the context unchanged.
          const bool holds = VisitValues(path, context, [&](std::string value) {
            return op.kind == OpKind::kIfExists || value == op.text;
          });
          if (holds) RunOps(body, op.bodySize, context);
          i = static_cast<std::uint16_t>(i + op.bodySize);
          break;
        }
      }
    }
  }

  const Template* Find(xml::Node element) const {
    const std::string_view local = xml::ElementLocalName(element);
    // lower_bound relies on the templates being sorted by local name first; only the entries with
    // that local name are then scanned for the namespace.
    auto it = std::lower_bound(program_.templates.begin(), program_.templates.end(), local,
                               [](const Template& t, std::string_view name) { return t.local < name; });
    if (it == program_.templates.end() || it->local != local) return nullptr;
    const std::string_view ns = xml::ElementNamespaceUri(element);
    for (; it != program_.templates.end() && it->local == local; ++it) {
      if (it->ns == ns) return &*it;
    }
    return nullptr;
  }

  void Apply(xml::Node element) {
    // depth_ grows before the check and shrinks at the end of every branch, so it counts the Apply
    // calls in progress. An element past kMaxDepth is not processed, but the rest of the walk goes
    // on.
    if (++depth_ > kMaxDepth) {
      tooDeep_ = true;
    } else if (const Template* t = Find(element)) {
      RunOps(t->firstOp, t->opCount, element);
    } else {
      // XSLT's built-in rule: the children's templates, and the text of text nodes.
      for (xml::Node c = element.FirstChild(); c; c = c.NextSibling()) {
        // Only elements, text and CDATA nodes are handled here, so comments and processing
        // instructions write nothing.
        const xml::NodeType type = c.Type();
        if (type == xml::NodeType::kElement) {
          Apply(c);
        } else if (type == xml::NodeType::kText || type == xml::NodeType::kCData) {
          out_ += c.Text();
        }
      }
    }
    --depth_;
  }

  const Program& program_;
  xml::Node documentNode_;
  std::string out_;
  int depth_ = 0;
  bool tooDeep_ = false;
};

}  // namespace

std::optional<std::string> CompiledCadena(const cadena::Program& program, const xml::Document& source) {
  if (!source.HasContent()) return std::nullopt;
  Walker walker(program, source.AsNode());
  // After a depth overflow the partial text is discarded and nullopt is returned.
  if (!walker.Run()) return std::nullopt;
  return std::move(walker.Out());
}

}  // namespace flnx::timbrado
