#!/usr/bin/python3
"""The light peer pipeline that bench/sealing_road_bench measures beside the library, on the same
document and CSD: parse the document, build its cadena with the SAT's stylesheet (compiled once),
sign it RSA-SHA256 with the key (decrypted once), set the Sello and serialise. With --validate each
document is also validated against the SAT's CFDI 4.0 schema (its unmodified catalogues) before
the cadena. Only Debian's python3-lxml and python3-cryptography are used.

Prints the first document's Sello (for the caller to compare) and then "<documents> <seconds>".
"""

import argparse
import base64
import time

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding
from lxml import etree

CADENA = "www.sat.gob.mx/sitio_internet/cfd/4/cadenaoriginal_4_0/cadenaoriginal_4_0.xslt"
SCHEMA = "www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd"
KEY = "csd/EKU9003173C9-2023/EKU9003173C9.key"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sat-dir", required=True)
    ap.add_argument("--document", required=True)
    ap.add_argument("--seconds", type=float, default=3.0)
    ap.add_argument("--validate", action="store_true")
    args = ap.parse_args()

    with open(args.document, "rb") as f:
        data = f.read()
    with open("%s/%s" % (args.sat_dir, KEY), "rb") as f:
        key = serialization.load_der_private_key(f.read(), password=b"12345678a")
    transform = etree.XSLT(etree.parse("%s/%s" % (args.sat_dir, CADENA)))
    schema = etree.XMLSchema(etree.parse("%s/%s" % (args.sat_dir, SCHEMA))) if args.validate else None

    def seal():
        doc = etree.fromstring(data)
        if schema is not None:
            schema.assertValid(doc)
        cadena = str(transform(doc)).encode("utf-8")
        sello = base64.b64encode(key.sign(cadena, padding.PKCS1v15(), hashes.SHA256())).decode("ascii")
        doc.set("Sello", sello)
        etree.tostring(doc, xml_declaration=True, encoding="UTF-8")
        return sello

    print(seal())
    count = 0
    start = time.perf_counter()
    deadline = start + args.seconds
    while True:
        seal()
        count += 1
        if count % 16 == 0 and time.perf_counter() >= deadline:
            break
    print(count, time.perf_counter() - start)


if __name__ == "__main__":
    main()
