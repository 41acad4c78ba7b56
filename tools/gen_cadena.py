#!/usr/bin/python3
"""Translates the SAT's cadena original stylesheets into tables the library walks natively.

Each program is an entry stylesheet (by manifest id, or by path under the SAT folder) with every
stylesheet it includes. What the SAT's stylesheets use is a small part of XSLT 1.0, and exactly
that part is translated:

  xsl:template match="/" or match="prefix:Name"; named templates with xsl:param (no default),
  inlined at each xsl:call-template with its xsl:with-param expressions
  xsl:apply-templates select=PATH, xsl:for-each select=PATH, xsl:if test=PATH or PATH='literal'
  xsl:value-of select="normalize-space(string(PATH))" (or normalize-space(PATH))
  literal text inside templates (text that is only white space is not output, as XSLT strips it)
  xsl:output method="text" encoding="UTF-8"; xsl:include
  PATH: ".", "$param", or steps "Name", "prefix:Name", "*", "." joined by "/" or "//", optionally
  absolute ("/x:Root"), optionally ending in "@Name"; "//" only before the last element step, so
  that visiting the steps in order gives document order without duplicates.

Anything else (another instruction, attribute, axis, function, predicate or operator, a literal
result element, two templates for one element, a recursive named template) fails the translation,
and with it the build, naming the file and the construct: a new SAT stylesheet cannot change the
cadena silently. Of two templates that match "/", the later one in document order (includes taking
the place of their xsl:include) is the one XSLT processors apply; the differential tests hold the
result against libxslt.

Writes one C++ source with the tables (types in stamping/cadena_program.h) and a depfile naming
every stylesheet read.
"""

import argparse
import os
import posixpath
import re
import sys

from lxml import etree

from embed_resources import cpp_string

XSL = "http://www.w3.org/1999/XSL/Transform"
WHITE = " \t\r\n"


class Refused(Exception):
    pass


def q(local):
    return "{%s}%s" % (XSL, local)


def where(element):
    return "%s:%s" % (element.getroottree().docinfo.URL, element.sourceline)


def refuse(element, what):
    raise Refused("%s: %s" % (where(element), what))


def check_attributes(element, allowed):
    for name in element.attrib:
        if name not in allowed:
            refuse(element, "attribute %s of xsl:%s is not translated" % (name, etree.QName(element).localname))


# ---------------------------------------------------------------- XPath subset

TOKEN = re.compile(r"\s*(?:(//|/|\.\.|\.|\*|@|=|\(|\)|\[|\]|\||,)|(\$[A-Za-z_][\w.\-]*)|('[^']*'|\"[^\"]*\")|"
                   r"([^\W\d][\w.\-]*(?::[^\W\d][\w.\-]*)?))", re.UNICODE)


def tokens(text, element):
    out, pos = [], 0
    text = text.rstrip()
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m or m.end() == pos:
            refuse(element, "expression %r is not translated" % text)
        out.append(m.group(m.lastindex) if m.lastindex else m.group(0).strip())
        pos = m.end()
    return out


def resolve(qname, element):
    if ":" in qname:
        prefix, local = qname.split(":", 1)
        ns = element.nsmap.get(prefix)
        if ns is None:
            refuse(element, "prefix %s is not declared" % prefix)
        return ns, local
    return "", qname


def parse_path(toks, element, bindings):
    """A path or a variable reference, consuming the tokens it uses. Returns a path dict."""
    if toks and toks[0].startswith("$"):
        name = toks.pop(0)[1:]
        if name not in bindings:
            refuse(element, "variable $%s is not a parameter in scope" % name)
        return bindings[name]
    absolute = False
    if toks and toks[0] == "/":
        absolute = True
        toks.pop(0)
    elif toks and toks[0] == "//":
        refuse(element, "an absolute // path is not translated")
    steps, attribute, descend = [], None, False
    while True:
        if not toks:
            refuse(element, "a path ends in a separator")
        t = toks.pop(0)
        if attribute is not None:
            refuse(element, "a step after an attribute is not translated")
        if t == ".":
            if descend:
                refuse(element, "//. is not translated")
        elif t == "*":
            steps.append(("descendant" if descend else "child", None, None))
        elif t == "@":
            if descend or not toks or not re.fullmatch(r"[^\W\d][\w.\-]*", toks[0]):
                refuse(element, "only @Name (no namespace, no wildcard) is translated")
            attribute = toks.pop(0)
        elif re.fullmatch(r"[^\W\d][\w.\-]*(?::[^\W\d][\w.\-]*)?", t):
            if toks and toks[0] in ("(", "::"):
                refuse(element, "function or axis %s is not translated" % t)
            ns, local = resolve(t, element)
            steps.append(("descendant" if descend else "child", ns, local))
        else:
            refuse(element, "%r in a path is not translated" % t)
        if toks and toks[0] in ("/", "//"):
            descend = toks.pop(0) == "//"
            continue
        break
    if absolute and not steps:
        refuse(element, "the path / alone is not translated")
    for kind, _, _ in steps[:-1]:
        if kind == "descendant":
            refuse(element, "// before a step that is not the last element step is not translated")
    return dict(absolute=absolute, steps=tuple(steps), attribute=attribute)


