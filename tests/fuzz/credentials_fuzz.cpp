// Arbitrary bytes as a CSD certificate file and as a private key file: the certificate and key
// readers, the pair check against a fixed partner (a certificate and key made for these tests),
// and the RFC taken from a subject line. The readers' cache must answer a second read exactly as
// the first, and stays a few entries whatever the number of different files.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/text.h"
#include "stamping/certificate.h"
#include "document/csd_info.h"
#include "stamping/key_pair.h"
#include "stamping/private_key.h"

namespace {

constexpr std::string_view kPassword = "12345678a";
const std::string kPartnerCertificate = FLNX_FUZZ_DIR "/data/credentials_partner.cer";
const std::string kPartnerKey = FLNX_FUZZ_DIR "/data/credentials_partner.key";

void Check(bool condition) {
  if (!condition) std::abort();
}

bool SameInfo(const flnx::CsdInfo& a, const flnx::CsdInfo& b) {
  return a.Rfc.Value() == b.Rfc.Value() && a.Certificado.Value() == b.Certificado.Value() &&
         a.NotAfter.Value() == b.NotAfter.Value() && a.NotBefore.Value() == b.NotBefore.Value() &&
         a.NoCertificado.Value() == b.NoCertificado.Value() && a.NotAfterValue == b.NotAfterValue &&
         a.NotBeforeValue == b.NotBeforeValue;
}

// The password in a log, unless the input itself carries its text (a certificate whose RFC was
// mutated into it is logged as it stands).
bool inputHoldsPassword = false;
bool Leaks(const std::string& log) { return !inputHoldsPassword && log.find(kPassword) != std::string::npos; }

void ReadAsCertificate(const std::string& path) {
  flnx::X509Ptr cert;
  flnx::CsdInfo info;
  std::int32_t status = -20;
  std::string message, log;
  const flnx::HResult hr =
      flnx::ReadCsdCertificate(path, cert, info, status, message, true, "EKU9003173C9", "2026-01-15T12:00:00", log);
  Check(flnx::Failed(hr) ? (status == -3 || status == -4 || status == -5) && !message.empty() : status == -20);
  if (status == -3) return;
  Check(cert != nullptr);
  // Read again, now from the cache, without the checks.
  flnx::X509Ptr again;
  flnx::CsdInfo againInfo;
  std::int32_t againStatus = -20;
  Check(!flnx::Failed(flnx::ReadCsdCertificate(path, again, againInfo, againStatus, message, false, {}, {}, log)));
  Check(SameInfo(info, againInfo));
  Check(flnx::Utf16ToUtf8(flnx::Utf8ToUtf16(info.Rfc.Text())) == info.Rfc.Text());
}

void ReadAsKey(const std::string& path) {
  flnx::EvpPkeyPtr key;
  std::int32_t status = -20;
  std::string message, log;
  const flnx::HResult hr = flnx::ReadKeyFile(path, kPassword, key, status, message, log);
  Check(flnx::Failed(hr) ? (status == -6 || status == -7) && !key : status == -20 && key != nullptr);
  Check(!Leaks(log));
}

void MatchWithPartner(const std::string& path) {
  for (const auto& [cer, key] : {std::pair(path, kPartnerKey), std::pair(kPartnerCertificate, path)}) {
    std::int32_t status = -20;
    std::string message, log;
    const std::int32_t result = flnx::CerKeyMatch({}, cer, key, kPassword, status, message, log);
    Check(result == 0 || result == -3 || result == -6 || result == -7 || result == -8);
    Check(!Leaks(log));
  }
}

void SubjectRfc(std::string_view text) {
  const std::string rfc = flnx::ExtractRfcFromSubject(text);
  Check(flnx::Utf16ToUtf8(flnx::Utf8ToUtf16(rfc)) == rfc);
  // Cut at the first line break, blank or "/" unless the value starts with one.
  const std::size_t end = text.find_first_of("\n /");
  if (end != std::string_view::npos && end > 0) Check(rfc.find_first_of("\n /") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = flnx::fuzz::WriteScratchFile("credential.der", data, size);
  inputHoldsPassword = std::string_view(reinterpret_cast<const char*>(data), size).find(kPassword) != std::string_view::npos;
  ReadAsCertificate(path);
  ReadAsKey(path);
  MatchWithPartner(path);
  SubjectRfc(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
