/* kelp32.dll for Windows hosts (32-bit x86), in C or C++: the records the
 * exports read and write, the seven exports as functions, and helpers for the
 * two exports that take a register argument. This header needs no other.
 *
 * All exports are stdcall: 32-bit stack words pushed last to first, removed
 * by the callee, result in EAX. ZRK_Encode64 and ZRK_Decode64 also take the
 * address of the caller's state record in EAX, which no C declaration can
 * say: call them through kelp_encode64 and kelp_decode64 below.
 *
 *   ordinal  name            stack bytes removed
 *   1        ZRK_Decode64    16   (src, len, dst, errors; EAX = Base64DecodeState*)
 *   2        ZRK_Encode64    12   (src, len, dst;         EAX = Base64EncodeState*)
 *   3        ZRK_Compress    12   (src, len, dst; dst has room for len + 6): the
 *                                 stream's size, 0 when it would not be shorter
 *                                 or len <= 0, -1 for len > 65536
 *   4        ZRK_Decompress  12   (dst, len, src): 1 when done or len <= 0,
 *                                 0 for len > 65536 or a corrupt stream
 *   5        ZRK_Des_ky      12   (key by value: 2 words, schedule)
 *   6        ZRK_Des_ec      16   (block by value: 2 words, out, schedule) -> out
 *   7        ZRK_Des_dc      16   (block by value: 2 words, out, schedule) -> out
 *
 * ZRK_Compress and ZRK_Decompress work inside the DLL's one codec object and
 * take turns on it: any threads may call them, and the calls run one at a
 * time. The Base64 exports refuse a negative len (result 0, nothing read or
 * written, 0 errors). The DLL fails to load (LoadLibrary returns null) when
 * the codec object's memory cannot be allocated.
 *
 * A DesBlock by value is two stack words: the first holds bytes 0-3 as they
 * lie in memory, the second bytes 4-7 (0x33221100, 0x77665544 is the block
 * 00 11 22 33 44 55 66 77).
 *
 * Linked through the import library (kelp32.lib for MSVC, libkelp32.dll.a
 * for mingw), a host calls the functions below by name. A host that loads the
 * DLL itself (LoadLibrary, GetProcAddress) casts the addresses to the pointer
 * types kelp_*_fn and calls kelp_encode64_at and kelp_decode64_at. */
#ifndef KELP_KELP32_H
#define KELP_KELP32_H

#include <stddef.h>
#include <stdint.h>

/* Layout checks at compile time, in every language mode that can say them. */
#ifndef KELP_LAYOUT_CHECK
#if defined(__cplusplus)
#define KELP_LAYOUT_CHECK(condition) static_assert(condition, #condition)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define KELP_LAYOUT_CHECK(condition) _Static_assert(condition, #condition)
#elif defined(__GNUC__)
#define KELP_LAYOUT_CHECK(condition) __extension__ _Static_assert(condition, #condition)
#else
#define KELP_LAYOUT_CHECK(condition)
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The records, as kelp/base64.h and kelp/des.h declare them: whichever
 * header comes first defines them. */
#ifndef KELP_BASE64_RECORDS
#define KELP_BASE64_RECORDS

/* 8 bytes, little-endian fields. Zero it before every new stream. */
typedef struct Base64EncodeState {
  uint8_t chPending[3]; /* held-over input bytes, the first nPending meaningful */
  uint8_t reserved;     /* never read or written */
  int16_t nPending;     /* 0, 1 or 2 */
  int16_t nLineLen;     /* characters on the current line, 0..68, multiple of 4 */
} Base64EncodeState;

/* 16 bytes, little-endian fields. Zero it before every new stream. */
typedef struct Base64DecodeState {
  int16_t nPhase;        /* data characters of the current group so far, 0..3 */
  uint8_t reserved0[2];  /* never read or written */
  int32_t nErrorTotal;   /* errors of all calls of the stream */
  int32_t nPadCount;     /* "=" seen since the last data character */
  uint8_t chBits;        /* high bits of the next output byte */
  uint8_t reserved1[3];  /* never read or written */
} Base64DecodeState;

