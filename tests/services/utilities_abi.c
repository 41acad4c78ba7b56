/* The stand-alone utilities and the CSD pair check through libflnx.so, as a C caller uses them:
 * narrow and W forms, both prefixes, the _sc and CerTo64 names, heap results released with free().
 * Outside tools (openssl, base64, sha256sum, djpeg) give the expected values. */
#define _GNU_SOURCE
#include <stdint.h>
#include <time.h>
#include <unistd.h>

#include "../exports/abi_check.h"
#include "flnx/flnx.h"

/* The test certificate and key under FLNX_SAT_DIR, used by every pair, signing and file check
   below. */
static const char* sat_cer = FLNX_SAT_DIR "/csd/EKU9003173C9-2023/EKU9003173C9.cer";
static const char* sat_key = FLNX_SAT_DIR "/csd/EKU9003173C9-2023/EKU9003173C9.key";
static const char16_t sat_password_w[] = u"12345678a";

/* Standard output of a shell command, without its last line feed. */
static char* run(const char* command) {
  /* The result lives in one static buffer, so each call overwrites the previous one and output
     past 8191 bytes is cut; a failed popen gives an empty text. */
  static char out[8192];
  size_t n;
  FILE* p = popen(command, "r");
  if (!p) return strcpy(out, "");
  n = fread(out, 1, sizeof out - 1, p);
  pclose(p);
  out[n] = 0;
  if (n > 0 && out[n - 1] == '\n') out[n - 1] = 0;
  return out;
}

/* Each byte becomes one UTF-16 unit of the same value, and the buffer must hold the text's length
   plus one. */
static char16_t* widen(const char* ascii, char16_t* buffer) {
  size_t i = 0;
  for (; ascii[i]; ++i) buffer[i] = (char16_t)(unsigned char)ascii[i];
  buffer[i] = 0;
  return buffer;
}

/* Compares a UTF-16 result with an ASCII text. */
static int wide_equals(const char16_t* wide, const char* ascii) {
  size_t i = 0;
  if (!wide) return 0;
  for (; ascii[i]; ++i)
    if (wide[i] != (char16_t)(unsigned char)ascii[i]) return 0;
  /* Both texts must end at the same point, so a longer wide result does not match. */
  return wide[i] == 0;
}

/* A matching pair gives FLNX_OK, and an empty or NULL RFC skips the RFC check. A made-up handle
   does not change the result. A wrong password, a foreign RFC, missing files and the freshly
   generated other.key each give their own error. */
static void check_pair(void) {
  char16_t cer_w[512], key_w[512];
  CHECK(FLNX_CerKeyMatch(NULL, NULL, sat_cer, sat_key, "12345678a") == FLNX_OK);
  CHECK(FLNX_CerKeyMatch((FLNX_HANDLE)(uintptr_t)0x1234, "EKU9003173C9", sat_cer, sat_key, "12345678a") == 0);
  CHECK(Folionix_CerKeyMatch_sc(NULL, "", sat_cer, sat_key, "12345678a") == 0);
  CHECK(FLNX_CerKeyMatchW(NULL, u"EKU9003173C9", widen(sat_cer, cer_w), widen(sat_key, key_w), sat_password_w) == 0);
  CHECK(Folionix_CerKeyMatchW(NULL, NULL, cer_w, key_w, u"wrong") == FLNX_ERROR_KEYPWD);
  CHECK(FLNX_CerKeyMatch(NULL, "XAXX010101000", sat_cer, sat_key, "12345678a") == FLNX_ERROR_CSDRFC);
  CHECK(FLNX_CerKeyMatch(NULL, NULL, "missing.cer", sat_key, "12345678a") == FLNX_ERROR_CSDOPEN);
  CHECK(FLNX_CerKeyMatch(NULL, NULL, sat_cer, "missing.key", "12345678a") == FLNX_ERROR_KEYOPEN);
  /* With every input NULL, the certificate is reported as unopened first. */
  CHECK(FLNX_CerKeyMatch(NULL, NULL, NULL, NULL, NULL) == FLNX_ERROR_CSDOPEN);
  CHECK(FLNX_CerKeyMatch(NULL, NULL, sat_cer, "other.key", "12345678a") == FLNX_ERROR_CSDKEYMATCH);
  /* The narrow and _sc names resolve to the same function. */
  CHECK(FLNX_CerKeyMatch == Folionix_CerKeyMatch_sc);
}

