#include "stamping/certificate.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/objects.h>

#include <ctime>

#include "document/result_codes.h"
#include "foundation/base64.h"
#include "foundation/text_ops.h"
#include "foundation/time_stamp.h"
#include "platform/text.h"
#include "stamping/credential_cache.h"
#include "stamping/input_file.h"

namespace flnx {
namespace {

// Far beyond any real certificate; a larger file is not read at all.
constexpr std::uint64_t kCertificateFileLimit = 1u << 20;

struct CertificateFailure {
  std::int32_t status;
  std::string message;
  std::string_view logPiece;
};

// Bytes outside printable ASCII as "\xHH", the form a one-line subject shows.
std::string OneLineEscaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (c < ' ' || c > '~') {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

// The value of the subject's x500UniqueIdentifier entry, read from the entry itself. T61 and BMP
// values come out as UTF-8 first, so "Ñ" always escapes as "\xC3\x91".
std::string UniqueIdentifierValue(const X509* cert) {
  const X509_NAME* subject = X509_get_subject_name(cert);
  const int index = X509_NAME_get_index_by_NID(subject, NID_x500UniqueIdentifier, -1);
  if (index < 0) return {};
  const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
  unsigned char* utf8 = nullptr;
  const int n = ASN1_STRING_to_UTF8(&utf8, value);
  std::string bytes;
  if (n >= 0) {
    bytes.assign(reinterpret_cast<const char*>(utf8), std::size_t(n));
    OPENSSL_free(utf8);
  } else {
    bytes.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)), std::size_t(ASN1_STRING_length(value)));
  }
  return OneLineEscaped(bytes);
}

std::string Asn1Text(const ASN1_STRING* s) {
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), std::size_t(ASN1_STRING_length(s)));
}

// YYMMDDHHMMSS of a validity time, UTCTime or GeneralizedTime alike.
std::int64_t ValidityNumber(const ASN1_TIME* t) {
  std::tm tm{};
  if (!ASN1_TIME_to_tm(t, &tm)) return 0;
  std::int64_t n = (tm.tm_year + 1900) % 100;
  for (int part : {tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec}) n = n * 100 + part;
  return n;
}

bool ValidityEpoch(const ASN1_TIME* t, std::time_t& out) {
  std::tm tm{};
  if (!ASN1_TIME_to_tm(t, &tm)) return false;
  out = timegm(&tm);
  return true;
}

CsdInfo TakeCsdInfo(X509* cert) {
  CsdInfo info;
  info.Rfc = ExtractRfcFromSubject(UniqueIdentifierValue(cert));
  unsigned char* der = nullptr;
  const int derLength = i2d_X509(cert, &der);
  std::string certificado;
  if (derLength > 0) {
    certificado = Base64EncodeBuffer(der, std::size_t(derLength));
    OPENSSL_free(der);
  }
  info.Certificado = certificado;
  const ASN1_INTEGER* serial = X509_get0_serialNumber(cert);
  const std::string serialBytes = Asn1Text(serial);
  info.NoCertificado = AnsiToUtf8(std::string_view(serialBytes.c_str()));
  info.NotBefore = Asn1Text(X509_get0_notBefore(cert));
  info.NotAfter = Asn1Text(X509_get0_notAfter(cert));
  info.NotBeforeValue = ValidityNumber(X509_get0_notBefore(cert));
  info.NotAfterValue = ValidityNumber(X509_get0_notAfter(cert));
  return info;
}

// The document's date, local time of the process's zone (TZ) turned into UTC, against the
// certificate's UTC validity, to the second, both bounds inclusive. A date that does not read as
// YYYY-MM-DDTHH:MM:SS is outside.
bool WithinValidity(const X509* cert, std::string_view documentDate) {
  std::tm tm{};
  std::string ignored;
  if (!TryParseDateTime(documentDate, tm, ignored)) return false;
  tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  std::time_t from = 0, to = 0;
  if (!ValidityEpoch(X509_get0_notBefore(cert), from) || !ValidityEpoch(X509_get0_notAfter(cert), to)) return false;
  return when >= from && when <= to;
}

