/* The bulk-download exports as a C caller sees them, through libflnx.so and its header. The test
 * that runs this program (exports_abi_test.cpp) starts the SAT stand-in, names it in the host
 * settings and reads back the requests and files:
 *   masiva_abi DIR CER KEY PASSWORD
 * 1. of each operation the FLNX_ narrow entry and the Folionix_ wide entry against the stand-in:
 *    result files DIR/FLNX_<op>.ini and DIR/Folionix_<op>.txt (placement, verification), packages
 *    DIR/FLNX_MasivaDescarga.zip and DIR/Folionix_MasivaDescargaW.zip;
 * 2. every other name (the other entry of each prefix, "_sc", "SSL", "SSL_sc", "SSLW") with
 *    arguments refused before anything is sent (a placement's impossible date, a missing
 *    certificate);
 * each call logging to DIR/<name>.log.
 * Exit status 0 when every call returned what it should. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <uchar.h>

#include "flnx/masiva.h"

static int failures = 0;
static const char* dir;
static const char* cer;
static const char* key;
static const char* password;

static void expect(const char* what, int32_t got, int32_t want) {
  if (got != want) {
    fprintf(stderr, "%s: returned %d, expected %d\n", what, (int)got, (int)want);
    ++failures;
  }
}

/* DIR/name.suffix in one of a few rotating buffers, narrow or widened (the paths are ASCII). */
static const char* path(const char* name, const char* suffix) {
  static char buffers[8][4096];
  static int next = 0;
  char* p = buffers[next++ % 8];
  snprintf(p, 4096, "%s/%s.%s", dir, name, suffix);
  return p;
}
static const char16_t* widen(const char* text) {
  static char16_t buffers[8][4096];
  static int next = 0;
  char16_t* w = buffers[next++ % 8];
  size_t i, n = strlen(text);
  if (n >= 4096) exit(3);
  for (i = 0; i <= n; ++i) w[i] = (char16_t)(unsigned char)text[i];
  return w;
}
static const char16_t* wpath(const char* name, const char* suffix) { return widen(path(name, suffix)); }

/* The counterpart RFC: "&" and "Ñ" (Windows-1252 0xD1 narrow, U+00D1 wide). */
#define RFC "L&\xD1" "950913MSA"
#define WRFC u"L&\u00D1" "950913MSA"
#define FROM "2024-01-01T00:00:00"
#define TO "2024-01-31T23:59:59"
#define BAD_DATE "2024-02-30T00:00:00"

typedef int32_t (*FormA)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                         const char*, const char*, const char*);
typedef int32_t (*FormAW)(const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                          const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*);
typedef int32_t (*FormB)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                         const char*, const char*, const char*, const char*, const char*, const char*, const char*);
typedef int32_t (*FormBW)(const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                          const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                          const char16_t*, const char16_t*, const char16_t*, const char16_t*);
typedef int32_t (*Form8)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                         const char*);
typedef int32_t (*Form8W)(const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                          const char16_t*, const char16_t*, const char16_t*);

/* The six names of one operation under one prefix: narrow, _sc, SSL, SSL_sc, W, SSLW. */
#define NAMES(prefix, op) \
  #prefix #op, prefix##op, prefix##op##_sc, prefix##op##SSL, prefix##op##SSL_sc, prefix##op##W, prefix##op##SSLW

typedef struct {
  const char* name;
  FormA narrow, sc, ssl, sslSc;
  FormAW wide, sslWide;
} PlacementA;
typedef struct {
  const char* name;
  FormB narrow, sc, ssl, sslSc;
  FormBW wide, sslWide;
} PlacementB;
typedef struct {
  const char* name;
  Form8 narrow, sc, ssl, sslSc;
  Form8W wide, sslWide;
} Operation8;

static const PlacementA placementsA[] = {
    {NAMES(FLNX_, MasivaSolicitaEmitidoXML)},           {NAMES(Folionix_, MasivaSolicitaEmitidoXML)},
    {NAMES(FLNX_, MasivaSolicitaEmitidoMetadata)},      {NAMES(Folionix_, MasivaSolicitaEmitidoMetadata)},
    {NAMES(FLNX_, MasivaSolicitaRecibidoXML)},          {NAMES(Folionix_, MasivaSolicitaRecibidoXML)},
    {NAMES(FLNX_, MasivaSolicitaRecibidoMetadata)},     {NAMES(Folionix_, MasivaSolicitaRecibidoMetadata)},
};
static const PlacementB placementsB[] = {
    {NAMES(FLNX_, MasivaSolicitaEmitidoXML2022)},       {NAMES(Folionix_, MasivaSolicitaEmitidoXML2022)},
    {NAMES(FLNX_, MasivaSolicitaEmitidoMetadata2022)},  {NAMES(Folionix_, MasivaSolicitaEmitidoMetadata2022)},
    {NAMES(FLNX_, MasivaSolicitaRecibidoXML2022)},      {NAMES(Folionix_, MasivaSolicitaRecibidoXML2022)},
    {NAMES(FLNX_, MasivaSolicitaRecibidoMetadata2022)}, {NAMES(Folionix_, MasivaSolicitaRecibidoMetadata2022)},
};
static const Operation8 verifications[] = {{NAMES(FLNX_, MasivaVerifica)}, {NAMES(Folionix_, MasivaVerifica)}};
static const Operation8 downloads[] = {{NAMES(FLNX_, MasivaDescarga)}, {NAMES(Folionix_, MasivaDescarga)}};

static char label[256];
static const char* named(const char* name, const char* form) {
  snprintf(label, sizeof label, "%s%s", name, form);
  return label;
}

/* Of each operation, the FLNX_ narrow entry and the Folionix_ wide entry run against the stand-in
 * (the arrays hold the FLNX_ row first); every other name is refused before anything is sent. */
