/*
 * Reads each run-time setting from its environment variable and falls back to the value compiled
 * into the build. ExtraCaFile alone has no build value, so it comes back empty when unset. Each
 * call reads the environment afresh.
 */
#include "platform/settings.h"

#include <cstdlib>

#include "platform/build_settings.h"

namespace flnx {
namespace {
std::string Setting(const char* name, const char* built) {
  const char* v = std::getenv(name);
  // A variable set to the empty string counts as unset, so it cannot blank out the build's value.
  return v && *v ? std::string(v) : std::string(built);
}
}  // namespace

std::string ServiceHost() { return Setting("FLNX_SERVICE_HOST", FLNX_BUILD_SERVICE_HOST); }
std::string MasivaRequestHost() { return Setting("FLNX_MASIVA_REQUEST_HOST", FLNX_BUILD_MASIVA_REQUEST_HOST); }
std::string MasivaPackageHost() { return Setting("FLNX_MASIVA_PACKAGE_HOST", FLNX_BUILD_MASIVA_PACKAGE_HOST); }
std::string CfdiVerificationPage() {
  return Setting("FLNX_CFDI_VERIFICATION_PAGE", FLNX_BUILD_CFDI_VERIFICATION_PAGE);
}
std::string RetencionesVerificationPage() {
  return Setting("FLNX_RETENCIONES_VERIFICATION_PAGE", FLNX_BUILD_RETENCIONES_VERIFICATION_PAGE);
}
std::string TimbraRetencionesPacUser() {
  return Setting("FLNX_TIMBRARETENCIONES_PAC_USER", FLNX_BUILD_TIMBRARETENCIONES_PAC_USER);
}
std::string ExtraCaFile() { return Setting("FLNX_CA_FILE", ""); }

}  // namespace flnx
