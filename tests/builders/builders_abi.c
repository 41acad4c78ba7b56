/* A whole CFDI 4.0 comprobante built through the exports of libflnx.so, as a C caller builds it:
 * once through the narrow entries with Windows-1252 text ("Ñ", "á", ...) and once through the W
 * entries with the same text in UTF-16. Both give the same bytes; the document equals the
 * expected one under C14N (xmllint), validates against the SAT's cfdv40.xsd once the placeholder
 * TimbreFiscalDigital is taken out, and its log holds exactly the calls made, so replaying the
 * log as a script writes the same document again. */
#define _GNU_SOURCE
#include <sys/stat.h>
#include <unistd.h>

#include "abi_check.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "flnx/script.h"

/* Fifteen is the argument count of the longest call in the table, SetComprobanteInfo_cfdi40; a
   call with more would fit neither in this array nor in the wide build's buffers. */
#define MAX_ARGS 15

/* One export call, kept as narrow text; the wide build widens each argument before it dispatches
   the call. */
struct call {
  const char* op; /* trace name, also the export's name after "FLNX_" */
  /* n counts the used entries of a and must equal the number of arguments DISPATCH passes for op,
     since the wide path fills only the first n slots of its pointer array and the trace check
     joins exactly n arguments. */
  int n;
  const char* a[MAX_ARGS]; /* Windows-1252 */
};

#define UUID_A "5FB2822E-396D-4725-8521-CDC4BDD20CCF"
#define UUID_B "A39DA66B-52CA-49E3-879B-5C05185B0EF7"
#define UUID_C "0C6B3B22-4C1B-4A5B-9E5B-2B8D5F0A1C3E"
#define PEDIMENTO "21  47  3807  8003832"

/* Order matters: each Concepto tax, customs number, property account and third-party call attaches
   to the Concepto added last, AddCfdiRelacionado goes into the group added last, and check_trace
   expects the log lines in this same order. The " 2000.00 " SubTotal keeps its blanks, so the
   document gets the trimmed value while the log must still show the argument as given. */
static const struct call kCalls[] = {
    {"SetComprobanteInfo_cfdi40", 15,
     {"A", "1234", "2024-05-10T12:30:00", "99", "Contado", " 2000.00 ", "", "MXN", "", "2020.00",
      "I", "PPD", "20000", "", "01"}},
    {"SetEmisorInfo_cfdi40", 4, {"EKU9003173C9", "ESCUELA KEMPER URGATE", "601", ""}},
    {"SetReceptorInfo_cfdi40", 7,
     {"XAXX010101000", "PE\xD1" "A L\xD3PEZ MAR\xCD" "A \xE1ngel", "", "", "S01", "20000", "616"}},
    {"SetInformacionGlobal_cfdi40", 3, {"01", "05", "2024"}},
    {"AddCfdiRelacionados_cfdi40", 11, {"04", UUID_A, "", UUID_B, "", "", "", "", "", "", ""}},
    {"AddCfdiRelacionados_cfdi40", 11, {"07", "", "", "", "", "", "", "", "", "", ""}},
    {"AddCfdiRelacionado_cfdi40", 1, {UUID_C}},
    {"AddConcepto_cfdi40", 10,
     {"50201706", "CAF-01", "2", "H87", "Pieza", "Caf\xE9 org\xE1nico de Ca\xF1" "ada", "500.00",
      "1000.00", "", "02"}},
    {"AddConceptoTraslado", 5, {"1000.00", "002", "Tasa", "0.160000", "160.00"}},
    {"AddConceptoRetencion", 5, {"1000.00", "001", "Tasa", "0.100000", "100.00"}},
    {"AddConceptoCuentaPredial_cfdi40", 1, {"15956011002"}},
    {"AddConceptoInformacionAduanera", 1, {PEDIMENTO}},
    {"SetConceptoACuentaTerceros_cfdi40", 4,
     {"JUFA7608212V6", "ADRIANA JU\xC1REZ FERN\xC1NDEZ", "601", "29133"}},
    {"AddConcepto_cfdi40", 10,
     {"84111506", "", "1", "E48", "Servicio", "Servicio de facturaci\xF3n \xD1", "1000.00",
      "1000.00", "", "02"}},
    {"AddConceptoRetencion", 5, {"1000.00", "001", "Tasa", "0.100000", "100.00"}},
    {"AddConceptoTraslado", 5, {"1000.00", "002", "Tasa", "0.160000", "160.00"}},
    {"AddConceptoParte", 12,
     {"50201706", "", "1", "Pieza", "Parte \xE1", "100.00", "100.00", "", PEDIMENTO, "", "", ""}},
    {"AddTraslado_cfdi40", 5, {"002", "Tasa", "0.160000", "320.00", "2000.00"}},
    {"AddRetencion_cfdi40", 2, {"001", "200.00"}},
    {"SetImpuestosInfo_cfdi40", 2, {"320.00", "200.00"}},
};
/* Twenty entries; check_trace expects these plus the creation and the save line, 22 trace lines in
   all. */
