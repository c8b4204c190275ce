// A Windows host program for kelp32.dll: loads the DLL the way a host does,
// checks its export table, and calls every export through the real calling
// contract. Prints "N passed, N failed" and exits non-zero on any failure.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host.h"

namespace {

struct ExportEntry {
  const char* name;
  int ordinal;
};

// The export table as hosts rely on it.
constexpr ExportEntry kExports[] = {
    {"ZRK_Decode64", 1},
    {"ZRK_Encode64", 2},
    {"ZRK_Compress", 3},
    {"ZRK_Decompress", 4},
    {"ZRK_Des_ky", 5},
    {"ZRK_Des_ec", 6},
    {"ZRK_Des_dc", 7},
};

}  // namespace

const void* Host::Export(const char* name, int ordinal) {
  FARPROC byName = GetProcAddress(dll_, name);
  FARPROC byOrdinal = GetProcAddress(dll_, MAKEINTRESOURCEA(ordinal));
  Check(byName != nullptr, name, "is exported under its undecorated name");
  Check(byOrdinal != nullptr, name, "is exported at its ordinal");
  Check(byName == byOrdinal, name, "has the same address by name and by ordinal");
  return byName == byOrdinal ? reinterpret_cast<const void*>(byName) : nullptr;
}

bool Host::Check(bool ok, const char* what, const char* expectation) {
  if (ok) {
    ++passed_;
  } else {
    ++failed_;
    std::printf("FAILED: %s%s %s\n", context_.c_str(), what, expectation);
  }
  return ok;
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "kelp32.dll";
  HMODULE dll = LoadLibraryA(path);
  if (dll == nullptr) {
    std::printf("cannot load %s (error %lu)\n", path, GetLastError());
    std::printf("0 passed, 1 failed\n");
    return 1;
  }
  Host host(dll);
  for (const ExportEntry& e : kExports) host.Export(e.name, e.ordinal);

  RunBase64HostChecks(host);
  RunLz77HostChecks(host);
  RunDesHostChecks(host);
  RunHostileHostChecks(host);
  RunThreadHostChecks(host);

  host.Check(FreeLibrary(dll) != 0, "kelp32.dll", "unloads");
  std::printf("%d passed, %d failed\n", host.Passed(), host.Failed());
  return host.Failed() == 0 ? 0 : 1;
}
