/*
 * Judges the cost of an encrypted PKCS#8 key's password derivation from its algorithm identifier,
 * before anything is decrypted. For PBES2, the parameters are unpacked to reach the PBKDF2
 * iteration count or the scrypt N, r and p. The PKCS#5 v1 and PKCS#12 schemes, found through
 * OpenSSL's PBE table, carry an iteration count directly. Each unpacked structure is freed before
 * returning. Parameters that fail to unpack are left for the decryption to reject, while
 * unreadable counts count as too costly.
 */
#include "stamping/key_derivation_cost.h"

#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/objects.h>

namespace flnx {
namespace {

// The parameters of a scheme, decoded into the OpenSSL structure that item describes.
template <class T>
T* Unpack(const ASN1_ITEM* item, const ASN1_TYPE* parameter) {
  // A missing parameter yields null, which every caller treats as nothing to judge.
  return parameter ? static_cast<T*>(ASN1_TYPE_unpack_sequence(item, parameter)) : nullptr;
}

bool ReadCount(const ASN1_INTEGER* n, std::uint64_t& value) {
  // ASN1_INTEGER_get_uint64 fails for negative values and for values wider than 64 bits, so those
  // also count as unreadable.
  return n != nullptr && ASN1_INTEGER_get_uint64(&value, n) == 1;
}

bool RoundsTooMany(const ASN1_INTEGER* iterations) {
  std::uint64_t rounds = 0;
  return !ReadCount(iterations, rounds) || rounds > kMaxKeyDerivationRounds;
}

bool ScryptTooCostly(const SCRYPT_PARAMS& s) {
  std::uint64_t n = 0, r = 0, p = 0;
  if (!ReadCount(s.costParameter, n) || !ReadCount(s.blockSize, r) || !ReadCount(s.parallelizationParameter, p))
    return true;
  // Each factor is at least 1 in a usable file; dividing keeps the product from overflowing.
  if (n == 0 || r == 0 || p == 0) return false;
  // Example: N=16384 and r=8 give n*r=131072, so p may be at most 16777216/131072 = 128.
  return n > kMaxScryptWork || r > kMaxScryptWork / n || p > kMaxScryptWork / (n * r);
}

bool Pbes2TooCostly(const ASN1_TYPE* parameter) {
  PBE2PARAM* pbe2 = Unpack<PBE2PARAM>(ASN1_ITEM_rptr(PBE2PARAM), parameter);
  if (!pbe2) return false;
  bool tooCostly = false;
  if (pbe2->keyfunc) {
    switch (OBJ_obj2nid(pbe2->keyfunc->algorithm)) {
      case NID_id_pbkdf2:
        if (PBKDF2PARAM* kdf = Unpack<PBKDF2PARAM>(ASN1_ITEM_rptr(PBKDF2PARAM), pbe2->keyfunc->parameter)) {
          tooCostly = RoundsTooMany(kdf->iter);
          PBKDF2PARAM_free(kdf);
        }
        break;
      case NID_id_scrypt:
        if (SCRYPT_PARAMS* kdf = Unpack<SCRYPT_PARAMS>(ASN1_ITEM_rptr(SCRYPT_PARAMS), pbe2->keyfunc->parameter)) {
          tooCostly = ScryptTooCostly(*kdf);
          SCRYPT_PARAMS_free(kdf);
        }
        break;
      default:
        break;
    }
  }
  PBE2PARAM_free(pbe2);
  return tooCostly;
}

}  // namespace

bool KeyDerivationTooCostly(const X509_SIG* encrypted) {
  const X509_ALGOR* algorithm = nullptr;
  X509_SIG_get0(encrypted, &algorithm, nullptr);
  if (!algorithm) return false;
  const int nid = OBJ_obj2nid(algorithm->algorithm);
  if (nid == NID_pbes2) return Pbes2TooCostly(algorithm->parameter);
  // The PKCS#5 v1 and PKCS#12 schemes carry a salt and an iteration count.
  if (!EVP_PBE_find(EVP_PBE_TYPE_OUTER, nid, nullptr, nullptr, nullptr)) return false;
  PBEPARAM* pbe = Unpack<PBEPARAM>(ASN1_ITEM_rptr(PBEPARAM), algorithm->parameter);
  if (!pbe) return false;
  const bool tooCostly = RoundsTooMany(pbe->iter);
  PBEPARAM_free(pbe);
  return tooCostly;
}

}  // namespace flnx
