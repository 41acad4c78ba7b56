/* Every export that takes a document handle, through libflnx.so: a NULL handle and a handle
 * already released are ignored, a released handle freed again is ignored, and an export for
 * withholding documents turns a CFDI document away without changing it. Run under the
 * sanitizer build too, where any touch of released memory fails the run. */
#define _GNU_SOURCE
#include <unistd.h>

#include "abi_check.h"
#include "export_probes.h"

int main(void) {
  char dir[] = "/tmp/flnx_handles_abi_XXXXXX";
  size_t i, before = 0, after = 0;
  char* log_before;
  char* log_after;
  FLNX_HANDLE released;
  FLNX_HANDLE live;
  if (!mkdtemp(dir) || chdir(dir) != 0) return 2;

  CHECK(flnx_probe_count > 0);
  for (i = 0; i < flnx_probe_count; ++i) flnx_probes[i].call(NULL);

  released = FLNX_NewWithLog("4.0", "released.log");
  CHECK(released != NULL);
  FLNX_Free(released);
  log_before = abi_read_file("released.log", &before);
  for (i = 0; i < flnx_probe_count; ++i) flnx_probes[i].call(released);
  FLNX_Free(released);
  log_after = abi_read_file("released.log", &after);
  CHECK(log_before && log_after && before == after && memcmp(log_before, log_after, before) == 0);
  free(log_before);
  free(log_after);

  live = FLNX_NewWithLog("4.0", "live.log");
  {
    size_t refused = 0;
    char* text;
    char* p;
    for (i = 0; i < flnx_probe_count; ++i) {
      if (flnx_probes[i].document_kind == 2) {
        flnx_probes[i].call(live);
        ++refused;
      }
    }
    CHECK_STR(FLNX_GetValue(live, 1), "FLNX_OK");
    text = abi_read_file("live.log", NULL);
    for (p = text; p && (p = strstr(p, "Operacion descartada. El handle es de otro tipo")); ++p)
      --refused;
    CHECK(refused == 0);
    free(text);
  }
  FLNX_Free(live);

  if (!abi_failures) {
    char cmd[sizeof dir + 16];
    snprintf(cmd, sizeof cmd, "rm -rf '%s'", dir);
    if (chdir("/") == 0 && system(cmd) != 0) return 2;
  }
  return abi_finish("handles_abi");
}
