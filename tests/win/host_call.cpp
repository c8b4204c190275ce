// The caller is plain assembly so that the compiler cannot place anything
// between loading EAX and the call, and so that the stack pointer the callee
// returns with is read before anything else moves it.
#include "host_call.h"

namespace {
constexpr int kMaxArgs = 8;
}

extern "C" {
// Shared with the assembly below; the host is single-threaded.
const void* g_callFn;
uint32_t g_callEax;
uint32_t g_callArgs[kMaxArgs];
uint32_t g_callArgCount;
uint32_t g_callPad;
uint32_t g_espBefore, g_espAfter, g_eaxOut;
uint32_t g_ebxOut, g_esiOut, g_ediOut, g_ebpOut;
uint32_t g_savedEsp;
void HostCallAsm();
}

// Sentinels loaded into the callee-saved registers before the call.
#define KELP_EBX_SENTINEL 0x1B1B1B1B
#define KELP_ESI_SENTINEL 0x5E5E5E5E
#define KELP_EDI_SENTINEL 0xD1D1D1D1
#define KELP_EBP_SENTINEL 0xBEBEBEBE
#define KELP_STR_(x) #x
#define KELP_STR(x) KELP_STR_(x)

asm(R"(
    .intel_syntax noprefix
    .text
    .globl _HostCallAsm
_HostCallAsm:
    push ebp
    push ebx
    push esi
    push edi
    mov dword ptr [_g_savedEsp], esp
    mov ecx, dword ptr [_g_callPad]
1:  test ecx, ecx
    jz 2f
    push 0xCCCCCCCC
    dec ecx
    jmp 1b
2:  mov ecx, dword ptr [_g_callArgCount]
3:  test ecx, ecx
    jz 4f
    dec ecx
    push dword ptr [_g_callArgs + ecx * 4]
    jmp 3b
4:  mov dword ptr [_g_espBefore], esp
    mov ebx, )" KELP_STR(KELP_EBX_SENTINEL) R"(
    mov esi, )" KELP_STR(KELP_ESI_SENTINEL) R"(
    mov edi, )" KELP_STR(KELP_EDI_SENTINEL) R"(
    mov ebp, )" KELP_STR(KELP_EBP_SENTINEL) R"(
    mov eax, dword ptr [_g_callEax]
    call dword ptr [_g_callFn]
    mov dword ptr [_g_espAfter], esp
    mov dword ptr [_g_eaxOut], eax
    mov dword ptr [_g_ebxOut], ebx
    mov dword ptr [_g_esiOut], esi
    mov dword ptr [_g_ediOut], edi
    mov dword ptr [_g_ebpOut], ebp
    mov esp, dword ptr [_g_savedEsp]
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
    .att_syntax prefix
)");

HostCallResult HostCall(const void* fn, uint32_t eaxIn, std::initializer_list<uint32_t> args,
                        int misalign) {
  g_callFn = fn;
  g_callEax = eaxIn;
  g_callArgCount = 0;
  for (uint32_t a : args) {
    if (g_callArgCount < kMaxArgs) g_callArgs[g_callArgCount++] = a;
  }
  g_callPad = static_cast<uint32_t>(misalign & 3);
  HostCallAsm();
  HostCallResult r;
  r.eax = g_eaxOut;
  r.stackRemoved = static_cast<int32_t>(g_espAfter - g_espBefore);
  r.calleeSavedKept = g_ebxOut == KELP_EBX_SENTINEL && g_esiOut == KELP_ESI_SENTINEL &&
                      g_ediOut == KELP_EDI_SENTINEL && g_ebpOut == KELP_EBP_SENTINEL;
  return r;
}
