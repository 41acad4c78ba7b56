// The bulk-download operations as the exports call them: each creates its session (brand code 1
// for the Folionix_ names, 2 for FLNX_; debug only for the mode exactly "debug"), runs one driver,
// frees the session and returns the driver's code. Texts are UTF-8. Every exchange uses HTTPS, so
// the "SSL" names are the same operations.
#pragma once

#include <cstdint>
#include <string>

namespace flnx::masiva::entry {

using Text = const std::string&;

// Request form A: the four filters stay empty.
std::int32_t MasivaSolicitaEmitidoXML(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password,
                                      Text rfcContraparte, Text fechaInicial, Text fechaFinal, Text resultFile,
                                      Text logFile, Text mode);
std::int32_t MasivaSolicitaEmitidoMetadata(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password,
                                           Text rfcContraparte, Text fechaInicial, Text fechaFinal, Text resultFile,
                                           Text logFile, Text mode);
std::int32_t MasivaSolicitaRecibidoXML(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password,
                                       Text rfcContraparte, Text fechaInicial, Text fechaFinal, Text resultFile,
                                       Text logFile, Text mode);
std::int32_t MasivaSolicitaRecibidoMetadata(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password,
                                            Text rfcContraparte, Text fechaInicial, Text fechaFinal, Text resultFile,
                                            Text logFile, Text mode);

// Request form B: with the filters EstadoComprobante, Complemento, TipoComprobante and UUID.
std::int32_t MasivaSolicitaEmitidoXML2022(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password,
                                          Text rfcContraparte, Text fechaInicial, Text fechaFinal,
                                          Text estadoComprobante, Text complemento, Text tipoComprobante, Text uuid,
                                          Text resultFile, Text logFile, Text mode);
std::int32_t MasivaSolicitaEmitidoMetadata2022(std::int32_t brandCode, Text usuario, Text cer, Text key,
                                               Text password, Text rfcContraparte, Text fechaInicial,
                                               Text fechaFinal, Text estadoComprobante, Text complemento,
                                               Text tipoComprobante, Text uuid, Text resultFile, Text logFile,
                                               Text mode);
std::int32_t MasivaSolicitaRecibidoXML2022(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password,
                                           Text rfcContraparte, Text fechaInicial, Text fechaFinal,
                                           Text estadoComprobante, Text complemento, Text tipoComprobante, Text uuid,
                                           Text resultFile, Text logFile, Text mode);
std::int32_t MasivaSolicitaRecibidoMetadata2022(std::int32_t brandCode, Text usuario, Text cer, Text key,
                                                Text password, Text rfcContraparte, Text fechaInicial,
                                                Text fechaFinal, Text estadoComprobante, Text complemento,
                                                Text tipoComprobante, Text uuid, Text resultFile, Text logFile,
                                                Text mode);

std::int32_t MasivaVerifica(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password,
                            Text idSolicitud, Text resultFile, Text logFile, Text mode);
std::int32_t MasivaDescarga(std::int32_t brandCode, Text usuario, Text cer, Text key, Text password, Text idPaquete,
                            Text zipFile, Text logFile, Text mode);

}  // namespace flnx::masiva::entry