def expression(text, element, bindings):
    toks = tokens(text, element)
    path = parse_path(toks, element, bindings)
    if toks:
        refuse(element, "expression %r is not translated" % text)
    return path


def value_expression(text, element, bindings):
    """normalize-space(string(PATH)) or normalize-space(PATH)."""
    toks = tokens(text, element)
    shape = []
    while toks and toks[0] in ("normalize-space", "string") and len(toks) > 1 and toks[1] == "(":
        shape.append(toks.pop(0))
        toks.pop(0)
    if shape not in (["normalize-space", "string"], ["normalize-space"]):
        refuse(element, "value-of %r is not translated (only normalize-space of a path)" % text)
    path = parse_path(toks, element, bindings)
    if toks != [")"] * len(shape):
        refuse(element, "value-of %r is not translated" % text)
    return path


def test_expression(text, element, bindings):
    toks = tokens(text, element)
    path = parse_path(toks, element, bindings)
    if not toks:
        return ("if", path, None)
    if len(toks) == 2 and toks[0] == "=" and toks[1][:1] in ("'", '"'):
        return ("if", path, toks[1][1:-1])
    refuse(element, "test %r is not translated" % text)


# ---------------------------------------------------------------- stylesheets

class Program:
    def __init__(self, name):
        self.name = name
        self.match = {}      # (ns, local) -> (element, file)
        self.root = []       # every match="/" template, in document order
        self.named = {}      # name -> element
        self.files = []


def load(path, sat_dir, program, seen):
    real = os.path.realpath(path)
    if not real.startswith(os.path.realpath(sat_dir) + os.sep):
        raise Refused("%s: outside the SAT folder" % path)
    if real in seen:
        raise Refused("%s: included twice" % path)
    seen.add(real)
    program.files.append(real)
    parser = etree.XMLParser(resolve_entities=False, no_network=True, load_dtd=False)
    root = etree.parse(real, parser).getroot()
    if root.tag not in (q("stylesheet"), q("transform")):
        refuse(root, "not an xsl:stylesheet")
    check_attributes(root, ("version",))
    if root.text and root.text.strip(WHITE):
        refuse(root, "text at the top level")
    for child in root:
        if child.tail and child.tail.strip(WHITE):
            refuse(child, "text at the top level")
        if not isinstance(child.tag, str):
            continue  # comments and processing instructions
        if child.tag == q("include"):
            check_attributes(child, ("href",))
            href = child.get("href")
            if "://" in href or href.startswith("/"):
                refuse(child, "include %s is not relative" % href)
            load(os.path.join(os.path.dirname(real), href), sat_dir, program, seen)
        elif child.tag == q("output"):
            check_attributes(child, ("method", "version", "encoding", "indent"))
            if child.get("method") != "text" or (child.get("encoding") or "UTF-8").upper() != "UTF-8":
                refuse(child, "only text output in UTF-8 is translated")
        elif child.tag == q("template"):
            check_attributes(child, ("match", "name"))
            match, name = child.get("match"), child.get("name")
            if (match is None) == (name is None):
                refuse(child, "a template has either match or name")
            if name is not None:
                if name in program.named:
                    refuse(child, "named template %s is defined twice" % name)
                program.named[name] = child
            elif match.strip() == "/":
                program.root.append(child)
            elif re.fullmatch(r"[^\W\d][\w.\-]*:[^\W\d][\w.\-]*", match.strip()):
                key = resolve(match.strip(), child)
                if key in program.match:
                    refuse(child, "a second template for %s (first at %s)" % (match, where(program.match[key])))
                program.match[key] = child
            else:
                refuse(child, "match pattern %r is not translated" % match)
        else:
            refuse(child, "top-level %s is not translated" % child.tag)


