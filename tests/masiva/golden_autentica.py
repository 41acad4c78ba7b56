#!/usr/bin/python3
"""Writes the Autentica envelope for a certificate, key, pair of time stamps and UUID, assembled
piece by piece from the service's published layout, independently of the library.

  golden_autentica.py CER KEY PASSWORD CREATED EXPIRES UUID   (the envelope goes to stdout)
"""

import base64
import hashlib
import sys

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding

SOAP = "http://schemas.xmlsoap.org/soap/envelope/"
DS = "http://www.w3.org/2000/09/xmldsig#"
WSU = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd"
WSSE = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"
X509V3 = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-x509-token-profile-1.0#X509v3"
BASE64BINARY = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary"
EXC_C14N = "http://www.w3.org/2001/10/xml-exc-c14n#"
AUTH_NS = "http://DescargaMasivaTerceros.gob.mx"


def main():
    cer, key, password, created, expires, uuid = sys.argv[1:7]
    certificate = base64.b64encode(open(cer, "rb").read()).decode("ascii")
    private_key = serialization.load_der_private_key(open(key, "rb").read(), password.encode("latin-1"))
    token_id = "uuid-" + uuid + "-1"

    timestamp = ('<u:Timestamp xmlns:u="' + WSU + '" u:Id="_0"><u:Created>' + created + '</u:Created><u:Expires>'
                 + expires + '</u:Expires></u:Timestamp>')
    digest = base64.b64encode(hashlib.sha1(timestamp.encode("utf-8")).digest()).decode("ascii")
    signed_info = ('<SignedInfo xmlns="' + DS + '"><CanonicalizationMethod Algorithm="' + EXC_C14N
                   + '"></CanonicalizationMethod><SignatureMethod Algorithm="' + DS + 'rsa-sha1'
                   + '"></SignatureMethod><Reference URI="#_0"><Transforms><Transform Algorithm="' + EXC_C14N
                   + '"></Transform></Transforms><DigestMethod Algorithm="' + DS + 'sha1'
                   + '"></DigestMethod><DigestValue>' + digest + '</DigestValue></Reference></SignedInfo>')
    signature = base64.b64encode(private_key.sign(signed_info.encode("utf-8"), padding.PKCS1v15(),
                                                  hashes.SHA1())).decode("ascii")

    pieces = [
        '<s:Envelope xmlns:s="', SOAP, '" xmlns:u="', WSU, '">',
        '<s:Header><o:Security s:mustUnderstand="1" xmlns:o="', WSSE, '"><u:Timestamp u:Id="_0"><u:Created>',
        created, '</u:Created><u:Expires>', expires, '</u:Expires></u:Timestamp><o:BinarySecurityToken u:Id="',
        token_id, '" ValueType="', X509V3, '" EncodingType="', BASE64BINARY, '">', certificate,
        '</o:BinarySecurityToken><Signature xmlns="', DS, '"><SignedInfo><CanonicalizationMethod Algorithm="',
        EXC_C14N, '"/>', '<SignatureMethod Algorithm="', DS + 'rsa-sha1',
        '"/><Reference URI="#_0"><Transforms><Transform Algorithm="', EXC_C14N, '"/></Transforms>',
        '<DigestMethod Algorithm="', DS + 'sha1', '"/><DigestValue>', digest,
        '</DigestValue></Reference></SignedInfo><SignatureValue>', signature,
        '</SignatureValue><KeyInfo><o:SecurityTokenReference><o:Reference ValueType="', X509V3, '" URI="#',
        token_id, '"/></o:SecurityTokenReference></KeyInfo></Signature></o:Security></s:Header><s:Body>'
        '<Autentica xmlns="', AUTH_NS, '"/></s:Body></s:Envelope>',
    ]
    sys.stdout.write("".join(pieces))


if __name__ == "__main__":
    main()
