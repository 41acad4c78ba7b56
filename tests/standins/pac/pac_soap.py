"""The stand-in PAC's SOAP web services, as a handler of the stand-in server (standin.py).

One handler answers every operation at every service path of both brands:

  brand 1: /timbrado/CancelacionesWS.asmx, /timbrado/SatSelfService.asmx, /timbrado/WebService1.asmx
  brand 2: /timbrado/FLNXWS.asmx

It checks each request against the protocol before answering: the path serves the operation for
that brand, the operation element is in the brand's service namespace, SOAPAction is that
namespace followed by the operation, the envelope has its form (SOAP-ENV/ns0 or the default
namespace) and the children come in their order. A request that breaks the protocol gets HTTP 400
with the reason in the body. Requests that carry a private key must come over TLS (else 403), and
the stand-in opens the key with the password and checks it against the certificate; the metadata
request's seal is verified over its two dates. A failed check answers code "-901" (CSD) or "-902"
(seal) with the reason as status.

Otherwise the answer is a SOAP reply whose result holds one answer element named after the brand
("Selvanix" for brand 1, "FLNX" for brand 2). args:
  "namespaces": {"service": URI, "selfservice": URI, "default": URI}  (brand 1, its SAT status
                query, brand 2)
  "answers": {OPERATION: ANSWER}  keyed by the operation as sent ("CancelaCFDI2022_DEMO") or by
                its plain name; "*" for any other
ANSWER: "attributes" {name: value} in order, "inner" (markup inside the answer element),
"outside" (markup after it, inside the response), "tag" (another element name), "raw" (a whole
body sent as it is), "status"/"reason" (HTTP status line of the reply).

Stamping (TimbraCFDI, TimbraRetenciones) is answered by pac_stamp.py, which really stamps; its
args are under "stamping" and its per-answer options under ANSWER["stamp"].
"""

import base64
from xml.sax.saxutils import escape

from lxml import etree

import pac_stamp

SOAP_ENV = "http://schemas.xmlsoap.org/soap/envelope/"

BRAND1_FILES = {
    "/timbrado/CancelacionesWS.asmx": "cancelaciones",
    "/timbrado/SatSelfService.asmx": "selfservice",
    "/timbrado/WebService1.asmx": "webservice1",
}
BRAND2_PATH = "/timbrado/FLNXWS.asmx"


class Operation:
    def __init__(self, service, form, children, demo=False, check=None):
        self.service = service    # the brand-1 service that hosts it
        self.form = form          # "ns0" or "default"
        self.children = children  # local names, in order
        self.demo = demo          # has a "_DEMO" twin
        self.check = check        # "csd" or "seal"


CSD_CHILDREN = ["csdBase64", "keyBase64", "keypwd", "uuid", "dllversion"]

OPERATIONS = {
    "AceptaCancelacion": Operation("cancelaciones", "ns0", ["usuario", "rfcReceptor"] + CSD_CHILDREN, True, "csd"),
    "RechazaCancelacion": Operation("cancelaciones", "ns0", ["usuario", "rfcReceptor"] + CSD_CHILDREN, True, "csd"),
    "ConsultaCancelacionesPendientes": Operation("cancelaciones", "ns0", ["usuario", "rfcReceptor", "dllversion"],
                                                 True),
    "CancelaCFDI2022": Operation("cancelaciones", "ns0",
                                 ["usuario", "rfcEmisor", "motivo", "folioSustitucion"] + CSD_CHILDREN, True, "csd"),
    "CancelaRetencion2022": Operation("cancelaciones", "ns0",
                                      ["usuario", "rfcEmisor", "motivo", "folioSustitucion"] + CSD_CHILDREN, True,
                                      "csd"),
    "RecuperaAcuseCancelacion": Operation("cancelaciones", "ns0",
                                          ["usuario", "emisor", "uuid", "returnxml", "returnpdf", "dllversion"]),
    "GetRelacionados": Operation("cancelaciones", "ns0", ["usuario", "rfcEmisor"] + CSD_CHILDREN, True, "csd"),
    "GetStatusCFDI": Operation("cancelaciones", "ns0",
                               ["usuario", "rfcEmisor", "rfcReceptor", "Total", "uuid", "dllversion"]),
    "ConsultaEstadoCFDI": Operation("selfservice", "ns0", ["rfcEmisor", "rfcReceptor", "Total", "UUID", "DllVersion"]),
    "ConsultaSaldos": Operation("webservice1", "ns0", ["usuario", "emisor", "DllVersion"]),
    "RecuperaCFDI": Operation("webservice1", "default", ["usuario", "emisor", "uuid", "ejercicio", "dllversion"]),
    "RecuperaMetadataBasicaLocal": Operation("webservice1", "default",
                                             ["usuario", "emisor", "dtfrom", "dtto", "csd", "sello", "dllversion"],
                                             check="seal"),
    # Stamping, served by pac_stamp.py.
    "TimbraCFDI": Operation("webservice1", "ns0", ["usuario", "DllVersion", "xml"], True, "stamp"),
    "TimbraRetenciones": Operation("webservice1", "ns0", ["usuario", "DllVersion", "xml"], True, "stamp"),
}

DEFAULT_ATTRIBUTES = {"code": "0", "status": "Solicitud procesada", "pac": "Stand-in PAC"}


class Refusal(Exception):
    def __init__(self, status, reason):
        super().__init__(reason)
        self.status = status
        self.reason = reason


def header(request, name):
    for key, value in request["headers"]:
        if key.lower() == name.lower():
            return value
    return None


def local(element):
    return etree.QName(element).localname


