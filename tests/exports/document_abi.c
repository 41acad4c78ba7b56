/* The document exports as a C caller sees them, through libflnx.so and the installed headers:
 * the log a document writes from creation to release, result values and their lifetimes, the
 * result files and the refused version. */
#define _GNU_SOURCE
#include <limits.h>
#include <stdint.h>
#include <unistd.h>

#include "abi_check.h"
#include "flnx/document.h"

/* The 21 result keys in the order the log dumps them, between RESULTADOS BEGIN and END. */
static const char* const kDumpKeys[] = {
    "DESCERROR", "ERROR", "CSDNUMBER", "SELLO", "CADENA", "SATCSDNUMBER", "SATSELLO",
    "SATCADENA", "SATUUID", "SATFECHA", "SATRFCPROVCERTIF", "SATLEYENDA", "CSDINI", "CSDFIN",
    "SNID", "DISP", "DLLVERSION", "FECHAXML", "WARN", "PAC", "REVISION"};

/* Accepts an optional leading minus followed by at least one digit; an empty string or a bare
   minus fails. */
static int is_digits(const char* s) {
  if (*s == '-') ++s;
  if (!*s) return 0;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return 0;
  return 1;
}

static void check_document_log(void) {
  char exe[PATH_MAX] = {0};
  char handler[64];
  char* lines[64];
  char* text;
  size_t n, i;
  int bad_ends;
  const char* value;
  /* The log file name is relative, so it is created in the temporary directory that main changed
     into. */
  FLNX_HANDLE doc = FLNX_NewWithLog("4.0", "doc.log");
  CHECK(doc != NULL);
  CHECK_STR(FLNX_GetValue(doc, 1), "FLNX_OK");
  CHECK_STR(FLNX_GetValue(doc, 15), "flnx250215v2.0.0.2");
  CHECK_STR(FLNX_GetValue(doc, 19), "x64");
  /* Value 9 is NULL on a fresh document, not an empty string. */
  CHECK(FLNX_GetValue(doc, 9) == NULL);
  /* The Handler log line shows the handle's address as 16 uppercase hexadecimal digits. */
  snprintf(handler, sizeof handler, "|*|Handler|%016llX|*|",
           (unsigned long long)(uintptr_t)doc);
  FLNX_Free(doc);

  text = abi_read_file("doc.log", NULL);
  CHECK(text != NULL);
  if (!text) return;
  n = abi_split_crlf(text, lines, 64, &bad_ends);
  CHECK(bad_ends == 0);
  /* 36 lines: twelve from creation to release (indices 0 to 11), BEGIN at 12, the 21 keys at 13 to
     33, END at 34 and the closing TickCount at 35. */
  CHECK(n == 36);
  if (n != 36) {
    free(text);
    return;
  }
  CHECK_STR(lines[0], "|*|Instance|Base|*|");
  CHECK_STR(lines[1], "|*|FLNX|flnx250215v2.0.0.2 Plataforma: x64 (409600B)|*|");
  /* The prefix "|*|CurrentDatetime|" has 19 characters, so the value and the closing "|*|" must
     take exactly 22 more. */
  CHECK(abi_starts_with(lines[2], "|*|CurrentDatetime|") && strlen(lines[2]) == 19 + 22);
  CHECK(abi_starts_with(lines[3], "|*|TickCount|Start|"));
  CHECK(abi_starts_with(lines[4], "|*|OS|") && strlen(lines[4]) > 9);
  if (readlink("/proc/self/exe", exe, sizeof exe - 1) > 0) {
    char expected[PATH_MAX + 32];
    snprintf(expected, sizeof expected, "|*|Executable|%s|*|", exe);
    CHECK_STR(lines[5], expected);
  }
  CHECK_STR(lines[6], handler);
  CHECK_STR(lines[7], "|*|Instance|Workflow|*|");
  CHECK_STR(lines[8], "|>|FLNX_NewWithLog|4.0|doc.log|<|");
  CHECK_STR(lines[9], "|*|Instance|Loaded|*|");
  CHECK_STR(lines[10], "|*|Free|Workflow|*|");
  CHECK_STR(lines[11], "|*|Free|Base|*|");
  CHECK_STR(lines[12], "|*|RESULTADOS|BEGIN|*|");
  for (i = 0; i < 21; ++i) {
    char prefix[64];
    snprintf(prefix, sizeof prefix, "|*|RESULT_GET_%s|", kDumpKeys[i]);
    CHECK(abi_starts_with(lines[13 + i], prefix));
  }
  CHECK_STR(lines[13], "|*|RESULT_GET_DESCERROR|FLNX_OK|*|");
  /* Index 29 is 13 plus DLLVERSION's position 16 in kDumpKeys, and index 33 is 13 plus REVISION's
     position 20. */
  CHECK_STR(lines[29], "|*|RESULT_GET_DLLVERSION|flnx250215v2.0.0.2|*|");
  CHECK_STR(lines[33], "|*|RESULT_GET_REVISION|x64|*|");
  CHECK_STR(lines[34], "|*|RESULTADOS|END|*|");
  CHECK(abi_starts_with(lines[35], "|*|TickCount|End|"));
  value = lines[35] + strlen("|*|TickCount|End|");
  {
    char digits[32] = {0};
    size_t len = strlen(value);
    /* Strips the trailing "|*|" (3 characters). The bound keeps at most 31 characters, so they fit
       in digits together with its terminating zero. */
    CHECK(len > 3 && len < sizeof digits + 3);
    if (len > 3 && len < sizeof digits + 3) {
      memcpy(digits, value, len - 3);
      CHECK(is_digits(digits));
    }
  }
  free(text);
}

