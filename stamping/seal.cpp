#include "stamping/seal.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <memory>
#include <string>

#include "document/result_codes.h"
#include "document/timbrado_base.h"
#include "foundation/base64.h"
#include "foundation/dom_helpers.h"
#include "stamping/openssl_handles.h"

namespace flnx::timbrado {
namespace {

xml::Node RootOf(const TimbradoBase& doc, const xml::Document* document) {
  xml::Node root = document != nullptr ? FindElementByName(doc.RootName, document) : xml::Node();
  if (!root) throw ComError(kE_POINTER, "The document has no " + doc.RootName);
  return root;
}

// RSASSA-PKCS1-v1_5 over the DigestInfo of a SHA-256 digest, as RSA_sign made it.
bool SignSha256Digest(EVP_PKEY* key, const std::string& digest, std::string& signature) {
  struct CtxDeleter {
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
  };
  if (key == nullptr || !EVP_PKEY_is_a(key, "RSA")) return false;
  std::unique_ptr<EVP_PKEY_CTX, CtxDeleter> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  const auto* in = reinterpret_cast<const unsigned char*>(digest.data());
  std::size_t length = static_cast<std::size_t>(EVP_PKEY_get_size(key));
  signature.assign(length, '\0');
  const bool ok = ctx && EVP_PKEY_sign_init(ctx.get()) > 0 &&
                  EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) > 0 &&
                  EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) > 0 &&
                  EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, in,
                                digest.size()) > 0;
  signature.resize(ok ? length : 0);
  return ok;
}

}  // namespace

HResult SetCertificado(TimbradoBase& doc) {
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
  const bool signed_ = SignSha256Digest(doc.PrivateKey.get(), digest, signature);
  ERR_clear_error();
  if (!signed_) {
    doc.State.ResultCode = FLNX_ERROR_FIRMASELLO;
    doc.State.StatusText = "Unable to sign the cadena original with the private key";
    return kE_FAIL;
  }
  doc.State.Sello = Base64Encode(signature.data(), signature.size());
  RootOf(doc, doc.Dom.get()).SetAttribute("Sello", doc.State.Sello.Text());
  return kS_OK;
}

}  // namespace flnx::timbrado
