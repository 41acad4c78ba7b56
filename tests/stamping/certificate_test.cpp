/*
 * Tests reading a CSD certificate and private key, and matching the two. The Read helper wraps
 * ReadCsdCertificate so each case gathers the result, certificate, CsdInfo, status, message and
 * log in one ReadOutcome. Status starts at FLNX_ERROR_UNPROCESSED, so a test can tell whether the
 * reader wrote it. The fixtures' constructor sets TZ, so the date cases depend on that zone and
 * put it back when they change it. The key tests follow the same pattern with ReadKeyFile, and the
 * CerKeyMatch tests check the combined flow's code, outputs and exact log.
 */
#include "stamping/certificate.h"

#include <gtest/gtest.h>

#include "document/result_codes.h"
#include "stamping/csd_fixtures.h"
#include "stamping/key_pair.h"
#include "stamping/private_key.h"
#include "support/test_support.h"

namespace flnx {
namespace {

using test::CsdFixtures;

struct ReadOutcome {
  HResult hr;
  X509Ptr cert;
  CsdInfo info;
  // Preset to the unprocessed code so that a call leaving status alone can be detected.
  std::int32_t status = FLNX_ERROR_UNPROCESSED;
  std::string message, log;
};

// The defaults run with the RFC and date checks off.
ReadOutcome Read(const std::string& path, bool check = false, std::string_view rfc = {}, std::string_view date = {}) {
  ReadOutcome r;
  r.hr = ReadCsdCertificate(path, r.cert, r.info, r.status, r.message, check, rfc, date, r.log);
  return r;
}

TEST(CsdCertificate, SatTestCertificateGivesItsCsdInfo) {
  const auto r = Read(test::SatCer());
  ASSERT_EQ(r.hr, kS_OK);
  ASSERT_TRUE(r.cert);
  EXPECT_EQ(r.info.Rfc, "EKU9003173C9");
  EXPECT_EQ(r.info.NoCertificado, "30001000000500003416");
  EXPECT_EQ(r.info.NotBefore, "230518114351Z");
  EXPECT_EQ(r.info.NotAfter, "270518114351Z");
  // The numeric forms are the stored UTCTime digits read as one integer, without the trailing Z.
  EXPECT_EQ(r.info.NotBeforeValue, 230518114351);
  EXPECT_EQ(r.info.NotAfterValue, 270518114351);
  // Certificado is the Base64 of the whole DER file, as base64 -w0 prints it.
  EXPECT_EQ(r.info.Certificado, test::Run("base64 -w0 " + test::ShellQuote(test::SatCer())).out);
  // Check switch off: the log stays open after the RFC, and status and message are untouched.
  EXPECT_EQ(r.log, "\n|*|Cert.Open.Success|Cert.SafeRFC|EKU9003173C9|");
  EXPECT_EQ(r.status, FLNX_ERROR_UNPROCESSED);
  EXPECT_EQ(r.message, "");
}

TEST(CsdCertificate, RfcComesFromTheUniqueIdentifierEntry) {
  const auto& f = CsdFixtures::Get();
  const struct {
    std::string path;
    std::string rfc;
  } cases[] = {
      {f / "valid.cer", "AAA010101AAA"},  // "RFC / RFC" holds two RFCs: the first counts
      {f / "enye.cer",
       "AA\xC3\x91"
       "010101AAA"},                                 // UTF8String
      {test::SatEnyeCer(), "IA\xC3\x91L750210963"},  // T61String with the Latin-1 byte
      {f / "amp.cer", "A&A010101AAA"},
      {f / "last.cer",
       "AA\xC3\x91"
       "010101AAA"},  // last entry of the subject, nothing after it
      {f / "noid.cer", ""},
  };
  // Every subject parses, even one without the RFC entry: noid.cer still succeeds and leaves Rfc
  // empty.
  for (const auto& c : cases) {
    const auto r = Read(c.path);
    ASSERT_EQ(r.hr, kS_OK) << c.path << ": " << r.message;
    EXPECT_EQ(r.info.Rfc, c.rfc) << c.path;
  }
}

TEST(CsdCertificate, ExtractRfcFromSubjectText) {
  const struct {
    std::string_view oneLine, rfc;
  } cases[] = {
      {"EKU9003173C9 / VADA800927DJ3/serialNumber= / VADA800927HSRSRL05", "EKU9003173C9"},
      {"CACX7605101P8/serialNumber=CACX760510MGTSHC04", "CACX7605101P8"},
      {"IA\\xD1L750210963/serialNumber=X", "IA\xC3\x91L750210963"},
      {"AA\\xC3\\x91\\xC3\\x91"
       "010101AAA/OU=1",
       "AA\xC3\x91\xC3\x91"
       "010101AAA"},
      {"AAA010101AAA\nrest", "AAA010101AAA"},
      {"AA\\xC3\\x91"
       "010101AAA",
       "AA\xC3\x91"
       "010101AAA"},
      {" AAA010101AAA", " AAA010101AAA"},
      {"", ""},
  };
  // The RFC is the subject text up to the first " / ", "/" or newline, and a leading space is
  // kept. A lone escaped Latin-1 byte such as \\xD1 becomes its two-byte UTF-8 form, while escaped
  // bytes that already form UTF-8 are kept as those bytes.
  for (const auto& c : cases) EXPECT_EQ(ExtractRfcFromSubject(c.oneLine), c.rfc) << c.oneLine;
}

TEST(CsdCertificate, ChecksOfRfcAndDocumentDate) {
  const auto& f = CsdFixtures::Get();
  // valid.cer runs from 2020-01-01T00:00:00Z to 2049-12-31T23:59:59Z; Mexico City is UTC-6.
  const std::string outside = "esta fuera de la vigencia del certificado ";
  const struct {
    std::string path;
    std::string_view rfc, date;
    std::int32_t status;  // 0: passes
  } cases[] = {
      {f / "valid.cer", "", "", 0},
      {f / "valid.cer", "AAA010101AAA", "2019-12-31T18:00:00", 0},  // NotBefore to the second
      {f / "valid.cer", "", "2049-12-31T17:59:59", 0},              // NotAfter to the second
      {f / "valid.cer", "", "2019-12-31T17:59:59", FLNX_ERROR_CSDFECHA},
      {f / "valid.cer", "", "2049-12-31T18:00:00", FLNX_ERROR_CSDFECHA},
      {f / "valid.cer", "", "2024-13-01T00:00:00", FLNX_ERROR_CSDFECHA},
      {f / "expired.cer", "", "2024-06-01T12:00:00", FLNX_ERROR_CSDFECHA},
      {f / "future.cer", "", "2024-06-01T12:00:00", FLNX_ERROR_CSDFECHA},
      {f / "beyond2050.cer", "", "2052-03-01T10:00:00", 0},  // GeneralizedTime
      {f / "other.cer", "AAA010101AAA", "2024-06-01T12:00:00", FLNX_ERROR_CSDRFC},
      {test::SatCer(), "eku9003173c9", "", FLNX_ERROR_CSDRFC},
      {f / "noid.cer", "AAA010101AAA", "", FLNX_ERROR_CSDRFC},
      {f / "enye.cer",
       "AA\xC3\x91"
       "010101AAA",
       "", 0},
  };
  for (const auto& c : cases) {
    // With the check on, an empty RFC or date skips that part. The window is inclusive to the
    // second at both ends, and a date that does not parse, such as month 13, counts as outside it.
    // The RFC comparison is case-sensitive, so the lowercase spelling fails.
    const auto r = Read(c.path, true, c.rfc, c.date);
    SCOPED_TRACE(c.path + " " + std::string(c.rfc) + " " + std::string(c.date));
    // The certificate is handed over also on a failed check.
    ASSERT_TRUE(r.cert);
    // Every certificate but noid.cer yields an RFC, even when a check fails.
    EXPECT_FALSE(r.info.Rfc.Text().empty() && c.path != f / "noid.cer");
    if (c.status == 0) {
      EXPECT_EQ(r.hr, kS_OK) << r.message;
      // A pass closes the open log with the match marker and a newline.
      EXPECT_TRUE(r.log.ends_with("|Cert.RFC.Match|*|\n")) << r.log;
    } else if (c.status == FLNX_ERROR_CSDRFC) {
      EXPECT_EQ(r.hr, kE_FAIL);
      EXPECT_EQ(r.status, FLNX_ERROR_CSDRFC);
      EXPECT_EQ(r.message, "El RFC del emisor no corresponde con el RFC del CSD");
      EXPECT_TRUE(r.log.ends_with("|Cert.RFC.Missmatch|*|\n")) << r.log;
    } else {
      EXPECT_EQ(r.hr, kE_FAIL);
      EXPECT_EQ(r.status, FLNX_ERROR_CSDFECHA);
      // The date message is the given date, the fixed phrase, then NotBefore/NotAfter in their
      // stored text form.
      EXPECT_EQ(r.message,
                "La fecha " + std::string(c.date) + " " + outside + r.info.NotBefore.Text() + "/" + r.info.NotAfter.Text());
      EXPECT_TRUE(r.log.ends_with("|Cert.Vigencia.Invalida|*|\n")) << r.log;
    }
  }
  // Check switch off: neither a wrong RFC nor a date outside the validity counts.
  EXPECT_EQ(Read(f / "expired.cer", false, "XIQB891116QE4", "2024-06-01T12:00:00").hr, kS_OK);
}

// The document date is local time of the process's zone (TZ): both ends of valid.cer's window
// (2020-01-01T00:00:00Z to 2049-12-31T23:59:59Z) move with the zone, to the second.
TEST(CsdCertificate, DocumentDateIsLocalTimeOfTheProcessZone) {
  const auto& f = CsdFixtures::Get();
  const struct {
    const char* zone;
    std::string_view firstIn, lastIn, before, after;
  } cases[] = {
      {"America/Mexico_City", "2019-12-31T18:00:00", "2049-12-31T17:59:59", "2019-12-31T17:59:59",
       "2049-12-31T18:00:00"},
      {"UTC", "2020-01-01T00:00:00", "2049-12-31T23:59:59", "2019-12-31T23:59:59", "2050-01-01T00:00:00"},
      {"Asia/Tokyo", "2020-01-01T09:00:00", "2050-01-01T08:59:59", "2020-01-01T08:59:59",
       "2050-01-01T09:00:00"},
  };
  // Each zone shifts the accepted local dates. Tokyo is UTC+9, so the window's first second is
  // 2020-01-01T09:00:00 there, and 08:59:59 falls before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    setenv("TZ", c.zone, 1);
    tzset();
    for (std::string_view date : {c.firstIn, c.lastIn})
      EXPECT_EQ(Read(f / "valid.cer", true, {}, date).hr, kS_OK) << date;
    for (std::string_view date : {c.before, c.after}) {
      const auto r = Read(f / "valid.cer", true, {}, date);
      EXPECT_EQ(r.hr, kE_FAIL) << date;
      EXPECT_EQ(r.status, FLNX_ERROR_CSDFECHA) << date;
    }
  }
  // Restores the zone the fixtures set, which the other date cases assume.
  setenv("TZ", "America/Mexico_City", 1);
  tzset();
}

TEST(CsdCertificate, ValidityTimesAsStored) {
  const auto& f = CsdFixtures::Get();
  const auto r = Read(f / "beyond2050.cer");
  ASSERT_EQ(r.hr, kS_OK);
  // The text keeps each time as stored: UTCTime for the 2020 start, and GeneralizedTime with a
  // four-digit year for 2055.
  EXPECT_EQ(r.info.NotBefore, "200101000000Z");
  EXPECT_EQ(r.info.NotAfter, "20550101000000Z");
  // The numeric value keeps the two-digit-year shape: 20550101000000Z gives 550101000000, without
  // the century.
  EXPECT_EQ(r.info.NotAfterValue, 550101000000);
}

TEST(CsdCertificate, UnreadableCertificates) {
  const auto& f = CsdFixtures::Get();
  const std::string notFound = "Error [2] opening CSD file. It's possible that file doesn't exist or is damaged";
  const std::string invalid = "Error opening CSD file. CSD is invalid";
  const struct {
    std::string path, message, piece;
  } cases[] = {
      {f / "missing.cer", notFound, "Cert.Open.Failed|*|\n"}, {"", notFound, "Cert.Open.Failed|*|\n"},
      {f / "valid.pem", invalid, "Cert.Invalid|*|\n"},  // PEM, not DER
      {f / "csd.key", invalid, "Cert.Invalid|*|\n"},          {test::SatKey(), invalid, "Cert.Invalid|*|\n"},
  };
  for (const auto& c : cases) {
    ReadOutcome r;
    // Rfc is preset so the test can see that a failed read leaves CsdInfo untouched.
    r.info.Rfc = "kept";
    r.hr = ReadCsdCertificate(c.path, r.cert, r.info, r.status, r.message, true, "", "", r.log);
    EXPECT_EQ(r.hr, kE_FAIL) << c.path;
    EXPECT_EQ(r.status, FLNX_ERROR_CSDOPEN);
    EXPECT_EQ(r.message, c.message);
    // On failure the log holds only the failure piece, and no certificate is handed back.
    EXPECT_EQ(r.log, "\n|*|" + c.piece);
    EXPECT_EQ(r.info.Rfc, "kept");
    EXPECT_FALSE(r.cert);
  }
}

TEST(CsdCertificate, ChangedFileIsReadAgain) {
  const auto& f = CsdFixtures::Get();
  test::TempDir dir;
  const std::string path = dir / "csd.cer";
  // Rewriting the same path with other contents changes the result, so the reader keeps nothing
  // per path between calls.
  test::WriteBytes(path, test::ReadBytes(f / "valid.cer"));
  EXPECT_EQ(Read(path).info.Rfc, "AAA010101AAA");
  test::WriteBytes(path, test::ReadBytes(f / "other.cer"));
  EXPECT_EQ(Read(path).info.Rfc, "XIQB891116QE4");
  test::WriteBytes(path, "not a certificate");
  EXPECT_EQ(Read(path).hr, kE_FAIL);
}

struct KeyOutcome {
  HResult hr;
  EvpPkeyPtr key;
  // Same preset as ReadOutcome: a success must leave it unprocessed.
  std::int32_t status = FLNX_ERROR_UNPROCESSED;
  std::string message, log;
};

KeyOutcome ReadKey(const std::string& path, std::string_view password) {
  KeyOutcome r;
  r.hr = ReadKeyFile(path, password, r.key, r.status, r.message, r.log);
  return r;
}

TEST(CsdPrivateKey, ReadsAndRefuses) {
  const auto& f = CsdFixtures::Get();
  const struct {
    std::string path, password;
    std::int32_t status;
    std::string message, piece;
  } cases[] = {
      {test::SatKey(), test::kSatPassword, 0, "", "KEY.Open.Success|*|"},
      {f / "enye_password.key",
       "se\xC3\xB1"
       "a",
       0, "", "KEY.Open.Success|*|"},
      {f / "enye_password.key", "sena", FLNX_ERROR_KEYPWD, "El password del fichero key es incorrecto",
       "KEY.Pass.Invalid|*|"},
      {test::SatKey(), "12345678A", FLNX_ERROR_KEYPWD, "El password del fichero key es incorrecto",
       "KEY.Pass.Invalid|*|"},
      {test::SatKey(), "", FLNX_ERROR_KEYPWD, "El password del fichero key es incorrecto",
       "KEY.Pass.Invalid|*|"},
      // A right password after a wrong one, and a wrong one after a right one: nothing is remembered wrongly.
      {test::SatKey(), test::kSatPassword, 0, "", "KEY.Open.Success|*|"},
      {test::SatKey(), "12345678b", FLNX_ERROR_KEYPWD, "El password del fichero key es incorrecto",
       "KEY.Pass.Invalid|*|"},
      {f / "missing.key", test::kSatPassword, FLNX_ERROR_KEYOPEN,
       "Error [2] opening KEY file. It's possible that file doesn't exist or is damaged", "KEY.Open.Failed|*|"},
      {test::SatCer(), test::kSatPassword, FLNX_ERROR_KEYOPEN, "Error opening KEY file. KEY is invalid",
       "KEY.Invalid|*|"},
      {f / "key.pem", test::kSatPassword, FLNX_ERROR_KEYOPEN, "Error opening KEY file. KEY is invalid",
       "KEY.Invalid|*|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + c.password);
    const auto r = ReadKey(c.path, c.password);
    // Every outcome writes exactly one piece after the leading newline and marker.
    EXPECT_EQ(r.log, "\n|*|" + c.piece);
    if (c.status == 0) {
      EXPECT_EQ(r.hr, kS_OK);
      EXPECT_TRUE(r.key);
      // A successful read does not touch status.
      EXPECT_EQ(r.status, FLNX_ERROR_UNPROCESSED);
    } else {
      EXPECT_EQ(r.hr, kE_FAIL);
      EXPECT_FALSE(r.key);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.message, c.message);
    }
  }
}

TEST(CerKeyMatch, PassingPairWritesEveryPieceInOrder) {
  std::int32_t status = 0;
  // message starts non-empty to show that CerKeyMatch clears it even on success.
  std::string message = "old", log;
  const auto result =
      CerKeyMatch("EKU9003173C9", test::SatCer(), test::SatKey(), test::kSatPassword, status, message, log);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(status, FLNX_ERROR_UNPROCESSED);
  EXPECT_EQ(message, "");
  // The call line comes first, with the password as five asterisks. Then comes the certificate
  // reader's own piece with the RFC check, then one Passed line for each stage: certificate, key
  // and pair.
  EXPECT_EQ(log, "|*|CerKeyMatch|EKU9003173C9|" + test::SatCer() + "|" + test::SatKey() + "|*****|*|" +
                     "\n|*|Cert.Open.Success|Cert.SafeRFC|EKU9003173C9|Cert.RFC.Match|*|\n"
                     "|*|CerKeyMatch|CSD.Read|Passed|*|\n"
                     "|*|CerKeyMatch|KEY.Read|Passed|*|\n"
                     "|*|CerKeyMatch|CSD.KEY.Match|Passed|*|\n");
  EXPECT_EQ(log.find(test::kSatPassword), std::string::npos);
}

TEST(CerKeyMatch, EveryOutcome) {
  const auto& f = CsdFixtures::Get();
  const std::string pw = test::kSatPassword;
  const std::string enye =
      "AA\xC3\x91"
      "010101AAA";
  const struct {
    std::string rfc, cer, key, password;
    std::int32_t result;
    std::string tail;  // how the log ends
  } cases[] = {
      {"", test::SatCer(), test::SatKey(), pw, 0, "|*|CerKeyMatch|CSD.KEY.Match|Passed|*|\n"},
      {"AAA010101AAA", f / "expired.cer", f / "csd.key", pw, 0, "|CSD.KEY.Match|Passed|*|\n"},  // no date check
      {"AAA010101AAA", f / "future.cer", f / "csd.key", pw, 0, "|CSD.KEY.Match|Passed|*|\n"},
      {enye, f / "enye.cer", f / "csd.key", pw, 0, "|CSD.KEY.Match|Passed|*|\n"},
      {"A&A010101AAA", f / "amp.cer", f / "csd.key", pw, 0, "|CSD.KEY.Match|Passed|*|\n"},
      {"", f / "missing.cer", test::SatKey(), pw, FLNX_ERROR_CSDOPEN,
       "Cert.Open.Failed|*|\n|*|CerKeyMatch|CSD.Read|Failed|Result|Error [2] opening CSD file. It's possible that "
       "file doesn't exist or is damaged|*|\n"},
      {"", f / "valid.pem", test::SatKey(), pw, FLNX_ERROR_CSDOPEN,
       "Cert.Invalid|*|\n|*|CerKeyMatch|CSD.Read|Failed|Result|Error opening CSD file. CSD is invalid|*|\n"},
      {"AAA010101AAA", f / "other.cer", f / "csd.key", pw, FLNX_ERROR_CSDRFC,
       "Cert.RFC.Missmatch|*|\n|*|CerKeyMatch|CSD.Read|Failed|Result|El RFC del emisor no corresponde con el RFC "
       "del CSD|*|\n"},
      {"", test::SatCer(), f / "missing.key", pw, FLNX_ERROR_KEYOPEN,
       "|*|CerKeyMatch|CSD.Read|Passed|*|\n\n|*|KEY.Open.Failed|*|\n|*|CerKeyMatch|KEY.Read|Failed|Result|Error [2] "
       "opening KEY file. It's possible that file doesn't exist or is damaged|*|\n"},
      {"", test::SatCer(), test::SatCer(), pw, FLNX_ERROR_KEYOPEN,
       "\n|*|KEY.Invalid|*|\n|*|CerKeyMatch|KEY.Read|Failed|Result|Error opening KEY file. KEY is invalid|*|\n"},
      {"", test::SatCer(), test::SatKey(), "wrong", FLNX_ERROR_KEYPWD,
       "\n|*|KEY.Pass.Invalid|*|\n|*|CerKeyMatch|KEY.Read|Failed|Result|El password del fichero key es "
       "incorrecto|*|\n"},
      {"", test::SatCer(), f / "csd.key", pw, FLNX_ERROR_CSDKEYMATCH,
       "|*|CerKeyMatch|KEY.Read|Passed|*|\n|*|CerKeyMatch|CSD.KEY.Match|Failed|CSD and KEY file are not pairs|*|\n"},
  };
  // The RFC is checked but dates are not, so expired and not-yet-valid certificates pass with
  // their key, and the log stops at the first failing stage.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cer + " " + c.key + " " + c.rfc);
    std::int32_t status = 0;
    std::string message = "old", log;
    EXPECT_EQ(CerKeyMatch(c.rfc, c.cer, c.key, c.password, status, message, log), c.result);
    EXPECT_TRUE(log.ends_with(c.tail)) << log;
    // The password never appears as a field in the log.
    EXPECT_EQ(log.find(c.password + "|"), std::string::npos);
    // A pair mismatch, like success, leaves status unprocessed and message empty. Only read
    // failures report through those two.
    if (c.result == 0 || c.result == FLNX_ERROR_CSDKEYMATCH) {
      EXPECT_EQ(status, FLNX_ERROR_UNPROCESSED);
      EXPECT_EQ(message, "");
    } else {
      EXPECT_EQ(status, c.result);
      EXPECT_FALSE(message.empty());
    }
    // CerKeyMatchResult returns the same code as CerKeyMatch, without the status, message and log
    // outputs.
    EXPECT_EQ(CerKeyMatchResult(c.rfc, c.cer, c.key, c.password), c.result);
  }
}

}  // namespace
}  // namespace flnx
