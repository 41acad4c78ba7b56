// The seven management operations called with values that would change the address if they went
// in unencoded, and the exact request and log line each call must give. UTF-8, as the exports
// hand the values on; management_abi.c makes the same calls through the C interface.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "management/management_exports.h"

namespace flnx::test {

// Values that would change the address if they went in unencoded. UTF-8, as the exports hand them.
inline const std::string kUser = "Ab&\xC3\x91 \xC3\xB1/?#..";
// kUser encoded as a segment: &, space, /, ? and # are percent-encoded and multi-byte characters
// become their UTF-8 bytes. The trailing ".." stays because the segment is not only dots.
inline const std::string kUserSegment = "Ab%26%C3%91%20%C3%B1%2F%3F%23..";
inline const std::string kRfc = "H&\xC3\x91 /?..";
inline const std::string kRfcSegment = "H%26%C3%91%20%2F%3F..";
// A lone dot would name the current directory if sent as it is, so its segment is %2E.
inline const std::string kUser2 = ".";
inline const std::string kUser2Segment = "%2E";
// The key and the password share the prefix that the tests search for in the logs.
inline const std::string kApiKey = "S3cr3tApiKey";
// The password ends in a quote and a backslash, so kPasswordJson shows each of them escaped with a
// backslash.
inline const std::string kPassword = "S3cr3tPwd\"\\";
inline const std::string kPasswordJson = R"(S3cr3tPwd\"\\)";
// The name mixes a quote, a backslash, control byte 1, a tab and a multi-byte character.
inline const std::string kName = "Raz\"on\\ \x01\t \xC3\x91";
inline const std::string kNameJson = R"(Raz\"on\\ \u0001\t )"
                                     "\xC3\x91";
// The log keeps the quote, backslash, control byte and tab unescaped, and writes the last
// character as a single Windows-1252 byte.
inline const std::string kNameLog = "Raz\"on\\ \x01\t \xD1";
// Every body ends with this member.
inline constexpr const char* kSrc = R"("src":"flnx250215v2.0.0.2")";

// One operation: name (used for the trace and the log file), the call given a log path, the exact
// target and body, the line body_types.py must print for that body, and the seventh log line.
struct OperationCase {
  const char* name;
  std::function<std::int32_t(const std::string& logPath)> call;
  std::string target;
  std::string body;
  std::string types;
  std::string logLine;
};

inline std::vector<OperationCase> OperationCases() {
  using namespace flnx::management;
  // Every target starts with kUser as its first segment.
  const std::string base = "/flnxrest/api/mgmt/" + kUserSegment;
  return {
      {"EmisorAdd",
       [](const std::string& log) {
         // The log masks the key and the password as ***** and keeps the raw -3|2|1, while the
         // body turns 2 and 1 into suspendido false and notificacion true. Across these cases only
         // 1 gives true.
         return ApiEmisorAdd(kApiKey, kUser, kRfc, kPassword, kName, "a@b.mx", "", -3, 2, 1, log, "m");
       },
       base + "/emisores",
       R"({"usuario":")" + kUser + R"(","rfcemisor":")" + kRfc + R"(","pwdconsulta":")" + kPasswordJson +
           R"(","razonsocial":")" + kNameJson +
           R"(","email":"a@b.mx","contacto":"","asignacion":-3,"suspendido":false,"notificacion":true,)" + kSrc + "}",
       "usuario:str,rfcemisor:str,pwdconsulta:str,razonsocial:str,email:str,contacto:str,asignacion:int,"
       "suspendido:bool,notificacion:bool,src:str\n",
       "|*|FLNX.Management.EmisorAdd|*****|Ab&\xD1 \xF1/?#..|H&\xD1 /?..|*****|" + kNameLog + "|a@b.mx||-3|2|1|m|*|"},
      {"EmisorUpd",
       [](const std::string& log) { return ApiEmisorUpd(kApiKey, kUser, kRfc, "", "R", "e", "c", -1, 0, log, ""); },
       base + "/emisores/" + kRfcSegment,
       R"({"usuario":")" + kUser + R"(","rfcemisor":")" + kRfc +
           R"(","pwdconsulta":"","razonsocial":"R","email":"e","contacto":"c","suspendido":false,)"
           R"("notificacion":false,)" +
           kSrc + "}",
       "usuario:str,rfcemisor:str,pwdconsulta:str,razonsocial:str,email:str,contacto:str,suspendido:bool,"
       "notificacion:bool,src:str\n",
       "|*|FLNX.Management.EmisorUpd|*****|Ab&\xD1 \xF1/?#..|H&\xD1 /?..|*****|R|e|c|-1|0||*|"},
      {"EmisorAsigna",
       [](const std::string& log) { return ApiEmisorAsigna(kApiKey, kUser, kRfc, 2147483647, log, "x"); },
       base + "/emisores/" + kRfcSegment + "/asignacion",
       R"({"usuario":")" + kUser + R"(","rfcemisor":")" + kRfc + R"(","asignacion":2147483647,)" + kSrc + "}",
       "usuario:str,rfcemisor:str,asignacion:int,src:str\n",
       "|*|FLNX.Management.EmisorAsigna|*****|Ab&\xD1 \xF1/?#..|H&\xD1 /?..|2147483647|x|*|"},
      {"EmisorAutoasignacion",
       [](const std::string& log) { return ApiEmisorAutoasignacion(kApiKey, kUser, kRfc, 0, -10, 500, 1, log, ""); },
       base + "/emisores/" + kRfcSegment + "/autoasignacion",
       R"({"usuario":")" + kUser + R"(","rfcemisor":")" + kRfc +
           R"(","asignacion":0,"threshold":-10,"limit":500,"active":true,)" + kSrc + "}",
       "usuario:str,rfcemisor:str,asignacion:int,threshold:int,limit:int,active:bool,src:str\n",
       "|*|FLNX.Management.EmisorAutoasignacion|*****|Ab&\xD1 \xF1/?#..|H&\xD1 /?..|0|-10|500|1||*|"},
      {"UsuarioAdd",
       [](const std::string& log) {
         // kUser goes only into the path and the body's usuario is kUser2. The minimum int32 is
         // written as -2147483647 - 1 because the literal 2147483648 does not fit an int; the body
         // shows -2147483648. "extra never sent" appears only in the log.
         return ApiUsuarioAdd(kApiKey, kUser, kUser2, kPassword, kName, "e", "c", "EKU9003173C9", -2147483647 - 1, log,
                              "extra never sent", "");
       },
       base + "/usuarios",
       R"({"usuario":".","pwd":")" + kPasswordJson + R"(","razonsocial":")" + kNameJson +
           R"(","email":"e","contacto":"c","rfc":"EKU9003173C9","asignacion":-2147483648,)" + kSrc + "}",
       "usuario:str,pwd:str,razonsocial:str,email:str,contacto:str,rfc:str,asignacion:int,src:str\n",
       "|*|FLNX.Management.UsuarioAdd|*****|Ab&\xD1 \xF1/?#..|.|*****|" + kNameLog +
           "|e|c|EKU9003173C9|-2147483648|extra never sent||*|"},
      {"UsuarioUpd",
       [](const std::string& log) {
         // Empty fields are still sent as empty strings, and "extra" and "debug" show up only in
         // the log line.
         return ApiUsuarioUpd(kApiKey, kUser, kUser2, "", "", "", "", "", log, "extra", "debug");
       },
       base + "/usuarios/" + kUser2Segment,
       R"({"usuario":".","pwd":"","razonsocial":"","email":"","contacto":"","rfc":"",)" + std::string(kSrc) + "}",
       "usuario:str,pwd:str,razonsocial:str,email:str,contacto:str,rfc:str,src:str\n",
       "|*|FLNX.Management.UsuarioUpd|*****|Ab&\xD1 \xF1/?#..|.|*****|||||extra|debug|*|"},
      {"UsuarioAsigna", [](const std::string& log) { return ApiUsuarioAsigna(kApiKey, kUser, kUser2, 7, log, ""); },
       base + "/usuarios/" + kUser2Segment + "/asignacion",
       R"({"usuario":".","asignacion":7,)" + std::string(kSrc) + "}", "usuario:str,asignacion:int,src:str\n",
       "|*|FLNX.Management.UsuarioAsigna|*****|Ab&\xD1 \xF1/?#..|.|7||*|"},
  };
}

}  // namespace flnx::test
