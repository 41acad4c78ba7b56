// Certificates and keys for the sealing tests: the SAT's public test CSD, and CSDs made once per
// test binary by make_csd_fixtures.sh with openssl (expired, not yet valid, other RFCs, ...).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "support/test_support.h"

namespace flnx::test {

inline const std::string kSatPassword = "12345678a";
inline std::string SatCsdPath(const std::string& name) { return SatDir() + "/csd/EKU9003173C9-2023/" + name; }
inline std::string SatCer() { return SatCsdPath("EKU9003173C9.cer"); }
inline std::string SatKey() { return SatCsdPath("EKU9003173C9.key"); }
// The SAT's 2019 test set: a persona física whose RFC holds "Ñ" (a T61String with the Latin-1 byte).
inline std::string SatEnyeCer() {
  return SatDir() + "/csd/sat-rfc-pac-sc-2019/personas-fisicas/ia\xC3\xB1l750210963_csd.cer";
}

class CsdFixtures {
 public:
  static const CsdFixtures& Get() {
    static CsdFixtures fixtures;
    return fixtures;
  }
  std::string operator/(const std::string& name) const { return dir_ / name; }
  // The SAT test key in PEM, for openssl dgst.
  std::string SatKeyPem() const { return dir_ / "sat_key.pem"; }
  std::string KeyPem() const { return dir_ / "key.pem"; }

 private:
  CsdFixtures() {
    // Validity is compared in UTC; the tests state local dates in the SAT's home zone.
    setenv("TZ", "America/Mexico_City", 1);
    tzset();
    const auto made = Run("sh " + ShellQuote(TestsDir() + "/stamping/make_csd_fixtures.sh") + " " +
                          ShellQuote(dir_.path()) + " 2>&1");
    if (made.exitCode != 0) ADD_FAILURE() << "fixtures not made: " << made.out;
    Run("openssl pkcs8 -inform DER -in " + ShellQuote(SatKey()) + " -passin pass:" + kSatPassword + " -out " +
        ShellQuote(SatKeyPem()));
  }
  TempDir dir_;
};

}  // namespace flnx::test
