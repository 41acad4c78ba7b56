#!/usr/bin/python3
"""Looks for the test suite's secrets in everything the suite wrote.

  scan_secrets.py clean OUTPUTS            empties the kept-outputs folder before the tests run
  scan_secrets.py scan OUTPUTS WORK KEYS   scans the kept outputs and the tests' working folders
  scan_secrets.py self-test                plants each kind of leak in a folder and finds it

The secrets are the passwords, API keys and tokens the tests use (SECRETS below) in UTF-8,
Windows-1252 and UTF-16LE, and the base64 body of every private key found under OUTPUTS, WORK
and the KEYS folders, as it stands in a PEM line. A file that is itself a key or a certificate,
or an input a test wrote for the library (INPUTS), is where a secret belongs and is not scanned. Any finding fails the run, naming the file and
the secret; a clean run removes the kept outputs.
"""

import base64
import os
import re
import shutil
import sys
import tempfile

# name -> text, as the tests hand them to the library.
SECRETS = {
    "SAT test CSD password": "12345678a",
    "ordinary test CSD password": "s3cr3t&<]]>",
    "ordinary test CSD password, XML-escaped": "s3cr3t&amp;&lt;]]&gt;",
    "management API key": "S3cr3tApiKey",
    "management account password": "S3cr3tPwd",
    "SMTP password": "Pa55-w0rd!smtp",
    "bulk-download token": "SECRET-TOKEN",
}

# Files the tests write as input for the library, by name: they hold a secret by design.
INPUTS = {
    "calls.txt": "the script the bulk-download script test gives the flnx program",
}

KEY_MATERIAL = (".key", ".pem", ".cer", ".crt", ".der", ".csr", ".srl", ".p12", ".pfx")
PEM_KEY = re.compile(rb"-----BEGIN ([A-Z ]*)PRIVATE KEY-----(.*?)-----END", re.S)
SKIPPED_FOLDERS = {"CMakeFiles", "Testing", ".git"}
LARGEST = 64 * 1024 * 1024


def forms(text):
    out = {text.encode("utf-8"), text.encode("utf-16-le")}
    try:
        out.add(text.encode("cp1252"))
    except UnicodeEncodeError:
        pass
    return out


def walk(folder):
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if d not in SKIPPED_FOLDERS]
        for name in files:
            path = os.path.join(root, name)
            if os.path.isfile(path) and not os.path.islink(path):
                yield path


def read(path):
    try:
        if os.path.getsize(path) > LARGEST:
            return None
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def key_body(path, data):
    """The base64 of a private key file (PEM body, or the DER .key file), or None."""
    match = PEM_KEY.search(data)
    if match:
        return re.sub(rb"\s+", b"", match.group(2).split(b"\n\n")[-1])
    if path.endswith(".key") and not data.lstrip().startswith(b"-----"):
        return base64.b64encode(data)
    return None


def key_needles(body, label):
    """Pieces of the base64 that sit inside one 64-character PEM line and in unbroken base64."""
    needles = {}
    for line in (1, 2, 3):
        piece = body[64 * line + 8:64 * line + 48]
        if len(piece) == 40:
            needles[piece] = label
    return needles


def is_key_material(path, data):
    return path.lower().endswith(KEY_MATERIAL) or b"-----BEGIN " in data[:4096]


def collect_needles(folders):
    needles = {}
    for name, text in SECRETS.items():
        for form in forms(text):
            needles[form] = name
    for folder in folders:
        for path in walk(folder):
            data = read(path)
            body = key_body(path, data) if data else None
            if body:
                needles.update(key_needles(body, "private key " + path))
    return needles


def scan(needles, folders):
    pattern = re.compile(b"|".join(re.escape(n) for n in sorted(needles, key=len, reverse=True)))
    findings = []
    for folder in folders:
        for path in walk(folder):
            data = read(path)
            if not data or is_key_material(path, data) or os.path.basename(path) in INPUTS:
                continue
            if data[:4] == b"\x7fELF" or path.endswith((".o", ".a", ".so", ".cmake", ".ninja")):
                continue
            for name in sorted({needles[m.group(0)] for m in pattern.finditer(data)}):
                findings.append((path, name))
    return findings


def run_scan(outputs, work, key_folders):
    folders = [f for f in (outputs, work) if os.path.isdir(f)]
    needles = collect_needles(folders + [k for k in key_folders if os.path.isdir(k)])
    findings = scan(needles, folders)
    for path, name in findings:
        print("%s: %s" % (path, name))
    files = sum(1 for f in folders for _ in walk(f))
    print("scanned %d files for %d secrets and key pieces: %d findings" % (files, len(needles), len(findings)))
    return findings


def self_test():
    with tempfile.TemporaryDirectory() as folder:
        key = os.path.join(folder, "planted.pem")
        body = base64.b64encode(os.urandom(600)).decode()
        lines = [body[i:i + 64] for i in range(0, len(body), 64)]
        with open(key, "w") as f:
            f.write("-----BEGIN PRIVATE KEY-----\n" + "\n".join(lines) + "\n-----END PRIVATE KEY-----\n")
        planted = {
            "utf16.log": ("SAT test CSD password", "pwd=12345678a;".encode("utf-16-le")),
            "ansi.ini": ("SMTP password", "contrase\xf1a = Pa55-w0rd!smtp\r\n".encode("cp1252")),
            "escaped.xml": ("ordinary test CSD password, XML-escaped", b"<keypwd>s3cr3t&amp;&lt;]]&gt;</keypwd>"),
            "request.log": ("private key " + key, ("<keyBase64>%s</keyBase64>" % body).encode()),
            "wrapped.log": ("private key " + key, ("|*|Key|" + lines[2] + "|*|\r\n").encode()),
            "clean.log": (None, b"|*|KEY.Read|Passed|*|\r\n<keypwd>*****</keypwd>"),
        }
        for name, (_, data) in planted.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        found = {}
        for path, secret in run_scan(folder, "", []):
            found.setdefault(os.path.basename(path), set()).add(secret)
        ok = True
        for name, (secret, _) in planted.items():
            expected = {secret} if secret else set()
            if found.get(name, set()) != expected:
                print("self-test: %s gave %s, expected %s" % (name, found.get(name), expected))
                ok = False
        if "planted.pem" in found:
            print("self-test: the key file itself was reported")
            ok = False
        return 0 if ok else 1


def main(argv):
    if len(argv) == 3 and argv[1] == "clean":
        shutil.rmtree(argv[2], ignore_errors=True)
        os.makedirs(argv[2])
        return 0
    if len(argv) >= 4 and argv[1] == "scan":
        if run_scan(argv[2], argv[3], argv[4:]):
            return 1
        shutil.rmtree(argv[2], ignore_errors=True)
        return 0
    if len(argv) == 2 and argv[1] == "self-test":
        return self_test()
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
