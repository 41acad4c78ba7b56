/* The account-management and taxpayer-data exports as a C caller sees them, through libflnx.so
 * and its header. The test that runs this program (exports_abi_test.cpp) starts the HTTPS
 * stand-in, names it in FLNX_SERVICE_HOST and reads back the requests that arrived, in the order
 * made here:
 *   management_abi LOGDIR CER KEY PASSWORD
 * 1. each of the seven management operations four times: FLNX_ narrow, Folionix_ "_sc",
 *    FLNX_ W and Folionix_ W, with the values of the table in management_operations_test.cpp;
 * 2. FLNX_ApiEmisorAdd with every text NULL;
 * 3. each of the eight lookup and validation names, narrow (or "_sc") and W;
 * 4. FLNX_MicroValidaDatosFiscalesSSLW with a wrong key password, which sends nothing.
 * Logs and result files go to LOGDIR. Exit status 0 when every call returned what it should. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <uchar.h>

#include "flnx/management.h"

/* Counts every mismatch seen by expect so that the calls keep running after a failure and one run
   reports every wrong export on stderr; main turns any nonzero count into exit status 1. */
static int failures = 0;
static const char* logDir;

/* The int32_t results are cast to int for %d, because int32_t need not be the type that %d
   expects. */
static void expect(const char* what, int32_t got, int32_t want) {
  if (got != want) {
    fprintf(stderr, "%s: returned %d, expected %d\n", what, (int)got, (int)want);
    ++failures;
  }
}

/* Widens byte by byte: each byte, read as unsigned char, becomes the UTF-16 unit of the same
   value, so 0xD1 becomes U+00D1 and not a sign-extended unit; the loop runs to i <= n so the
   terminating NUL is copied too. The check is n >= room because the NUL needs a slot, so "ab" with
   room 3 fits and with room 2 exits with status 3. */
static char16_t* wideCopy(const char* latin1, char16_t* w, size_t room) {
  size_t n = strlen(latin1), i;
  if (n >= room) exit(3);
  for (i = 0; i <= n; ++i) w[i] = (char16_t)(unsigned char)latin1[i];
  return w;
}

/* Each path call takes a fresh slot, so every pointer handed to an export stays valid until the
   program ends; the calls below use 62 of the 96 slots (28 management logs, 32 lookup files and
   logs, 2 for the refused call). */
static char paths[96][4096];
/* Parallel to paths by index: wpath widens into the slot that path has just filled. */
static char16_t widePaths[96][4096];
static int used = 0;
/* LOGDIR/name.suffix, kept until the program ends. */
static const char* path(const char* name, const char* suffix) {
  /* Exits with status 3 rather than reuse a slot whose pointer an earlier call may still hold. */
  if (used == 96) exit(3);
  /* For name "EmisorAdd" and suffix "0.log" this gives LOGDIR/EmisorAdd.0.log, the name the test
     builds as c.name + ".0.log". */
  snprintf(paths[used], sizeof paths[used], "%s/%s.%s", logDir, name, suffix);
  return paths[used++];
}
/* path has already advanced used, so used - 1 is the slot it just wrote; the narrow copy stays in
   paths as well. */
static const char16_t* wpath(const char* name, const char* suffix) {
  const char* narrow = path(name, suffix);
  return wideCopy(narrow, widePaths[used - 1], 4096);
}

/* Windows-1252 narrow values and their UTF-16 twins. */
#define KEY "S3cr3tApiKey"
/* The user and RFC mix characters that have a meaning in a URL (&, /, ?, # and a dot pair) with Ñ
   and ñ, and every form must send the same target and body that the test compares against its case
   table. */
#define USER "Ab&\xD1 \xF1/?#.."
#define WUSER u"Ab&\u00D1 \u00F1/?#.."
#define RFC "H&\xD1 /?.."
#define WRFC u"H&\u00D1 /?.."
/* The password carries a quote and a backslash, and the name adds a control byte and a tab, all of
   which JSON must escape; the test greps LOGDIR for S3cr3tPwd to check the password is never
   written. */
#define PWD "S3cr3tPwd\"\\"
#define NAME "Raz\"on\\ \x01\t \xD1"
#define WNAME u"Raz\"on\\ \x01\t \u00D1"

/* The order is fixed: the test pairs requests[i * 4 + form] with the log name.form.log, so
   reordering the calls or the forms would fail it even if every export worked. */