void Fail(const CertificateFailure& f, std::int32_t& status, std::string& message, std::string& log) {
  ERR_clear_error();
  status = f.status;
  message = f.message;
  log.append(f.logPiece);
}

}  // namespace

std::string ExtractRfcFromSubject(std::string_view oneLineValue) {
  std::string rfc(oneLineValue);
  const std::size_t end = rfc.find_first_of("\n /");
  if (end != std::string::npos && end > 0) rfc.resize(end);
  // Both escaped forms are turned back also when the value runs to the end of the subject:
  // left escaped, an RFC with "Ñ" could never match the document's.
  for (std::string_view escaped : {std::string_view("\\xC3\\x91"), std::string_view("\\xD1")}) {
    std::size_t at = 0;
    while ((at = rfc.find(escaped, at)) != std::string::npos) {
      rfc.replace(at, escaped.size(), "\xD1");
      ++at;
    }
  }
  return AnsiToUtf8(rfc);
}

HResult ReadCsdCertificate(std::string_view path, X509Ptr& cert, CsdInfo& info, std::int32_t& status,
                           std::string& message, bool check, std::string_view rfc, std::string_view documentDate,
                           std::string& log) {
  log += "\n|*|";
  const InputFile file = ReadInputFile(path, kCertificateFileLimit);
  if (file.outcome == InputFile::Outcome::OpenFailed) {
    Fail({FLNX_ERROR_CSDOPEN,
          "Error [" + FormatNumber(file.openError, "%i") +
              "] opening CSD file. It's possible that file doesn't exist or is damaged",
          "Cert.Open.Failed|*|\n"},
         status, message, log);
    return kE_FAIL;
  }

  X509Ptr parsed;
  CsdInfo parsedInfo;
  const std::string cacheId = file.outcome == InputFile::Outcome::Read ? CertificateCacheId(file.bytes) : std::string();
  if (cacheId.empty() || !FindCachedCertificate(cacheId, parsed, parsedInfo)) {
    if (file.outcome == InputFile::Outcome::Read) {
      const auto* p = reinterpret_cast<const unsigned char*>(file.bytes.data());
      parsed.reset(d2i_X509(nullptr, &p, long(file.bytes.size())));
    }
    if (!parsed) {
      Fail({FLNX_ERROR_CSDOPEN, "Error opening CSD file. CSD is invalid", "Cert.Invalid|*|\n"}, status,
           message, log);
      return kE_FAIL;
    }
    parsedInfo = TakeCsdInfo(parsed.get());
    StoreCachedCertificate(cacheId, parsed.get(), parsedInfo);
  }

  cert = std::move(parsed);
  info = std::move(parsedInfo);
  log += "Cert.Open.Success|";
  log += "Cert.SafeRFC|" + info.Rfc.Text() + "|";
  if (!check) return kS_OK;

  if (!rfc.empty() && rfc != info.Rfc.Text()) {
    Fail(
        {FLNX_ERROR_CSDRFC, "El RFC del emisor no corresponde con el RFC del CSD", "Cert.RFC.Missmatch|*|\n"},
        status, message, log);
    return kE_FAIL;
  }
  if (!documentDate.empty() && !WithinValidity(cert.get(), documentDate)) {
    Fail({FLNX_ERROR_CSDFECHA,
          "La fecha " + std::string(documentDate) + " esta fuera de la vigencia del certificado " + info.NotBefore.Text() +
              "/" + info.NotAfter.Text(),
          "Cert.Vigencia.Invalida|*|\n"},
         status, message, log);
    return kE_FAIL;
  }
  log += "Cert.RFC.Match|*|\n";
  return kS_OK;
}

}  // namespace flnx
