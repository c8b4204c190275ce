/* A C host built in MSVC mode (clang --target=i686-pc-windows-msvc, linked
 * by lld-link against the SDK's kelp32.lib). There is no MSVC runtime here,
 * so it has its own entry point and reports through its exit code: the
 * number of failed checks. */
#include "sdk_checks.h"

__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

static void report(const char* what, int ok) {
  (void)what;
  (void)ok;
}

void __stdcall sdk_host_entry(void) { ExitProcess((unsigned int)sdk_run_checks(report)); }