#define CALL_COUNT (sizeof kCalls / sizeof kCalls[0])

/* The same dispatch for both forms: S is empty for the narrow entries and W for the wide ones. */
#define DISPATCH(S, a)                                                                          \
  if (!strcmp(op, "SetComprobanteInfo_cfdi40"))                                                 \
    FLNX_SetComprobanteInfo_cfdi40##S(doc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], \
                                      a[9], a[10], a[11], a[12], a[13], a[14]);                 \
  else if (!strcmp(op, "SetEmisorInfo_cfdi40"))                                                \
    FLNX_SetEmisorInfo_cfdi40##S(doc, a[0], a[1], a[2], a[3]);                                  \
  else if (!strcmp(op, "SetReceptorInfo_cfdi40"))                                              \
    FLNX_SetReceptorInfo_cfdi40##S(doc, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);             \
  else if (!strcmp(op, "SetInformacionGlobal_cfdi40"))                                         \
    FLNX_SetInformacionGlobal_cfdi40##S(doc, a[0], a[1], a[2]);                                 \
  else if (!strcmp(op, "AddCfdiRelacionados_cfdi40"))                                          \
    FLNX_AddCfdiRelacionados_cfdi40##S(doc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7],     \
                                       a[8], a[9], a[10]);                                      \
  else if (!strcmp(op, "AddCfdiRelacionado_cfdi40"))                                           \
    FLNX_AddCfdiRelacionado_cfdi40##S(doc, a[0]);                                               \
  else if (!strcmp(op, "AddConcepto_cfdi40"))                                                  \
    FLNX_AddConcepto_cfdi40##S(doc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]); \
  else if (!strcmp(op, "AddConceptoTraslado"))                                                 \
    FLNX_AddConceptoTraslado##S(doc, a[0], a[1], a[2], a[3], a[4]);                             \
  else if (!strcmp(op, "AddConceptoRetencion"))                                                \
    FLNX_AddConceptoRetencion##S(doc, a[0], a[1], a[2], a[3], a[4]);                            \
  else if (!strcmp(op, "AddConceptoCuentaPredial_cfdi40"))                                     \
    FLNX_AddConceptoCuentaPredial_cfdi40##S(doc, a[0]);                                         \
  else if (!strcmp(op, "AddConceptoInformacionAduanera"))                                      \
    FLNX_AddConceptoInformacionAduanera##S(doc, a[0]);                                          \
  else if (!strcmp(op, "SetConceptoACuentaTerceros_cfdi40"))                                   \
    FLNX_SetConceptoACuentaTerceros_cfdi40##S(doc, a[0], a[1], a[2], a[3]);                     \
  else if (!strcmp(op, "AddConceptoParte"))                                                    \
    FLNX_AddConceptoParte##S(doc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9],   \
                             a[10], a[11]);                                                     \
  else if (!strcmp(op, "AddTraslado_cfdi40"))                                                  \
    FLNX_AddTraslado_cfdi40##S(doc, a[0], a[1], a[2], a[3], a[4]);                              \
  else if (!strcmp(op, "AddRetencion_cfdi40"))                                                 \
    FLNX_AddRetencion_cfdi40##S(doc, a[0], a[1]);                                               \
  else if (!strcmp(op, "SetImpuestosInfo_cfdi40"))                                             \
    FLNX_SetImpuestosInfo_cfdi40##S(doc, a[0], a[1]);                                           \
  else                                                                                         \
    CHECK(!"a call of the table has no dispatch")

/* The macro uses the names doc and op, so both wrappers must keep those parameter names; with S
   empty the pasted names are the narrow exports, with W the wide ones. The final else tests a
   negated string literal, which is false, so an op absent from the chain is recorded as a failure. */
