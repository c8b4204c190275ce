// DesEncryptBlock and DesDecryptBlock: the initial permutation by five
// masked swaps with rotations, sixteen rounds written out straight (no loop,
// no branch), the final permutation by the inverse swaps.
//
// Working form of a half block: the standard's bit j (1..32) sits at word
// bit j mod 32. The six bits E hands to S-boxes 1, 3, 5, 7 are then word
// bits 0-5, 8-13, 16-21, 24-29, and those for S-boxes 2, 4, 6, 8 the same
// bits of the word rotated right by 4, which is how the round key's two
// words are laid out.
#include <bit>
#include <cstdint>

#include <kelp/des.h>
#include "common/compiler.h"
#include "common/memory_access.h"
#include "des_swap.h"
#include "des_tables.h"

namespace kelp::des {
namespace {

// Block bytes -> L0 and R0 in the working form.
KELP_ALWAYS_INLINE inline void InitialPermutation(const DesBlock* in, uint32_t& l, uint32_t& r) {
  uint32_t a = std::rotr(LoadLe32(in->chBytes + 4), 4);
  uint32_t b = LoadLe32(in->chBytes);
  SwapBits(a, b, 0x0f0f0f0fu);
  a = std::rotr(a, 12);
  SwapBits(a, b, 0xffff0000u);
  a = std::rotr(a, 18);
  SwapBits(a, b, 0x33333333u);
  a = std::rotr(a, 22);
  SwapBits(a, b, 0xff00ff00u);
  a = std::rotr(a, 9);
  SwapBits(a, b, 0x55555555u);
  l = std::rotl(a, 2);
  r = std::rotl(b, 1);
}

// R16 L16 -> the output block's bytes, the inverse of the above.
KELP_ALWAYS_INLINE inline void FinalPermutation(uint32_t l, uint32_t r, DesBlock* out) {
  uint32_t a = std::rotr(l, 1);
  uint32_t b = std::rotr(r, 2);
  SwapBits(a, b, 0x55555555u);
  b = std::rotl(b, 9);
  SwapBits(a, b, 0xff00ff00u);
  b = std::rotl(b, 22);
  SwapBits(a, b, 0x33333333u);
  b = std::rotl(b, 18);
  SwapBits(a, b, 0xffff0000u);
  b = std::rotl(b, 12);
  SwapBits(a, b, 0x0f0f0f0fu);
  b = std::rotl(b, 4);
  StoreLe32(out->chBytes, a);
  StoreLe32(out->chBytes + 4, b);
}

// One round: into ^= f(from, round key). u and v are the two words XORed
// with the round key; their four bytes, each masked to six bits (which drops
// bits 6 and 7 of every round-key byte), index the eight tables. Masking
// each byte on its own is the same as masking u and v with 0x3f3f3f3f first,
// and saves an operation on the round's critical path.
KELP_ALWAYS_INLINE inline void Round(uint32_t& into, uint32_t from, const DesRoundKey& key) {
  const auto& t = DesRoundTables;
  const uint32_t u = from ^ LoadLe32(key.chGroups);
  const uint32_t v = std::rotr(from, 4) ^ LoadLe32(key.chGroups + 4);
  // f is the OR of the eight lookups; as they share no bit, OR, XOR and +
  // all give it. The tree below combines the lookups in the order their
  // indices become ready (u's before v's, byte 0 first), and mixing the
  // operations keeps the compiler from turning it back into one long chain:
  // the round's critical path is three operations after the last lookup.
  const uint32_t a = into ^ t[0][u & 0x3f];
  const uint32_t p = t[2][(u >> 8) & 0x3f] | t[4][(u >> 16) & 0x3f];
  const uint32_t q = t[6][(u >> 24) & 0x3f] | t[1][v & 0x3f];
  const uint32_t r = t[3][(v >> 8) & 0x3f] | t[5][(v >> 16) & 0x3f];
  into = (a ^ (p + q)) ^ (r + t[7][(v >> 24) & 0x3f]);
}

// The halves are never exchanged: odd rounds update L, even rounds R.
// Decryption takes round key 17 - n in round n.
template <bool kDecrypt>
KELP_ALWAYS_INLINE inline DesBlock* Crypt(const DesBlock* in, DesBlock* out,
                                          const DesKeySchedule* schedule) {
  const DesRoundKey* k = schedule->rounds;
  constexpr auto K = [](int n) { return kDecrypt ? 16 - n : n - 1; };
  uint32_t l, r;
  InitialPermutation(in, l, r);
  Round(l, r, k[K(1)]);
  Round(r, l, k[K(2)]);
  Round(l, r, k[K(3)]);
  Round(r, l, k[K(4)]);
  Round(l, r, k[K(5)]);
  Round(r, l, k[K(6)]);
  Round(l, r, k[K(7)]);
  Round(r, l, k[K(8)]);
  Round(l, r, k[K(9)]);
  Round(r, l, k[K(10)]);
  Round(l, r, k[K(11)]);
  Round(r, l, k[K(12)]);
  Round(l, r, k[K(13)]);
  Round(r, l, k[K(14)]);
  Round(l, r, k[K(15)]);
  Round(r, l, k[K(16)]);
  FinalPermutation(l, r, out);
  return out;
}

}  // namespace
}  // namespace kelp::des

extern "C" DesBlock* DesEncryptBlock(const DesBlock* in, DesBlock* out,
                                     const DesKeySchedule* schedule) {
  return kelp::des::Crypt<false>(in, out, schedule);
}

extern "C" DesBlock* DesDecryptBlock(const DesBlock* in, DesBlock* out,
                                     const DesKeySchedule* schedule) {
  return kelp::des::Crypt<true>(in, out, schedule);
}