static void check_refused_version_and_values(void) {
  const char* first;
  const char* status;
  const char16_t* wide;
  /* FLNX_New gives a handle even for an unsupported version. Its log goes to NEWNAME.log and is
     traced as a NewWithLog call. */
  FLNX_HANDLE doc = FLNX_New("3.3");
  CHECK(doc != NULL);
  CHECK_STR(FLNX_GetValue(doc, 1), "FLNX_ERROR_UNKVER");
  status = FLNX_GetValue(doc, 2);
  CHECK_STR(status, "Version no soportada en esta libreria");
  /* Repeated calls, and the Folionix and FLNXRET aliases, return the very same pointer. The result
     text stays valid after later calls on the same document. */
  CHECK(FLNX_GetValue(doc, 2) == status);
  CHECK(Folionix_GetValue(doc, 2) == status);
  CHECK(FLNXRET_GetValue_sc(doc, 2) == status);
  CHECK_STR(FLNX_GetValue(doc, 15), "flnx250215v2.0.0.2");
  CHECK(FLNX_GetValue(doc, 9) == NULL);
  /* Index 22 and index 0 both give "UNK", while 98 gives an empty string. */
  CHECK_STR(FLNX_GetValue(doc, 22), "UNK");
  CHECK_STR(FLNX_GetValue(doc, 0), "UNK");
  CHECK_STR(FLNX_GetValue(doc, 98), "");
  first = FLNX_GetValue(doc, 1);
  CHECK_STR(first, "FLNX_ERROR_UNKVER");
  wide = FLNX_GetValueW(doc, 15);
  /* The wide value has the same 18 characters as the narrow version string, with the terminator at
     index 18, and it is also returned from a stable buffer. */
  CHECK(wide != NULL && wide[0] == u'f' && wide[17] == u'2' && wide[18] == 0);
  CHECK(FLNX_GetValueW(doc, 15) == wide);
  CHECK(FLNX_GetValueW(doc, 9) == NULL);

  /* The third argument picks the form: 1 writes an ini file, 0 writes fixed-width lines, and 2
     writes no file at all, as the access check below shows. */
  FLNX_GetValues(doc, "values.ini", 1);
  FLNX_GetValues(doc, "values.txt", 0);
  FLNX_GetValueInFile(doc, 1, "value1.txt");
  FLNX_GetValuesW(doc, u"values2.ini", 2);
  FLNX_Free(doc);

  {
    char* lines[40];
    int bad_ends;
    char* ini = abi_read_file("values.ini", NULL);
    size_t n;
    CHECK(ini != NULL);
    if (ini) {
      n = abi_split_crlf(ini, lines, 40, &bad_ends);
      /* One section header plus 21 keys. The ini uses its own key order, with SATLEYENDA last. */
      CHECK(n == 22 && bad_ends == 0);
      if (n == 22) {
        CHECK_STR(lines[0], "[FLNX]");
        CHECK_STR(lines[1], "DESCERROR = FLNX_ERROR_UNKVER");
        CHECK_STR(lines[2], "ERROR = Version no soportada en esta libreria");
        CHECK_STR(lines[3], "CSDNUMBER = ");
        CHECK_STR(lines[15], "DLLVERSION = flnx250215v2.0.0.2");
        CHECK_STR(lines[19], "REVISION = x64");
        CHECK_STR(lines[21], "SATLEYENDA = ");
      }
      free(ini);
    }
  }
  {
    char* lines[40];
    int bad_ends;
    char* fixed = abi_read_file("values.txt", NULL);
    size_t n;
    CHECK(fixed != NULL);
    if (fixed) {
      n = abi_split_crlf(fixed, lines, 40, &bad_ends);
      CHECK(n == 21 && bad_ends == 0);
      if (n == 21) {
        /* Each label carries the GetValue index in brackets, so line i holds index i + 1. Labels
           are padded to 38 characters, which puts the 18-character version at 56. */
        CHECK_STR(lines[0], "RETENCIONES_GET_DESCERROR[1]:         FLNX_ERROR_UNKVER");
        CHECK_STR(lines[12], "RETENCIONES_GET_SNID[13]:             ");
        CHECK_STR(lines[14], "RETENCIONES_GET_DLLVERSION[15]:       flnx250215v2.0.0.2");
        CHECK(strlen(lines[14]) == 38 + 18);
      }
      free(fixed);
    }
  }
  {
    size_t size = 0;
    char* v = abi_read_file("value1.txt", &size);
    /* The single value is written with no line end: 17 bytes, exactly the length of
       "FLNX_ERROR_UNKVER". */
    CHECK(v != NULL && size == 17 && strcmp(v, "FLNX_ERROR_UNKVER") == 0);
    free(v);
  }
  CHECK(access("values2.ini", F_OK) != 0);
  {
    char* log = abi_read_file("NEWNAME.log", NULL);
    CHECK(log != NULL);
    if (log) {
      CHECK(strstr(log, "|>|FLNX_NewWithLog|3.3|NEWNAME.log|<|\r\n") != NULL);
      CHECK(strstr(log,
                    "|*|Error.Abort|(FLNXNew) Operacion descartada. Version CFDI no soportada en "
                    "esta libreria: 3.3|*|\r\n") != NULL);
      /* A refused version never reaches the Loaded state, yet later GetValues calls are still
         traced and the result dump is still written. */
      CHECK(strstr(log, "Instance|Loaded") == NULL);
      CHECK(strstr(log, "|>|FLNX_GetValues|values.ini|1|<|\r\n") != NULL);
      CHECK(strstr(log, "|>|FLNX_GetValueInFile|1|value1.txt|<|\r\n") != NULL);
      CHECK(strstr(log, "|>|FLNX_GetValues|values2.ini|2|<|\r\n") != NULL);
      CHECK(strstr(log, "|*|RESULT_GET_DESCERROR|FLNX_ERROR_UNKVER|*|\r\n") != NULL);
      free(log);
    }
  }
}

