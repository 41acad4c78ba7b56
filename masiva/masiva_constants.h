// Fixed texts of the SAT's bulk-download service: its namespaces (build constants), the paths and
// actions of its four operations, and the standard identifiers its signed messages name.
#pragma once

#include <string_view>

namespace flnx::masiva {

// The namespace of the Autentica element and of its SOAPAction.
inline constexpr std::string_view kAuthNamespace = "http://DescargaMasivaTerceros.gob.mx";
// The namespace bound to the prefix "des" and of the data operations' SOAPActions.
inline constexpr std::string_view kDataNamespace = "http://DescargaMasivaTerceros.sat.gob.mx";

inline constexpr std::string_view kSoapEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kDsigNs = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr std::string_view kRsaSha1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
inline constexpr std::string_view kSha1 = "http://www.w3.org/2000/09/xmldsig#sha1";
inline constexpr std::string_view kExcC14n = "http://www.w3.org/2001/10/xml-exc-c14n#";
inline constexpr std::string_view kWsuNs =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
inline constexpr std::string_view kWsseNs =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
inline constexpr std::string_view kX509v3 =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-x509-token-profile-1.0#X509v3";
inline constexpr std::string_view kBase64Binary =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";

// Where each request goes: host (request or package host), path, and the SOAPAction's path part.
struct OperationAddress {
  std::string_view name;
  bool packageHost;
  std::string_view path;
  std::string_view actionNamespace;
  std::string_view actionPath;
};

inline constexpr OperationAddress kAuthenticationAddress{
    "SatAuth", false, "/Autenticacion/Autenticacion.svc", kAuthNamespace, "/IAutenticacion/Autentica"};
inline constexpr OperationAddress kSolicitudAddress{"Solicita", false, "/SolicitaDescargaService.svc",
                                                    kDataNamespace, "/ISolicitaDescargaService/SolicitaDescarga"};
inline constexpr OperationAddress kVerificaAddress{
    "Verifica", false, "/VerificaSolicitudDescargaService.svc", kDataNamespace,
    "/IVerificaSolicitudDescargaService/VerificaSolicitudDescarga"};
inline constexpr OperationAddress kDescargaAddress{"Descarga", true, "/DescargaMasivaService.svc", kDataNamespace,
                                                   "/IDescargaMasivaTercerosService/Descargar"};

}  // namespace flnx::masiva
