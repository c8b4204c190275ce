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

#include "kelp_base.h"

#ifdef __cplusplus
extern "C" {
#endif

/* DesBlock, DesRoundKey and DesKeySchedule: see kelp/kelp_base.h. */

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
#endif

#endif /* KELP_DES_H */
