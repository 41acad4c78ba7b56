"""The PAC's taxpayer-data service as the lookup tests need it: it checks that "signedinfo" is an
RSA SHA-1 signature, by the key of the posted certificate "csd", over the posted "rfcreceptor",
and then answers as the test scripted (args["answer"], an answer of standin.py's RULE). A request
whose signature does not verify gets exit code 97."""
import base64
import json

from cryptography import x509
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import padding

SIGNATURE_INVALID = {"status": 200, "body": json.dumps(
    {"exitcode": 97, "msg": "signedinfo does not verify", "datatype": "ValidaRFC"})}


def signature_verifies(body):
    try:
        request = json.loads(body)
        certificate = x509.load_der_x509_certificate(base64.b64decode(request["csd"], validate=True))
        certificate.public_key().verify(base64.b64decode(request["signedinfo"], validate=True),
                                        request["rfcreceptor"].encode("utf-8"),
                                        padding.PKCS1v15(), hashes.SHA1())
        return True
    except Exception:
        return False


def answer(request, args):
    if not signature_verifies(request["body"]):
        return SIGNATURE_INVALID
    return args["answer"]
