// DesSetKey: PC-1 by seven swap steps, then sixteen rounds unrolled at
// compile time, each a rotation of C and D by a constant and eight lookups
// that apply PC-2 and place the bits in the round-key layout at once.
#include <array>
#include <cstdint>
#include <utility>

#include <kelp/des.h>
#include "common/memory_access.h"
#include "des_swap.h"
#include "des_tables.h"

namespace kelp::des {
namespace {

// Tables 3 and 6 take their six bits from within one byte of the half (C17
// to C24, D9 to D16), table 8 five of its six (D21 to D28; D8 lies apart),
// each in an order of its own. Gathering them bit by bit costs a shift and a
// mask per run of bits; a byte table maps the whole byte to the index at
// once. Entry u has index bit b set if the feed of index bit b lies in the
// byte and is set in u; the byte's other bits (the ones PC-2 drops) go
// nowhere.
using ByteIndexTable = std::array<uint8_t, 256>;

constexpr bool InByte(int feed, int firstBit) { return feed >= firstBit && feed < firstBit + 8; }

constexpr ByteIndexTable MakeByteIndexTable(int table, int firstBit) {
  ByteIndexTable t{};
  for (int u = 0; u < 256; ++u) {
    int index = 0;
    for (int b = 0; b < 6; ++b) {
      const int feed = kKeyTableFeeds[table][b];
      if (InByte(feed, firstBit)) index |= ((u >> (feed - firstBit)) & 1) << b;
    }
    t[u] = static_cast<uint8_t>(index);
  }
  return t;
}

// The feeds of `table` that lie outside the byte at half bit `firstBit`, as
// a mask of index bits.
constexpr int FeedsOutsideByte(int table, int firstBit) {
  int outside = 0;
  for (int b = 0; b < 6; ++b) {
    if (!InByte(kKeyTableFeeds[table][b], firstBit)) outside |= 1 << b;
  }
  return outside;
}
static_assert(FeedsOutsideByte(2, 17) == 0 && FeedsOutsideByte(5, 9) == 0);
static_assert(FeedsOutsideByte(7, 21) == 0x02);  // D8, taken by a shift

constexpr ByteIndexTable kTable3Index = MakeByteIndexTable(2, 17);  // from C17-C24
constexpr ByteIndexTable kTable6Index = MakeByteIndexTable(5, 9);   // from D9-D16
constexpr ByteIndexTable kTable8Index = MakeByteIndexTable(7, 21);  // from D21-D28

// Each entry is the OR of the entries of its single bits, so checking the
// lookups bit by bit below covers every byte value.
static_assert(IsLinear(kTable3Index) && IsLinear(kTable6Index) && IsLinear(kTable8Index));

// C (or D) with bit i at word bit i-1 -> the OR of the four lookups of its
// half. Each index gathers the six bits that kKeyTableFeeds names for its
// table; bits 28-31 of the word are never read.
constexpr uint32_t LookupC(uint32_t c) {
  const auto& k = DesKeyTables;
  return k[0][c & 0x3f] |                                                         // C1-C6
         k[1][(c >> 9) & 0x3f] |                                                  // C10-C15
         k[2][kTable3Index[(c >> 16) & 0xff]] |                                   // C17,C24,C19-21,C23
         k[3][((c >> 15) & 0x01) | ((c >> 24) & 0x0e) | ((c >> 2) & 0x30)];       // C16,C26-28,C7,C8
}

constexpr uint32_t LookupD(uint32_t d) {
  const auto& k = DesKeyTables;
  return k[4][d & 0x3f] |                                                         // D1-D6
         k[5][kTable6Index[(d >> 8) & 0xff]] |                                    // D9,D16,D11-14
         k[6][(d >> 16) & 0x3f] |                                                 // D17-D22
         k[7][kTable8Index[(d >> 20) & 0xff] | ((d >> 6) & 0x02)];                // D25,D8,D27,D28,D23,D24
}

// The index extraction agrees with the tables' feeds: each single bit of C
// or D lands where PC-2 sends it, and the unused top bits go nowhere.
constexpr bool LookupsFollowPC2() {
  for (int i = 1; i <= 28; ++i) {
    const uint32_t w = uint32_t{1} << (i - 1);
    if (LookupC(w) != KeyBitContribution(0, i)) return false;
    if (LookupD(w) != KeyBitContribution(1, i)) return false;
  }
  return LookupC(0xf0000000u) == 0 && LookupD(0xf0000000u) == 0;
}
static_assert(LookupsFollowPC2());

// Round n (0-based) sees each half turned right by the shift amounts of
// rounds 0 to n together.
constexpr int TotalTurn(int n) {
  int r = 0;
  for (int k = 0; k <= n; ++k) r += 1 + DesShiftFlags[k];
  return r;
}

// A 28-bit half kept twice over, at bits 0-27 and 28-55: shifting this right
// by r leaves the half turned right by r places (r <= 28) in bits 0-27, so
// every rotation is one shift by a constant and the half never changes.
constexpr uint64_t Doubled(uint32_t half) {
  const uint64_t h = half & 0x0fffffffu;
  return h | (h << 28);
}

// Round n from the doubled halves. Bits 28-31 of the rotated words hold
// copies of bits 0-3, which no lookup reads.
template <int kRound>
inline void SetRoundKey(uint64_t cc, uint64_t dd, DesKeySchedule* schedule) {
  constexpr int kTurn = TotalTurn(kRound);
  static_assert(kTurn <= 28);
  const uint32_t s = LookupC(static_cast<uint32_t>(cc >> kTurn));  // groups 1, 3, 2, 4
  const uint32_t t = LookupD(static_cast<uint32_t>(dd >> kTurn));  // groups 5, 7, 6, 8
  uint8_t* rk = schedule->rounds[kRound].chGroups;
  StoreLe32(rk, (s & 0x0000ffffu) | (t << 16));      // groups 1, 3, 5, 7
  StoreLe32(rk + 4, (s >> 16) | (t & 0xffff0000u));  // groups 2, 4, 6, 8
}

template <int... kRounds>
inline void SetRoundKeys(uint64_t cc, uint64_t dd, DesKeySchedule* schedule,
                         std::integer_sequence<int, kRounds...>) {
  (SetRoundKey<kRounds>(cc, dd, schedule), ...);
}

inline void SetKey(const DesBlock* key, DesKeySchedule* schedule) {
  uint32_t w0 = LoadLe32(key->chBytes);
  uint32_t w1 = LoadLe32(key->chBytes + 4);

  // Permuted choice 1: afterwards C bit i is bit i-1 of w0 and D bit i bit
  // i-1 of w1; bits 28-31 hold the parity bits.
  SwapBits(w1, w0, 0x0f0f0f0fu, 4);
  SwapBits(w0, w1, 0x01010101u, 4);
  SwapBits(w0, w0, 0x00550055u, 9);
  SwapBits(w1, w1, 0x00550055u, 9);
  SwapBits(w0, w0, 0x00003333u, 18);
  SwapBits(w1, w1, 0x00003333u, 18);
  SwapBits(w1, w1, 0x000000ffu, 16);

  // Round keys 1 to 16 in order; a right rotation of C and D is the
  // standard's left rotation.
  SetRoundKeys(Doubled(w0), Doubled(w1), schedule, std::make_integer_sequence<int, 16>{});
}

}  // namespace
}  // namespace kelp::des

extern "C" void DesSetKey(const DesBlock* key, DesKeySchedule* schedule) {
  kelp::des::SetKey(key, schedule);
}
