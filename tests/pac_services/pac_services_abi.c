/* Every entry point of the PAC services and the stamped-document check through libflnx.so, as a
 * C host calls them: FLNX_ and Folionix_, narrow and W, plain and SSL. Each reaches its operation
 * (its input line in the log), with its brand (the Client line) and its transport (the Protocol
 * line; HTTPS always for the requests that carry a private key). Nothing listens at the service
 * host, so the calls that get as far as the network end with their no-answer result.
 * Arguments: a folder for the logs. */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdlib.h>
#include <uchar.h>

#include "../exports/abi_check.h"
#include "flnx/flnx.h"

static const char* dir;
static const char* sample = FLNX_SAT_DIR "/samples/cfdi40/cfdi40-testpac-2025.xml";

static char* log_path(const char* name, int form) {
  static char path[4096];
  snprintf(path, sizeof path, "%s/%s.%d.log", dir, name, form);
  return path;
}

/* A UTF-16 copy of an ASCII text, in one of 16 buffers used in turn (enough for one call). */
static char16_t* W(const char* ascii) {
  static char16_t buffers[16][4096];
  static int next = 0;
  char16_t* buffer = buffers[next++ % 16];
  size_t i = 0;
  for (; ascii[i]; ++i) buffer[i] = (char16_t)(unsigned char)ascii[i];
  buffer[i] = 0;
  return buffer;
}

/* The log holds the line. */
static int log_has(const char* path, const char* line) {
  char* text = abi_read_file(path, NULL);
  int found = text && strstr(text, line) != NULL;
  free(text);
  return found;
}

/* Form bits: 1 Folionix_, 2 W, 4 SSL. */
static void check_log(const char* name, int form, int https) {
  const char* path = log_path(name, form);
  char input[256];
  snprintf(input, sizeof input, "|*|FLNX|%s|", name);
  CHECK(log_has(path, (form & 1) ? "|*|FLNX|Client|Legacy|*|" : "|*|FLNX|Client|ProUpgraded|*|"));
  CHECK(log_has(path, https ? "|*|FLNX|Protocol|HTTPS|*|" : "|*|FLNX|Protocol|HTTP|*|"));
  if (!log_has(path, input)) {
    fprintf(stderr, "%s form %d: no input line\n", name, form);
    ++abi_failures;
  }
}