KELP_LAYOUT_CHECK(sizeof(Base64EncodeState) == 8);
KELP_LAYOUT_CHECK(offsetof(Base64EncodeState, chPending) == 0);
KELP_LAYOUT_CHECK(offsetof(Base64EncodeState, nPending) == 4);
KELP_LAYOUT_CHECK(offsetof(Base64EncodeState, nLineLen) == 6);

KELP_LAYOUT_CHECK(sizeof(Base64DecodeState) == 16);
KELP_LAYOUT_CHECK(offsetof(Base64DecodeState, nPhase) == 0);
KELP_LAYOUT_CHECK(offsetof(Base64DecodeState, nErrorTotal) == 4);
KELP_LAYOUT_CHECK(offsetof(Base64DecodeState, nPadCount) == 8);
KELP_LAYOUT_CHECK(offsetof(Base64DecodeState, chBits) == 12);

#endif /* KELP_BASE64_RECORDS */

#ifndef KELP_DES_RECORDS
#define KELP_DES_RECORDS

/* A key, plaintext or ciphertext block: 8 bytes, no alignment needed. */
typedef struct DesBlock {
  uint8_t chBytes[8];
} DesBlock;

/* One round subkey Kn, a 6-bit group per byte (see kelp/des.h). */
typedef struct DesRoundKey {
  uint8_t chGroups[8];
} DesRoundKey;

/* Round keys 1 to 16 in round order, 128 bytes; no header. */
typedef struct DesKeySchedule {
  DesRoundKey rounds[16];
} DesKeySchedule;

KELP_LAYOUT_CHECK(sizeof(DesBlock) == 8);
KELP_LAYOUT_CHECK(sizeof(DesRoundKey) == 8);
KELP_LAYOUT_CHECK(sizeof(DesKeySchedule) == 128);
KELP_LAYOUT_CHECK(offsetof(DesKeySchedule, rounds) == 0);

#endif /* KELP_DES_RECORDS */

#if defined(_WIN32) && (defined(_M_IX86) || defined(__i386__))

/* The DLL's own build defines KELP_DLL_API empty: its exports come from
 * kelp32.def. */
#ifndef KELP_DLL_API
#define KELP_DLL_API __declspec(dllimport)
#endif

#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define KELP_DLL_INLINE static inline
#else
#define KELP_DLL_INLINE static __inline
#endif

/* The five plain exports, called by name. */
KELP_DLL_API int32_t __stdcall ZRK_Compress(const uint8_t* src, int32_t len, uint8_t* dst);
KELP_DLL_API int32_t __stdcall ZRK_Decompress(uint8_t* dst, int32_t len, const uint8_t* src);
KELP_DLL_API void __stdcall ZRK_Des_ky(DesBlock key, DesKeySchedule* schedule);
KELP_DLL_API DesBlock* __stdcall ZRK_Des_ec(DesBlock block, DesBlock* out,
                                          const DesKeySchedule* schedule);
KELP_DLL_API DesBlock* __stdcall ZRK_Des_dc(DesBlock block, DesBlock* out,
                                          const DesKeySchedule* schedule);

/* The two exports with their state in EAX: declared with their stack
 * arguments so that the import library resolves them, but never called
 * directly. Use kelp_encode64 and kelp_decode64. */
KELP_DLL_API int32_t __stdcall ZRK_Encode64(const uint8_t* src, int32_t len, char* dst);
KELP_DLL_API int32_t __stdcall ZRK_Decode64(const char* src, int32_t len, uint8_t* dst,
                                          int32_t* errors);

/* Export addresses from GetProcAddress, cast to these types. */
typedef int32_t(__stdcall* kelp_compress_fn)(const uint8_t* src, int32_t len, uint8_t* dst);
typedef int32_t(__stdcall* kelp_decompress_fn)(uint8_t* dst, int32_t len, const uint8_t* src);
typedef void(__stdcall* kelp_des_key_fn)(DesBlock key, DesKeySchedule* schedule);
typedef DesBlock*(__stdcall* kelp_des_block_fn)(DesBlock block, DesBlock* out,
                                                 const DesKeySchedule* schedule);

