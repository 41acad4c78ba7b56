#!/usr/bin/python3
"""Generates the exported C interface from the export table (exports/*.toml).

One row per operation gives its base name, prefixes, alias names, handle kind, arguments, result
and the C++ function it calls. From the rows this script writes:

  build --out DIR --include-out IDIR
                    the shims (DIR/exports_<family>.cpp): narrow, "_sc" (ELF alias), "W" and
                    "SSL" entries, each converting its arguments, finding the document behind the
                    handle and calling one C++ function; the script runner's name table
                    (DIR/script_names.cpp); the names of the result codes
                    (DIR/result_code_names.cpp); the linker version script (DIR/flnx.map); the entry
                    points with all their names (DIR/export_entries.txt); the handle probes for
                    tests (DIR/export_probes.c, DIR/export_probes.h); the header that includes
                    every family's header (IDIR/flnx/flnx.h).
  write             the checked-in files of each family: its C header (include/flnx/<family>.h)
                    and its list of exported names (exports/symbols/<family>.txt).
  check             fails when those checked-in files differ from what `write` would produce.

Each family owns its own checked-in files, so families are added and changed independently.

exports/README.md says how to add a row.
"""

import argparse
import os
import re
import sys
import tomllib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE_DIR = os.path.join(ROOT, "exports")
HEADER_DIR = os.path.join(ROOT, "include", "flnx")
SYMBOL_DIR = os.path.join(TABLE_DIR, "symbols")

PREFIXES = ["FLNX_", "Folionix_", "FLNXRET_", "Retenciones_", "Utils_"]
PREFIX_SETS = {
    "FLNX": ["FLNX_"],
    "Folionix": ["Folionix_"],
    "FLNXRET": ["FLNXRET_"],
    "Retenciones": ["Retenciones_"],
    "Utils": ["Utils_"],
    "cfdi": ["FLNX_", "Folionix_"],
    "ret": ["FLNXRET_", "Retenciones_"],
    "short": ["FLNX_", "FLNXRET_"],
    "long": ["Folionix_", "Retenciones_"],
    "all": ["FLNX_", "Folionix_", "FLNXRET_", "Retenciones_"],
}
# Objects made through the long prefixes (and the e-mail sender) carry brand code 1.
BRAND = {"FLNX_": 2, "FLNXRET_": 2, "Folionix_": 1, "Retenciones_": 1, "Utils_": 1}
SHORT_TO_LONG = [("FLNXRET_", "Retenciones_"), ("FLNX_", "Folionix_")]

# "ignored": the C signature carries a handle the operation does not use (any value, NULL too).
HANDLE_KINDS = {"none": None, "any": 0, "cfdi": 1, "ret": 2, "ignored": 0}
# The kind of document an operation is written for, as a row may name it ("kind").
DOCUMENT_KINDS = {"cfdi": 1, "ret": 2, "either": 0}
HANDLE_TYPES = {
    "any": ("flnx::timbrado::TimbradoBase", "document/timbrado_base.h"),
    "cfdi": ("flnx::timbrado::CfdiDocument", "document/cfdi_document.h"),
    "ret": ("flnx::retenciones::RetencionesDocument", "retenciones/retenciones_document.h"),
}
RESULTS = {"void", "int", "handle", "doc_text", "heap_text"}
ARG_KINDS = {"text", "int"}
ROW_KEYS = {"name", "aliases", "prefixes", "handle", "args", "result", "fail", "call", "brand",
            "ssl", "on_error", "script", "script_ssl", "script_long", "doc", "kind"}
FAMILY_KEYS = {"header", "summary", "includes", "prelude", "order"}
RESULT_CODE_KEYS = {"enum", "doc", "name_of", "include", "unknown", "values"}
C_KEYWORDS = {"auto", "break", "case", "char", "const", "continue", "default", "do", "double",
              "else", "enum", "extern", "float", "for", "goto", "if", "inline", "int", "long",
              "register", "restrict", "return", "short", "signed", "sizeof", "static", "struct",
              "switch", "typedef", "union", "unsigned", "void", "volatile", "while", "doc",
              "new", "delete", "class", "template", "this", "namespace", "operator", "bool",
              "true", "false", "private", "public", "protected", "virtual", "friend"}
IDENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


class TableError(Exception):
    pass


# ----------------------------------------------------------------------------------------------
# Model


class Arg:
    def __init__(self, kind, name):
        self.kind = kind
        self.name = name


class Entry:
    """One entry point: the function defined in a shim, with all the names that reach it."""

    def __init__(self, row, wide, ssl, brand, names):
        self.row = row
        self.wide = wide
        self.ssl = ssl
        self.brand = brand
        self.names = names  # first is the defined function, the rest are ELF aliases

    @property
    def c_name(self):
        return self.names[0]


class Row:
    def __init__(self, family, data, index):
        self.family = family
        where = f"{family.path}: row {index + 1}"
        unknown = set(data) - ROW_KEYS
        if unknown:
            raise TableError(f"{where}: unknown keys {sorted(unknown)}")
        for key in ("name", "prefixes", "handle", "call"):
            if key not in data:
                raise TableError(f"{where}: missing '{key}'")
        self.where = f"{where} ({data['name']})"
        self.base, self.base_set = self._name_spec(data["name"], data["prefixes"])
        self.operation = self.base
        self.prefixes = self._prefix_set(data["prefixes"])
        self.specs = [(self.base, self.base_set)]
        for alias in data.get("aliases", []):
            self.specs.append(self._name_spec(alias, data["prefixes"]))
        self.handle = data["handle"]
        if self.handle not in HANDLE_KINDS:
            raise TableError(f"{self.where}: handle must be one of {sorted(HANDLE_KINDS)}")
        self.kind = self._document_kind(data.get("kind"))
        self.args = [self._arg(a) for a in data.get("args", [])]
        names = [a.name for a in self.args]
        if len(set(names)) != len(names):
            raise TableError(f"{self.where}: argument names repeat")
        self.result = data.get("result", "void")
        if self.result not in RESULTS:
            raise TableError(f"{self.where}: result must be one of {sorted(RESULTS)}")
        if self.result == "int" and "fail" not in data:
            raise TableError(f"{self.where}: an int result needs 'fail', the value returned "
                             "when the call fails or the handle is refused")
        self.fail = int(data.get("fail", 0))
        if self.result == "handle" and self.handle != "none":
            raise TableError(f"{self.where}: a creation takes no handle")
        if self.result == "doc_text" and self.handle == "none":
            raise TableError(f"{self.where}: a document-owned text needs a handle")
        self.call = data["call"]
        if not re.match(r"^[A-Za-z_][A-Za-z0-9_:]*$", self.call):
            raise TableError(f"{self.where}: call must name a C++ function")
        self.brand = bool(data.get("brand", False))
        self.ssl = bool(data.get("ssl", False))
        self.on_error = data.get("on_error", "log")
        if self.on_error not in ("log", "abort"):
            raise TableError(f"{self.where}: on_error must be 'log' or 'abort'")
        if self.on_error == "abort" and self.handle == "none":
            raise TableError(f"{self.where}: on_error 'abort' needs a document")
        self.script = list(data.get("script", []))
        self.script_ssl = list(data.get("script_ssl", []))
        self.script_long = list(data.get("script_long", []))
        if self.script_ssl and not self.ssl:
            raise TableError(f"{self.where}: script_ssl without ssl")
        if (self.script or self.script_ssl or self.script_long) and \
                any(a.kind != "text" for a in self.args):
            raise TableError(f"{self.where}: script statements carry texts only")
        self.doc = data.get("doc", "")
        self.entries = self._entries()

    def _prefix_set(self, spec):
        if isinstance(spec, str):
            spec = [spec]
        out = []
        for s in spec:
            if s not in PREFIX_SETS:
                raise TableError(f"{self.where if hasattr(self, 'where') else ''}"
                                 f" unknown prefix set '{s}' (one of {sorted(PREFIX_SETS)})")
            out += PREFIX_SETS[s]
        return [p for p in PREFIXES if p in out]

    def _name_spec(self, spec, row_prefixes):
        name, _, restrict = spec.partition("@")
        if not IDENT.match(name):
            raise TableError(f"{self.family.path}: bad name '{spec}'")
        allowed = self._prefix_set(row_prefixes)
        chosen = self._prefix_set(restrict) if restrict else allowed
        if not set(chosen) <= set(allowed):
            raise TableError(f"{self.family.path}: '{spec}' names prefixes the row does not have")
        return name, chosen

    def _document_kind(self, spec):
        """1 CFDI, 2 withholding, 0 either (or a handle the operation does not use); None for rows
        without a handle. The script runner skips a statement of another kind than its document."""
        if self.handle in ("none", "ignored"):
            if spec is not None:
                raise TableError(f"{self.where}: 'kind' needs a document handle")
            return None if self.handle == "none" else 0
        handle_kind = HANDLE_KINDS[self.handle]
        if spec is not None:
            if spec not in DOCUMENT_KINDS:
                raise TableError(f"{self.where}: kind must be one of {sorted(DOCUMENT_KINDS)}")
            if handle_kind and DOCUMENT_KINDS[spec] != handle_kind:
                raise TableError(f"{self.where}: kind '{spec}' contradicts handle '{self.handle}'")
            return DOCUMENT_KINDS[spec]
        if handle_kind:
            return handle_kind
        # An operation named only under one kind's prefixes is written for that kind.
        for name in ("cfdi", "ret"):
            if set(self.prefixes) <= set(PREFIX_SETS[name]):
                return DOCUMENT_KINDS[name]
        return DOCUMENT_KINDS["either"]

    def _arg(self, spec):
        parts = spec.split()
        if len(parts) != 2 or parts[0] not in ARG_KINDS or not IDENT.match(parts[1]) \
                or parts[1] in C_KEYWORDS:
            raise TableError(f"{self.where}: argument '{spec}' must be 'text NAME' or 'int NAME'")
        return Arg(parts[0], parts[1])

    @property
    def text_args(self):
        return sum(1 for a in self.args if a.kind == "text")

    @property
    def wide_is_narrow(self):
        # Nothing to convert: the W names are further names of the narrow entry.
        return self.text_args == 0 and self.result not in ("doc_text", "heap_text")

    def full_names(self, prefixes):
        out = []
        for p in prefixes:
            for name, allowed in self.specs:
                if p in allowed:
                    out.append(p + name)
        return out

    def _entries(self):
        if self.brand:
            groups = [(b, [p for p in self.prefixes if BRAND[p] == b]) for b in (2, 1)]
            groups = [(b, ps) for b, ps in groups if ps]
        else:
            groups = [(None, self.prefixes)]
        entries = []
        for brand, prefixes in groups:
            bases = self.full_names(prefixes)
            for ssl in ([False, True] if self.ssl else [False]):
                stems = [n + "SSL" for n in bases] if ssl else bases
                narrow = [x for n in stems for x in (n, n + "_sc")]
                wide = [n + "W" for n in stems]
                if self.wide_is_narrow:
                    entries.append(Entry(self, False, ssl, brand, narrow + wide))
                else:
                    entries.append(Entry(self, False, ssl, brand, narrow))
                    entries.append(Entry(self, True, ssl, brand, wide))
        return entries

    def script_entry(self, ssl):
        """The narrow short-prefix entry that script statements of this row run."""
        for e in self.entries:
            if not e.wide and e.ssl == ssl and e.c_name.startswith(("FLNX_", "FLNXRET_")):
                return e
        raise TableError(f"{self.where}: script names need a FLNX_ or FLNXRET_ entry")


