#!/usr/bin/python3
"""Generates the source that embeds the SAT's schemas and transformations into the library.

Reads resources/manifest.tsv (id, kind, set, namespace, sha256, path, description), checks every
listed file against its SHA-256 and its target namespace, checks that every xs:import, xs:include
and xsl:include of an embedded file names another embedded file, and writes:

  embedded_resources.cpp  the file contents as .incbin data plus the table of resources
  embedded_resources.d    a depfile naming every file read, so a changed input rebuilds
  compacted/...           catalogue schemas whose large enumerations were compacted (see below)

Compaction. libxml2 checks an enumeration facet by walking its values one by one, so a catalogue
such as c_CodigoPostal (95749 values) costs milliseconds per attribute and over a second to
compile. The schema parts (never the schemas that resource ids name) get every simple type that
is a plain restriction of xs:string with more than ENUM_LIMIT enumerations rewritten as pattern
facets that accept exactly the same values: the sorted values are cut into chunks and each chunk
becomes the regular expression of its prefix tree. Pattern facets of one restriction are
alternatives, so the type accepts a value exactly when the enumeration did (a value that a
collapsed value could never equal, with outer or doubled blanks, keeps its type uncompacted).
Every generated pattern is read back here and must denote exactly its chunk of values.
libxml2 tries a type's patterns one after another until one matches, so a value costs one regex
run per chunk before its own: chunks are large (a catalogue of 95749 values needs 24 patterns),
while each pattern still compiles quickly.
"""

import argparse
import hashlib
import os
import posixpath
import re
import sys

from lxml import etree

XS = "http://www.w3.org/2001/XMLSchema"
ENUM_LIMIT = 64
CHUNK = 4096
KINDS = ("schema", "transform", "schema-part", "transform-part")
SETS = ("cfdi", "retenciones", "tfd", "-")
# Characters a regular expression of XML Schema must escape (all of them have a single-character
# escape, so escaping is valid both outside and inside a character class).
REGEX_META = set("\\|.-^?*+{}()[]")


def fail(message):
    sys.stderr.write("embed_resources: " + message + "\n")
    sys.exit(1)


def read_manifest(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) != 7:
                fail("%s:%d: expected 7 tab-separated columns" % (path, number))
            rid, kind, rset, ns, sha, rpath, what = cols
            if not rid.isdigit() or not 0 < int(rid) < 65536:
                fail("%s:%d: bad id %r" % (path, number, rid))
            if kind not in KINDS or rset not in SETS:
                fail("%s:%d: bad kind or set" % (path, number))
            if (rset != "-") != (kind == "schema"):
                fail("%s:%d: a set is given for schemas and only for them" % (path, number))
            rows.append(dict(id=int(rid), kind=kind, set=rset, ns="" if ns == "-" else ns,
                             sha=sha, path=rpath, what=what))
    ids = [r["id"] for r in rows]
    if len(set(ids)) != len(ids):
        fail("duplicate ids in the manifest")
    paths = [r["path"] for r in rows]
    if len(set(paths)) != len(paths):
        fail("a file is listed twice in the manifest")
    return rows


def references(tree, base):
    """Paths (normalised, relative to the SAT folder) that a schema or stylesheet pulls in."""
    out = []
    for el in tree.iter():
        if not isinstance(el.tag, str):
            continue
        attr = None
        if el.tag in ("{%s}import" % XS, "{%s}include" % XS, "{%s}redefine" % XS):
            attr = "schemaLocation"
        elif el.tag in ("{http://www.w3.org/1999/XSL/Transform}include",
                        "{http://www.w3.org/1999/XSL/Transform}import"):
            attr = "href"
        if attr and el.get(attr):
            loc = el.get(attr)
            if loc.startswith("http://"):
                loc = loc[len("http://"):]
            else:
                loc = posixpath.join(posixpath.dirname(base), loc)
            out.append(posixpath.normpath(loc))
    return out


def escape(ch):
    return "\\" + ch if ch in REGEX_META else ch


def char_class(chars):
    if len(chars) == 1:
        return escape(chars[0])
    return "[" + "".join(escape(c) for c in chars) + "]"


