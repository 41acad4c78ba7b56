// One bulk-download call: the four requests of the SAT's service and the one log they and the
// driver write to. Made by the export that serves the call and destroyed before it returns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/logger.h"
#include "masiva/authentication.h"
#include "masiva/download.h"
#include "masiva/placement.h"
#include "masiva/verification.h"

namespace flnx::masiva {

struct MasivaSession {
  // Starts the log (deleting an existing file at `logPath`; an empty path keeps it in memory),
  // constructs the requests and writes the opening line, whose last word is "FLNX" for brand
  // code 2 and "Legacy" otherwise.
  MasivaSession(std::int32_t brandCode, const std::string& logPath, bool debug);

  Logger log;  // first: the requests write to it from their construction on
  Authentication authentication;
  Solicitud solicitud;
  Verifica verifica;
  Descarga descarga;
};

std::unique_ptr<MasivaSession> MasivaSessionCreate(std::int32_t brandCode, const std::string& logPath, bool debug);

}  // namespace flnx::masiva
