/* A withholding document through the exports of libflnx.so, as a C caller uses them: the log a
 * new document starts with, its saved tree equal under C14N (xmllint) to the Retenciones 2.0 body
 * a new document holds, refused versions (result FLNX_ERROR_UNKVER, stamping FLNX_ERROR_FILLABORT),
 * and the release entries given null, released and crossed handles. */
#define _GNU_SOURCE
#include <sys/stat.h>
#include <unistd.h>

#include "abi_check.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "flnx/retenciones.h"
#include "flnx/stamping.h"

/* Working directory taken from argv[1]; every path the checks use is built under it by at(). */
static char work[4096];

/* Joins the working directory and a name into one of eight static buffers used in turn, so a
   result stays valid for the next seven calls and the ninth overwrites it. With work "/tmp/w",
   at("new.log") gives "/tmp/w/new.log". */
static const char* at(const char* name) {
  static char paths[8][4200];
  static int next = 0;
  char* p = paths[next++ % 8];
  snprintf(p, sizeof paths[0], "%s/%s", work, name);
  return p;
}

/* xmllint's canonical form of a file, or NULL. */
static char* canonical(const char* path) {
  char command[9000];
  const char* out = at("c14n.out");
  /* Every call writes the same c14n.out, so its text is read back before the next call overwrites
     it. */
  snprintf(command, sizeof command, "xmllint --nonet --c14n '%s' > '%s'", path, out);
  /* A nonzero status from the shell command yields NULL, which callers count as a failed check. */
  if (system(command) != 0) return NULL;
  return abi_read_file(out, NULL);
}

static void write_text(const char* path, const char* text) {
  FILE* f = fopen(path, "wb");
  fputs(text, f);
  fclose(f);
}

static void creation_log_and_saved_tree(void) {
  const char* log = at("new.log");
  char expected_trace[4400];
  char* lines[32];
  int bad_ends = 0;
  size_t n;
  char* text;
  char *saved, *wanted;
  FLNX_HANDLE h;

  /* Pre-filled so the check below can show that creating a document starts the log afresh instead
     of appending. */
  write_text(log, "an earlier log");
  h = FLNXRET_NewWithLog("2.0", log);
  CHECK(h != NULL);
  FLNXRET_SaveCurrentXML(h, at("new.xml"));
  text = abi_read_file(log, NULL);
  CHECK(text != NULL && strstr(text, "an earlier log") == NULL);
  /* bad_ends must stay zero, so the log's line endings are checked as CRLF. */
  n = abi_split_crlf(text, lines, 32, &bad_ends);
  CHECK(bad_ends == 0);
  CHECK(n >= 10);
  /* Guarded so a short log only fails the count check instead of reading past the lines found. */
  if (n >= 10) {
    CHECK_STR(lines[0], "|*|Instance|Base|*|");
    CHECK(abi_starts_with(lines[1], "|*|FLNXRET|"));
    CHECK(abi_starts_with(lines[2], "|*|CurrentDatetime|"));
    CHECK(abi_starts_with(lines[3], "|*|TickCount|Start|"));
    CHECK(abi_starts_with(lines[4], "|*|OS|"));
    CHECK(abi_starts_with(lines[5], "|*|Executable|"));
    CHECK(abi_starts_with(lines[6], "|*|Handler|"));
    CHECK_STR(lines[7], "|*|Instance|Workflow|*|");
    /* The trace echoes the call's name and arguments between |>| and |<|, here the version and the
       full log path. */
    snprintf(expected_trace, sizeof expected_trace, "|>|FLNXRET_NewWithLog|2.0|%s|<|", log);
    CHECK_STR(lines[8], expected_trace);
  }
  free(text);

  /* The bare body a new 2.0 document should hold; both files are compared after C14N, so attribute
     order and quoting do not matter. */
  write_text(at("wanted.xml"),
             "<retenciones:Retenciones xmlns:retenciones=\"http://www.sat.gob.mx/esquemas/retencionpago/2\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/2 "
             "http://www.sat.gob.mx/esquemas/retencionpago/2/retencionpagov2.xsd\" Version=\"2.0\">"
             "<retenciones:Emisor/><retenciones:Receptor/><retenciones:Periodo/><retenciones:Totales/>"
             "</retenciones:Retenciones>");
  saved = canonical(at("new.xml"));
  wanted = canonical(at("wanted.xml"));
  CHECK(saved != NULL && wanted != NULL);
  if (saved && wanted) CHECK_STR(saved, wanted);
  free(saved);
  free(wanted);
  Retenciones_Free_sc(h);
}

