"""The stand-in PAC's stamping service (TimbraCFDI, TimbraRetenciones and their "_DEMO" twins), as
pac_soap.py calls it once the SOAP request has passed its protocol checks.

It stamps for real. It reads the document from the request's CDATA section (which must open with
the UTF-8 XML declaration followed directly by the root), checks that the operation fits the
document kind, that the document carries neither Addenda nor TimbreFiscalDigital, that it
validates against the SAT's schema of its kind, that NoCertificado is the serial of the enclosed
Certificado and that the Sello verifies (RSA PKCS#1 v1.5, SHA-256) over the cadena original the
SAT's stylesheet makes of it. A document that fails gets an answer without stamp whose status
says why. Otherwise the answer element carries pac, status, warn, id, cbb (a PNG picture in
base64), modo and disp, and holds a TimbreFiscalDigital 1.1 sealed with the "SAT" certificate the
test made.

args["stamping"]: {"sat_cert": DER path, "sat_key": unencrypted PEM path, "sat_dir": the SAT's
files}. ANSWER["stamp"] (per operation, all optional): "uuid", "fecha" (default: now, local time),
"rfc", "leyenda", "version" (null: no Version attribute), "omit" (true: no stamp); the answer's
"attributes" replace the defaults one by one.
"""

import base64
import datetime
import struct
import uuid as uuids
import zlib

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding
from lxml import etree

import tfd_stamp

DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>'
KINDS = {
    "TimbraCFDI": {
        "root": "{http://www.sat.gob.mx/cfd/4}Comprobante",
        "schema": "/www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd",
        "xslt": "/www.sat.gob.mx/sitio_internet/cfd/4/cadenaoriginal_4_0/cadenaoriginal_4_0.xslt",
    },
    "TimbraRetenciones": {
        "root": "{http://www.sat.gob.mx/esquemas/retencionpago/2}Retenciones",
        "schema": "/www.sat.gob.mx/esquemas/retencionpago/2/retencionpagov2.xsd",
        "xslt": "/www.sat.gob.mx/esquemas/retencionpago/2/retenciones.xslt",
        # The Complemento of a withholding document admits only elements of known schemas.
        "complements": ["arrendamientoenfideicomiso/arrendamientoenfideicomiso", "dividendos/dividendos",
                        "enajenaciondeacciones/enajenaciondeacciones",
                        "fideicomisonoempresarial/fideicomisonoempresarial", "intereses/intereses",
                        "intereseshipotecarios/intereseshipotecarios",
                        "operacionesconderivados/operacionesconderivados", "pagosaextranjeros/pagosaextranjeros",
                        "planesderetiro/planesderetiro", "planesderetiro11/planesderetiro11",
                        "PlataformasTecnologicas10/ServiciosPlataformasTecnologicas10", "premios/premios",
                        "sectorfinanciero/sectorfinanciero"],
    },
}
COMPLEMENTS_DIR = "/www.sat.gob.mx/esquemas/retencionpago/1/"

_compiled = {}  # (path, "schema"/"xslt") -> compiled form, for the life of the stand-in


def compiled(path, kind, imports=()):
    """The schema or stylesheet at path; a schema together with the schemas of `imports`."""
    key = (path, kind)
    if key not in _compiled:
        if imports:
            schemas = [path] + list(imports)
            text = '<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:stand-in">' + "".join(
                '<xs:import namespace="%s" schemaLocation="file://%s"/>' % (
                    etree.parse(s, etree.XMLParser(no_network=True)).getroot().get("targetNamespace"), s)
                for s in schemas) + "</xs:schema>"
            tree = etree.ElementTree(etree.fromstring(text.encode("utf-8")))
        else:
            tree = etree.parse(path, etree.XMLParser(no_network=True))
        _compiled[key] = etree.XMLSchema(tree) if kind == "schema" else etree.XSLT(tree)
    return _compiled[key]


def png_picture():
    """A small valid PNG (a 29 x 29 checkerboard) standing for the PAC's QR picture."""
    side = 29
    rows = b"".join(b"\x00" + bytes(0 if (x + y) % 2 else 255 for x in range(side)) for y in range(side))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def document_problem(plain, text, sat_dir):
    """Why the document cannot be stamped, or None; with the parsed root."""
    if not text.startswith(DECLARATION + "<"):
        return "301 - XML mal formado: sin la declaracion UTF-8 seguida del documento", None
    try:
        root = etree.fromstring(text.encode("utf-8"), etree.XMLParser(resolve_entities=False, no_network=True))
    except etree.XMLSyntaxError as error:
        return "301 - XML mal formado: %s" % error, None
    kind = KINDS[plain]
    if root.tag != kind["root"]:
        return "301 - XML mal formado: %s no es el documento de %s" % (root.tag, plain), None
    for element in root.iter():
        name = etree.QName(element).localname if isinstance(element.tag, str) else ""
        if name in ("Addenda", "TimbreFiscalDigital"):
            return "301 - XML mal formado: el documento trae %s" % name, None
    schema = compiled(sat_dir + kind["schema"], "schema",
                      [sat_dir + COMPLEMENTS_DIR + c + ".xsd" for c in kind.get("complements", [])])
    if not schema.validate(root):
        return "301 - XML mal formado: %s" % schema.error_log.last_error, None
    try:
        certificate = x509.load_der_x509_certificate(base64.b64decode(root.get("Certificado"), validate=True))
    except Exception as error:  # noqa: BLE001 - any failure is the answer's text
        return "303 - Certificado invalido: %s" % error, None
    if root.get("NoCertificado") != tfd_stamp.serial_text(certificate):
        return "303 - NoCertificado %s no es el del certificado" % root.get("NoCertificado"), None
    cadena = str(compiled(sat_dir + kind["xslt"], "xslt")(root))
    try:
        certificate.public_key().verify(base64.b64decode(root.get("Sello"), validate=True), cadena.encode("utf-8"),
                                        padding.PKCS1v15(), hashes.SHA256())
    except Exception:  # noqa: BLE001
        return "302 - Sello mal formado o invalido", None
    return None, root


def answer(plain, demo, values, chosen, stamping):
    """The answer element's attributes and inner markup for a stamping request."""
    attributes = {"pac": "Stand-in PAC", "status": "Comprobante timbrado satisfactoriamente", "warn": "",
                  "id": "SI-%06d" % (zlib.crc32(values["xml"].encode("utf-8")) % 1000000),
                  "cbb": base64.b64encode(png_picture()).decode("ascii"), "modo": "DEMO" if demo else "PROD",
                  "disp": "999"}
    problem, root = document_problem(plain, values["xml"], stamping["sat_dir"])
    options = chosen.get("stamp", {})
    inner = ""
    if problem:
        attributes.update({"status": problem, "cbb": "", "id": ""})
    elif not options.get("omit"):
        with open(stamping["sat_cert"], "rb") as f:
            certificate_der = f.read()
        with open(stamping["sat_key"], "rb") as f:
            key = serialization.load_pem_private_key(f.read(), password=None)
        fecha = options.get("fecha") or datetime.datetime.now().strftime("%Y-%m-%dT%H:%M:%S")
        tfd = tfd_stamp.timbre(root.get("Sello"), certificate_der, key, options.get("uuid") or str(uuids.uuid4()).upper(),
                               fecha, options.get("rfc", "SAT970701NN3"), options.get("leyenda"),
                               options.get("version", "1.1"))
        inner = etree.tostring(tfd, encoding="unicode")
    for name, value in chosen.get("attributes", {}).items():
        attributes[name] = value
    return {"attributes": attributes, "inner": inner + chosen.get("inner", "")}