class Family:
    def __init__(self, path):
        self.path = os.path.relpath(path, ROOT)
        self.name = os.path.splitext(os.path.basename(path))[0]
        with open(path, "rb") as f:
            try:
                data = tomllib.load(f)
            except tomllib.TOMLDecodeError as e:
                raise TableError(f"{self.path}: {e}")
        fam = data.get("family", {})
        unknown = set(fam) - FAMILY_KEYS
        if unknown:
            raise TableError(f"{self.path}: unknown family keys {sorted(unknown)}")
        self.header = fam.get("header", self.name + ".h")
        self.summary = fam.get("summary", "").strip()
        if not self.summary:
            raise TableError(f"{self.path}: the family needs a summary (ownership and threads)")
        self.includes = list(fam.get("includes", []))
        self.prelude = fam.get("prelude", "").strip()
        self.order = int(fam.get("order", 100))
        self.rows = [Row(self, r, i) for i, r in enumerate(data.get("export", []))]
        self.result_codes = ResultCodes(self.path, data["result_codes"]) \
            if "result_codes" in data else None


class ResultCodes:
    """The result codes: one table gives the C enum of the header and the C++ lookup of their
    names, so a code cannot be added to one and forgotten in the other."""

    def __init__(self, where, data):
        unknown = set(data) - RESULT_CODE_KEYS
        missing = RESULT_CODE_KEYS - set(data)
        if unknown or missing:
            raise TableError(f"{where}: result_codes: unknown keys {sorted(unknown)}, "
                             f"missing keys {sorted(missing)}")
        self.where = where
        self.enum = data["enum"]
        self.doc = data["doc"]
        self.namespace, _, self.function = data["name_of"].rpartition("::")
        self.include = data["include"]
        self.unknown = data["unknown"]
        self.values = list(data["values"].items())
        for name, value in self.values:
            if not IDENT.match(name) or not isinstance(value, int) or isinstance(value, bool):
                raise TableError(f"{where}: result code {name} = {value!r}")
        if len({v for _, v in self.values}) != len(self.values):
            raise TableError(f"{where}: two result codes share a value")


