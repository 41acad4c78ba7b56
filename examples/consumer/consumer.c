/* A program that uses the installed libflnx.so: a CFDI 4.0 document with one Concepto, saved as
 * XML. Built by check_install.sh once with pkg-config and once with find_package(flnx).
 *   consumer OUTPUT.xml LOG */
#include <flnx/flnx.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s OUTPUT.xml LOG\n", argv[0]);
    return 2;
  }
  FLNX_HANDLE doc = FLNX_NewWithLog("4.0", argv[2]);
  FLNX_AddConcepto_cfdi40(doc, "84111506", "SKU-1", "1", "E48", "Servicio", "Asesoria contable", "1500.00",
                          "1500.00", "", "02");
  FLNX_SaveCurrentXML(doc, argv[1]);
  const char* code = FLNX_GetValue(doc, 1);
  const int ok = code && strcmp(code, "FLNX_OK") == 0;
  printf("%s\n", code ? code : "(no result)");
  FLNX_Free(doc);
  return ok ? 0 : 1;
}
