/*
 * Maps SAT status codes to their messages in either of two tables and writes the ExitCode line.
 * LogExitCode looks the code up in one table and adds the message only when it is found there.
 */
#include "masiva/sat_messages.h"

#include <string>

#include "foundation/text_ops.h"

namespace flnx::masiva {
namespace {

// The two flags say which table a code belongs to; a row can belong to both.
struct Row {
  std::int32_t code;
  std::string_view message;
  bool solicitud;
  bool descarga;
};

// Codes 300 to 404 are in both tables. 5000 is only in Descarga, so a Solicitud lookup of 5000
// returns nullopt.
constexpr Row kMessages[] = {
    {300, "Usuario no valido", true, true},
    {301, "XML mal formado", true, true},
    {302, "Sello mal formado", true, true},
    {303, "Sello de otro contribuyente", true, true},
    {304, "Cerificado revocado o caduco", true, true},
    {305, "Certificado invalido", true, true},
    {404, "Error no controlado", true, true},
    {5000, "OK", false, true},
    {5001, "Tercero no autorizado", true, false},
    {5002, "Solicitudes agotadas", true, false},
    {5004, "No se encontro la informacion", false, true},
    {5005, "Solicitud duplicada", true, false},
    {5007, "No existe el paquete solicitado (los paquetes tienen un periodo de vida de 72 hrs)", false, true},
    {5008, "Maximo de descargas permitidas (solo 2 veces puede descargarse)", false, true},
};

}  // namespace

std::optional<std::string_view> SatStatusMessage(MessageTable table, std::int32_t code) {
  for (const Row& row : kMessages) {
    // This is a linear scan; each code appears once, so the first match is the only one.
    if (row.code == code && (table == MessageTable::Solicitud ? row.solicitud : row.descarga)) return row.message;
  }
  return std::nullopt;
}

void LogExitCode(Logger& log, std::string_view context, MessageTable table, std::int32_t code) {
  const std::string number = FormatNumber(code, "%i");
  if (const auto message = SatStatusMessage(table, code)) {
    log.Log4(context, "ExitCode", number, *message);
  } else {
    log.Log3(context, "ExitCode", number);
  }
}

}  // namespace flnx::masiva