def load_families():
    families = []
    for fn in sorted(os.listdir(TABLE_DIR)):
        if fn.endswith(".toml"):
            families.append(Family(os.path.join(TABLE_DIR, fn)))
    families.sort(key=lambda f: (f.order, f.name))
    headers = [f.header for f in families]
    if len(set(headers)) != len(headers):
        raise TableError("two families write the same header")
    seen = {}
    for fam in families:
        for row in fam.rows:
            for entry in row.entries:
                for name in entry.names:
                    if name in seen:
                        raise TableError(f"{row.where}: '{name}' is also exported by {seen[name]}")
                    seen[name] = row.where
    script_names(families)  # validates the script rows
    if len([f for f in families if f.result_codes]) != 1:
        raise TableError("exactly one family holds the result codes")
    return families


# ----------------------------------------------------------------------------------------------
# C signatures


def c_text_type(wide):
    return "const char16_t*" if wide else "const char*"


def c_return_type(row, wide):
    return {
        "void": "void",
        "int": "int32_t",
        "handle": "FLNX_HANDLE",
        "doc_text": "const char16_t*" if wide else "const char*",
        "heap_text": "char16_t*" if wide else "char*",
    }[row.result]


def c_params(row, wide):
    params = []
    if row.handle != "none":
        params.append("FLNX_HANDLE doc")
    for a in row.args:
        params.append(f"{c_text_type(wide)} {a.name}" if a.kind == "text" else f"int32_t {a.name}")
    return ", ".join(params) if params else "void"


def prototype(entry, name):
    return f"{c_return_type(entry.row, entry.wide)} {name}({c_params(entry.row, entry.wide)})"


# ----------------------------------------------------------------------------------------------
# Headers and the symbol list (checked in)

GENERATED_NOTE = ("Generated by tools/gen_exports.py from {source}: edit the table and run\n"
                  "`/usr/bin/python3 tools/gen_exports.py write`, not this file.")


