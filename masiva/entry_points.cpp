/*
 * Exported entry points for the bulk-download operations. Each one creates a session for the brand
 * and log file, with the flag set only when mode is exactly "debug". It then runs one driver
 * inside that session and turns a std::exception into the operation's no-result code. The eight
 * placement functions differ only in direction (emitido), request type ("CFDI" or "Metadata") and
 * whether the 2022 filters are passed. The older ones pass empty text for those filters.
 */
#include "masiva/entry_points.h"

#include <exception>

#include "masiva/download.h"
#include "masiva/placement.h"
#include "masiva/session.h"
#include "masiva/verification.h"

namespace flnx::masiva::entry {
namespace {

// One session around one driver. An unexpected failure inside the driver is logged and gives the
// operation's "no result" code.
template <class Driver>
std::int32_t RunInSession(std::int32_t brandCode, Text logFile, Text mode, std::int32_t failure, Driver&& driver) {
  // The comparison is exact and case-sensitive, so "Debug" or "DEBUG" leaves the flag off.
  const auto session = MasivaSessionCreate(brandCode, logFile, mode == "debug");
  try {
    // Only std::exception and its subclasses are caught. The catch writes into the same session
    // log the driver used, so the "Exception" line follows the driver's own lines.
    return driver(*session);
  } catch (const std::exception& e) {
    session->log.Log3("Masiva", "Exception", e.what());
    // This is the code each caller passes: kNoIdSolicitud for placement, kNoVerification for
    // verification, and kNoPackage (-9) for download.
    return failure;
  }
}

std::int32_t Place(std::int32_t brandCode, bool emitido, const char* tipoSolicitud, Text usuario, Text cer, Text key,
                   Text password, Text rfcContraparte, Text fechaInicial, Text fechaFinal, Text estadoComprobante,
                   Text complemento, Text tipoComprobante, Text uuid, Text resultFile, Text logFile, Text mode) {
  // args is built once and captured by reference in the lambda. That is sound here because
  // RunInSession calls the driver before Place returns.
  const PlacementArgs args{usuario,     cer,  key,           password,   rfcContraparte, fechaInicial,
                           fechaFinal,  emitido, estadoComprobante, complemento, tipoComprobante, uuid,
                           tipoSolicitud, resultFile, mode};
  return RunInSession(brandCode, logFile, mode, kNoIdSolicitud,
                      [&](MasivaSession& session) { return MasivaSolicita2022(session, args); });
}

// Shared empty text for the four filters that the pre-2022 entry points do not take. As a
// namespace-scope object, it exists before any call.
const std::string kNone;

}  // namespace

std::int32_t MasivaSolicitaEmitidoXML(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password,
                                      Text rfcContraparte, Text fechaInicial, Text fechaFinal, Text resultFile,
                                      Text logFile, Text mode) {
  // Pre-2022 form: estadoComprobante, complemento, tipoComprobante and uuid are all empty.
  return Place(brandCode, true, "CFDI", usuario, cer, key, password, rfcContraparte, fechaInicial, fechaFinal, kNone,
               kNone, kNone, kNone, resultFile, logFile, mode);
}
std::int32_t MasivaSolicitaEmitidoMetadata(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password,
                                           Text rfcContraparte, Text fechaInicial, Text fechaFinal, Text resultFile,
                                           Text logFile, Text mode) {
  // Same as the XML variant, but with the request type "Metadata".
  return Place(brandCode, true, "Metadata", usuario, cer, key, password, rfcContraparte, fechaInicial, fechaFinal,
               kNone, kNone, kNone, kNone, resultFile, logFile, mode);
}
std::int32_t MasivaSolicitaRecibidoXML(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password,
                                       Text rfcContraparte, Text fechaInicial, Text fechaFinal, Text resultFile,
                                       Text logFile, Text mode) {
  // Received direction: emitido is false and the request type is "CFDI".
  return Place(brandCode, false, "CFDI", usuario, cer, key, password, rfcContraparte, fechaInicial, fechaFinal, kNone,
               kNone, kNone, kNone, resultFile, logFile, mode);
}
std::int32_t MasivaSolicitaRecibidoMetadata(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password,
                                            Text rfcContraparte, Text fechaInicial, Text fechaFinal, Text resultFile,
                                            Text logFile, Text mode) {
  return Place(brandCode, false, "Metadata", usuario, cer, key, password, rfcContraparte, fechaInicial, fechaFinal,
               kNone, kNone, kNone, kNone, resultFile, logFile, mode);
}

std::int32_t MasivaSolicitaEmitidoXML2022(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password,
                                          Text rfcContraparte, Text fechaInicial, Text fechaFinal,
                                          Text estadoComprobante, Text complemento, Text tipoComprobante, Text uuid,
                                          Text resultFile, Text logFile, Text mode) {
  // The 2022 forms forward the four filters unchanged; this layer does not check them.
  return Place(brandCode, true, "CFDI", usuario, cer, key, password, rfcContraparte, fechaInicial, fechaFinal,
               estadoComprobante, complemento, tipoComprobante, uuid, resultFile, logFile, mode);
}
std::int32_t MasivaSolicitaEmitidoMetadata2022(std::int32_t brandCode, Text usuario, Text cer, Text key,
                                               Text password, Text rfcContraparte, Text fechaInicial,
                                               Text fechaFinal, Text estadoComprobante, Text complemento,
                                               Text tipoComprobante, Text uuid, Text resultFile, Text logFile,
                                               Text mode) {
  return Place(brandCode, true, "Metadata", usuario, cer, key, password, rfcContraparte, fechaInicial, fechaFinal,
               estadoComprobante, complemento, tipoComprobante, uuid, resultFile, logFile, mode);
}
std::int32_t MasivaSolicitaRecibidoXML2022(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password,
                                           Text rfcContraparte, Text fechaInicial, Text fechaFinal,
                                           Text estadoComprobante, Text complemento, Text tipoComprobante, Text uuid,
                                           Text resultFile, Text logFile, Text mode) {
  return Place(brandCode, false, "CFDI", usuario, cer, key, password, rfcContraparte, fechaInicial, fechaFinal,
               estadoComprobante, complemento, tipoComprobante, uuid, resultFile, logFile, mode);
}
std::int32_t MasivaSolicitaRecibidoMetadata2022(std::int32_t brandCode, Text usuario, Text cer, Text key,
                                                Text password, Text rfcContraparte, Text fechaInicial,
                                                Text fechaFinal, Text estadoComprobante, Text complemento,
                                                Text tipoComprobante, Text uuid, Text resultFile, Text logFile,
                                                Text mode) {
  return Place(brandCode, false, "Metadata", usuario, cer, key, password, rfcContraparte, fechaInicial, fechaFinal,
               estadoComprobante, complemento, tipoComprobante, uuid, resultFile, logFile, mode);
}

std::int32_t MasivaVerifica(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password,
                            Text idSolicitud, Text resultFile, Text logFile, Text mode) {
  // The verification driver is qualified with masiva:: so the call reaches it rather than this
  // entry point of the same name.
  return RunInSession(brandCode, logFile, mode, kNoVerification, [&](MasivaSession& session) {
    return masiva::MasivaVerifica(session, usuario, cer, key, password, idSolicitud, resultFile, mode);
  });
}

std::int32_t MasivaDescarga(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password, Text idPaquete,
                            Text zipFile, Text logFile, Text mode) {
  // An exception here reports -9, the same code as an empty package. Only the "Exception" line in
  // the log tells the two apart.
  return RunInSession(brandCode, logFile, mode, kNoPackage, [&](MasivaSession& session) {
    return masiva::MasivaDescarga(session, usuario, cer, key, password, idPaquete, zipFile, mode);
  });
}

}  // namespace flnx::masiva::entry
