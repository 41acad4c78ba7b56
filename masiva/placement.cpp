/*
 * Places a bulk-download request that can carry the 2022 filters. MasivaSolicita2022 traces its
 * arguments with the password masked and refuses bad filters and dates before any certificate is
 * opened. It then opens the credentials, fills SolicitudValues according to the direction and has
 * Solicitud build the signed envelope. Send posts the envelope with the authorization and hands
 * the reply to GetResult, which returns the IdSolicitud or leaves the SAT's CodEstatus in Status.
 * An IdSolicitud is written to the result file; a failure returns a negative code or the SAT
 * status.
 */
#include "masiva/placement.h"

#include <ctime>

#include "foundation/text_ops.h"
#include "foundation/time_stamp.h"
#include "foundation/dom_helpers.h"
#include "masiva/canonical_text.h"
#include "masiva/driver_frame.h"
#include "masiva/reply_reading.h"
#include "masiva/sat_messages.h"
#include "masiva/session.h"
#include "masiva/signing.h"

namespace flnx::masiva {
namespace {

// Context word of the driver's log lines and of the filter and date helpers.
constexpr std::string_view kDriver = "MasivaSolicita2022";

constexpr std::string_view kComplementos =
    "nomina12;nomina11;acreditamientoieps10;aerolineas;certificadodedestruccion;cfdiregistrofiscal;"
    "comercioexterior10;comercioexterior11;comprobante;consumodecombustibles;consumodecombustibles11;detallista;"
    "divisas;donat11;ecc11;ecc12;gastoshidrocarburos10;iedu;implocal;ine11;ingresoshidrocarburos;leyendasfisc;"
    "notariospublicos;obrasarteantiguedades;pagoenespecie;pagos10;pfic;renovacionysustitucionvehiculos;"
    "servicioparcialconstruccion;spei;terceros11;turistapasajeroextranjero;valesdedespensa;vehiculousado;"
    "ventavehiculos11";

// The first filter that refuses its value writes its line; true when all pass.
bool FiltersPass(Logger& log, const PlacementArgs& a) {
  const auto oneOf = [](std::string_view v, std::initializer_list<std::string_view> allowed) {
    for (const auto x : allowed) {
      if (v == x) return true;
    }
    return false;
  };
  // A filter applies only when given, so an empty value always passes. The checks run in a fixed
  // order, so a call with two bad filters logs only the first.
  if (!a.estadoComprobante.empty() && !oneOf(a.estadoComprobante, {"0", "1"})) {
    log.Log3(kDriver, "Filter.EstadoCFDI.Failed", "Posibles valores {\"vacio\",0,1}");
    return false;
  }
  if (!a.tipoComprobante.empty() && !oneOf(a.tipoComprobante, {"I", "E", "T", "N", "P"})) {
    log.Log3(kDriver, "Filter.TipoComprobante.Failed", "Posibles valores {\"vacio\",I,E,T,N,P}");
    return false;
  }
  // A substring test, kept as callers know it: any part of the list passes ("nomina", ";").
  if (!a.complemento.empty() && kComplementos.find(a.complemento) == std::string_view::npos) {
    log.Log3(kDriver, "Filter.ComprobanteComplemento.Failed",
             "Posibles valores {\"vacio\",acreditamientoieps10,aerolineas,certificadodedestruccion,"
             "cfdiregistrofiscal,comercioexterior10,comercioexterior11,comprobante,consumodecombustibles,"
             "consumodecombustibles11,detallista,divisas,donat11,ecc11,ecc12,gastoshidrocarburos10,iedu,implocal,"
             "ine11,ingresoshidrocarburos,leyendasfisc,nomina11,nomina12,notariospublicos,obrasarteantiguedades,"
             "pagoenespecie,pagos10,pfic,renovacionysustitucionvehiculos,servicioparcialconstruccion,spei,"
             "terceros11,turistapasajeroextranjero,valesdedespensa,vehiculousado,ventavehiculos11}");
    return false;
  }
  // Only the length is checked: any 36-character text passes, while a 35-character value logs
  // "Longitud: 35" and fails.
  if (!a.uuid.empty() && a.uuid.size() != 36) {
    log.Log3(kDriver, "Filter.UUID.Failed", "Longitud: " + FormatNumber(std::int32_t(a.uuid.size()), "%i"));
    return false;
  }
  return true;
}

// Parses one date as local time; writes the parser's diagnostic and `failure` when it is invalid.
bool ParseDate(Logger& log, std::string_view text, std::string_view failure, std::time_t& out) {
  // Fields the parser leaves unset keep these defaults: day 1, year 1970, and no daylight saving
  // for mktime.
  std::tm t{};
  t.tm_mday = 1;
  t.tm_year = 70;
  t.tm_isdst = 0;
  std::string diagnostic;
  if (!TryParseDateTime(text, t, diagnostic)) {
    log.Write(diagnostic + "\n");
    log.Log2(kDriver, failure);
    return false;
  }
  // mktime reads the filled fields as local time and normalizes them into a calendar time.
  out = std::mktime(&t);
  return true;
}

}  // namespace

std::string Solicitud::BuildRequest(X509* cert, EVP_PKEY* key, const SolicitudValues& v) {
  // Attributes in canonical order (sorted by name), so the sent element is its own canonical form.
  std::string attributes;
  if (!v.complemento.empty()) attributes += AttributeText("Complemento", v.complemento);
  if (!v.estadoComprobante.empty()) attributes += AttributeText("EstadoComprobante", v.estadoComprobante);
  attributes += AttributeText("FechaFinal", v.fechaFinal);
  attributes += AttributeText("FechaInicial", v.fechaInicial);
  // RfcACuentaTerceros is always sent with an empty value, while each of the four filter
  // attributes is left out when empty.
  attributes += AttributeText("RfcACuentaTerceros", "");
  attributes += AttributeText("RfcEmisor", v.rfcEmisor);
  attributes += AttributeText("RfcSolicitante", v.rfcSolicitante);
  if (!v.tipoComprobante.empty()) attributes += AttributeText("TipoComprobante", v.tipoComprobante);
  attributes += AttributeText("TipoSolicitud", v.tipoSolicitud);
  if (!v.uuid.empty()) attributes += AttributeText("UUID", v.uuid);
  // The receiver list always holds one RfcReceptor, escaped by CanonicalText; for a received
  // request it is the requester's own RFC.
  const std::string receivers = "<des:RfcReceptores><des:RfcReceptor>" + CanonicalText(v.rfcReceptor) +
                                "</des:RfcReceptor></des:RfcReceptores>";
  auto body = BuildSignedDataRequest(cert, key, "des:SolicitaDescarga", "des:solicitud", attributes, receivers);
  if (!body) return {};
  body_ = std::move(*body);
  return body_;
}

std::string Solicitud::GetResult(const xml::Document& reply) {
  status_ = kNoIdSolicitud;
  const xml::Node result = FindNodeByName(&reply, "SolicitaDescargaResult");
  if (!result) {
    log_.Log2("Solicitud.GetResult", "Result.NotFound");
    return {};
  }
  log_.Log2("Solicitud.GetResult", "Result.Found");
  // An IdSolicitud wins, so the status attributes are read only when it is absent.
  if (const auto id = result.GetAttribute("IdSolicitud")) {
    log_.Log2("Solicitud.GetResult", "IdSolicitud.OK");
    return *id;
  }
  const auto code = result.GetAttribute("CodEstatus");
  if (code) log_.Log3("Solicitud.GetResult", "CodEstatus", *code);
  if (const auto message = result.GetAttribute("Mensaje")) log_.Log3("Solicitud.GetResult", "Mensaje", *message);
  log_.Log2("Solicitud.GetResult", result.Xml());
  // CodEstatus "5002" becomes status 5002 and logs "Solicitudes agotadas"; a code with no leading
  // digits gives 0.
  if (code) {
    status_ = LeadingInteger(*code);
    LogExitCode(log_, "Solicitud.GetResult", MessageTable::Solicitud, status_);
  }
  return {};
}

std::int32_t MasivaSolicita2022(MasivaSession& session, const PlacementArgs& a) {
  Logger& log = session.log;
  WriteDriverBanner(session);
  log.Log16(kDriver, a.usuario, a.cerPath, a.keyPath, kMasked, a.rfcContraparte, a.fechaInicial, a.fechaFinal,
            a.estadoComprobante, a.complemento, a.tipoComprobante, a.uuid, a.emitido ? "Emitido" : "Recibido",
            a.tipoSolicitud, a.resultFile, a.mode);
  // A refused filter returns -12 before the protocol line and before any credential file is
  // opened.
  if (!FiltersPass(log, a)) return kFilterRefused;
  WriteDriverProtocol(session, kDriver);

  std::time_t from = 0, to = 0;
  // The first date that fails to parse returns -1, and the log names which one it was (dtfrom or
  // dtto).
  if (!ParseDate(log, a.fechaInicial, "dtfrom.Parse.Failed", from) ||
      !ParseDate(log, a.fechaFinal, "dtto.Parse.Failed", to))
    return kBadDates;
  // Equal dates pass; a fechaFinal one day before fechaInicial gives a negative difference and
  // returns -1.
  if (std::difftime(to, from) < 0) {
    log.Log2(kDriver, "Dates.Wrong.Periodo");
    return kBadDates;
  }

  DriverCredentials credentials;
  if (const std::int32_t code = OpenDriverCredentials(session, kDriver, a.cerPath, a.keyPath, a.password, credentials))
    return code;
  const std::string& rfc = credentials.info.Rfc.Text();
  // With Emitido the certificate's RFC is the emitter and the counterpart is the receiver, and
  // with Recibido the roles are reversed; the requester is always the certificate's RFC.
  SolicitudValues values{.rfcEmisor = a.emitido ? rfc : a.rfcContraparte,
                         .rfcReceptor = a.emitido ? a.rfcContraparte : rfc,
                         .rfcSolicitante = rfc,
                         .estadoComprobante = a.estadoComprobante,
                         .complemento = a.complemento,
                         .tipoComprobante = a.tipoComprobante,
                         .uuid = a.uuid,
                         .tipoSolicitud = a.tipoSolicitud,
                         .fechaInicial = a.fechaInicial,
                         .fechaFinal = a.fechaFinal};
  const std::string envelope =
      session.solicitud.BuildRequest(credentials.cert.get(), credentials.key.get(), values);
  log.LogDebug2(std::string(kDriver) + "|", envelope);

  const std::string id = session.solicitud.Send(credentials.authorization);
  // An empty id means failure: a nonzero Status is returned as it stands, and a zero Status
  // becomes -7.
  if (id.empty()) return session.solicitud.Status() != 0 ? session.solicitud.Status() : kNoIdSolicitud;
  log.Log4(kDriver, "Exito", "IdSolicitud", id);
  // The result file gets IDSOLICITUD with the id, under an operation name that follows the
  // direction.
  return SaveMasivaResultFile(session, kDriver, a.resultFile, {{"IDSOLICITUD", id}},
                              a.emitido ? "FLNX_MasivaSolicitaEmitido" : "FLNX_MasivaSolicitaRecibido");
}

}  // namespace flnx::masiva