static void placements(void) {
  size_t i;
  for (i = 0; i < sizeof placementsA / sizeof *placementsA; ++i) {
    const PlacementA* p = &placementsA[i];
    const int flnx = i % 2 == 0;
    const char16_t *wcer = widen(cer), *wkey = widen(key), *wpwd = widen(password);
    expect(p->name,
           p->narrow("u", cer, key, password, RFC, flnx ? FROM : BAD_DATE, TO, path(p->name, "ini"),
                     path(p->name, "log"), ""),
           flnx ? 0 : -1);
    expect(named(p->name, "W"),
           p->wide(u"u", wcer, wkey, wpwd, WRFC, flnx ? u"" BAD_DATE : u"" FROM, u"" TO, wpath(p->name, "txt"),
                   wpath(named(p->name, "W"), "log"), NULL),
           flnx ? -1 : 0);
    expect(named(p->name, "_sc"),
           p->sc("u", cer, key, password, RFC, BAD_DATE, TO, "", path(named(p->name, "_sc"), "log"), ""), -1);
    expect(named(p->name, "SSL"),
           p->ssl("u", cer, key, password, RFC, BAD_DATE, TO, "", path(named(p->name, "SSL"), "log"), ""), -1);
    expect(named(p->name, "SSL_sc"),
           p->sslSc("u", cer, key, password, RFC, BAD_DATE, TO, "", path(named(p->name, "SSL_sc"), "log"), ""), -1);
    wcer = widen(cer);
    wkey = widen(key);
    wpwd = widen(password);
    expect(named(p->name, "SSLW"),
           p->sslWide(u"u", wcer, wkey, wpwd, WRFC, u"" BAD_DATE, u"" TO, u"", wpath(named(p->name, "SSLW"), "log"), u""),
           -1);
  }
  for (i = 0; i < sizeof placementsB / sizeof *placementsB; ++i) {
    const PlacementB* p = &placementsB[i];
    const int flnx = i % 2 == 0;
    const char16_t *wcer = widen(cer), *wkey = widen(key), *wpwd = widen(password);
    expect(p->name,
           p->narrow("u", cer, key, password, RFC, flnx ? FROM : BAD_DATE, TO, "1", "nomina12", "N", "",
                     path(p->name, "ini"), path(p->name, "log"), ""),
           flnx ? 0 : -1);
    expect(named(p->name, "W"),
           p->wide(u"u", wcer, wkey, wpwd, WRFC, flnx ? u"" BAD_DATE : u"" FROM, u"" TO, u"1", u"nomina12", u"N", NULL,
                   wpath(p->name, "txt"), wpath(named(p->name, "W"), "log"), u""),
           flnx ? -1 : 0);
    expect(named(p->name, "_sc"),
           p->sc("u", cer, key, password, RFC, BAD_DATE, TO, "", "", "", "", "", path(named(p->name, "_sc"), "log"), ""),
           -1);
    expect(named(p->name, "SSL"),
           p->ssl("u", cer, key, password, RFC, BAD_DATE, TO, "", "", "", "", "", path(named(p->name, "SSL"), "log"), ""),
           -1);
    expect(named(p->name, "SSL_sc"),
           p->sslSc("u", cer, key, password, RFC, BAD_DATE, TO, "", "", "", "", "",
                    path(named(p->name, "SSL_sc"), "log"), ""),
           -1);
    wcer = widen(cer);
    wkey = widen(key);
    wpwd = widen(password);
    expect(named(p->name, "SSLW"),
           p->sslWide(u"u", wcer, wkey, wpwd, WRFC, u"" BAD_DATE, u"" TO, u"", u"", u"", u"", u"",
                      wpath(named(p->name, "SSLW"), "log"), u""),
           -1);
  }
}

/* Verification (`zip` 0) or download (`zip` 1), the FLNX_ row first; the names that do not run
 * against the stand-in are given a missing certificate. */
static void eightArgument(const Operation8* ops, size_t count, int zip) {
  size_t i;
  for (i = 0; i < count; ++i) {
    const Operation8* p = &ops[i];
    const int flnx = i % 2 == 0;
    const char16_t *wcer = widen(cer), *wkey = widen(key), *wpwd = widen(password);
    const char* id = zip ? "4E7E_01" : "4e7e-ID";
    expect(p->name,
           p->narrow("u", flnx ? cer : "", key, password, id, path(p->name, zip ? "zip" : "ini"), path(p->name, "log"),
                     ""),
           flnx ? 0 : -2);
    expect(named(p->name, "W"),
           p->wide(u"u", flnx ? u"" : wcer, wkey, wpwd, widen(id), wpath(named(p->name, "W"), zip ? "zip" : "txt"),
                   wpath(named(p->name, "W"), "log"), u""),
           flnx ? -2 : 0);
    expect(named(p->name, "_sc"), p->sc("u", "", key, password, id, "", path(named(p->name, "_sc"), "log"), ""), -2);
    expect(named(p->name, "SSL"), p->ssl("u", "", key, password, id, "", path(named(p->name, "SSL"), "log"), ""), -2);
    expect(named(p->name, "SSL_sc"),
           p->sslSc("u", "", key, password, id, "", path(named(p->name, "SSL_sc"), "log"), ""), -2);
    expect(named(p->name, "SSLW"),
           p->sslWide(u"u", u"", wkey, wpwd, widen(id), u"", wpath(named(p->name, "SSLW"), "log"), u""), -2);
  }
}

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  dir = argv[1];
  cer = argv[2];
  key = argv[3];
  password = argv[4];
  placements();
  eightArgument(verifications, 2, 0);
  eightArgument(downloads, 2, 1);
  return failures == 0 ? 0 : 1;
}