def read_operation(request, namespaces):
    path = request["target"]
    if path == BRAND2_PATH:
        brand, service = 2, None
    elif path in BRAND1_FILES:
        brand, service = 1, BRAND1_FILES[path]
    else:
        raise Refusal(404, "no PAC service at " + path)
    try:
        root = etree.fromstring(request["body"], etree.XMLParser(resolve_entities=False, no_network=True))
    except etree.XMLSyntaxError as error:
        raise Refusal(400, "request is not XML: %s" % error)
    if root.tag != "{%s}Envelope" % SOAP_ENV:
        raise Refusal(400, "not a SOAP 1.1 envelope")
    bodies = root.findall("{%s}Body" % SOAP_ENV)
    if len(bodies) != 1 or len(bodies[0]) != 1:
        raise Refusal(400, "the Body must hold one operation element")
    element = bodies[0][0]
    name = local(element)
    plain = name[:-5] if name.endswith("_DEMO") else name
    operation = OPERATIONS.get(plain)
    if operation is None or (plain != name and not operation.demo):
        raise Refusal(400, "unknown operation " + name)
    if brand == 1 and service != operation.service:
        raise Refusal(400, "%s is not served at %s" % (name, path))
    if brand == 2:
        namespace = namespaces["default"]
    else:
        namespace = namespaces["selfservice" if operation.service == "selfservice" else "service"]
    if etree.QName(element).namespace != namespace:
        raise Refusal(400, "operation namespace %s, expected %s" % (etree.QName(element).namespace, namespace))
    if header(request, "SOAPAction") != namespace + name:
        raise Refusal(400, "SOAPAction %r, expected %r" % (header(request, "SOAPAction"), namespace + name))
    if operation.form == "ns0" and (element.prefix != "ns0" or root.prefix != "SOAP-ENV"):
        raise Refusal(400, "expected the SOAP-ENV/ns0 form")
    if operation.form == "default" and (element.prefix is not None or root.prefix != "soap"):
        raise Refusal(400, "expected the default-namespace form")
    children = [local(c) for c in element]
    if children != operation.children:
        raise Refusal(400, "children %s, expected %s" % (children, operation.children))
    for child in element:
        if etree.QName(child).namespace != namespace or len(child):
            raise Refusal(400, "child %s out of the namespace or not a text" % local(child))
    values = {local(c): (c.text or "") for c in element}
    return brand, name, plain, operation, namespace, values


def csd_problem(values):
    from cryptography import x509
    from cryptography.hazmat.primitives import serialization
    try:
        certificate = x509.load_der_x509_certificate(base64.b64decode(values["csdBase64"], validate=True))
        key = serialization.load_der_private_key(base64.b64decode(values["keyBase64"], validate=True),
                                                 password=values["keypwd"].encode("utf-8"))
    except Exception as error:  # noqa: BLE001 - any failure is the answer's text
        return "CSD or key do not open: %s" % error
    if certificate.public_key().public_numbers() != key.public_key().public_numbers():
        return "CSD and key are not a pair"
    return None


def seal_problem(values):
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes
    from cryptography.hazmat.primitives.asymmetric import padding
    try:
        certificate = x509.load_der_x509_certificate(base64.b64decode(values["csd"], validate=True))
        certificate.public_key().verify(base64.b64decode(values["sello"], validate=True),
                                        (values["dtfrom"] + values["dtto"]).encode("utf-8"),
                                        padding.PKCS1v15(), hashes.SHA256())
    except Exception as error:  # noqa: BLE001
        return "sello does not verify: %r" % error
    return None


def attributes_text(attributes):
    # Line breaks and tabs as references, so the client reads them back (a parser turns literal ones
    # into blanks).
    entities = {'"': "&quot;", "\n": "&#10;", "\r": "&#13;", "\t": "&#9;"}
    return "".join(' %s="%s"' % (name, escape(str(value), entities)) for name, value in attributes.items())


def reply(name, namespace, tag, answer):
    element = "<%s%s>%s</%s>" % (tag, attributes_text(answer.get("attributes", DEFAULT_ATTRIBUTES)),
                                 answer.get("inner", ""), tag)
    return ('<?xml version="1.0" encoding="utf-8"?>'
            '<soap:Envelope xmlns:soap="%s" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
            'xmlns:xsd="http://www.w3.org/2001/XMLSchema"><soap:Body>'
            '<%sResponse xmlns="%s"><%sResult>%s</%sResult>%s</%sResponse>'
            '</soap:Body></soap:Envelope>') % (SOAP_ENV, name, namespace, name, element, name,
                                                answer.get("outside", ""), name)


def answer(request, args):
    try:
        brand, name, plain, operation, namespace, values = read_operation(request, args["namespaces"])
        if operation.check == "csd" and not request["tls"]:
            raise Refusal(403, "a private key over plain HTTP")
    except Refusal as refusal:
        return {"status": refusal.status, "reason": "Stand-in refused", "body": refusal.reason}
    answers = args.get("answers", {})
    chosen = answers.get(name, answers.get(plain, answers.get("*", {})))
    problem = None
    if operation.check == "csd":
        problem = csd_problem(values)
        code = "-901"
    elif operation.check == "seal":
        problem = seal_problem(values)
        code = "-902"
    if problem:
        chosen = {"attributes": {"code": code, "status": problem, "pac": "Stand-in PAC"}}
    if operation.check == "stamp" and "raw" not in chosen:
        chosen = dict(chosen, **pac_stamp.answer(plain, plain != name, values, chosen, args["stamping"]))
    headers = [["Content-Type", "text/xml; charset=utf-8"]]
    if "raw" in chosen:
        body = chosen["raw"]
    else:
        body = reply(name, namespace, chosen.get("tag", "Selvanix" if brand == 1 else "FLNX"), chosen)
    result = {"status": chosen.get("status", 200), "headers": headers, "body": body}
    if "reason" in chosen:
        result["reason"] = chosen["reason"]
    return result
