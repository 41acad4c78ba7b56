"""The SAT's bulk-download service as a stand-in handler (see tests/standins/standin.py).

Each operation checks the method, the headers and the SOAPAction, then verifies the request from the
bytes it received, as the SAT does: Autentica by the time window of its Timestamp, the SHA-1 of the
Timestamp's exclusive canonical form and the RSA-SHA1 signature over the canonical SignedInfo with
the token's certificate; every data request by its token, the SHA-1 of the exclusive canonical form
of the operation element without its Signature, the signature, the certificate (the token's own)
and RfcSolicitante (the certificate's RFC). A request that passes gets the answer the test scripted
in the rule's args; one that fails gets the SAT's refusal, with the reason in its Mensaje.

Handlers, one per operation path:
  autentica(args):  "token" (the raw token to mint; "&" and "=" are sent as "%26" and "%3D"),
                    "now" (epoch seconds to check the time window against; the real clock otherwise)
  solicita(args):   "result" {attribute: value} of SolicitaDescargaResult, or "body" (sent as is)
  verifica(args):   "result" {attribute: value}, "ids" (IdsPaquetes inside the result),
                    "ids_outside" (IdsPaquetes in the SOAP header), or "body"
  descarga(args):   "header" {attribute: value} of h:respuesta (null: no header), "package_b64"
                    (bytes as base64), "wrap" (line length for the package text), "package_text"
                    (sent verbatim), or "body"
"""

import base64
import calendar
import hashlib
import threading
import time
from xml.sax.saxutils import escape, quoteattr

from cryptography import x509
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import padding
from lxml import etree

SOAP = "http://schemas.xmlsoap.org/soap/envelope/"
DS = "http://www.w3.org/2000/09/xmldsig#"
WSU = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd"
WSSE = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"
X509V3 = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-x509-token-profile-1.0#X509v3"
BASE64BINARY = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary"
EXC_C14N = "http://www.w3.org/2001/10/xml-exc-c14n#"
RSA_SHA1 = DS + "rsa-sha1"
SHA1 = DS + "sha1"
AUTH_NS = "http://DescargaMasivaTerceros.gob.mx"
DES = "http://DescargaMasivaTerceros.sat.gob.mx"

_lock = threading.Lock()
_tokens = {}  # raw token -> DER of the certificate that authenticated
_minted = [0]


class Refused(Exception):
    def __init__(self, code, reason):
        super().__init__(reason)
        self.code = code
        self.reason = reason


# --- reading what arrived -------------------------------------------------------------------------

def parse(body):
    parser = etree.XMLParser(resolve_entities=False, no_network=True, load_dtd=False, remove_blank_text=False)
    try:
        root = etree.fromstring(body, parser)
    except etree.XMLSyntaxError as error:
        raise Refused(301, "XML mal formado: %s" % error)
    if root.getroottree().docinfo.doctype:
        raise Refused(301, "DOCTYPE")
    return root


def c14n(element):
    return etree.tostring(element, method="c14n", exclusive=True, with_comments=False)


def header(request, name):
    for key, value in request["headers"]:
        if key.lower() == name.lower():
            return value
    return None


def check_transport(request, action):
    if request["method"] != "POST":
        raise Refused(301, "method %s" % request["method"])
    if header(request, "Content-Type") != "text/xml; charset=utf-8":
        raise Refused(301, "Content-Type %r" % header(request, "Content-Type"))
    if header(request, "SOAPAction") != action:
        raise Refused(301, "SOAPAction %r" % header(request, "SOAPAction"))


def der_items(data, start, end):
    """The (tag, content start, content end) of each DER item between start and end."""
    items = []
    i = start
    while i < end:
        tag = data[i]
        length = data[i + 1]
        i += 2
        if length & 0x80:
            count = length & 0x7F
            length = int.from_bytes(data[i:i + count], "big")
            i += count
        items.append((tag, i, i + length))
        i += length
    return items