static void check_signing_and_hashing(void) {
  char* signature;
  char* hash;
  char16_t* wide;
  char16_t text_w[64];
  /* "Facturación" in Windows-1252: signed and hashed as its UTF-8 bytes. */
  signature = FLNX_FirmaTexto("Facturaci\xF3n", sat_cer, sat_key, "12345678a", "SHA1", "firma.log");
  /* The expected value is openssl's signature over the same UTF-8 bytes with sat_key.pem, the
     converted key main writes. */
  CHECK_STR(signature, run("printf 'Facturaci\\303\\263n' | openssl dgst -sha1 -sign sat_key.pem | base64 -w0"));
  free(signature);
  wide = Folionix_FirmaTextoW(u"Facturaci\u00F3n", widen(sat_cer, text_w), NULL, sat_password_w, NULL, NULL);
  CHECK(wide && wide[0] == 0); /* no key path: an empty text, never NULL */
  free(wide);
  /* With a NULL algorithm the signature matches one made with SHA-256. */
  signature = Folionix_FirmaTexto_sc("abc", sat_cer, sat_key, "12345678a", NULL, NULL);
  CHECK_STR(signature, run("printf abc | openssl dgst -sha256 -sign sat_key.pem | base64 -w0"));
  free(signature);
  /* A key that does not match the certificate gives an empty text and a Failed log line, and the
     log never holds the password. */
  signature = FLNX_FirmaTexto("abc", sat_cer, "other.key", "12345678a", "SHA1", "mismatch.log");
  CHECK_STR(signature, "");
  free(signature);
  {
    char* log = abi_read_file("mismatch.log", NULL);
    CHECK(log && strstr(log, "|*|FLNX|FirmaTexto|Failed|*|\r\n"));
    CHECK(log && !strstr(log, "12345678a"));
    free(log);
  }

  hash = FLNX_CalculaHash("\xD1", "SHA256", "hash.log");
  CHECK_STR(hash, run("printf '\\303\\221' | openssl dgst -sha256 -binary | base64 -w0"));
  wide = FLNX_CalculaHashW(u"\u00D1", u"sha1", NULL);
  CHECK(wide_equals(wide, hash));
  free(wide);
  free(hash);
  hash = Folionix_CalculaHash("abc", "SHA1", NULL);
  CHECK_STR(hash, run("printf abc | openssl dgst -sha1 -binary | base64 -w0"));
  free(hash);
}

static void check_files_and_time(void) {
  char* b64;
  char16_t* wide;
  char16_t path_w[512];
  char expected[32];
  time_t before, after;
  struct tm t;
  b64 = FLNX_CerTo64(sat_cer);
  CHECK_STR(b64, run("base64 -w0 " FLNX_SAT_DIR "/csd/EKU9003173C9-2023/EKU9003173C9.cer"));
  wide = Folionix_FileTo64W(widen(sat_cer, path_w));
  CHECK(wide_equals(wide, b64));
  free(wide);
  free(b64);
  b64 = FLNX_FileTo64_sc("missing.bin");
  CHECK_STR(b64, "");
  free(b64);
  CHECK(FLNX_CerTo64 == FLNX_FileTo64 && FLNX_CerTo64W == FLNX_FileTo64W);

  /* The clock is read on both sides of the call and the result may match either, so a second
     ticking over during the call does not fail the check; the delay is subtracted from the current
     time. */
  before = time(NULL) - 60;
  b64 = FLNX_GetTimeWithDelay(60);
  after = time(NULL) - 60;
  localtime_r(&before, &t);
  strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%S", &t);
  if (b64 && strcmp(b64, expected) != 0) {
    localtime_r(&after, &t);
    strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%S", &t);
  }
  CHECK_STR(b64, expected);
  wide = Folionix_GetTimeWithDelayW(0);
  /* Only the shape is checked: a dash at 4, a 'T' at 10 and the end after 19 units. */
  CHECK(wide && wide[4] == u'-' && wide[10] == u'T' && wide[19] == 0);
  free(wide);
  free(b64);
}

