/*
 * Builds the per-call session: the log starts first, each request holds a reference to it, and the
 * opening line records the brand.
 */
#include "masiva/session.h"

namespace flnx::masiva {

MasivaSession::MasivaSession(std::int32_t brandCode, const std::string& logPath, bool debug)
    : log(logPath, true, debug), authentication(log), solicitud(log), verifica(log), descarga(log) {
  log.Log3("Request.Base", "Initialize", brandCode == 2 ? "FLNX" : "Legacy");
}

std::unique_ptr<MasivaSession> MasivaSessionCreate(std::int32_t brandCode, const std::string& logPath, bool debug) {
  return std::make_unique<MasivaSession>(brandCode, logPath, debug);
}

}  // namespace flnx::masiva