def subject_rfc(der):
    """The RFC in the subject's x500UniqueIdentifier, read from the DER (some SAT test certificates
    hold an "Ñ" in a PrintableString, which stricter parsers refuse)."""
    _, cert_start, cert_end = der_items(der, 0, len(der))[0]
    _, tbs_start, tbs_end = der_items(der, cert_start, cert_end)[0]
    fields = der_items(der, tbs_start, tbs_end)
    if fields[0][0] == 0xA0:  # explicit version
        fields = fields[1:]
    _, subject_start, subject_end = fields[4]
    for _, set_start, set_end in der_items(der, subject_start, subject_end):
        for _, seq_start, seq_end in der_items(der, set_start, set_end):
            oid, value = der_items(der, seq_start, seq_end)
            if der[oid[1]:oid[2]] == bytes([0x55, 0x04, 0x2D]):
                raw = der[value[1]:value[2]]
                try:
                    text = raw.decode("utf-8")
                except UnicodeDecodeError:
                    text = raw.decode("latin-1")
                return text.split("/")[0].strip()
    raise Refused(305, "sin x500UniqueIdentifier")


def public_key(der):
    try:
        return x509.load_der_x509_certificate(der).public_key()
    except ValueError as error:
        raise Refused(305, "Certificado invalido: %s" % error)


def serial_number(der):
    _, cert_start, cert_end = der_items(der, 0, len(der))[0]
    _, tbs_start, tbs_end = der_items(der, cert_start, cert_end)[0]
    fields = der_items(der, tbs_start, tbs_end)
    if fields[0][0] == 0xA0:
        fields = fields[1:]
    return int.from_bytes(der[fields[0][1]:fields[0][2]], "big")


def one(element, path, what):
    found = element.findall(path, {"s": SOAP, "ds": DS, "u": WSU, "o": WSSE, "des": DES})
    if len(found) != 1:
        raise Refused(301, "%s: %d" % (what, len(found)))
    return found[0]


def algorithm(signed_info, path, expected):
    value = one(signed_info, path, path).get("Algorithm")
    if value != expected:
        raise Refused(302, "%s %r" % (path, value))


def verify_signature(signature, digested, der):
    """The digest of the digested bytes and the signature over the canonical SignedInfo."""
    signed_info = one(signature, "ds:SignedInfo", "SignedInfo")
    algorithm(signed_info, "ds:CanonicalizationMethod", EXC_C14N)
    algorithm(signed_info, "ds:SignatureMethod", RSA_SHA1)
    reference = one(signed_info, "ds:Reference", "Reference")
    algorithm(reference, "ds:Transforms/ds:Transform", EXC_C14N)
    algorithm(reference, "ds:DigestMethod", SHA1)
    expected = base64.b64encode(hashlib.sha1(digested).digest()).decode("ascii")
    if one(reference, "ds:DigestValue", "DigestValue").text != expected:
        raise Refused(302, "Sello mal formado: DigestValue")
    value = base64.b64decode(one(signature, "ds:SignatureValue", "SignatureValue").text or "")
    try:
        public_key(der).verify(value, c14n(signed_info), padding.PKCS1v15(), hashes.SHA1())
    except Exception:
        raise Refused(302, "Sello mal formado: SignatureValue")
    return reference


# --- Autentica ------------------------------------------------------------------------------------

def utc_seconds(text):
    return calendar.timegm(time.strptime(text[:19], "%Y-%m-%dT%H:%M:%S"))


def soap_fault(reason):
    body = ('<s:Envelope xmlns:s="%s"><s:Body><s:Fault><faultcode>a:InvalidSecurity</faultcode>'
            '<faultstring xml:lang="en-US">An error occurred when verifying security for the message. %s'
            '</faultstring></s:Fault></s:Body></s:Envelope>') % (SOAP, escape(reason))
    return {"status": 500, "reason": "Internal Server Error",
            "headers": [["Content-Type", "text/xml; charset=utf-8"]], "body": body}