static void run_narrow(FLNX_HANDLE doc, const char* op, const char* const* a) { DISPATCH(, a); }
static void run_wide(FLNX_HANDLE doc, const char* op, const char16_t* const* a) { DISPATCH(W, a); }

/* Windows-1252 to UTF-16 for the text of the table (Latin-1 letters only). */
static void widen(const char* in, char16_t* out, size_t size) {
  /* i stops one short of size so the terminator always fits: with size 256 at most 255 code units
     are copied and longer text is cut. */
  size_t i = 0;
  for (; in[i] && i + 1 < size; ++i) {
    const unsigned char c = (unsigned char)in[i];
    /* Bytes 0x80 to 0x9F are where Windows-1252 departs from Latin-1, so the one-to-one copy below
       is only right outside that range; any other byte becomes the UTF-16 unit of the same value,
       e.g. 0xE9 becomes 0x00E9. */
    CHECK(c < 0x80 || c >= 0xA0);
    out[i] = c;
  }
  out[i] = 0;
}

static void build(int wide, const char* log, const char* xml) {
  size_t i;
  int k;
  /* Static, so the 15 by 256 units live outside the stack frame; each call's arguments overwrite
     those of the previous call, which holds because dispatch ends before the next widening. */
  static char16_t buffers[MAX_ARGS][256];
  const char16_t* wargs[MAX_ARGS];
  /* Each build has its own log, so the narrow one can be checked and replayed with no wide calls
     in it. */
  FLNX_HANDLE doc = FLNX_NewWithLog("4.0", log);
  CHECK(doc != NULL);
  for (i = 0; i < CALL_COUNT; ++i) {
    if (!wide) {
      run_narrow(doc, kCalls[i].op, kCalls[i].a);
      continue;
    }
    /* Only the n used arguments are widened; entries of wargs past n stay unset. */
    for (k = 0; k < kCalls[i].n; ++k) {
      widen(kCalls[i].a[k], buffers[k], 256);
      wargs[k] = buffers[k];
    }
    run_wide(doc, kCalls[i].op, wargs);
  }
  /* Both values are read after all calls: the first must be the text FLNX_OK, the second the Fecha
     given to the first call of the table. */
  CHECK_STR(FLNX_GetValue(doc, 1), "FLNX_OK");
  CHECK_STR(FLNX_GetValue(doc, 16), "2024-05-10T12:30:00");
  /* The wide build saves under the literal name wide.xml; main compares it with narrow.xml byte
     for byte. */
  if (wide)
    FLNX_SaveCurrentXMLW(doc, u"wide.xml");
  else
    FLNX_SaveCurrentXML(doc, xml);
  FLNX_Free(doc);
}

static int same_file(const char* a, const char* b) {
  size_t na = 0, nb = 0;
  char* x = abi_read_file(a, &na);
  char* y = abi_read_file(b, &nb);
  /* An unreadable file makes the result 0, so it never counts as a match. */
  int same = x && y && na == nb && memcmp(x, y, na) == 0;
  free(x);
  free(y);
  return same;
}

static int run(const char* command) {
  /* Prints the raw status from system(), not a decoded exit code, and returns it so callers
     compare it with zero. */
  int rc = system(command);
  if (rc != 0) fprintf(stderr, "command failed (%d): %s\n", rc, command);
  return rc;
}

/* The trace lines of the log are the calls of the table, between creation and saving. */
static void check_trace(const char* log) {
  /* Static for its 4096 line pointers; lines beyond that many are not looked at. */
  static char* lines[4096];
  char expected[2048];
  char* text = abi_read_file(log, NULL);
  size_t n, i, t = 0, call = 0;
  int bad_ends, k;
  CHECK(text != NULL);
  if (!text) return;
  /* The narrow log must hold no error marker anywhere, not only on trace lines. */
  CHECK(strstr(text, "|*|Error") == NULL);
  /* bad_ends counts lines not ended by CRLF and must stay zero. */
  n = abi_split_crlf(text, lines, 4096, &bad_ends);
  CHECK(bad_ends == 0);
  for (i = 0; i < n; ++i) {
    /* Only lines starting with |>| are calls; other log lines are passed over. */
    if (!abi_starts_with(lines[i], "|>|")) continue;
    /* t counts the trace lines seen: the first is the creation, the next CALL_COUNT are the table
       rows, and any after that must be the save. */
    if (t == 0) {
      CHECK_STR(lines[i], "|>|FLNX_NewWithLog|4.0|narrow.log|<|");
    } else if (call < CALL_COUNT) {
      /* For example, the SetInformacionGlobal_cfdi40 row must read
         |>|FLNX_SetInformacionGlobal_cfdi40|01|05|2024|<|; empty arguments stay as empty fields
         and each argument keeps the table's Windows-1252 bytes, blanks included. */
      snprintf(expected, sizeof expected, "|>|FLNX_%s", kCalls[call].op);
      for (k = 0; k < kCalls[call].n; ++k) {
        strcat(expected, "|");
        strcat(expected, kCalls[call].a[k]);
      }
      strcat(expected, "|<|");
      CHECK_STR(lines[i], expected);
      ++call;
    } else {
      CHECK_STR(lines[i], "|>|FLNX_SaveCurrentXML|narrow.xml|<|");
    }
    ++t;
  }
  /* Catches too few and too many trace lines. */
  CHECK(t == CALL_COUNT + 2);
  free(text);
}