def comment_block(text, indent=""):
    lines = text.splitlines()
    out = [indent + "/* " + lines[0]]
    out += [indent + " * " + l if l else indent + " *" for l in lines[1:]]
    out[-1] += " */"
    return "\n".join(out)


def render_header(fam):
    guard = "FLNX_" + re.sub(r"[^A-Za-z0-9]", "_", fam.header).upper()
    out = [comment_block(fam.summary + "\n\n" + GENERATED_NOTE.format(source=fam.path)),
           f"#ifndef {guard}", f"#define {guard}", "", '#include "flnx/common.h"', "",
           "FLNX_BEGIN_DECLS", ""]
    if fam.prelude:
        out += [fam.prelude, ""]
    if fam.result_codes:
        codes = fam.result_codes
        out += [comment_block(codes.doc), f"enum {codes.enum} {{"]
        out += [f"  {name} = {value}," for name, value in codes.values]
        out[-1] = out[-1].rstrip(",")
        out += ["};", ""]
    for row in fam.rows:
        if row.doc:
            out.append(comment_block(row.doc))
        for entry in row.entries:
            for name in entry.names:
                out.append(f"FLNX_API {prototype(entry, name)};")
        out.append("")
    out += ["FLNX_END_DECLS", "", "#endif", ""]
    return "\n".join(out)


def render_umbrella(families):
    out = [comment_block("Every flnx export: the headers of all families.\n\n"
                         "Generated by tools/gen_exports.py from the tables in exports/."),
           "#ifndef FLNX_FLNX_H", "#define FLNX_FLNX_H", ""]
    out += [f'#include "flnx/{f.header}"' for f in families]
    out += ["", "#endif", ""]
    return "\n".join(out)


def family_names(fam):
    return sorted(n for r in fam.rows for e in r.entries for n in e.names)


def all_names(families):
    return sorted(n for f in families for n in family_names(f))


def checked_in_files(families):
    files = {}
    for f in families:
        files[os.path.join(HEADER_DIR, f.header)] = render_header(f)
        files[os.path.join(SYMBOL_DIR, f.name + ".txt")] = "\n".join(family_names(f)) + "\n"
    return files


# ----------------------------------------------------------------------------------------------
# Shims (build tree)


def cxx_arg(arg, wide):
    if arg.kind == "int":
        return arg.name
    return f"FromWide({arg.name})" if wide else f"FromAnsi({arg.name})"


def cxx_call(entry, target):
    row = entry.row
    args = [target] if target else []
    if row.brand:
        args.append(str(entry.brand))
    if row.ssl:
        args.append("true" if entry.ssl else "false")
    args += [cxx_arg(a, entry.wide) for a in row.args]
    call = f"{row.call}({', '.join(args)})"
    wrap = {
        "void": "{call};",
        "int": "return {call};",
        "handle": "return ToHandle({call});",
        "doc_text": "return " + ("WideResult" if entry.wide else "AnsiResult") + "({call});",
        "heap_text": "return " + ("WideHeapCopy" if entry.wide else "AnsiHeapCopy") + "({call});",
    }[row.result]
    return wrap.format(call=call)


def fallback(entry):
    row = entry.row
    return {
        "void": "[] {}",
        "int": f"[] {{ return int32_t({row.fail}); }}",
        "handle": "[] { return FLNX_HANDLE(nullptr); }",
        "doc_text": "[] { return " + ("static_cast<const char16_t*>(nullptr)" if entry.wide
                                      else "static_cast<const char*>(nullptr)") + "; }",
        "heap_text": "[] { return " + ("WideHeapCopy(std::string())" if entry.wide
                                       else "AnsiHeapCopy(std::string())") + "; }",
    }[row.result]


