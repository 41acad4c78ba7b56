// Build settings with their run-time overrides from the environment.
#pragma once

#include <string>

namespace flnx {

// The environment variable of the same name when set and non-empty, else the build's value.
std::string ServiceHost();               // FLNX_SERVICE_HOST
std::string MasivaRequestHost();         // FLNX_MASIVA_REQUEST_HOST
std::string MasivaPackageHost();         // FLNX_MASIVA_PACKAGE_HOST
std::string CfdiVerificationPage();      // FLNX_CFDI_VERIFICATION_PAGE
std::string RetencionesVerificationPage();  // FLNX_RETENCIONES_VERIFICATION_PAGE
std::string TimbraRetencionesPacUser();     // FLNX_TIMBRARETENCIONES_PAC_USER
// FLNX_CA_FILE: an extra trusted CA file (run time only); empty when unset.
std::string ExtraCaFile();

}  // namespace flnx