/* The document without the placeholder stamp, which the CFDI schema cannot check. */
static void write_without_stamp(const char* in, const char* out) {
  char* text = abi_read_file(in, NULL);
  /* Takes the first stamp element and the first "/>" after it, so the stamp must be a self-closing
     element; the enclosing Complemento stays. */
  char* start = text ? strstr(text, "<tfd:TimbreFiscalDigital") : NULL;
  char* end = start ? strstr(start, "/>") : NULL;
  FILE* f;
  CHECK(end != NULL);
  if (!end) {
    free(text);
    return;
  }
  /* Shifts the tail, terminator included through the +1, over the span from the opening tag
     through the two characters of "/>". */
  memmove(start, end + 2, strlen(end + 2) + 1);
  f = fopen(out, "wb");
  CHECK(f != NULL);
  if (f) {
    fputs(text, f);
    fclose(f);
  }
  free(text);
}

int main(void) {
  char dir[] = "/tmp/flnx_builders_abi_XXXXXX";
  /* Every later path is relative, so the run happens inside a fresh directory; exit code 2 marks a
     setup failure, apart from check failures. */
  if (!mkdtemp(dir) || chdir(dir) != 0) return 2;

  build(0, "narrow.log", "narrow.xml");
  build(1, "wide.log", "wide.xml");
  /* The two builds must give the same bytes, so the narrow and wide entries store the same text. */
  CHECK(same_file("narrow.xml", "wide.xml"));

  /* Both sides go through canonical XML, so attribute order, quoting style and similar
     serialization choices do not count, only the content. */
  CHECK(run("xmllint --c14n narrow.xml > narrow.c14n") == 0);
  CHECK(run("xmllint --c14n '" FLNX_BUILDERS_DATA "/comprobante.xml' > expected.c14n") == 0);
  CHECK(same_file("narrow.c14n", "expected.c14n"));

  write_without_stamp("narrow.xml", "unstamped.xml");
  /* The catalog maps schema locations to the local copies under FLNX_SAT_DIR and --nonet forbids
     fetching, so validation runs offline. */
  CHECK(run("XML_CATALOG_FILES='" FLNX_SAT_DIR "/catalog.xml' xmllint --nonet --noout --schema '" FLNX_SAT_DIR
            "/www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd' unstamped.xml") == 0);

  /* Only the narrow log is checked; the expected creation and save lines name narrow.log and
     narrow.xml. */
  check_trace("narrow.log");

  /* The log replayed as a script, in a folder of its own, writes the same document. */
  CHECK(mkdir("replay", 0700) == 0);
  /* The script's save line writes narrow.xml relative to the current directory, so replaying in
     its own folder keeps the first document for the comparison below. */
  CHECK(run("cp narrow.log replay/script.txt") == 0);
  if (chdir("replay") == 0) {
    FLNX_ProcessFile("script.txt");
    /* Returns to the temporary directory so the relative path on the next check and the cleanup
       still resolve. */
    CHECK(chdir("..") == 0);
  }
  CHECK(same_file("narrow.xml", "replay/narrow.xml"));

  if (!abi_failures) {
    /* Room for the path plus the rm command, its quotes and the terminator. */
    char cmd[sizeof dir + 16];
    snprintf(cmd, sizeof cmd, "rm -rf '%s'", dir);
    /* Leaves the directory before removing it; a failed removal gives exit code 2. */
    if (chdir("/") == 0 && system(cmd) != 0) return 2;
  } else {
    fprintf(stderr, "files kept in %s\n", dir);
  }
  return abi_finish("builders_abi");
}
