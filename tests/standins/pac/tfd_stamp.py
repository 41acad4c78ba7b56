#!/usr/bin/python3
"""Stamps a sealed CFDI 4.0 as a PAC does: appends a TimbreFiscalDigital 1.1 to its Complemento,
repeating the document's Sello as SelloCFD and sealing the stamp's cadena original (SHA-256,
RSA PKCS#1 v1.5) with a stamping certificate whose serial number names it (NoCertificadoSAT).

As a program: tfd_stamp.py DOCUMENT CERTIFICATE_DER KEY_PEM UUID FECHA RFC_PROV_CERTIF [LEYENDA]
writes the stamped document to standard output.
"""

import base64
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding
from lxml import etree

CFDI = "http://www.sat.gob.mx/cfd/4"
TFD = "http://www.sat.gob.mx/TimbreFiscalDigital"
XSI = "http://www.w3.org/2001/XMLSchema-instance"


def serial_text(certificate):
    """NoCertificado: the serial number's bytes read as characters (the SAT's serials are digits)."""
    number = certificate.serial_number
    return number.to_bytes((number.bit_length() + 7) // 8, "big").decode("latin-1")


def tfd_cadena(version, uuid, fecha, rfc, leyenda, sello_cfd, no_certificado_sat):
    fields = [version, uuid, fecha, rfc] + ([leyenda] if leyenda else []) + [sello_cfd, no_certificado_sat]
    return "||" + "|".join(fields) + "||"


def timbre(sello, certificate_der, key, uuid, fecha, rfc, leyenda=None, version="1.1"):
    """The tfd:TimbreFiscalDigital of a stamp over a document's Sello; version None leaves the
    attribute out (the stamp is sealed as 1.1 all the same)."""
    certificate = x509.load_der_x509_certificate(certificate_der)
    number = serial_text(certificate)
    cadena = tfd_cadena("1.1", uuid, fecha, rfc, leyenda, sello, number)
    sello_sat = base64.b64encode(key.sign(cadena.encode("utf-8"), padding.PKCS1v15(), hashes.SHA256())).decode()
    tfd = etree.Element("{%s}TimbreFiscalDigital" % TFD, nsmap={"tfd": TFD, "xsi": XSI})
    tfd.set("{%s}schemaLocation" % XSI, TFD + " http://www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/"
                                             "TimbreFiscalDigitalv11.xsd")
    if version is not None:
        tfd.set("Version", version)
    tfd.set("UUID", uuid)
    tfd.set("FechaTimbrado", fecha)
    tfd.set("RfcProvCertif", rfc)
    if leyenda:
        tfd.set("Leyenda", leyenda)
    tfd.set("SelloCFD", sello)
    tfd.set("NoCertificadoSAT", number)
    tfd.set("SelloSAT", sello_sat)
    return tfd


def stamp(document, certificate_der, key, uuid, fecha, rfc, leyenda=None):
    root = etree.fromstring(document, etree.XMLParser(resolve_entities=False, no_network=True))
    complemento = root.find("{%s}Complemento" % CFDI)
    if complemento is None:
        complemento = etree.Element("{%s}Complemento" % CFDI)
        addenda = root.find("{%s}Addenda" % CFDI)
        if addenda is not None:
            addenda.addprevious(complemento)
        else:
            root.append(complemento)
    complemento.append(timbre(root.get("Sello"), certificate_der, key, uuid, fecha, rfc, leyenda))
    return etree.tostring(root, xml_declaration=True, encoding="UTF-8")


def main(argv):
    with open(argv[1], "rb") as f:
        document = f.read()
    with open(argv[2], "rb") as f:
        certificate_der = f.read()
    with open(argv[3], "rb") as f:
        key = serialization.load_pem_private_key(f.read(), password=None)
    leyenda = argv[7] if len(argv) > 7 else None
    sys.stdout.buffer.write(stamp(document, certificate_der, key, argv[4], argv[5], argv[6], leyenda))


if __name__ == "__main__":
    main(sys.argv)
