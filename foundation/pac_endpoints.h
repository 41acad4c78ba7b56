// Where a PAC operation is sent (the stamping run and the one-shot services): the service namespace and the
// service path by brand and by the PAC service that hosts it, the SOAP operation name and the SOAP action
// made from them. The Selvanix namespaces are build settings (compile definitions
// FLNX_SELVANIX_SERVICE_NAMESPACE and FLNX_SELVANIX_SELFSERVICE_NAMESPACE); brand 2 uses the namespace the
// .NET tool chain gives a web service that declares none. Every namespace ends in "/", so namespace +
// operation is the SOAP action.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace flnx {

inline constexpr std::int32_t kBrandFolionix = 1;  // sessions and documents made by Folionix_ exports
inline constexpr std::int32_t kBrandFlnx = 2;      // sessions and documents made by FLNX_ exports

inline constexpr std::string_view kDotNetDefaultNamespace = "http://tempuri.org/";

std::string_view SelvanixServiceNamespace();
std::string_view SelvanixSelfServiceNamespace();

// The brand-1 services; brand 2 serves every operation from "/FLNXWS.asmx".
enum class PacService {
  Cancelaciones,   // acceptance, rejection, pending, cancellation, acknowledgement, related, status
  SatSelfService,  // the SAT status query
  WebService1,     // balance, retrieval, metadata
};

struct PacAddress {
  std::string ns;         // service namespace
  std::string path;       // "/timbrado" + the service file
  std::string operation;  // the request's operation element
  std::string action;     // SOAPAction: ns + operation
};

// `operation` is the SOAP operation name as sent ("_DEMO" or "Local" already appended).
PacAddress PacAddressFor(std::int32_t brandCode, PacService service, std::string_view operation);

}  // namespace flnx
