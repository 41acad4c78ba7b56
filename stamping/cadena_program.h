// The cadena original stylesheets of the SAT as tables: tools/gen_cadena.py translates each
// stylesheet (with everything it includes) at build time into one Program, which
// stamping/compiled_cadena.h walks over a document. Named templates ("Requerido", "Opcional")
// are already inlined, so a template is a flat list of the operations below.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace flnx::timbrado::cadena {

// A step selects element children, or element descendants (the stylesheets' ".//x"), by
// namespace URI and local name; the Any forms take every element.
enum class Axis : std::uint8_t { kChild, kChildAny, kDescendant, kDescendantAny };

struct Step {
  Axis axis;
  std::string_view ns;
  std::string_view local;
};

// Steps [firstStep, firstStep + stepCount) from the context node, or from the document node when
// absolute; no steps is the context node itself. A non-empty attribute ends the path with that
// attribute (no namespace) of each selected element.
struct Path {
  bool absolute;
  std::uint16_t firstStep;
  std::uint16_t stepCount;
  std::string_view attribute;
};

// kText writes text. kValue writes normalize-space of the string value of the path's first node
// in document order (nothing when it selects nothing). kApply applies the templates to each
// selected element (an element no template matches gets XSLT's built-in rule). kForEach runs
// the next bodySize operations with each selected element as context; kIfExists runs them when
// the path selects something, kIfEquals when a selected node's string value equals text.
enum class OpKind : std::uint8_t { kText, kValue, kApply, kForEach, kIfExists, kIfEquals };

struct Op {
  OpKind kind;
  std::uint16_t path;
  std::uint16_t bodySize;
  std::string_view text;
};

// The template of one element name; a Program's templates are sorted by (local, ns).
struct Template {
  std::string_view ns;
  std::string_view local;
  std::uint16_t firstOp;
  std::uint16_t opCount;
};

struct Program {
  std::span<const Step> steps;
  std::span<const Path> paths;
  std::span<const Op> ops;
  std::span<const Template> templates;
  std::uint16_t rootFirstOp;  // the template that matches "/"
  std::uint16_t rootOpCount;
};

extern const Program kCfdi40Cadena;            // cadenaoriginal_4_0.xslt (resource 1025)
extern const Program kRetenciones20Cadena;     // retenciones.xslt (resource 1026)
extern const Program kTimbreFiscalDigital11Cadena;  // cadenaoriginal_TFD_1_1.xslt

}  // namespace flnx::timbrado::cadena
