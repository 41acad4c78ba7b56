/*
 * Runs the "micro" RFC query and validation against the PAC's REST service. Each export opens a
 * one-shot session through RunOneShot and calls MicroDatosFiscales. That function checks the CSD
 * and key, signs the upper-cased receiver RFC, posts a JSON body, reads exitcode, msg, datatype
 * and data from the reply, and writes the result pairs to the result file. The query export passes
 * "any" for nombre, regimenfiscal and codigopostal, and these are sent like real values.
 */
#include "management/datos_fiscales.h"

#include <rapidjson/document.h>

#include <string>

#include "document/result_codes.h"
#include "foundation/file_helpers.h"
#include "foundation/http_transport.h"
#include "foundation/text_ops.h"
#include "foundation/time_stamp.h"
#include "management/json_body.h"
#include "management/json_reply.h"
#include "management/rest_text.h"
#include "services/static_operations.h"
#include "stamping/key_pair.h"
#include "stamping/signatures.h"

namespace flnx::misc {
namespace {

// These two returns happen before any result pair is added, so no result file is written for them.
constexpr std::int32_t kTransportFailed = 2;
constexpr std::int32_t kInvalidReply = 4;
constexpr std::int32_t kSha1 = 1;

// Holds the values that become result pairs; each field stays empty unless the reply's data or the
// no-data fallback sets it.
struct DatosFiscales {
  std::string rfc;
  std::string nombre;
  std::string regimen;
  std::string cp;
  std::string validatedon;
  std::string source;
};

// The members of a "ValidaRFC" data object, in the order read, with the key each is logged under.
struct DataMember {
  const char* member;
  const char* logKey;
  std::string DatosFiscales::*field;
};
// One loop reads, stores and logs every member through this table; a member that is missing or not
// a string leaves its field empty and logs nothing.
constexpr DataMember kDataMembers[] = {
    {"rfc", "RFC", &DatosFiscales::rfc},
    {"nombre", "nombre", &DatosFiscales::nombre},
    {"regimen", "regimen", &DatosFiscales::regimen},
    {"cp", "cp", &DatosFiscales::cp},
    {"validatedon", "validatedon", &DatosFiscales::validatedon},
    {"source", "source", &DatosFiscales::source},
};

std::string Number(std::int32_t value) { return FormatNumber(value, "%i"); }

}  // namespace

std::int32_t MicroDatosFiscales(StaticOperations& session, std::string_view apikey, std::string_view usuario,
                                std::string_view rfcEmisor, std::string_view rfcReceptor, std::string_view nombre,
                                std::string_view regimenfiscal, std::string_view codigopostal, std::string_view cer,
                                std::string_view key, std::string_view keypwd, std::string_view resultFile,
                                bool externalValidation, std::string_view mode) {
  // The flag chooses both the operation name used in the log and the result, and the last segment
  // of the request path.
  const std::string operation =
      externalValidation ? "FLNX_MicroValidaDatosFiscales" : "FLNX_MicroConsultaDatosFiscales";
  const std::string_view lastSegment = externalValidation ? "externalrfcvalidation" : "localrfcvalidation";
  session.OperationName = operation;
  Logger& log = session.Log;
  // The API key and key password are logged only as masks; the query form also leaves out the
  // three values it does not take.
  if (externalValidation)
    log.Log13("FLNX", operation, "**apikey**", usuario, rfcEmisor, rfcReceptor, nombre, regimenfiscal, codigopostal,
              cer, key, "**keypwd**", mode);
  else
    log.Log10("FLNX", operation, "**apikey**", usuario, rfcEmisor, rfcReceptor, cer, key, "**keypwd**", mode);
  session.SetResultFile(resultFile);

  // The service checks the signature against the RFC it receives: both are made from one text.
  const std::string receptor = AnsiForm(ToUpper(rfcReceptor));
  const std::string upperNombre = AnsiForm(ToUpper(nombre));

  std::int32_t status = FLNX_ERROR_UNPROCESSED;
  std::string message, trace;
  // A nonzero result stops the call before any request is sent. The trace is logged,
  // FLNX_ERROR_CSDOPEN is returned and no result file is written.
  if (CerKeyMatch(rfcEmisor, cer, key, keypwd, status, message, trace) != 0) {
    log.Write(trace);
    log.Log4("FLNX", operation, "Response", "CSD/KEY are not pairs or keypass is invalid");
    return FLNX_ERROR_CSDOPEN;
  }
  log.Log3("FLNX", operation, "CSD/KEY files are valid");

  std::string signature;
  trace.clear();
  // A failed signature does not stop the call; "signedinfo" is then sent empty. In the same way, a
  // certificate that cannot be read sends an empty "csd".
  if (Failed(FirmaTexto(receptor, cer, key, keypwd, kSha1, trace, signature))) {
    log.Log4("FLNX", operation, "Sign", "Failed");
    log.Write(trace);
    signature.clear();
  }
  std::string certificate;
  if (Failed(ReadFileBase64(cer, certificate))) certificate.clear();

  const std::string body = JsonBody()
                               .Text("rfcreceptor", receptor)
                               .Text("nombre", upperNombre)
                               .Text("regimenfiscal", regimenfiscal)
                               .Text("codigopostal", codigopostal)
                               .Text("csd", certificate)
                               .Text("signedinfo", signature)
                               .Finish();
  // Gives "/flnxrest/api/micro/<usuario>/<rfcEmisor>/localrfcvalidation" or
  // ".../externalrfcvalidation", with each caller value passed through PathSegment.
  const std::string path =
      "/flnxrest/api/micro/" + PathSegment(usuario) + "/" + PathSegment(rfcEmisor) + "/" + std::string(lastSegment);
  rapidjson::Document reply;
  // The request carries the API key and the signed CSD data: HTTPS whatever the export's name.
  if (Failed(InvokeRestJson(true, "POST", path, apikey, body, reply, session.ErrorCallback, log))) {
    log.Log4("FLNX", operation, "Invoke", "Failed");
    return kTransportFailed;
  }

  // Without an integer exitcode nothing else is read. With one, a missing msg or datatype returns
  // that code at once, before any result pair is added or the result file saved.
  const rapidjson::Value* exitCode = MemberOf(reply, "exitcode");
  if (!exitCode || !exitCode->IsInt()) {
    log.Log4("FLNX", operation, "Error", "JsonParse.exitcode.invalid");
    return kInvalidReply;
  }
  const std::int32_t result = exitCode->GetInt();
  log.Log5("FLNX", operation, "Response.Result", "ExitCode", Number(result));
  const rapidjson::Value* msg = StringMember(reply, "msg");
  if (!msg) {
    log.Log4("FLNX", operation, "Error", "JsonParse.msg.invalid");
    return result;
  }
  const std::string replyMessage = TextOf(*msg);
  log.Log5("FLNX", operation, "Response.Result", "Message", replyMessage);
  const rapidjson::Value* dataType = StringMember(reply, "datatype");
  if (!dataType) {
    log.Log4("FLNX", operation, "Error", "JsonParse.datatype.invalid");
    return result;
  }
  const std::string dataTypeText = TextOf(*dataType);
  log.Log5("FLNX", operation, "Response.Result", "DataType", dataTypeText);

  DatosFiscales datos;
  const rapidjson::Value* data = MemberOf(reply, "data");
  if (data && data->IsObject()) {
    log.Log5("FLNX", operation, "Response.Result", "DataNode", "Exists");
    // Only the "ValidaRFC" data type is copied into the result; for any other type RFC, NOMBRE,
    // REGIMEN, CP, VALIDATEDON and SOURCE stay empty.
    if (dataTypeText == "ValidaRFC") {
      for (const DataMember& m : kDataMembers) {
        if (const rapidjson::Value* value = StringMember(*data, m.member)) {
          datos.*m.field = TextOf(*value);
          log.Log5("FLNX", operation, "Response.Result", m.logKey, datos.*m.field);
        }
      }
      // "status" is only logged and never put in the result.
      if (const rapidjson::Value* state = MemberOf(*data, "status"); state && state->IsInt())
        log.Log5("FLNX", operation, "Response.Result", "status", Number(state->GetInt()));
    }
  } else {
    // With no data object the result repeats the request as sent: the query form reports NOMBRE
    // "ANY" and regimen "any". VALIDATEDON and SOURCE stay empty.
    log.Log6("FLNX", operation, "Error", "Data.Null", Number(result), replyMessage);
    datos.rfc = receptor;
    datos.nombre = upperNombre;
    datos.regimen = std::string(regimenfiscal);
    datos.cp = std::string(codigopostal);
  }

  // The pairs are added in this order and saved once; the service's exit code is returned even
  // when it reports a failure.
  session.AddResultPair_EXITCODE(Number(result));
  session.AddResultPair("COMMINFO", replyMessage);
  session.AddResultPair("RFC", datos.rfc);
  session.AddResultPair("NOMBRE", datos.nombre);
  session.AddResultPair_REGIMEN(datos.regimen);
  session.AddResultPair_CP(datos.cp);
  session.AddResultPair("VALIDATEDON", datos.validatedon);
  session.AddResultPair("SOURCE", datos.source);
  session.AddResultPair_FECHAHORA(NowLocalIso());
  session.AddResultPair_FUNCTIONCALL(operation);
  session.SaveResultFile(resultFile);
  return result;
}

std::int32_t MicroConsultaDatosFiscales(std::int32_t brandCode, std::string_view apikey, std::string_view usuario,
                                        std::string_view rfcEmisor, std::string_view rfcReceptor, std::string_view cer,
                                        std::string_view key, std::string_view keypwd, std::string_view resultFile,
                                        std::string_view logPath, std::string_view mode) {
  // Both exports always use HTTPS, and debug is taken from the mode word.
  const SessionOptions options{
      .brandCode = brandCode, .logPath = logPath, .useHttps = true, .debug = IsDebugMode(mode)};
  return RunOneShot(options, [&](StaticOperations& session) {
    // "any" fills the three values the query does not take; after upper-casing, the body carries
    // the name as "ANY".
    return MicroDatosFiscales(session, apikey, usuario, rfcEmisor, rfcReceptor, "any", "any", "any", cer, key, keypwd,
                              resultFile, false, mode);
  });
}

std::int32_t MicroValidaDatosFiscales(std::int32_t brandCode, std::string_view apikey, std::string_view usuario,
                                      std::string_view rfcEmisor, std::string_view rfcReceptor, std::string_view nombre,
                                      std::string_view regimenfiscal, std::string_view codigopostal,
                                      std::string_view cer, std::string_view key, std::string_view keypwd,
                                      std::string_view resultFile, std::string_view logPath, std::string_view mode) {
  const SessionOptions options{
      .brandCode = brandCode, .logPath = logPath, .useHttps = true, .debug = IsDebugMode(mode)};
  return RunOneShot(options, [&](StaticOperations& session) {
    return MicroDatosFiscales(session, apikey, usuario, rfcEmisor, rfcReceptor, nombre, regimenfiscal, codigopostal,
                              cer, key, keypwd, resultFile, true, mode);
  });
}

}  // namespace flnx::misc
