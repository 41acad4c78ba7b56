/*
 * Maps a brand, a PAC service and an operation to the namespace, service path and SOAP action of a
 * request. The namespace fallbacks below apply only when the build does not define them.
 */
#include "foundation/pac_endpoints.h"

#ifndef FLNX_SELVANIX_SERVICE_NAMESPACE
#define FLNX_SELVANIX_SERVICE_NAMESPACE "http://ws.selvanix.invalid/timbrado/"
#endif
#ifndef FLNX_SELVANIX_SELFSERVICE_NAMESPACE
#define FLNX_SELVANIX_SELFSERVICE_NAMESPACE "http://ws.selvanix.invalid/satselfservice/"
#endif

namespace flnx {

std::string_view SelvanixServiceNamespace() { return FLNX_SELVANIX_SERVICE_NAMESPACE; }
std::string_view SelvanixSelfServiceNamespace() { return FLNX_SELVANIX_SELFSERVICE_NAMESPACE; }

PacAddress PacAddressFor(std::int32_t brandCode, PacService service, std::string_view operation) {
  PacAddress address;
  // Only brand 1 picks by service; any other brand code gets the default namespace and the FLNXWS
  // path.
  if (brandCode == kBrandFolionix) {
    switch (service) {
      case PacService::Cancelaciones:
        address.ns = SelvanixServiceNamespace();
        address.path = "/timbrado/CancelacionesWS.asmx";
        break;
      case PacService::SatSelfService:
        address.ns = SelvanixSelfServiceNamespace();
        address.path = "/timbrado/SatSelfService.asmx";
        break;
      case PacService::WebService1:
        address.ns = SelvanixServiceNamespace();
        address.path = "/timbrado/WebService1.asmx";
        break;
    }
  } else {
    address.ns = kDotNetDefaultNamespace;
    address.path = "/timbrado/FLNXWS.asmx";
  }
  address.operation = operation;
  address.action = address.ns + address.operation;
  return address;
}

}  // namespace flnx