static void refused_versions(void) {
  /* Each differs from "2.0" only slightly, so the version must match exactly. */
  static const char* const versions[] = {"2.0 ", "", "2.00"};
  size_t i;
  for (i = 0; i < sizeof versions / sizeof versions[0]; ++i) {
    char message[256];
    char* text;
    const char* log = at("refused.log");
    /* A refused version still yields a handle; the refusal is read from its result slots. */
    FLNX_HANDLE h = FLNXRET_NewWithLog(versions[i], log);
    CHECK(h != NULL);
    CHECK_STR(FLNXRET_GetValue(h, 1), "FLNX_ERROR_UNKVER");
    CHECK_STR(FLNXRET_GetValue(h, 2), "Version no soportada en esta libreria");
    /* Builders after the refusal are still traced, and processing then aborts without creating the
       output file. */
    FLNXRET_SetRetencionesEmisor(h, "A", "B", "C");
    CHECK(FLNXRET_ProcesaDocumento(h, "c.cer", "c.key", "pwd", at("never.xml")) == FLNX_ERROR_FILLABORT);
    CHECK(access(at("never.xml"), F_OK) != 0);
    /* For the empty version the message ends in ": |*|"; each iteration reuses refused.log, which
       a new document starts afresh. */
    snprintf(message, sizeof message,
             "|*|Error.Abort|(FLNXRETNew) Operacion descartada. Version de Retenciones no soportada en esta "
             "libreria: %s|*|\r\n",
             versions[i]);
    text = abi_read_file(log, NULL);
    CHECK(text != NULL && strstr(text, message) != NULL);
    CHECK(text != NULL && strstr(text, "|>|FLNXRET_SetRetencionesEmisor|A|B|C|<|\r\n") != NULL);
    free(text);
    FLNXRET_FreeW(h);
  }
}

static void handles(void) {
  FLNX_HANDLE ret = Retenciones_NewWithLogW(u"2.0", u"");
  FLNX_HANDLE cfdi = FLNX_NewWithLog("4.0", "");
  FLNX_HANDLE released = FLNXRET_NewWithLog("2.0", "");
  /* Released here and again below; the later calls on it must not reach the freed document. */
  FLNXRET_Free(released);

  FLNXRET_Free(NULL);
  FLNXRET_FreeW(NULL);
  Retenciones_Free(NULL);
  /* A released handle is not a document any more. */
  FLNXRET_SetRetencionesEmisor(released, "A", "B", "C");
  FLNXRET_Free(released);
  /* A handle that is no longer registered reads back NULL instead of a result string. */
  CHECK(FLNXRET_GetValue(released, 1) == NULL);

  /* Each release entry turns away the other kind: both documents stay usable. */
  FLNX_Free(ret);
  FLNXRET_Free(cfdi);
  /* Both documents still take builders and report FLNX_OK after the crossed releases, so neither
     was freed. */
  FLNXRET_SetRetencionesEmisor(ret, "EKU9003173C9", "ESCUELA", "601");
  CHECK_STR(FLNXRET_GetValue(ret, 1), "FLNX_OK");
  FLNX_SetEmisorInfo_cfdi40(cfdi, "EKU9003173C9", "ESCUELA", "601", "");
  CHECK_STR(FLNX_GetValue(cfdi, 1), "FLNX_OK");
  /* A withholding builder on the CFDI document refuses it by version. */
  FLNXRET_SetRetencionesPeriodo(cfdi, "1", "12", "2024");
  /* The refusal aborts the CFDI document, so processing ends with FLNX_ERROR_FILLABORT. */
  CHECK(FLNX_ProcesaDocumento(cfdi, "c.cer", "c.key", "pwd", at("never.xml")) == FLNX_ERROR_FILLABORT);
  FLNX_Free(cfdi);
  Retenciones_Free(ret);
}

int main(int argc, char** argv) {
  /* Exactly one argument, the working directory; otherwise exit with 2 before any check runs. */
  if (argc != 2) return 2;
  snprintf(work, sizeof work, "%s", argv[1]);
  /* mkdir's result is ignored, so an existing directory is reused. */
  mkdir(work, 0700);
  creation_log_and_saved_tree();
  refused_versions();
  handles();
  return abi_finish("retenciones_abi");
}