/* The eight entries of an operation: the same arguments, narrow or widened. */
#define EVERY_FORM(name, expected, forced, NARROW_ARGS, WIDE_ARGS)                  \
  for (int form = 0; form < 8; ++form) {                                            \
    const char* log = log_path(#name, form);                                        \
    int32_t r = 0;                                                                  \
    switch (form) {                                                                 \
      case 0: r = FLNX_##name NARROW_ARGS; break;                                   \
      case 1: r = Folionix_##name##_sc NARROW_ARGS; break;                          \
      case 2: r = FLNX_##name##W WIDE_ARGS; break;                                  \
      case 3: r = Folionix_##name##W WIDE_ARGS; break;                              \
      case 4: r = FLNX_##name##SSL_sc NARROW_ARGS; break;                           \
      case 5: r = Folionix_##name##SSL NARROW_ARGS; break;                          \
      case 6: r = FLNX_##name##SSLW WIDE_ARGS; break;                               \
      default: r = Folionix_##name##SSLW WIDE_ARGS; break;                          \
    }                                                                               \
    if (r != (expected)) {                                                          \
      fprintf(stderr, "%s form %d: %d, expected %d\n", #name, form, r, (expected)); \
      ++abi_failures;                                                               \
    }                                                                               \
    check_log(#name, form, (forced) || (form & 4));                                 \
  }

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  dir = argv[1];
  setenv("FLNX_SERVICE_HOST", "127.0.0.1:9", 1);

  /* A certificate that is not there: refused before anything is sent. */
  EVERY_FORM(AceptaCancelacion, -3, 1, ("u", "AAA010101AAA", "U", "none.cer", "none.key", "p", "", log, ""),
             (W("u"), W("AAA010101AAA"), W("U"), W("none.cer"), W("none.key"), W("p"), W(""), W(log), W("")))
  EVERY_FORM(RechazaCancelacion, -3, 1, ("u", "AAA010101AAA", "U", "none.cer", "none.key", "p", "", log, ""),
             (W("u"), W("AAA010101AAA"), W("U"), W("none.cer"), W("none.key"), W("p"), W(""), W(log), W("")))
  EVERY_FORM(CancelaCFDI2022, -3, 1, ("u", "AAA010101AAA", "02", "U", "", "none.cer", "none.key", "p", "", "", log),
             (W("u"), W("AAA010101AAA"), W("02"), W("U"), W(""), W("none.cer"), W("none.key"), W("p"), W(""), W(""),
              W(log)))
  EVERY_FORM(CancelaRetencion2022, -3, 1,
             ("u", "AAA010101AAA", "02", "U", "", "none.cer", "none.key", "p", "", "", log),
             (W("u"), W("AAA010101AAA"), W("02"), W("U"), W(""), W("none.cer"), W("none.key"), W("p"), W(""), W(""),
              W(log)))
  EVERY_FORM(GetRelacionados, -3, 1, ("u", "AAA010101AAA", "U", "none.cer", "none.key", "p", "", log, ""),
             (W("u"), W("AAA010101AAA"), W("U"), W("none.cer"), W("none.key"), W("p"), W(""), W(log), W("")))
  /* No answer from the service host. */
  EVERY_FORM(ConsultaCancelacionesPendientes, -3, 0, ("u", "AAA010101AAA", "", log, ""),
             (W("u"), W("AAA010101AAA"), W(""), W(log), W("")))
  EVERY_FORM(RecuperaAcuseCancelacion, -1, 0, ("u", "AAA010101AAA", "U", "", "", log, ""),
             (W("u"), W("AAA010101AAA"), W("U"), W(""), W(""), W(log), W("")))
  EVERY_FORM(GetStatusCFDI, -3, 0, ("u", "AAA010101AAA", "XAXX010101000", "1.00", "U", "", log, ""),
             (W("u"), W("AAA010101AAA"), W("XAXX010101000"), W("1.00"), W("U"), W(""), W(log), W("")))
  EVERY_FORM(ConsultaEstadoCFDI, 1, 0, ("AAA010101AAA", "XAXX010101000", "1.00", "U", log),
             (W("AAA010101AAA"), W("XAXX010101000"), W("1.00"), W("U"), W(log)))
  EVERY_FORM(RecuperaCFDI, -3, 0, ("u", "AAA010101AAA", "U", 2024, "", log, ""),
             (W("u"), W("AAA010101AAA"), W("U"), 2024, W(""), W(log), W("")))
  /* Refused locally: no such counter, no such date. */
  EVERY_FORM(ConsultaSaldos, -1, 0, ("u", "AAA010101AAA", 0, log), (W("u"), W("AAA010101AAA"), 0, W(log)))
  EVERY_FORM(RecuperaMetadataBasica, -1, 0,
             ("u", "AAA010101AAA", "2023-02-29T00:00:00", "2023-03-01T00:00:00", "c", "k", "p", "", log, ""),
             (W("u"), W("AAA010101AAA"), W("2023-02-29T00:00:00"), W("2023-03-01T00:00:00"), W("c"), W("k"), W("p"),
              W(""), W(log), W("")))
  /* A real stamped document, checked offline. */
  EVERY_FORM(ValidaCFDITimbrado, 0, 0, (sample, log, "", 0), (W(sample), W(log), W(""), 0))

  /* NULL texts read as empty ones. */
  CHECK(FLNX_ConsultaSaldos(NULL, NULL, 4, NULL) == -1);
  CHECK(FLNX_ValidaCFDITimbrado(NULL, NULL, NULL, 0) == -3);
  return abi_failures == 0 ? 0 : 1;
}
