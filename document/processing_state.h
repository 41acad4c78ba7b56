// The results block of a document: what the filling, the stamping run and the PAC left behind.
// Every text starts absent; the result values by index read these fields.
#pragma once

#include <array>
#include <cstdint>

#include "document/result_text.h"
#include "foundation/build_identity.h"

namespace flnx::timbrado {

inline constexpr const char* kBuildTag = flnx::kBuildTag.data();
inline constexpr const char* kPlatform = flnx::kPlatformName.data();

struct ProcessingState {
  bool DemoMode = false;
  bool Aborted = false;
  ResultText AbortText;
  std::array<std::uint8_t, 32> CadenaDigest{};  // SHA-256 of the UTF-8 cadena original
  ResultText CadenaOriginal;
  ResultText Sello;
  ResultText ValueScratch;  // what GetValue answers for index 1 and for an index without a value
  ResultText StatusText;
  ResultText Fecha;
  ResultText EmisorRfc;
  ResultText PacUser;
  ResultText PacName;
  ResultText PacWarn;
  ResultText PacId;
  ResultText PacCbb;
  ResultText PacModo;
  ResultText PacDisp;
  ResultText Platform;
  ResultText Version;
  ResultText SoapRequest;
  ResultText SoapResponse;
  std::int32_t ResultCode = 0;
  ResultText DllPath;
  ResultText DllVersion;
  ResultText Uuid;
  ResultText NoCertificadoSAT;
  ResultText CadenaTfd;
  ResultText SelloSAT;
  ResultText FechaTimbrado;
  ResultText RfcProvCertif;
  ResultText Leyenda;
};

}  // namespace flnx::timbrado
