// A small harness for the Windows host programs: the loaded kelp32.dll, its
// exports looked up by name and by ordinal, and pass/fail counting.
#ifndef KELP_TESTS_WIN_HOST_H
#define KELP_TESTS_WIN_HOST_H

#include <windows.h>

#include <cstdint>
#include <string>

#include "host_call.h"

class Host {
 public:
  explicit Host(HMODULE dll) : dll_(dll) {}

  HMODULE Dll() const { return dll_; }

  // The export's address found by name; checks that the ordinal finds the
  // same address. Null when either lookup fails.
  const void* Export(const char* name, int ordinal);

  // Calls an export with the given EAX and stack words, and checks that it
  // removed `stackBytes` and kept EBX, ESI, EDI and EBP. Every call is made
  // at each of the four stack alignments a host may have; the first result
  // is returned, and `before` runs before each call to reset the caller's
  // buffers so that all four see the same input.
  template <typename Before>
  uint32_t Call(const char* what, const void* fn, int stackBytes, uint32_t eax,
                std::initializer_list<uint32_t> args, Before before) {
    uint32_t first = 0;
    for (int misalign = 0; misalign < 4; ++misalign) {
      before();
      HostCallResult r = HostCall(fn, eax, args, misalign);
      if (misalign == 0) first = r.eax;
      Check(r.stackRemoved == stackBytes, what, "removes its arguments from the stack");
      Check(r.calleeSavedKept, what, "keeps EBX, ESI, EDI and EBP");
      Check(r.eax == first, what, "gives the same result at every stack alignment");
    }
    before();
    return HostCall(fn, eax, args, 0).eax;
  }
  uint32_t Call(const char* what, const void* fn, int stackBytes, uint32_t eax,
                std::initializer_list<uint32_t> args) {
    return Call(what, fn, stackBytes, eax, args, [] {});
  }

  // Records one check; prints it when it fails.
  bool Check(bool ok, const char* what, const char* expectation);
  bool Check(bool ok, const std::string& what, const char* expectation) {
    return Check(ok, what.c_str(), expectation);
  }

  // Named in every failure from now on (e.g. the Base64 path under test).
  void SetContext(std::string context) { context_ = std::move(context); }

  int Passed() const { return passed_; }
  int Failed() const { return failed_; }

 private:
  HMODULE dll_;
  std::string context_;
  int passed_ = 0;
  int failed_ = 0;
};

// One group of host checks per codec.
void RunBase64HostChecks(Host& host);
void RunLz77HostChecks(Host& host);
void RunDesHostChecks(Host& host);
void RunHostileHostChecks(Host& host);
void RunThreadHostChecks(Host& host);

#endif  // KELP_TESTS_WIN_HOST_H