def render_shim(entry):
    row = entry.row
    ret = c_return_type(row, entry.wide)
    lines = [f"{prototype(entry, entry.c_name)} {{"]
    if row.handle in ("none", "ignored"):
        if row.handle == "ignored":
            lines.append("  (void)doc;")
        lines.append(f"  return Guard({fallback(entry)}, [&]() -> {ret} {{ {cxx_call(entry, None)} }});")
    else:
        doc_type = HANDLE_TYPES[row.handle][0]
        mode = "ErrorMode::Abort" if row.on_error == "abort" else "ErrorMode::Log"
        lines.append(f'  return InDocument<{doc_type}>(doc, "{row.operation}", {mode}, '
                     f"{fallback(entry)},")
        lines.append(f"      [&]({doc_type}& d) -> {ret} {{ {cxx_call(entry, 'd')} }});")
    lines.append("}")
    for alias in entry.names[1:]:
        lines.append(f'{prototype(entry, alias)} __attribute__((alias("{entry.c_name}")));')
    return "\n".join(lines)


def render_shims(fam):
    includes = sorted({HANDLE_TYPES[r.handle][1] for r in fam.rows if r.handle in HANDLE_TYPES}
                      | set(fam.includes))
    out = [f"// Generated by tools/gen_exports.py from {fam.path}. Do not edit.",
           f'#include "flnx/{fam.header}"', "", '#include "exports/shim_support.h"']
    out += [f'#include "{i}"' for i in includes]
    out += ["", "using namespace flnx::exports;", "", 'extern "C" {', ""]
    for row in fam.rows:
        for entry in row.entries:
            out += [render_shim(entry), ""]
    out += ['}  // extern "C"', ""]
    return "\n".join(out)


def render_result_code_names(families):
    fam = next(f for f in families if f.result_codes)
    codes = fam.result_codes
    out = [f"// Generated by tools/gen_exports.py from {fam.path}. Do not edit.",
           f'#include "{codes.include}"', "", f'#include "flnx/{fam.header}"', "",
           f"namespace {codes.namespace} {{", "",
           f"std::string_view {codes.function}(std::int32_t code) {{", "  switch (code) {"]
    out += [f'    case {name}: return "{name}";' for name, _ in codes.values]
    out += ["  }", f'  return "{codes.unknown}";', "}", "", f"}}  // namespace {codes.namespace}", ""]
    return "\n".join(out)


def render_version_script(families):
    out = ["/* Generated by tools/gen_exports.py: the names libflnx.so exports, nothing else. */",
           "{", "  global:"]
    out += [f"    {n};" for n in all_names(families)]
    out += ["  local:", "    *;", "};", ""]
    return "\n".join(out)


def render_entries(families):
    out = []
    for f in families:
        for r in f.rows:
            for e in r.entries:
                out.append(" ".join(e.names))
    return "\n".join(out) + "\n"


# ----------------------------------------------------------------------------------------------
# The script runner's name table


class ScriptRow:
    def __init__(self, name, entry):
        self.name = name
        self.entry = entry


def script_names(families):
    short, long = [], []
    seen = {}

    def add(half, name, entry):
        key = (name, entry.row.text_args)
        if key in seen:
            raise TableError(f"{entry.row.where}: script name {name} with "
                             f"{entry.row.text_args} values also in {seen[key]}")
        seen[key] = entry.row.where
        half.append(ScriptRow(name, entry))

    for f in families:
        for r in f.rows:
            for ssl, names in ((False, r.script), (True, r.script_ssl)):
                if not names:
                    continue
                entry = r.script_entry(ssl)
                for n in names:
                    if not n.startswith(("FLNX_", "FLNXRET_")):
                        raise TableError(f"{r.where}: script name {n} must begin with "
                                         "FLNX_ or FLNXRET_ (the long form is made from it)")
                    add(short, n, entry)
            for ssl, names in ((False, r.script), (True, r.script_ssl)):
                for n in names:
                    for s, l in SHORT_TO_LONG:
                        if n.startswith(s):
                            add(long, l + n[len(s):], r.script_entry(ssl))
                            break
            for n in r.script_long:
                if not n.startswith(("Folionix_", "Retenciones_")):
                    raise TableError(f"{r.where}: script_long name {n} must begin with "
                                     "Folionix_ or Retenciones_")
                add(long, n, r.script_entry(False))
    return short, long


