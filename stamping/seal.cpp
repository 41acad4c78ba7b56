/*
 * SetCertificado and then ComputeSello work on the document's State and its root elements. RootOf
 * finds the root or throws ComError, so a missing root comes out as an exception rather than a
 * return code.
 */
#include "stamping/seal.h"

#include <openssl/err.h>

#include <algorithm>
#include <string>

#include "document/result_codes.h"
#include "document/timbrado_base.h"
#include "foundation/base64.h"
#include "foundation/dom_helpers.h"
#include "stamping/openssl_handles.h"
#include "stamping/signatures.h"

namespace flnx::timbrado {
namespace {

xml::Node RootOf(const TimbradoBase& doc, const xml::Document* document) {
  // A null document counts as having no root.
  xml::Node root = document != nullptr ? FindElementByName(doc.RootName, document) : xml::Node();
  if (!root) throw ComError(kE_POINTER, "The document has no " + doc.RootName);
  return root;
}

}  // namespace

HResult SetCertificado(TimbradoBase& doc) {
  // A run that has already failed is left untouched.
  if (doc.State.ResultCode != 0) return kE_FAIL;
  const std::string& number = doc.Csd.NoCertificado.Text();
  const std::string& certificate = doc.Csd.Certificado.Text();
  for (const xml::Document* document : {doc.Dom.get(), doc.ValidatedCopy.get()}) {
    xml::Node root = RootOf(doc, document);
    root.SetAttribute("NoCertificado", number);
    root.SetAttribute("Certificado", certificate);
  }
  return kS_OK;
}

HResult ComputeSello(TimbradoBase& doc) {
  const std::string& cadena = doc.State.CadenaOriginal.Text();
  doc.State.CadenaDigest.fill(0);
  const std::string digest = ComputeDigest(DigestKind::Sha256, cadena);
  std::copy_n(digest.begin(), doc.State.CadenaDigest.size(), doc.State.CadenaDigest.begin());
  if (doc.Log.IsDebug()) doc.Log.LogDebug2("Hash", HexDumpSeparated(digest.data(), digest.size(), " "));

  std::string signature;
  // The SHA-256 digest itself is signed; the cadena is never passed to the key.
  const bool signed_ = SignDigest(doc.PrivateKey.get(), DigestKind::Sha256, digest, signature);
  // The error queue is cleared whether or not the signing succeeded.
  ERR_clear_error();
  if (!signed_) {
    doc.State.ResultCode = FLNX_ERROR_FIRMASELLO;
    doc.State.StatusText = "Unable to sign the cadena original with the private key";
    return kE_FAIL;
  }
  doc.State.Sello = Base64Encode(signature.data(), signature.size());
  // Only Dom's root receives the Sello.
  RootOf(doc, doc.Dom.get()).SetAttribute("Sello", doc.State.Sello.Text());
  return kS_OK;
}

}  // namespace flnx::timbrado
