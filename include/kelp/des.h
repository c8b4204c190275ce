// Single-block DES (FIPS 46-3) with a key schedule that the caller keeps.
//
// Keys and blocks follow the standard's bit numbering, byte 0 first: byte 0
// holds bits 1 (its most significant bit) to 8, byte 7 bits 57 to 64. The
// least significant bit of every key byte (the parity bit) is ignored; no
// key is refused, weak keys included.
//
// DesSetKey expands a key once into a 128-byte DesKeySchedule; any number of
// DesEncryptBlock and DesDecryptBlock calls, on any number of threads, may
// then read it. Nothing is allocated and nothing is checked.
#ifndef KELP_DES_H
#define KELP_DES_H

#include <cstddef>
#include <cstdint>

extern "C" {

// A key, plaintext or ciphertext block: 8 bytes, no alignment needed.
struct DesBlock {
  uint8_t chBytes[8];
};

// One round subkey Kn, a 6-bit group per byte in the byte's six low bits
// (bits 6 and 7 are 0). Bytes 0-3 hold the groups of S-boxes 1, 3, 5, 7 and
// bytes 4-7 those of S-boxes 2, 4, 6, 8. Within a byte, the group's first
// subkey bit is bit 0: the group reads reversed against the standard's
// notation, so that it lines up with the half block's working form.
struct DesRoundKey {
  uint8_t chGroups[8];
};

// Round keys 1 to 16 in round order; no header. Decryption reads the same
// round keys in reverse. The layout crosses the library boundary.
struct DesKeySchedule {
  DesRoundKey rounds[16];
};

// Reads the 8 key bytes, then writes round keys 1 to 16: exactly the 128
// bytes of `schedule`.
void DesSetKey(const DesBlock* key, DesKeySchedule* schedule);

// Encrypt or decrypt one block. All 8 input bytes are read before the 8
// output bytes are written, so `in` and `out` may be the same block. Bits 6
// and 7 of the schedule's bytes are ignored. Both return `out`.
DesBlock* DesEncryptBlock(const DesBlock* in, DesBlock* out, const DesKeySchedule* schedule);
DesBlock* DesDecryptBlock(const DesBlock* in, DesBlock* out, const DesKeySchedule* schedule);

}  // extern "C"

static_assert(sizeof(DesBlock) == 8 && alignof(DesBlock) == 1);
static_assert(sizeof(DesRoundKey) == 8 && alignof(DesRoundKey) == 1);
static_assert(sizeof(DesKeySchedule) == 128 && alignof(DesKeySchedule) == 1);
static_assert(offsetof(DesKeySchedule, rounds) == 0);

#endif  // KELP_DES_H