def script_role(row):
    if row.result == "handle":
        return "ScriptRole::Create"
    if row.handle == "none":
        return "ScriptRole::Standalone"
    if row.operation == "Free":
        return "ScriptRole::Release"
    return "ScriptRole::Document"


def render_script_table(families):
    short, long = script_names(families)
    entries = []
    for row in short + long:
        if row.entry not in entries:
            entries.append(row.entry)
    out = ["// Generated by tools/gen_exports.py from exports/*.toml. Do not edit.",
           '#include "exports/script_names.h"', "", '#include "flnx/flnx.h"', "",
           "namespace flnx::exports {", "namespace {", ""]
    for e in entries:
        r = e.row
        values = ", ".join(f"v[{i}]" for i in range(r.text_args))
        args = ["static_cast<FLNX_HANDLE>(h)"] if r.handle != "none" else []
        if values:
            args.append(values)
        call = f"{e.c_name}({', '.join(args)})"
        body = f"return {call};" if r.result == "handle" else \
            f"{'(void)' if r.result != 'void' else ''}{call}; return nullptr;"
        if r.result == "heap_text":
            body = f"std::free({call}); return nullptr;"
        unused = []
        if r.handle == "none":
            unused.append("(void)h;")
        if not values:
            unused.append("(void)v;")
        out.append(f"void* Run_{e.c_name}(void* h, const char* const* v) {{ "
                   f"{' '.join(unused + [body])} }}")
    out += ["", "}  // namespace", ""]

    def table(name, rows):
        lines = [f"const ScriptName {name}[] = {{"]
        for s in rows:
            r = s.entry.row
            lines.append(f'    {{"{s.name}", {r.text_args}, '
                         f"reinterpret_cast<const void*>(&{s.entry.c_name}), {script_role(r)}, "
                         f"{r.kind or 0}, &Run_{s.entry.c_name}}},")
        if not rows:
            lines.append('    {"", 0, nullptr, ScriptRole::Document, 0, nullptr},')
        lines.append("};")
        return lines

    out += table("kShortHalf", short) + [""] + table("kLongHalf", long) + [""]
    out += [f"std::span<const ScriptName> ScriptNamesShort() {{ return {{kShortHalf, {len(short)}}}; }}",
            f"std::span<const ScriptName> ScriptNamesLong() {{ return {{kLongHalf, {len(long)}}}; }}",
            "", "}  // namespace flnx::exports", ""]
    return "\n".join(out)


# ----------------------------------------------------------------------------------------------
# Handle probes for the tests: every entry that takes a handle, called with neutral arguments.


def render_probes(families):
    header = ["/* Generated by tools/gen_exports.py. Every export that takes a document handle,",
              " * callable with any handle and neutral arguments (empty texts, zeros). */",
              "#ifndef FLNX_EXPORT_PROBES_H", "#define FLNX_EXPORT_PROBES_H", "",
              '#include "flnx/flnx.h"', "", "#include <stddef.h>", "",
              "FLNX_BEGIN_DECLS", "",
              "typedef struct {", "  const char* name;",
              "  int document_kind; /* 0 either kind, 1 CFDI, 2 withholding */",
              "  void (*call)(FLNX_HANDLE doc);", "} flnx_probe;", "",
              "extern const flnx_probe flnx_probes[];", "extern const size_t flnx_probe_count;",
              "", "FLNX_END_DECLS", "", "#endif", ""]
    body = ["/* Generated by tools/gen_exports.py. Do not edit. */",
            '#include "export_probes.h"', "", "#include <stdlib.h>", ""]
    rows = []
    for f in families:
        for r in f.rows:
            if r.handle == "none":
                continue
            for e in r.entries:
                empty = 'u""' if e.wide else '""'
                args = ["doc"] + [empty if a.kind == "text" else "0" for a in r.args]
                call = f"{e.c_name}({', '.join(args)})"
                if r.result == "heap_text":
                    call = f"free({call})"
                elif r.result != "void":
                    call = f"(void){call}"
                fn = f"probe_{e.c_name}"
                body.append(f"static void {fn}(FLNX_HANDLE doc) {{ {call}; }}")
                rows.append(f'  {{"{e.c_name}", {HANDLE_KINDS[r.handle]}, {fn}}},')
    body += ["", "const flnx_probe flnx_probes[] = {"]
    body += rows or ['  {"", 0, NULL},']
    body += ["};", f"const size_t flnx_probe_count = {len(rows)};", ""]
    return "\n".join(header), "\n".join(body)


