/* The e-mail exports as a C caller sees them, through libflnx.so and its header. The test that
 * runs this program starts the SMTP stand-in and reads back what arrived.
 *   send_email_abi PORT USER PASSWORD LOGDIR ATTACHMENT
 * Exit status 0 when every call returned what it should. */
#include <stdio.h>
#include <stdlib.h>
#include <uchar.h>

#include "flnx/mail.h"

static int failures = 0;

static void expect(const char* what, int32_t got, int32_t want) {
  if (got != want) {
    fprintf(stderr, "%s: returned %d, expected %d\n", what, (int)got, (int)want);
    ++failures;
  }
}

/* A UTF-16 copy of an ASCII text, enough for the arguments below. */
static char16_t* wide(const char* ascii) {
  size_t n = 0, i;
  char16_t* w;
  while (ascii[n]) ++n;
  w = calloc(n + 1, sizeof *w);
  if (!w) exit(3);
  for (i = 0; i < n; ++i) w[i] = (char16_t)(unsigned char)ascii[i];
  return w;
}

int main(int argc, char** argv) {
  char log[4096];
  char16_t *wuser, *wpassword, *wlog;
  int port;
  if (argc != 6) return 2;
  port = atoi(argv[1]);

  /* Windows-1252: "Facturación ñ €" */
  snprintf(log, sizeof log, "%s/narrow.log", argv[4]);
  expect("FLNX_SendEmail", FLNX_SendEmail("127.0.0.1", port, argv[2], argv[3], "a@x.test; b@x.test",
                                          "facturas@x.test", "Facturaci\xF3n \xF1 \x80",
                                          "<html><body>Hola</body></html>", argv[5], "", NULL, log, "tls"),
         0);

  snprintf(log, sizeof log, "%s/wide.log", argv[4]);
  wuser = wide(argv[2]);
  wpassword = wide(argv[3]);
  wlog = wide(log);
  expect("Utils_SendEmailW", Utils_SendEmailW(u"127.0.0.1", port, wuser, wpassword, u"c@x.test",
                                              u"facturas@x.test", u"Facturación ñ €", u"Hola", NULL, NULL,
                                              NULL, wlog, NULL),
         0);

  /* Refused before anything is sent; NULL texts count as empty. */
  expect("FLNX_SendEmail_sc, all NULL",
         FLNX_SendEmail_sc(NULL, port, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), 1);
  expect("FLNX_SendEmailW, all NULL",
         FLNX_SendEmailW(NULL, port, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), 1);
  expect("Utils_SendEmail, no password",
         Utils_SendEmail("127.0.0.1", port, argv[2], "", "a@x.test", "f@x.test", "s", "", NULL, NULL, NULL, NULL,
                         "ssl"),
         1);
  expect("Utils_SendEmail_sc, port 0",
         Utils_SendEmail_sc("127.0.0.1", 0, argv[2], argv[3], "a@x.test", "f@x.test", "s", "", NULL, NULL, NULL,
                            NULL, NULL),
         1);
  free(wuser);
  free(wpassword);
  free(wlog);
  return failures ? 1 : 0;
}