def verify_autentica(request, args):
    check_transport(request, AUTH_NS + "/IAutenticacion/Autentica")
    if header(request, "Authorization") is not None:
        raise Refused(301, "Authorization en Autentica")
    root = parse(request["body"])
    security = one(root, "s:Header/o:Security", "Security")
    timestamp = one(security, "u:Timestamp", "Timestamp")
    created = utc_seconds(one(timestamp, "u:Created", "Created").text)
    expires = utc_seconds(one(timestamp, "u:Expires", "Expires").text)
    now = args.get("now", time.time())
    if not created - 300 <= now < expires or expires - created != 86460:
        raise Refused(301, "Timestamp fuera de tiempo")
    signature = one(security, "ds:Signature", "Signature")
    reference = verify_signature(signature, c14n(timestamp),
                                 certificate_of_token_reference(security, signature))
    if reference.get("URI") != "#" + timestamp.get("{%s}Id" % WSU):
        raise Refused(302, "Reference URI")
    one(root, "s:Body/{%s}Autentica" % AUTH_NS, "Autentica")
    return certificate_of_token_reference(security, signature)


def certificate_of_token_reference(security, signature):
    ref = one(signature, "ds:KeyInfo/o:SecurityTokenReference/o:Reference", "SecurityTokenReference")
    if ref.get("ValueType") != X509V3:
        raise Refused(305, "ValueType")
    for token in security.findall("{%s}BinarySecurityToken" % WSSE):
        if "#" + (token.get("{%s}Id" % WSU) or "") == ref.get("URI"):
            if token.get("ValueType") != X509V3 or token.get("EncodingType") != BASE64BINARY:
                raise Refused(305, "BinarySecurityToken")
            return base64.b64decode(token.text)
    raise Refused(305, "sin BinarySecurityToken")


def autentica(request, args):
    try:
        der = verify_autentica(request, args)
    except Refused as refused:
        return soap_fault(refused.reason)
    with _lock:
        _minted[0] += 1
        token = "%s-%d" % (args.get("token", "tok"), _minted[0])
        _tokens[token] = der
    sent = token.replace("&", "%26").replace("=", "%3D")
    body = ('<s:Envelope xmlns:s="%s" xmlns:u="%s"><s:Header><o:Security s:mustUnderstand="1" xmlns:o="%s">'
            '<u:Timestamp u:Id="_0"><u:Created>2024-01-01T00:00:00.000Z</u:Created>'
            '<u:Expires>2024-01-01T00:05:00.000Z</u:Expires></u:Timestamp></o:Security></s:Header><s:Body>'
            '<AutenticaResponse xmlns="%s"><AutenticaResult>%s</AutenticaResult></AutenticaResponse>'
            '</s:Body></s:Envelope>') % (SOAP, WSU, WSSE, AUTH_NS, escape(sent))
    return ok(body)


# --- data requests --------------------------------------------------------------------------------

def ok(body):
    return {"status": 200, "headers": [["Content-Type", "text/xml; charset=utf-8"]], "body": body}


def verify_data(request, action, operation, element):
    check_transport(request, DES + action)
    authorization = header(request, "Authorization") or ""
    prefix, suffix = 'WRAP access_token="', '"'
    if not (authorization.startswith(prefix) and authorization.endswith(suffix)):
        raise Refused(300, "Usuario no valido: Authorization")
    with _lock:
        token_der = _tokens.get(authorization[len(prefix):-len(suffix)])
    if token_der is None:
        raise Refused(300, "Usuario no valido: token")
    root = parse(request["body"])
    op = one(root, "s:Body/des:" + operation, operation)
    req = one(op, "des:" + element, element)
    signature = one(req, "ds:Signature", "Signature")
    if req[-1] is not signature:
        raise Refused(301, "Signature no es el ultimo hijo")
    der = base64.b64decode(one(signature, "ds:KeyInfo/ds:X509Data/ds:X509Certificate", "X509Certificate").text)
    serial = one(signature, "ds:KeyInfo/ds:X509Data/ds:X509IssuerSerial/ds:X509SerialNumber", "X509SerialNumber")
    if int(serial.text, 16) != serial_number(der):
        raise Refused(305, "X509SerialNumber")
    if der != token_der:
        raise Refused(303, "Sello de otro contribuyente")
    # The digested form comes from a second tree: taking the Signature out of a tree lets lxml
    # rebind its namespaces, which would change the canonical SignedInfo of the first.
    copy = parse(request["body"])
    copy_request = one(one(copy, "s:Body/des:" + operation, operation), "des:" + element, element)
    copy_request.remove(copy_request[-1])
    verify_signature(signature, c14n(copy_request.getparent()), der)
    rfc = subject_rfc(der)
    if req.get("RfcSolicitante") != rfc:
        raise Refused(300, "RfcSolicitante %r, certificado %r" % (req.get("RfcSolicitante"), rfc))
    return req