# ----------------------------------------------------------------------------------------------


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8", newline="") as f:
            if f.read() == text:
                return False
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.replace(tmp, path)
    return True


def stale_files(families):
    stale = []
    for path, text in checked_in_files(families).items():
        try:
            with open(path, encoding="utf-8", newline="") as f:
                if f.read() != text:
                    stale.append(path)
        except FileNotFoundError:
            stale.append(path)
    known = set(checked_in_files(families))
    for fn in sorted(os.listdir(HEADER_DIR)):
        path = os.path.join(HEADER_DIR, fn)
        with open(path, encoding="utf-8", errors="replace") as f:
            generated = "tools/gen_exports.py" in f.read(600)
        if generated and path not in known:
            stale.append(path + " (no table writes it: remove it)")
    if os.path.isdir(SYMBOL_DIR):
        for fn in sorted(os.listdir(SYMBOL_DIR)):
            path = os.path.join(SYMBOL_DIR, fn)
            if path not in known:
                stale.append(path + " (no table writes it: remove it)")
    return [os.path.relpath(p, ROOT) for p in stale]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("mode", choices=["build", "write", "check"])
    ap.add_argument("--out", help="build: the folder of the generated sources")
    ap.add_argument("--include-out", help="build: the include folder of the generated flnx/flnx.h")
    opts = ap.parse_args()
    try:
        families = load_families()
    except TableError as e:
        print(f"gen_exports: {e}", file=sys.stderr)
        return 2

    if opts.mode == "build":
        if not opts.out or not opts.include_out:
            ap.error("build needs --out and --include-out")
        write_if_changed(os.path.join(opts.include_out, "flnx", "flnx.h"), render_umbrella(families))
        for fam in families:
            write_if_changed(os.path.join(opts.out, f"exports_{fam.name}.cpp"), render_shims(fam))
        write_if_changed(os.path.join(opts.out, "script_names.cpp"), render_script_table(families))
        write_if_changed(os.path.join(opts.out, "result_code_names.cpp"),
                         render_result_code_names(families))
        write_if_changed(os.path.join(opts.out, "flnx.map"), render_version_script(families))
        write_if_changed(os.path.join(opts.out, "export_entries.txt"), render_entries(families))
        probes_h, probes_c = render_probes(families)
        write_if_changed(os.path.join(opts.out, "export_probes.h"), probes_h)
        write_if_changed(os.path.join(opts.out, "export_probes.c"), probes_c)
        stale = stale_files(families)
        if stale:
            print("gen_exports: warning: stale checked-in files (run "
                  "`/usr/bin/python3 tools/gen_exports.py write`): " + ", ".join(stale),
                  file=sys.stderr)
        return 0
    if opts.mode == "write":
        for path, text in checked_in_files(families).items():
            if write_if_changed(path, text):
                print(f"wrote {os.path.relpath(path, ROOT)}")
        return 0
    stale = stale_files(families)
    if stale:
        print("gen_exports: these files differ from the export table; run "
              "`/usr/bin/python3 tools/gen_exports.py write` and commit them:", file=sys.stderr)
        for s in stale:
            print("  " + s, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