/* Both forms of the file under canonical XML: equal to the expected comprobante. */
static int same_canonical_xml(const char* path, const char* expected) {
  char cmd[2 * PATH_MAX + 64];
  /* Both files pass through canonical XML before cmp, so differences in attribute order or
     formatting do not count. */
  snprintf(cmd, sizeof cmd, "xmllint --c14n '%s' > actual.c14n && xmllint --c14n '%s' > expected.c14n"
           " && cmp -s actual.c14n expected.c14n", path, expected);
  return system(cmd) == 0;
}

static void check_save_current_xml(void) {
  char* saved;
  FLNX_HANDLE doc = FLNX_NewWithLog("4.0", "");
  /* The user data must not appear in the saved file. */
  FLNX_SetUserInfo(doc, "usuario", "demo");
  FLNX_SaveCurrentXML(doc, "new.xml");
  FLNX_SaveCurrentXMLW(doc, u"newW.xml");
  Folionix_SetSelvanixInfo_sc(doc, "", "");
  FLNX_Free(doc);
  saved = abi_read_file("new.xml", NULL);
  CHECK(saved != NULL && abi_starts_with(saved, "<cfdi:Comprobante "));
  CHECK(saved != NULL && strstr(saved, "usuario") == NULL);
  free(saved);
  CHECK(same_canonical_xml("new.xml", FLNX_EXPECTED_DIR "/new_cfdi40.xml"));
  CHECK(same_canonical_xml("newW.xml", FLNX_EXPECTED_DIR "/new_cfdi40.xml"));
}

