/* Single-block DES (FIPS 46-3) with a key schedule that the caller keeps.
 *
 * Keys and blocks follow the standard's bit numbering, byte 0 first: byte 0
 * holds bits 1 (its most significant bit) to 8, byte 7 bits 57 to 64. The
 * least significant bit of every key byte (the parity bit) is ignored; no
 * key is refused, weak keys included.
 *
 * DesSetKey expands a key once into a 128-byte DesKeySchedule; any number of
 * DesEncryptBlock and DesDecryptBlock calls, on any number of threads, may
 * then read it. Nothing is allocated and nothing is checked.
 *
 * C (C99 and later) and C++. */
#ifndef KELP_DES_H
#define KELP_DES_H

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

#ifdef __cplusplus
extern "C" {
#endif

/* The records, also declared by kelp/kelp32.h: whichever comes first defines them. */
#ifndef KELP_DES_RECORDS
#define KELP_DES_RECORDS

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

#endif /* KELP_DES_RECORDS */

/* Reads the 8 key bytes, then writes round keys 1 to 16: exactly the 128
 * bytes of `schedule`. */
KELP_API void DesSetKey(const DesBlock* key, DesKeySchedule* schedule);

/* Encrypt or decrypt one block. All 8 input bytes are read before the 8
 * output bytes are written, so `in` and `out` may be the same block. Bits 6
 * and 7 of the schedule's bytes are ignored. Both return `out`. */
KELP_API DesBlock* DesEncryptBlock(const DesBlock* in, DesBlock* out,
                                   const DesKeySchedule* schedule);
KELP_API DesBlock* DesDecryptBlock(const DesBlock* in, DesBlock* out,
                                   const DesKeySchedule* schedule);

#ifdef __cplusplus
} /* extern "C" */
/* Alignment 1: a schedule or block may sit at any byte of a caller's buffer. */
static_assert(alignof(DesBlock) == 1 && alignof(DesRoundKey) == 1 && alignof(DesKeySchedule) == 1,
              "DES records are byte arrays");
#endif

#endif /* KELP_DES_H */
