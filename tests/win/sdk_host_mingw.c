/* A C host built with mingw-w64 gcc against the SDK: kelp32.dll linked
 * implicitly through lib/libkelp32.dll.a (no LoadLibrary), every export
 * called through the SDK's kelp32.h. */
#include <stdio.h>

#include "sdk_checks.h"

static void report(const char* what, int ok) { printf("%s: %s\n", ok ? "ok" : "FAILED", what); }

int main(void) {
  int failed = sdk_run_checks(report);
  printf("sdk host (mingw): %d failed\n", failed);
  return failed == 0 ? 0 : 1;
}