/* An export's address, whatever its arguments: GetProcAddress's result or
 * &ZRK_Encode64, cast to this type. */
typedef void (*kelp_export_fn)(void);

/* Calls ZRK_Encode64 at `fn` (an export address) with EAX = state: returns
 * the characters written to dst. */
KELP_DLL_INLINE int32_t kelp_encode64_at(kelp_export_fn fn, Base64EncodeState* state,
                                         const uint8_t* src, int32_t len, char* dst) {
  /* Every operand is in a register before the first push: operands that
   * the compiler addresses relative to ESP would move with the pushes. ESI
   * holds the argument words and EDI the target, EAX the state; the callee
   * keeps ESI and EDI and may clobber ECX and EDX. */
  const uint32_t args[3] = {(uint32_t)(uintptr_t)src, (uint32_t)len, (uint32_t)(uintptr_t)dst};
  const uint32_t* words = args;
  int32_t result;
#if defined(__GNUC__)
  __asm__ __volatile__(
      "pushl 8(%%esi)\n\t"
      "pushl 4(%%esi)\n\t"
      "pushl (%%esi)\n\t"
      "call *%%edi"
      : "=a"(result)
      : "a"(state), "S"(words), "D"(fn)
      : "ecx", "edx", "memory", "cc");
#else
  __asm {
    xor ecx, ecx /* named here so that the compiler sees them clobbered */
    xor edx, edx
    mov esi, words
    mov edi, fn
    mov eax, state
    push dword ptr [esi + 8]
    push dword ptr [esi + 4]
    push dword ptr [esi]
    call edi
    mov result, eax
  }
#endif
  return result;
}

/* Calls ZRK_Decode64 at `fn` with EAX = state: returns the bytes written to
 * dst and stores this call's error count through errors. */
KELP_DLL_INLINE int32_t kelp_decode64_at(kelp_export_fn fn, Base64DecodeState* state,
                                         const char* src, int32_t len, uint8_t* dst,
                                         int32_t* errors) {
  const uint32_t args[4] = {(uint32_t)(uintptr_t)src, (uint32_t)len, (uint32_t)(uintptr_t)dst,
                            (uint32_t)(uintptr_t)errors};
  const uint32_t* words = args;
  int32_t result;
#if defined(__GNUC__)
  __asm__ __volatile__(
      "pushl 12(%%esi)\n\t"
      "pushl 8(%%esi)\n\t"
      "pushl 4(%%esi)\n\t"
      "pushl (%%esi)\n\t"
      "call *%%edi"
      : "=a"(result)
      : "a"(state), "S"(words), "D"(fn)
      : "ecx", "edx", "memory", "cc");
#else
  __asm {
    xor ecx, ecx /* named here so that the compiler sees them clobbered */
    xor edx, edx
    mov esi, words
    mov edi, fn
    mov eax, state
    push dword ptr [esi + 12]
    push dword ptr [esi + 8]
    push dword ptr [esi + 4]
    push dword ptr [esi]
    call edi
    mov result, eax
  }
#endif
  return result;
}

/* ZRK_Encode64 and ZRK_Decode64 through the import library. */
KELP_DLL_INLINE int32_t kelp_encode64(Base64EncodeState* state, const uint8_t* src, int32_t len,
                                      char* dst) {
  return kelp_encode64_at((kelp_export_fn)&ZRK_Encode64, state, src, len, dst);
}

KELP_DLL_INLINE int32_t kelp_decode64(Base64DecodeState* state, const char* src, int32_t len,
                                      uint8_t* dst, int32_t* errors) {
  return kelp_decode64_at((kelp_export_fn)&ZRK_Decode64, state, src, len, dst, errors);
}

#endif /* _WIN32 && x86 */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* KELP_KELP32_H */