/* A narrow argument is Windows-1252, a wide one UTF-16: the same name reaches the file system as
 * UTF-8 and the log file as Windows-1252 either way. */
static void check_text_forms(void) {
  char* log;
  FLNX_Free(FLNX_NewWithLog("4.0", "Pe\xF1" "a.log"));
  FLNX_Free(FLNX_NewWithLogW(u"4.0", u"Peña-W.log"));
  log = abi_read_file("Peña.log", NULL);
  /* The literal is split after \xF1 because a hex escape would otherwise take the following letter
     as another hex digit. The file is read back under its UTF-8 spelling. */
  CHECK(log != NULL && strstr(log, "|>|FLNX_NewWithLog|4.0|Pe\xF1" "a.log|<|\r\n") != NULL);
  free(log);
  log = abi_read_file("Peña-W.log", NULL);
  CHECK(log != NULL && strstr(log, "|>|FLNX_NewWithLog|4.0|Pe\xF1" "a-W.log|<|\r\n") != NULL);
  free(log);
}

static void check_null_handles(void) {
  /* Null handles are accepted by every call here. The getters return NULL, and GetValues creates
     no file. */
  FLNX_Free(NULL);
  Folionix_FreeW(NULL);
  CHECK(FLNX_GetValue(NULL, 1) == NULL);
  CHECK(FLNX_GetValueW(NULL, 15) == NULL);
  FLNX_GetValues(NULL, "never.ini", 1);
  CHECK(access("never.ini", F_OK) != 0);
}

int main(void) {
  char dir[] = "/tmp/flnx_document_abi_XXXXXX";
  /* Every relative file the checks create lands in a fresh temporary directory. A setup failure
     returns 2, to tell it apart from a failed check, which returns 1. */
  if (!mkdtemp(dir) || chdir(dir) != 0) return 2;
  check_document_log();
  check_refused_version_and_values();
  check_save_current_xml();
  check_text_forms();
  check_null_handles();
  /* The directory is removed only when every check passed, so the files of a failing run stay for
     inspection. */
  if (!abi_failures) {
    char cmd[sizeof dir + 16];
    snprintf(cmd, sizeof cmd, "rm -rf '%s'", dir);
    if (chdir("/") == 0 && system(cmd) != 0) return 2;
  }
  return abi_finish("document_abi");
}