class Emitter:
    """Turns template bodies into flat ops; named templates are inlined with their parameters bound."""

    def __init__(self, program):
        self.program = program
        self.calls = []

    def body(self, element, bindings, params_allowed=False):
        ops = []
        if element.text and element.text.strip(WHITE):
            ops.append(("text", element.text))
        for child in element:
            if isinstance(child.tag, str):
                ops += self.instruction(child, bindings, params_allowed)
                if child.tag != q("param"):
                    params_allowed = False
            if child.tail and child.tail.strip(WHITE):
                ops.append(("text", child.tail))
        return ops

    def instruction(self, e, bindings, params_allowed):
        tag = e.tag
        if tag == q("param"):
            if not params_allowed:
                refuse(e, "xsl:param is translated only at the start of a named template")
            return []
        if tag == q("call-template"):
            check_attributes(e, ("name",))
            return self.call(e, bindings)
        if tag == q("apply-templates"):
            check_attributes(e, ("select",))
            if e.get("select") is None or len(e):
                refuse(e, "apply-templates without select, or with content, is not translated")
            path = expression(e.get("select"), e, bindings)
            if path["attribute"]:
                refuse(e, "apply-templates to attributes is not translated")
            return [("apply", path)]
        if tag == q("for-each"):
            check_attributes(e, ("select",))
            path = expression(e.get("select"), e, bindings)
            if path["attribute"]:
                refuse(e, "for-each over attributes is not translated")
            return [("for-each", path, self.body(e, bindings))]
        if tag == q("if"):
            check_attributes(e, ("test",))
            _, path, literal = test_expression(e.get("test"), e, bindings)
            return [("if", path, literal, self.body(e, bindings))]
        if tag == q("value-of"):
            check_attributes(e, ("select",))
            if len(e) or (e.text and e.text.strip(WHITE)):
                refuse(e, "value-of with content is not translated")
            return [("value", value_expression(e.get("select"), e, bindings))]
        if etree.QName(tag).namespace == XSL:
            refuse(e, "xsl:%s is not translated" % etree.QName(tag).localname)
        refuse(e, "literal result element %s is not translated" % tag)

    def call(self, e, bindings):
        name = e.get("name")
        target = self.program.named.get(name)
        if target is None:
            refuse(e, "named template %s is not defined" % name)
        if name in self.calls:
            refuse(e, "recursive named template %s is not translated" % name)
        if e.text and e.text.strip(WHITE):
            refuse(e, "text inside call-template")
        passed = {}
        for p in e:
            if not isinstance(p.tag, str):
                continue
            if p.tag != q("with-param"):
                refuse(p, "only with-param is translated inside call-template")
            check_attributes(p, ("name", "select"))
            if p.get("select") is None or len(p):
                refuse(p, "with-param without select is not translated")
            passed[p.get("name")] = expression(p.get("select"), p, bindings)
        declared = []
        for p in target:
            if isinstance(p.tag, str) and p.tag == q("param"):
                check_attributes(p, ("name",))
                if len(p) or (p.text and p.text.strip(WHITE)):
                    refuse(p, "a parameter default is not translated")
                declared.append(p.get("name"))
        for n in passed:
            if n not in declared:
                refuse(e, "parameter %s is not declared by %s" % (n, name))
        for n in declared:
            if n not in passed:
                refuse(e, "parameter %s of %s is not passed" % (n, name))
        self.calls.append(name)
        ops = self.body(target, passed, params_allowed=True)
        self.calls.pop()
        return ops


def translate(program):
    if not program.root:
        raise Refused("%s: no template matches /" % program.name)
    emitter = Emitter(program)
    root_ops = emitter.body(program.root[-1], {})
    templates = {key: emitter.body(e, {}) for key, e in program.match.items()}
    for name, e in program.named.items():
        emitter.body(e, {p.get("name"): dict(absolute=False, steps=(), attribute=None)
                         for p in e if isinstance(p.tag, str) and p.tag == q("param")}, params_allowed=True)
    return root_ops, templates


# ---------------------------------------------------------------- C++ output

class Tables:
    def __init__(self):
        self.steps, self.paths, self.ops = [], [], []
        self.path_index = {}

    def path(self, p):
        key = (p["absolute"], p["steps"], p["attribute"])
        if key not in self.path_index:
            self.path_index[key] = len(self.paths)
            self.paths.append((p["absolute"], len(self.steps), len(p["steps"]), p["attribute"]))
            self.steps.extend(p["steps"])
        return self.path_index[key]

    def emit(self, ops):
        """Appends ops flat; a for-each or if is followed by its body, whose length it records."""
        start = len(self.ops)
        for op in ops:
            kind = op[0]
            if kind == "text":
                self.ops.append(["kText", 0, 0, op[1]])
            elif kind == "value":
                self.ops.append(["kValue", self.path(op[1]), 0, None])
            elif kind == "apply":
                self.ops.append(["kApply", self.path(op[1]), 0, None])
            else:
                body = op[2] if kind == "for-each" else op[3]
                literal = op[2] if kind == "if" else None
                name = "kForEach" if kind == "for-each" else ("kIfEquals" if literal is not None else "kIfExists")
                at = len(self.ops)
                self.ops.append([name, self.path(op[1]), 0, literal])
                self.ops[at][2] = self.emit(body)
        return len(self.ops) - start