static void management(void) {
  expect("FLNX_ApiEmisorAdd",
         FLNX_ApiEmisorAdd(KEY, USER, RFC, PWD, NAME, "a@b.mx", "", -3, 2, 1, path("EmisorAdd", "0.log"), "m"), 0);
  expect("Folionix_ApiEmisorAdd_sc",
         Folionix_ApiEmisorAdd_sc(KEY, USER, RFC, PWD, NAME, "a@b.mx", "", -3, 2, 1, path("EmisorAdd", "1.log"), "m"),
         0);
  expect("FLNX_ApiEmisorAddW",
         FLNX_ApiEmisorAddW(u"" KEY, WUSER, WRFC, u"" PWD, WNAME, u"a@b.mx", u"", -3, 2, 1, wpath("EmisorAdd", "2.log"),
                            u"m"),
         0);
  expect("Folionix_ApiEmisorAddW",
         Folionix_ApiEmisorAddW(u"" KEY, WUSER, WRFC, u"" PWD, WNAME, u"a@b.mx", u"", -3, 2, 1,
                                wpath("EmisorAdd", "3.log"), u"m"),
         0);

  expect("FLNX_ApiEmisorUpd",
         FLNX_ApiEmisorUpd(KEY, USER, RFC, "", "R", "e", "c", -1, 0, path("EmisorUpd", "0.log"), ""), 0);
  /* The forms pass "" or NULL in the same argument positions, so the test's check that all four
     requests and logs are equal also checks that NULL and an empty text are handled alike. */
  expect("Folionix_ApiEmisorUpd_sc",
         Folionix_ApiEmisorUpd_sc(KEY, USER, RFC, "", "R", "e", "c", -1, 0, path("EmisorUpd", "1.log"), NULL), 0);
  expect("FLNX_ApiEmisorUpdW",
         FLNX_ApiEmisorUpdW(u"" KEY, WUSER, WRFC, NULL, u"R", u"e", u"c", -1, 0, wpath("EmisorUpd", "2.log"), u""), 0);
  expect("Folionix_ApiEmisorUpdW",
         Folionix_ApiEmisorUpdW(u"" KEY, WUSER, WRFC, u"", u"R", u"e", u"c", -1, 0, wpath("EmisorUpd", "3.log"), NULL),
         0);

  /* 2147483647 is the largest int32_t, so the number must reach the body without overflowing. */
  expect("FLNX_ApiEmisorAsigna", FLNX_ApiEmisorAsigna(KEY, USER, RFC, 2147483647, path("EmisorAsigna", "0.log"), "x"),
         0);
  expect("Folionix_ApiEmisorAsigna_sc",
         Folionix_ApiEmisorAsigna_sc(KEY, USER, RFC, 2147483647, path("EmisorAsigna", "1.log"), "x"), 0);
  expect("FLNX_ApiEmisorAsignaW",
         FLNX_ApiEmisorAsignaW(u"" KEY, WUSER, WRFC, 2147483647, wpath("EmisorAsigna", "2.log"), u"x"), 0);
  expect("Folionix_ApiEmisorAsignaW",
         Folionix_ApiEmisorAsignaW(u"" KEY, WUSER, WRFC, 2147483647, wpath("EmisorAsigna", "3.log"), u"x"), 0);

  expect("FLNX_ApiEmisorAutoasignacion",
         FLNX_ApiEmisorAutoasignacion(KEY, USER, RFC, 0, -10, 500, 1, path("EmisorAutoasignacion", "0.log"), ""), 0);
  expect("Folionix_ApiEmisorAutoasignacion_sc",
         Folionix_ApiEmisorAutoasignacion_sc(KEY, USER, RFC, 0, -10, 500, 1, path("EmisorAutoasignacion", "1.log"), ""),
         0);
  expect(
      "FLNX_ApiEmisorAutoasignacionW",
      FLNX_ApiEmisorAutoasignacionW(u"" KEY, WUSER, WRFC, 0, -10, 500, 1, wpath("EmisorAutoasignacion", "2.log"), u""),
      0);
  expect("Folionix_ApiEmisorAutoasignacionW",
         Folionix_ApiEmisorAutoasignacionW(u"" KEY, WUSER, WRFC, 0, -10, 500, 1, wpath("EmisorAutoasignacion", "3.log"),
                                           u""),
         0);

  /* -2147483647 - 1 is the smallest int32_t; writing -2147483648 would negate a literal that does
     not fit in int and so has a wider type. */
  expect("FLNX_ApiUsuarioAdd",
         FLNX_ApiUsuarioAdd(KEY, USER, ".", PWD, NAME, "e", "c", "EKU9003173C9", -2147483647 - 1,
                            path("UsuarioAdd", "0.log"), "extra never sent", ""),
         0);
  expect("Folionix_ApiUsuarioAdd_sc",
         Folionix_ApiUsuarioAdd_sc(KEY, USER, ".", PWD, NAME, "e", "c", "EKU9003173C9", -2147483647 - 1,
                                   path("UsuarioAdd", "1.log"), "extra never sent", ""),
         0);
  expect("FLNX_ApiUsuarioAddW",
         FLNX_ApiUsuarioAddW(u"" KEY, WUSER, u".", u"" PWD, WNAME, u"e", u"c", u"EKU9003173C9", -2147483647 - 1,
                             wpath("UsuarioAdd", "2.log"), u"extra never sent", u""),
         0);
  expect("Folionix_ApiUsuarioAddW",
         Folionix_ApiUsuarioAddW(u"" KEY, WUSER, u".", u"" PWD, WNAME, u"e", u"c", u"EKU9003173C9", -2147483647 - 1,
                                 wpath("UsuarioAdd", "3.log"), u"extra never sent", u""),
         0);

  expect("FLNX_ApiUsuarioUpd",
         FLNX_ApiUsuarioUpd(KEY, USER, ".", "", "", "", "", "", path("UsuarioUpd", "0.log"), "extra", "debug"), 0);
  expect("Folionix_ApiUsuarioUpd_sc",
         Folionix_ApiUsuarioUpd_sc(KEY, USER, ".", NULL, NULL, NULL, NULL, NULL, path("UsuarioUpd", "1.log"), "extra",
                                   "debug"),
         0);
  expect("FLNX_ApiUsuarioUpdW",
         FLNX_ApiUsuarioUpdW(u"" KEY, WUSER, u".", u"", u"", u"", u"", u"", wpath("UsuarioUpd", "2.log"), u"extra",
                             u"debug"),
         0);
  expect("Folionix_ApiUsuarioUpdW",
         Folionix_ApiUsuarioUpdW(u"" KEY, WUSER, u".", NULL, NULL, NULL, NULL, NULL, wpath("UsuarioUpd", "3.log"),
                                 u"extra", u"debug"),
         0);

  expect("FLNX_ApiUsuarioAsigna", FLNX_ApiUsuarioAsigna(KEY, USER, ".", 7, path("UsuarioAsigna", "0.log"), ""), 0);
  expect("Folionix_ApiUsuarioAsigna_sc",
         Folionix_ApiUsuarioAsigna_sc(KEY, USER, ".", 7, path("UsuarioAsigna", "1.log"), ""), 0);
  expect("FLNX_ApiUsuarioAsignaW",
         FLNX_ApiUsuarioAsignaW(u"" KEY, WUSER, u".", 7, wpath("UsuarioAsigna", "2.log"), u""), 0);
  expect("Folionix_ApiUsuarioAsignaW",
         Folionix_ApiUsuarioAsignaW(u"" KEY, WUSER, u".", 7, wpath("UsuarioAsigna", "3.log"), u""), 0);

  /* Every text is NULL, the log path included; the test expects a target with an empty segment
     ("mgmt//emisores"), empty strings, zeros and false in the body, and an empty apikey header. */
  expect("FLNX_ApiEmisorAdd, all NULL",
         FLNX_ApiEmisorAdd(NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, NULL, NULL), 0);
}