static void check_pictures(void) {
  size_t size = 0;
  char* bytes;
  char* log;
  /* A QR code of "Hola" written as a bitmap of 129654 bytes starting "BM". */
  CHECK(FLNX_GeneraCBB("Hola", "qr.bmp", 1, "qr.log", 0, 4, 0) == 0);
  bytes = abi_read_file("qr.bmp", &size);
  CHECK(size == 129654 && bytes && bytes[0] == 'B' && bytes[1] == 'M');
  free(bytes);
  /* Both refused calls leave no never.bmp, the narrow form returning -1 and the W form 6. */
  CHECK(FLNX_GeneraCBB("Hola", "never.bmp", 1, "qr.log", 1, 0, 0) == -1);
  CHECK(Folionix_GeneraCBBW(u"Hola", u"never.bmp", 2, u"qr.log", 1, 4, 0) == 6);
  CHECK(access("never.bmp", F_OK) != 0);
  log = abi_read_file("qr.log", NULL);
  /* The shared log holds a banner for each client kind and the Invalid.ScaleOrMargin line. */
  CHECK(log && strstr(log, "|*|FLNX|Client|ProUpgraded|*|") && strstr(log, "|*|FLNX|Client|Legacy|*|"));
  CHECK(log && strstr(log, "|*|FLNX|GeneraCBB|Invalid.ScaleOrMargin|*|\r\n"));
  free(log);
  CHECK(FLNX_GeneraCBB_sc("Hola", "qr.bmp", 1, "", 0, 4, 16) == 0);

  /* Outside decoders check the JPEG: it is 212 by 212 pixels and its code still reads back as
     "Hola". */
  CHECK(FLNX_bmp2jpg("qr.bmp", "qr.jpg", "jpg.log") == 0);
  CHECK_STR(run("djpeg -pnm qr.jpg | head -c 11"), "P6\n212 212");
  CHECK_STR(run("zbarimg --quiet --raw qr.jpg 2>/dev/null"), "Hola");
  CHECK(Folionix_bmp2jpgW(u"missing.bmp", u"x.jpg", NULL) != 0);
  CHECK(access("x.jpg", F_OK) != 0);
}

/* Works in a fresh folder under /tmp. It writes a PEM copy of the test key for openssl and a new
   RSA key, other.key, encrypted with the same password, so the mismatch cases have a readable key
   that belongs to no certificate. Setup failure exits 2, and any failed check exits 1. */
int main(void) {
  char dir[] = "/tmp/flnx_utilities_abi_XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 2;
  if (system("openssl pkcs8 -inform DER -in " FLNX_SAT_DIR "/csd/EKU9003173C9-2023/EKU9003173C9.key "
             "-passin pass:12345678a -out sat_key.pem && "
             "openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 2>/dev/null | "
             "openssl pkcs8 -topk8 -outform DER -v2 des3 -passout pass:12345678a -out other.key") != 0)
    return 2;
  check_pair();
  check_signing_and_hashing();
  check_files_and_time();
  check_pictures();
  /* $PWD is the folder made above, so this removes it with everything the checks wrote, and a
     failed removal counts as a failure. */
  if (system("rm -rf -- \"$PWD\"") != 0) ++abi_failures;
  return abi_failures == 0 ? 0 : 1;
}
