// The road a pool of threads takes through the narrow exports, one document per call: create the
// document with a memory-only log, fill it (Comprobante, Emisor, Receptor, one Concepto with its
// transfer, the document's taxes), save the cadena, release it; and the local one-shot calls
// (FirmaTexto, CalculaHash, ValidaCFDITimbrado without the registry). Shared by
// bench/thread_scaling and the multi-threaded test, which hold many threads' outputs against a
// single-threaded reference.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "flnx/services.h"
#include "flnx/stamping.h"

namespace flnx_road {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The SAT's test CSD, as a caller hands it to every call.
struct Csd {
  std::string cer, key, password, noCertificado, certificado;

  explicit Csd(const std::string& satDir)
      : cer(satDir + "/csd/EKU9003173C9-2023/EKU9003173C9.cer"),
        key(satDir + "/csd/EKU9003173C9-2023/EKU9003173C9.key"),
        password("12345678a"),
        noCertificado("30001000000500003416") {
    char* base64 = FLNX_CerTo64(cer.c_str());
    certificado = base64;
    std::free(base64);
  }
};

// Document `index` (its Folio and article differ per index), saved as folder/F<folio>.xml with
// its .cadena and .digest beside it. Returns the path given to FLNX_SaveCadena.
inline std::string SaveDocument(const Csd& csd, int index, const std::string& folder) {
  const std::string folio = std::to_string(1000 + index);
  const std::string sku = "ART-" + folio;
  const std::string description = "Art\xED" "culo n\xFA" "mero " + folio;  // Windows-1252
  const std::string path = folder + "/F" + folio + ".xml";
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
  FLNX_SetComprobanteInfo_cfdi40(h, "A", folio.c_str(), "2025-01-15T10:30:00", "03", "", "100.00", "", "MXN", "",
                                 "116.00", "I", "PUE", "42501", "", "01");
  FLNX_SetEmisorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "MASO451221PM4", "MARIA OLIVIA MARTINEZ SAGAZ", "", "", "G03", "80290", "612");
  FLNX_AddConcepto_cfdi40(h, "43232408", sku.c_str(), "1", "H87", "Pieza", description.c_str(), "100.00",
                          "100.00", "", "02");
  FLNX_AddConceptoTraslado(h, "100.00", "002", "Tasa", "0.160000", "16.00");
  FLNX_SetImpuestosInfo_cfdi40(h, "16.00", "");
  FLNX_AddTraslado_cfdi40(h, "002", "Tasa", "0.160000", "16.00", "100.00");
  FLNX_SaveCadena(h, path.c_str(), csd.noCertificado.c_str(), csd.certificado.c_str());
  FLNX_Free(h);
  return path;
}

// A text returned by a one-shot export, released as its header says.
inline std::string Take(char* text) {
  std::string out = text;
  std::free(text);
  return out;
}

inline std::string FirmaTexto(const Csd& csd, const std::string& text) {
  return Take(FLNX_FirmaTexto(text.c_str(), csd.cer.c_str(), csd.key.c_str(), csd.password.c_str(), "SHA256", ""));
}

inline std::string CalculaHash(const std::string& text) { return Take(FLNX_CalculaHash(text.c_str(), "SHA256", "")); }

// A stamped CFDI given as its text, without the PAC certificate or the SAT's registry.
inline int ValidaCFDITimbrado(const std::string& xml) { return FLNX_ValidaCFDITimbrado(xml.c_str(), "", "", 0); }

}  // namespace flnx_road
