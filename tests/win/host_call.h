// Calls an export of kelp32.dll exactly as a Windows host does: EAX loaded
// with a chosen value, arguments pushed last to first, then `call`. Records
// what a host can see afterwards: EAX, how many bytes the callee removed from
// the stack, and whether EBX, ESI, EDI and EBP came back as they went in.
#ifndef KELP_TESTS_WIN_HOST_CALL_H
#define KELP_TESTS_WIN_HOST_CALL_H

#include <cstdint>
#include <initializer_list>

struct HostCallResult {
  uint32_t eax;            // the 32-bit result
  int32_t stackRemoved;    // bytes of arguments the callee removed
  bool calleeSavedKept;    // EBX, ESI, EDI and EBP survived
};

// `misalign` words (0..3) are pushed before the arguments, so a test can call
// with ESP at every 4-byte offset from a 16-byte boundary.
HostCallResult HostCall(const void* fn, uint32_t eaxIn, std::initializer_list<uint32_t> args,
                        int misalign = 0);

// A pointer as the 32-bit stack word a host pushes.
template <typename T>
uint32_t Word(T* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

#endif  // KELP_TESTS_WIN_HOST_CALL_H
