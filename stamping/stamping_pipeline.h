// The stamping run of a document (CFDI 4.0 or Retenciones 2.0), entered from the ProcesaDocumento
// exports and the script runner: stale output files removed, issuer RFC and date read, final
// clean-up, schema validation, CSD certificate and key read and paired, certificate written, cadena
// original, seal, the PAC stamping call, and FinishProcess. Every outcome is left in the document's
// results; the result code is returned.
#pragma once

#include <cstdint>
#include <string_view>

namespace flnx::timbrado {

class TimbradoBase;

// Each run starts from a clean result code and status text once the abort test has passed, so a
// retry after a failure can succeed. An aborted document gives -19; a document that a previous
// run stamped gives -22 and keeps its output files. The key password reaches no log.
std::int32_t ProcesaDocumento(TimbradoBase& doc, bool useHttps, std::string_view certificatePath,
                              std::string_view keyPath, std::string_view keyPassword, std::string_view outputPath);

}  // namespace flnx::timbrado