def prefix_tree_regex(values):
    """A deterministic regular expression accepting exactly `values`."""
    root = {}
    for v in values:
        node = root
        for ch in v:
            node = node.setdefault(ch, {})
        node[None] = True

    def emit(node):
        end = None in node
        groups = {}
        for ch in sorted(k for k in node if k is not None):
            groups.setdefault(emit(node[ch]), []).append(ch)
        parts = [char_class(chars) + tail for tail, chars in groups.items()]
        if not parts:
            return ""
        if len(parts) == 1 and not end:
            return parts[0]
        return "(" + "|".join(parts) + ")" + ("?" if end else "")

    return emit(root)


def fnv1a64(text):
    h = 0xcbf29ce484222325
    for b in text.encode("utf-8"):
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def compactable(restriction, nsmap):
    base = restriction.get("base", "")
    prefix, _, local = base.rpartition(":")
    if local != "string" or nsmap.get(prefix or None) != XS:
        return None
    values = []
    for child in restriction:
        if not isinstance(child.tag, str):
            continue
        if child.tag == "{%s}enumeration" % XS:
            values.append(child.get("value"))
        elif child.tag not in ("{%s}whiteSpace" % XS, "{%s}annotation" % XS):
            return None
    if len(values) <= ENUM_LIMIT:
        return None
    for v in values:
        if v != v.strip() or "  " in v or any(ord(c) < 0x20 for c in v):
            return None
    return values


def expand(regex):
    """The finite language of a regular expression written by prefix_tree_regex, read with the
    meaning XML Schema gives its syntax: an independent reading of what was written."""
    pos = 0

    def atom():
        nonlocal pos
        ch = regex[pos]
        if ch == "(":
            pos += 1
            inner = alternatives()
            if regex[pos] != ")":
                fail("unbalanced group in generated pattern")
            pos += 1
            return inner
        if ch == "[":
            pos += 1
            chars = set()
            while regex[pos] != "]":
                if regex[pos] == "\\":
                    pos += 1
                chars.add(regex[pos])
                pos += 1
            pos += 1
            return chars
        if ch == "\\":
            pos += 2
            return {regex[pos - 1]}
        if ch in REGEX_META:
            fail("unescaped %r in generated pattern" % ch)
        pos += 1
        return {ch}

    def branch():
        nonlocal pos
        words = {""}
        while pos < len(regex) and regex[pos] not in "|)":
            part = atom()
            if pos < len(regex) and regex[pos] == "?":
                pos += 1
                part = part | {""}
            words = {a + b for a in words for b in part}
        return words

    def alternatives():
        nonlocal pos
        words = branch()
        while pos < len(regex) and regex[pos] == "|":
            pos += 1
            words |= branch()
        return words

    words = alternatives()
    if pos != len(regex):
        fail("trailing text in generated pattern")
    return words


def check_equivalence(name, chunks, patterns):
    for values, pattern in zip(chunks, patterns):
        if expand(pattern) != set(values):
            fail("compacted %s does not accept exactly its enumeration" % name)


def compact_schema(tree, label):
    """Rewrites `tree` in place; returns (new bytes or None, [(hash, type name)])."""
    hashes = []
    changed = False
    for st in tree.getroot().iter("{%s}simpleType" % XS):
        restriction = st.find("{%s}restriction" % XS)
        if restriction is None:
            continue
        values = compactable(restriction, restriction.nsmap)
        if values is None:
            continue
        name = st.get("name") or "(anonymous)"
        unique = sorted(set(values))
        chunks = [unique[i:i + CHUNK] for i in range(0, len(unique), CHUNK)]
        patterns = [prefix_tree_regex(c) for c in chunks]
        check_equivalence(label + " " + name, chunks, patterns)
        for child in list(restriction):
            if isinstance(child.tag, str) and child.tag == "{%s}enumeration" % XS:
                restriction.remove(child)
        for p in patterns:
            el = etree.SubElement(restriction, "{%s}pattern" % XS)
            el.set("value", p)
            hashes.append((fnv1a64(p), name))
        changed = True
    if not changed:
        return None, []
    return etree.tostring(tree, xml_declaration=True, encoding="UTF-8"), hashes


def asm_string(path):
    return path.replace("\\", "\\\\").replace('"', '\\"')