/* The parameter counts match the calls below: ten texts for a Consulta and thirteen for a Valida,
   which adds the three taxpayer fields after the receptor. */
typedef int32_t (*Consulta)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*);
typedef int32_t (*ConsultaW)(const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                             const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*);
typedef int32_t (*Valida)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                          const char*, const char*, const char*, const char*, const char*, const char*);
typedef int32_t (*ValidaW)(const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                           const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                           const char16_t*, const char16_t*, const char16_t*);

/* Each table mixes plain and "_sc" narrow entries, and its order matches the test's names list,
   which reads request cases * 4 + 1 + i * 2 + form. */
static void lookups(const char* cer, const char* key, const char* pwd) {
  static const struct {
    const char* name;
    Consulta narrow;
    ConsultaW wideForm;
  } consultas[] = {
      {"FLNX_MicroConsultaDatosFiscales", FLNX_MicroConsultaDatosFiscales, FLNX_MicroConsultaDatosFiscalesW},
      {"FLNX_MicroConsultaDatosFiscalesSSL", FLNX_MicroConsultaDatosFiscalesSSL_sc,
       FLNX_MicroConsultaDatosFiscalesSSLW},
      {"Folionix_MicroConsultaDatosFiscales", Folionix_MicroConsultaDatosFiscales_sc,
       Folionix_MicroConsultaDatosFiscalesW},
      {"Folionix_MicroConsultaDatosFiscalesSSL", Folionix_MicroConsultaDatosFiscalesSSL,
       Folionix_MicroConsultaDatosFiscalesSSLW},
  };
  static const struct {
    const char* name;
    Valida narrow;
    ValidaW wideForm;
  } validas[] = {
      {"FLNX_MicroValidaDatosFiscales", FLNX_MicroValidaDatosFiscales_sc, FLNX_MicroValidaDatosFiscalesW},
      {"FLNX_MicroValidaDatosFiscalesSSL", FLNX_MicroValidaDatosFiscalesSSL, FLNX_MicroValidaDatosFiscalesSSLW},
      {"Folionix_MicroValidaDatosFiscales", Folionix_MicroValidaDatosFiscales, Folionix_MicroValidaDatosFiscalesW},
      {"Folionix_MicroValidaDatosFiscalesSSL", Folionix_MicroValidaDatosFiscalesSSL_sc,
       Folionix_MicroValidaDatosFiscalesSSLW},
  };
  /* Static because of their size; the certificate, key and password are widened once and shared by
     every W call. */
  static char16_t wcer[4096], wkey[4096], wpwd[256];
  size_t i;
  wideCopy(cer, wcer, 4096);
  wideCopy(key, wkey, 4096);
  wideCopy(pwd, wpwd, 256);
  for (i = 0; i < 4; ++i) {
    /* A narrow Consulta writes its result to .ini and the W form to W.txt; the test expects INI
       text for the first and plain pairs for the second. */
    expect(consultas[i].name,
           consultas[i].narrow(KEY, "cuenta", "EKU9003173C9", "xaxx010101000", cer, key, pwd,
                               path(consultas[i].name, "ini"), path(consultas[i].name, "log"), ""),
           0);
    expect(consultas[i].name,
           consultas[i].wideForm(u"" KEY, u"cuenta", u"EKU9003173C9", u"xaxx010101000", wcer, wkey, wpwd,
                                 wpath(consultas[i].name, "W.txt"), wpath(consultas[i].name, "W.log"), NULL),
           0);
  }
  for (i = 0; i < 4; ++i) {
    /* The literal is split so that the hex escape \xFA does not take in the following "b", which
       is also a hex digit; the test expects this name upper-cased and in UTF-8 in the body. */
    expect(validas[i].name,
           validas[i].narrow(KEY, "cuenta", "EKU9003173C9", "xaxx010101000",
                             "P\xFA"
                             "blico",
                             "616", "06600", cer, key, pwd, path(validas[i].name, "txt"), path(validas[i].name, "log"),
                             "debug"),
           0);
    /* For Valida the suffixes are swapped: W writes W.ini and narrow writes txt, matching the
       test's ini flag. */
    expect(validas[i].name,
           validas[i].wideForm(u"" KEY, u"cuenta", u"EKU9003173C9", u"xaxx010101000", u"P\u00FAblico", u"616", u"06600",
                               wcer, wkey, wpwd, wpath(validas[i].name, "W.ini"), wpath(validas[i].name, "W.log"),
                               u"debug"),
           0);
  }
  /* Must return -3 without sending anything: the test's request count leaves no room for it, and
     it expects no refused.txt and a key-pair error in refused.log. */
  expect("FLNX_MicroValidaDatosFiscalesSSLW, wrong password",
         FLNX_MicroValidaDatosFiscalesSSLW(u"" KEY, u"cuenta", u"EKU9003173C9", u"x", u"", u"", u"", wcer, wkey,
                                           u"wrong", wpath("refused", "txt"), wpath("refused", "log"), NULL),
         -3);
}

/* The statuses are 2 for a wrong argument count, 3 from a full path table or an oversized text,
   and 1 when any expect failed. */
int main(int argc, char** argv) {
  if (argc != 5) return 2;
  logDir = argv[1];
  management();
  lookups(argv[2], argv[3], argv[4]);
  return failures ? 1 : 0;
}
