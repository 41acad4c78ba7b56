// The road a pool of threads takes through the narrow exports, one document per call: create the
// document with a memory-only log, fill it (Comprobante, Emisor, Receptor, one Concepto with its
// transfer, the document's taxes), save the cadena, release it; and the local one-shot calls
// (FirmaTexto, CalculaHash, ValidaCFDITimbrado without the registry). Shared by
// bench/thread_scaling and the multi-threaded test, which hold many threads' outputs against a
// single-threaded reference.
#pragma once

#include <cstdio>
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

// A CFDI 4.0 invoice as a caller fills it through the narrow exports, in Windows-1252 text:
// `conceptos` Conceptos of 100.00 each with 16% VAT transferred and, when `withheld`, 1% ISR
// withheld, and the document's taxes.
inline void FillInvoice(FLNX_HANDLE h, const std::string& folio, int conceptos, bool withheld) {
  const auto money = [](int cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", cents / 100, cents % 100);
    return std::string(text);
  };
  const int n = conceptos;
  FLNX_SetComprobanteInfo_cfdi40(h, "A", folio.c_str(), "2025-01-15T10:30:00", "03", "", money(10000 * n).c_str(), "",
                                 "MXN", "", money(11600 * n - (withheld ? 100 * n : 0)).c_str(), "I", "PUE", "42501",
                                 "", "01");
  FLNX_SetEmisorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "MASO451221PM4", "MARIA OLIVIA MARTINEZ SAGAZ", "", "", "G03", "80290", "612");
  for (int i = 0; i < n; ++i) {
    const std::string sku = "ART-" + std::to_string(100 + i);
    const std::string description = "Art\xED" "culo de prueba n\xFA" "mero " + std::to_string(i);
    FLNX_AddConcepto_cfdi40(h, "43232408", sku.c_str(), "1", "H87", "Pieza", description.c_str(), "100.00",
                            "100.00", "", "02");
    FLNX_AddConceptoTraslado(h, "100.00", "002", "Tasa", "0.160000", "16.00");
    if (withheld) FLNX_AddConceptoRetencion(h, "100.00", "001", "Tasa", "0.010000", "1.00");
  }
  FLNX_SetImpuestosInfo_cfdi40(h, money(1600 * n).c_str(), withheld ? money(100 * n).c_str() : "");
  if (withheld) FLNX_AddRetencion_cfdi40(h, "001", money(100 * n).c_str());
  FLNX_AddTraslado_cfdi40(h, "002", "Tasa", "0.160000", money(1600 * n).c_str(), money(10000 * n).c_str());
}

// Document `index` (its Folio differs per index), saved as folder/F<folio>.xml with its .cadena
// and .digest beside it. Returns the path given to FLNX_SaveCadena.
inline std::string SaveDocument(const Csd& csd, int index, const std::string& folder) {
  const std::string folio = std::to_string(1000 + index);
  const std::string path = folder + "/F" + folio + ".xml";
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
  FillInvoice(h, folio, 1, false);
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
