/* What every kelp header shares: the export and layout-check macros, and
 * the records that cross the library boundary (the Base64 stream records and
 * the DES block and key schedule), whose layouts are fixed because hosts and
 * the DLL pass them by address. kelp/base64.h, kelp/des.h and kelp/kelp32.h
 * include it; there is no need to include it directly.
 *
 * C (C99 and later) and C++. */
#ifndef KELP_KELP_BASE_H
#define KELP_KELP_BASE_H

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

/* What libkelp.so exports; everything else in it is hidden. */
#ifndef KELP_API
#if defined(__GNUC__) && !defined(_WIN32)
#define KELP_API __attribute__((visibility("default")))
#else
#define KELP_API
#endif
#endif

/* ---- Base64 stream records ---- */

/* 8 bytes, little-endian fields; the layout crosses the library boundary. */
typedef struct Base64EncodeState {
  uint8_t chPending[3]; /* held-over input bytes, the first nPending meaningful */
  uint8_t reserved;     /* never read or written */
  int16_t nPending;     /* 0, 1 or 2 */
  int16_t nLineLen;     /* characters on the current line, 0..68, multiple of 4 */
} Base64EncodeState;

/* 16 bytes, little-endian fields; the layout crosses the library boundary. */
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

/* ---- DES records ---- */

/* A key, plaintext or ciphertext block: 8 bytes, no alignment needed. */
typedef struct DesBlock {
  uint8_t chBytes[8];
} DesBlock;

/* One round subkey Kn, a 6-bit group per byte in the byte's six low bits
 * (bits 6 and 7 are 0). Bytes 0-3 hold the groups of S-boxes 1, 3, 5, 7 and
 * bytes 4-7 those of S-boxes 2, 4, 6, 8. Within a byte, the group's first
 * subkey bit is bit 0: the group reads reversed against the standard's
 * notation, so that it lines up with the half block's working form. */
typedef struct DesRoundKey {
  uint8_t chGroups[8];
} DesRoundKey;

/* Round keys 1 to 16 in round order; no header. Decryption reads the same
 * round keys in reverse. The layout crosses the library boundary. */
typedef struct DesKeySchedule {
  DesRoundKey rounds[16];
} DesKeySchedule;

/* Byte arrays only, so no padding and alignment 1 on every compiler. */
KELP_LAYOUT_CHECK(sizeof(DesBlock) == 8);
KELP_LAYOUT_CHECK(sizeof(DesRoundKey) == 8);
KELP_LAYOUT_CHECK(sizeof(DesKeySchedule) == 128);
KELP_LAYOUT_CHECK(offsetof(DesKeySchedule, rounds) == 0);

#ifdef __cplusplus
/* Alignment 1: a schedule or block may sit at any byte of a caller's buffer. */
static_assert(alignof(DesBlock) == 1 && alignof(DesRoundKey) == 1 && alignof(DesKeySchedule) == 1,
              "DES records are byte arrays");
#endif

#endif /* KELP_KELP_BASE_H */