def attributes(values):
    return "".join(" %s=%s" % (name, quoteattr(str(value))) for name, value in values.items())


def solicita(request, args):
    try:
        verify_data(request, "/ISolicitaDescargaService/SolicitaDescarga", "SolicitaDescarga", "solicitud")
    except Refused as refused:
        return ok(solicita_body({"CodEstatus": str(refused.code), "Mensaje": refused.reason}))
    if "body" in args:
        return ok(args["body"])
    return ok(solicita_body(args.get("result", {})))


def solicita_body(result):
    return ('<s:Envelope xmlns:s="%s"><s:Body><SolicitaDescargaResponse xmlns="%s"><SolicitaDescargaResult%s/>'
            '</SolicitaDescargaResponse></s:Body></s:Envelope>') % (SOAP, DES, attributes(result))


def verifica(request, args):
    try:
        verify_data(request, "/IVerificaSolicitudDescargaService/VerificaSolicitudDescarga",
                    "VerificaSolicitudDescarga", "solicitud")
    except Refused as refused:
        return ok(verifica_body({"CodEstatus": str(refused.code), "EstadoSolicitud": "0",
                                 "Mensaje": refused.reason}, [], []))
    if "body" in args:
        return ok(args["body"])
    return ok(verifica_body(args.get("result", {}), args.get("ids", []), args.get("ids_outside", [])))


def verifica_body(result, ids, outside):
    packages = "".join("<IdsPaquetes>%s</IdsPaquetes>" % escape(i) for i in ids)
    extra = "".join('<IdsPaquetes xmlns="%s">%s</IdsPaquetes>' % (DES, escape(i)) for i in outside)
    return ('<s:Envelope xmlns:s="%s"><s:Header>%s</s:Header><s:Body><VerificaSolicitudDescargaResponse xmlns="%s">'
            '<VerificaSolicitudDescargaResult%s>%s</VerificaSolicitudDescargaResult>'
            '</VerificaSolicitudDescargaResponse></s:Body></s:Envelope>') % (
                SOAP, extra, DES, attributes(result), packages)


def descarga(request, args):
    try:
        verify_data(request, "/IDescargaMasivaTercerosService/Descargar", "PeticionDescargaMasivaTercerosEntrada",
                    "peticionDescarga")
    except Refused as refused:
        return ok(descarga_body({"CodEstatus": str(refused.code), "Mensaje": refused.reason}, ""))
    if "body" in args:
        return ok(args["body"])
    if "package_text" in args:
        text = args["package_text"]
    else:
        text = args.get("package_b64", "")
        wrap = args.get("wrap")
        if wrap:
            text = "\r\n".join(text[i:i + wrap] for i in range(0, len(text), wrap))
    return ok(descarga_body(args.get("header", {"CodEstatus": "5000", "Mensaje": "Solicitud Aceptada"}), text))


def descarga_body(respuesta, package):
    head = "" if respuesta is None else '<h:respuesta xmlns:h="%s" xmlns="%s"%s/>' % (DES, DES, attributes(respuesta))
    return ('<s:Envelope xmlns:s="%s"><s:Header>%s</s:Header><s:Body><RespuestaDescargaMasivaTercerosSalida xmlns="%s">'
            '<Paquete>%s</Paquete></RespuestaDescargaMasivaTercerosSalida></s:Body></s:Envelope>') % (
                SOAP, head, DES, escape(package))
