// kelp32.dll for Windows hosts (32-bit x86): the export table, the calling
// contract, and helpers for the two exports that take a register argument.
//
// All exports are stdcall: 32-bit stack words pushed last to first, removed
// by the callee, result in EAX. ZRK_Encode64 and ZRK_Decode64 also take the
// address of the caller's state record in EAX, which no C declaration can
// say; call them through Kelp32Encode64 and Kelp32Decode64 below.
//
//   ordinal  name            stack bytes removed
//   1        ZRK_Decode64    16   (src, len, dst, errors; EAX = Base64DecodeState*)
//   2        ZRK_Encode64    12   (src, len, dst;         EAX = Base64EncodeState*)
//   3        ZRK_Compress    12   (src, len, dst; dst has room for len + 6): the
//                                 stream's size, 0 when it would not be shorter
//                                 or len <= 0, -1 for len > 65536
//   4        ZRK_Decompress  12   (dst, len, src): 1 when done or len <= 0,
//                                 0 for len > 65536 or a corrupt stream
//   5        ZRK_Des_ky      12   (key by value: 2 words, schedule)
//   6        ZRK_Des_ec      16   (block by value: 2 words, out, schedule) -> out
//   7        ZRK_Des_dc      16   (block by value: 2 words, out, schedule) -> out
//
// ZRK_Compress and ZRK_Decompress work inside the DLL's one codec object and
// take turns on it: any threads may call them, and the calls run one at a
// time. The Base64 exports refuse a negative len (result 0, nothing read or
// written, 0 errors). The DLL fails to load (LoadLibrary returns null) when
// the codec object's memory cannot be allocated.
//
// A DesBlock by value is two stack words: the first holds bytes 0-3 as they
// lie in memory, the second bytes 4-7 (0x33221100, 0x77665544 is the block
// 00 11 22 33 44 55 66 77). The DES exports are plain stdcall functions:
// call them through the pointer types below.
#ifndef KELP_KELP32_H
#define KELP_KELP32_H

#include <cstdint>

#include <kelp/base64.h>
#include <kelp/des.h>

#if defined(_WIN32) && defined(__i386__) && defined(__GNUC__)

// Calls a stdcall function of three or four stack words with `eax` loaded.
// ESI and EDI carry the argument list and the target across the call,
// because the callee keeps them; ECX and EDX are the callee's to clobber.
inline int32_t Kelp32CallWithEax(const void* fn, const void* eax, const uint32_t* args,
                                 int count) {
  int32_t result;
  if (count == 3) {
    asm volatile(
        "pushl 8(%%esi)\n\t"
        "pushl 4(%%esi)\n\t"
        "pushl (%%esi)\n\t"
        "call *%%edi"
        : "=a"(result)
        : "a"(eax), "S"(args), "D"(fn)
        : "ecx", "edx", "memory", "cc");
  } else {
    asm volatile(
        "pushl 12(%%esi)\n\t"
        "pushl 8(%%esi)\n\t"
        "pushl 4(%%esi)\n\t"
        "pushl (%%esi)\n\t"
        "call *%%edi"
        : "=a"(result)
        : "a"(eax), "S"(args), "D"(fn)
        : "ecx", "edx", "memory", "cc");
  }
  return result;
}

inline int32_t Kelp32Encode64(const void* zrkEncode64, Base64EncodeState* state,
                              const uint8_t* src, int32_t len, char* dst) {
  const uint32_t args[3] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(src)),
                            static_cast<uint32_t>(len),
                            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dst))};
  return Kelp32CallWithEax(zrkEncode64, state, args, 3);
}

inline int32_t Kelp32Decode64(const void* zrkDecode64, Base64DecodeState* state, const char* src,
                              int32_t len, uint8_t* dst, int32_t* errors) {
  const uint32_t args[4] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(src)),
                            static_cast<uint32_t>(len),
                            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dst)),
                            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(errors))};
  return Kelp32CallWithEax(zrkDecode64, state, args, 4);
}

// ZRK_Des_ky, and ZRK_Des_ec / ZRK_Des_dc (which return `out`).
typedef void(__stdcall* Kelp32DesKeyFn)(DesBlock key, DesKeySchedule* schedule);
typedef DesBlock*(__stdcall* Kelp32DesBlockFn)(DesBlock block, DesBlock* out,
                                               const DesKeySchedule* schedule);

#endif  // _WIN32 && __i386__ && __GNUC__

#if defined(_WIN32)
// The exports without a register argument, as a host declares them.
extern "C" {
typedef int32_t(__stdcall* ZRK_CompressFn)(const uint8_t* src, int32_t len, uint8_t* dst);
typedef int32_t(__stdcall* ZRK_DecompressFn)(uint8_t* dst, int32_t len, const uint8_t* src);
}
#endif  // _WIN32

#endif  // KELP_KELP32_H
