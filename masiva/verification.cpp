/*
 * Builds, sends and reads the verification of a bulk-download request, and runs it as a driver.
 * MasivaVerifica opens the session's credentials, has the session's Verifica build the signed body
 * and send it; Send hands the parsed reply to GetResult, which fills Status, the state fields and
 * the package list. With packages the driver writes the request id and the packages joined by '|'
 * to the result file; without, it logs the advice for the state and returns that state.
 */
#include "masiva/verification.h"

#include "foundation/text_ops.h"
#include "foundation/dom_helpers.h"
#include "masiva/canonical_text.h"
#include "masiva/driver_frame.h"
#include "masiva/reply_reading.h"
#include "masiva/session.h"
#include "masiva/signing.h"

namespace flnx::masiva {
namespace {

constexpr std::string_view kDriver = "MasivaVerifica";
constexpr std::string_view kContext = "Verifica.GetResult";

// A row's position in kStates is the state number it describes, 0 to 6, so the driver indexes the
// table by Status.
struct StateRow {
  std::string_view name;
  std::string_view advice;
};

// What the caller should do in each state when the reply lists no package.
constexpr StateRow kStates[] = {
    {"Estado.Desconocido", "Verificar nuevamente"},
    {"Estado.Aceptada", "Verificar nuevamente mas tarde"},
    {"Estado.EnProceso", "Verificar nuevamente mas tarde"},
    {"Estado.Terminada", "Proceder a descarga de paquetes"},
    {"Estado.Error", "Verificar nuevamente mas tarde"},
    {"Estado.Rechazada", "Solicitud no arroja ningun resultado. No es necesario volver a verificar"},
    {"Estado.Vencida.Invalida", "Solicitud vencida o no encontrada. No es necesario volver a verificar"},
};

// No separator goes before the first identifier: {"A","B"} gives "A|B", and an empty list gives
// empty text.
std::string Joined(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) {
    if (!out.empty()) out += '|';
    out += id;
  }
  return out;
}

}  // namespace

std::string Verifica::BuildRequest(X509* cert, EVP_PKEY* key, std::string_view rfcSolicitante,
                                   std::string_view idSolicitud) {
  auto body = BuildSignedDataRequest(cert, key, "des:VerificaSolicitudDescarga", "des:solicitud",
                                     AttributeText("IdSolicitud", idSolicitud) +
                                         AttributeText("RfcSolicitante", rfcSolicitante),
                                     {});
  // A failed signing leaves Body as it was; only a built envelope replaces it.
  if (!body) return {};
  body_ = std::move(*body);
  return body_;
}

std::string Verifica::GetResult(const xml::Document& reply) {
  // Starting at -8 means a reply without the result element or its EstadoSolicitud attribute
  // reports no verification.
  status_ = kNoVerification;
  const xml::Node result = FindNodeByName(&reply, "VerificaSolicitudDescargaResult");
  if (!result) {
    log_.Log2(kContext, "Result.NotFound");
    return {};
  }
  log_.Log2(kContext, "Result.Found");
  const auto estado = result.GetAttribute("EstadoSolicitud");
  const auto codEstatus = result.GetAttribute("CodEstatus");
  const auto codigoEstado = result.GetAttribute("CodigoEstadoSolicitud");
  const auto numero = result.GetAttribute("NumeroCFDIs");
  if (!estado) {
    log_.Log2(kContext, result.Xml());
    return {};
  }
  estadoSolicitud_ = *estado;
  log_.Log3(kContext, "EstadoSolicitud", *estado);
  if (codEstatus) log_.Log3(kContext, "CodEstatus", *codEstatus);
  // The state is the leading number of EstadoSolicitud; the CFDI count is kept only for state 3.
  status_ = LeadingInteger(*estado);
  log_.Log3(kContext, "Estado", FormatNumber(status_, "%i"));
  if (numero && status_ == 3) {
    numeroCfdis_ = *numero;
    log_.Log3(kContext, "NumeroCFDIs", *numero);
  }
  // For state 0, a CodEstatus other than 5000 becomes the status; otherwise CodigoEstadoSolicitud
  // does, when present.
  if (status_ == 0) {
    if (codEstatus && *codEstatus != "5000") {
      log_.Log2(kContext, "Operacion.Verifica.Failed");
      status_ = LeadingInteger(*codEstatus);
    } else if (codigoEstado) {
      log_.Log2(kContext, "Operacion.Verifica.Passed");
      status_ = LeadingInteger(*codigoEstado);
    }
  }
  // Every IdsPaquetes element anywhere in the reply is taken, in document order.
  ForEachElement(reply, [&](const xml::Node& element) {
    if (element.Name() != "IdsPaquetes") return;
    const std::string id = element.Text();
    log_.Log3(kContext, "IdPaquete", id);
    idsPaquetes_.push_back(id);
  });
  const std::string count = FormatNumber(std::int32_t(idsPaquetes_.size()), "%i");
  log_.Log3(kContext, "Paquetes.Count", count);
  log_.Log2(kContext, result.Xml());
  // No packages gives "0", which is still non-empty, so the driver goes on to read the state.
  return count;
}

std::int32_t MasivaVerifica(MasivaSession& session, const std::string& usuario, const std::string& cerPath,
                            const std::string& keyPath, const std::string& password, const std::string& idSolicitud,
                            const std::string& resultFile, const std::string& mode) {
  Logger& log = session.log;
  DriverCredentials credentials;
  // Any non-zero code from the opening, which receives the arguments with kMasked in the
  // password's place, ends the driver.
  if (const std::int32_t code =
          MasivaDriverOpening(session, kDriver, {kDriver, usuario, cerPath, keyPath, kMasked, idSolicitud, resultFile, mode},
                              cerPath, keyPath, password, credentials))
    return code;
  Verifica& request = session.verifica;
  request.BuildRequest(credentials.cert.get(), credentials.key.get(), credentials.info.Rfc.Text(), idSolicitud);
  if (request.Send(credentials.authorization).empty()) {
    log.Log2(kDriver, "Paquetes.Empty");
    return kNoVerification;
  }
  if (request.IdsPaquetes().empty()) {
    const std::int32_t state = request.Status();
    // States outside 0 to 6 (a code put in by GetResult) come back as they are; state 0 logs its
    // advice but still returns -8.
    if (state < 0 || state > 6) return state;
    log.Log3(kDriver, kStates[state].name, kStates[state].advice);
    return state == 0 ? kNoVerification : state;
  }
  const ResultForm form = ChooseResultForm(session, kDriver, resultFile);
  const std::string paquetes = Joined(request.IdsPaquetes());
  log.Log4(kDriver, "Success", "idsolicitud", idSolicitud);
  log.Log4(kDriver, "Success", "paquetes", paquetes);
  // Skip reports success without writing a file.
  if (form == ResultForm::Skip) return 0;
  return WriteMasivaResultFile(session, kDriver, resultFile, form, {{"IDSOLICITUD", idSolicitud}, {"PAQUETES", paquetes}},
                               "FLNX_MasivaVerifica");
}

}  // namespace flnx::masiva