def cpp_string(text):
    out = []
    for b in text.encode("utf-8"):
        ch = chr(b)
        if ch in '"\\':
            out.append("\\" + ch)
        elif 0x20 <= b < 0x7F:
            out.append(ch)
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--manifest", required=True)
    ap.add_argument("--sat-dir", required=True)
    ap.add_argument("--out-dir", required=True)
    args = ap.parse_args()

    rows = read_manifest(args.manifest)
    sat = os.path.abspath(args.sat_dir)
    out_dir = os.path.abspath(args.out_dir)
    by_path = {r["path"]: r for r in rows}
    inputs = [os.path.abspath(args.manifest), os.path.abspath(__file__)]
    patterns = []

    for r in rows:
        full = os.path.join(sat, r["path"])
        inputs.append(full)
        try:
            with open(full, "rb") as f:
                data = f.read()
        except OSError as e:
            fail("cannot read %s: %s (is SAT_RESOURCES_DIR right?)" % (full, e))
        digest = hashlib.sha256(data).hexdigest()
        if digest != r["sha"]:
            fail("%s has SHA-256 %s, the manifest lists %s" % (r["path"], digest, r["sha"]))
        tree = etree.ElementTree(etree.fromstring(data, etree.XMLParser(huge_tree=True)))
        if r["kind"].startswith("schema"):
            tns = tree.getroot().get("targetNamespace", "")
            if tns != r["ns"]:
                fail("%s declares targetNamespace %r, the manifest %r" % (r["path"], tns, r["ns"]))
        for ref in references(tree, r["path"]):
            if ref not in by_path:
                fail("%s refers to %s, which the manifest does not list" % (r["path"], ref))
        r["file"] = full
        r["size"] = len(data)
        if r["kind"] == "schema-part":
            compacted, hashes = compact_schema(tree, r["path"])
            if compacted is not None:
                target = os.path.join(out_dir, "compacted", r["path"])
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "wb") as f:
                    f.write(compacted)
                r["file"] = target
                r["size"] = len(compacted)
                patterns.extend(hashes)

    kind_names = {"schema": "kSchema", "transform": "kTransformation",
                  "schema-part": "kSchemaPart", "transform-part": "kTransformationPart"}
    set_names = {"cfdi": "kCfdi", "retenciones": "kRetenciones", "tfd": "kTimbre", "-": "kNone"}
    lines = ["// Generated by tools/embed_resources.py from resources/manifest.tsv; do not edit.",
             '#include "resources/embedded_resources.h"', "", "asm("]
    lines.append("    " + cpp_string(".pushsection .rodata\n"))
    for i, r in enumerate(rows):
        sym = "flnx_embedded_%d" % i
        lines.append("    " + cpp_string(".balign 16\n.globl %s\n.hidden %s\n.type %s,@object\n%s:\n"
                                           % (sym, sym, sym, sym)))
        lines.append("    " + cpp_string('.incbin "%s"\n.byte 0\n' % asm_string(r["file"])))
    lines.append("    " + cpp_string(".popsection\n") + ");")
    lines.append("")
    lines.append('extern "C" {')
    for i, _ in enumerate(rows):
        lines.append('__attribute__((visibility("hidden"))) extern const unsigned char flnx_embedded_%d[];' % i)
    lines.append("}")
    lines.append("")
    lines.append("namespace flnx::resources {")
    lines.append("")
    lines.append("extern const EmbeddedResource kEmbeddedResources[] = {")
    for i, r in enumerate(rows):
        lines.append("    {%d, ResourceKind::%s, SchemaSetFamily::%s, %s, %s, %s, flnx_embedded_%d, %d}," % (
            r["id"], kind_names[r["kind"]], set_names[r["set"]], cpp_string(r["path"]),
            cpp_string("http://" + r["path"]), cpp_string(r["ns"]), i, r["size"]))
    lines.append("};")
    lines.append("extern const std::size_t kEmbeddedResourceCount = %d;" % len(rows))
    lines.append("")
    lines.append("extern const CompactedPattern kCompactedPatterns[] = {")
    for h, name in patterns:
        lines.append("    {0x%016XULL, %s}," % (h, cpp_string(name)))
    if not patterns:
        lines.append("    {0, nullptr},")
    lines.append("};")
    lines.append("extern const std::size_t kCompactedPatternCount = %d;" % len(patterns))
    lines.append("")
    lines.append("}  // namespace flnx::resources")
    os.makedirs(out_dir, exist_ok=True)
    target = os.path.join(out_dir, "embedded_resources.cpp")
    # Always rewritten: the object must be rebuilt whenever an .incbin input changed.
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(out_dir, "embedded_resources.d"), "w", encoding="utf-8") as f:
        f.write(target.replace(" ", "\\ ") + ": " +
                " ".join(p.replace(" ", "\\ ") for p in inputs) + "\n")


if __name__ == "__main__":
    main()
