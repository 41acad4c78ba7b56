/*
 * Checks that a certificate and an encrypted key form a CSD pair. The certificate is read first,
 * with its RFC compared when one is given, then the key is decrypted with the password, and then
 * OpenSSL compares the key with the certificate's public key. Each stage appends a Passed or
 * Failed line to the log, and any failure returns at once.
 */
#include "stamping/key_pair.h"

#include <openssl/err.h>

#include "stamping/certificate.h"
#include "document/csd_info.h"
#include "document/result_codes.h"
#include "stamping/openssl_handles.h"
#include "stamping/private_key.h"

namespace flnx {

std::int32_t CerKeyMatch(std::string_view rfc, std::string_view certificatePath, std::string_view keyPath,
                         std::string_view password, std::int32_t& status, std::string& message, std::string& log) {
  // The password itself is kept out of the log.
  log += "|*|CerKeyMatch|" + std::string(rfc) + "|" + std::string(certificatePath) + "|" + std::string(keyPath) +
         "|*****|*|";
  status = FLNX_ERROR_UNPROCESSED;
  message.clear();
  EnsureCryptoInitialized();

  X509Ptr cert;
  CsdInfo info;
  if (Failed(ReadCsdCertificate(certificatePath, cert, info, status, message, true, rfc, {}, log))) {
    log += "|*|CerKeyMatch|CSD.Read|Failed|Result|" + message + "|*|\n";
    return status;
  }
  log += "|*|CerKeyMatch|CSD.Read|Passed|*|\n";

  EvpPkeyPtr key;
  std::string keyLog;
  if (Failed(ReadKeyFile(keyPath, password, key, status, message, keyLog))) {
    log += keyLog + "\n";
    log += "|*|CerKeyMatch|KEY.Read|Failed|Result|" + message + "|*|\n";
    return status;
  }
  log += "|*|CerKeyMatch|KEY.Read|Passed|*|\n";

  const bool pair = X509_check_private_key(cert.get(), key.get()) == 1;
  // A mismatch leaves entries on OpenSSL's per-thread error queue, and clearing it keeps them out
  // of later error reports.
  ERR_clear_error();
  if (!pair) {
    log += "|*|CerKeyMatch|CSD.KEY.Match|Failed|CSD and KEY file are not pairs|*|\n";
    return FLNX_ERROR_CSDKEYMATCH;
  }
  log += "|*|CerKeyMatch|CSD.KEY.Match|Passed|*|\n";
  return 0;
}

std::int32_t CerKeyMatchResult(std::string_view rfc, std::string_view certificatePath, std::string_view keyPath,
                               std::string_view password) {
  std::int32_t status = FLNX_ERROR_UNPROCESSED;
  std::string message, log;
  return CerKeyMatch(rfc, certificatePath, keyPath, password, status, message, log);
}

}  // namespace flnx