def merge_texts(ops):
    out = []
    for op in ops:
        if op[0] == "for-each":
            op = (op[0], op[1], merge_texts(op[2]))
        elif op[0] == "if":
            op = (op[0], op[1], op[2], merge_texts(op[3]))
        if out and op[0] == "text" and out[-1][0] == "text":
            out[-1] = ("text", out[-1][1] + op[1])
        else:
            out.append(op)
    return out


def write_program(name, root_ops, templates, out):
    t = Tables()
    root_first = len(t.ops)
    root_count = t.emit(merge_texts(root_ops))
    rows = []
    for (ns, local), ops in sorted(templates.items(), key=lambda kv: (kv[0][1].encode(), kv[0][0].encode())):
        first = len(t.ops)
        count = t.emit(merge_texts(ops))
        rows.append((ns, local, first, count))
    out.append("constexpr Step k%sSteps[] = {" % name)
    for axis, ns, local in t.steps or [("child", "", "")]:
        kind = {"child": "kChild", "descendant": "kDescendant"}[axis]
        if ns is None:
            kind += "Any"
        out.append("    {Axis::%s, %s, %s}," % (kind, cpp_string(ns or ""), cpp_string(local or "")))
    out.append("};")
    out.append("constexpr Path k%sPaths[] = {" % name)
    for absolute, first, count, attribute in t.paths:
        out.append("    {%s, %d, %d, %s}," % ("true" if absolute else "false", first, count, cpp_string(attribute or "")))
    out.append("};")
    out.append("constexpr Op k%sOps[] = {" % name)
    for kind, path, body, text in t.ops:
        out.append("    {OpKind::%s, %d, %d, %s}," % (kind, path, body, cpp_string(text or "")))
    out.append("};")
    out.append("constexpr Template k%sTemplates[] = {" % name)
    for ns, local, first, count in rows:
        out.append("    {%s, %s, %d, %d}," % (cpp_string(ns), cpp_string(local), first, count))
    out.append("};")
    out.append("}  // namespace\n")
    out.append("const Program k%sCadena{k%sSteps, k%sPaths, k%sOps, k%sTemplates, %d, %d};\n"
               % (name, name, name, name, name, root_first, root_count))
    out.append("namespace {")


def manifest_path(manifest, rid):
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) >= 6 and cols[0] == rid and cols[1] == "transform":
                return cols[5]
    raise Refused("resource %s is not a transformation of the manifest" % rid)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--sat-dir", required=True)
    ap.add_argument("--manifest")
    ap.add_argument("--program", action="append", required=True,
                    help="NAME=ID (a transformation of the manifest) or NAME=PATH under the SAT folder")
    ap.add_argument("--out", required=True)
    ap.add_argument("--depfile")
    args = ap.parse_args()

    out = ["// Generated by tools/gen_cadena.py from the SAT's cadena stylesheets; do not edit.",
           '#include "stamping/cadena_program.h"', "", "namespace flnx::timbrado::cadena {", "namespace {"]
    read = []
    try:
        for spec in args.program:
            name, source = spec.split("=", 1)
            if source.isdigit():
                if not args.manifest:
                    raise Refused("--manifest is needed for %s" % spec)
                source = manifest_path(args.manifest, source)
            program = Program(name)
            load(os.path.join(args.sat_dir, source), args.sat_dir, program, set())
            read += program.files
            root_ops, templates = translate(program)
            write_program(name, root_ops, templates, out)
    except Refused as e:
        sys.stderr.write("gen_cadena: refused: %s\n" % e)
        return 1
    except (etree.XMLSyntaxError, OSError) as e:
        sys.stderr.write("gen_cadena: %s\n" % e)
        return 1
    out.append("}  // namespace")
    out.append("}  // namespace flnx::timbrado::cadena")
    text = "\n".join(out) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    try:
        with open(args.out, encoding="utf-8") as f:
            unchanged = f.read() == text
    except OSError:
        unchanged = False
    if not unchanged:
        with open(args.out, "w", encoding="utf-8") as f:
            f.write(text)
    if args.depfile:
        deps = [p.replace(" ", "\\ ") for p in sorted(set(read))]
        if args.manifest:
            deps.append(os.path.abspath(args.manifest).replace(" ", "\\ "))
        with open(args.depfile, "w", encoding="utf-8") as f:
            f.write("%s: %s\n" % (args.out.replace(" ", "\\ "), " ".join(deps)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
