// The constant tables of the DES room, generated while the library is built
// from the tables of FIPS 46-3 (PC-2, the S-boxes, P). Nothing here is ever
// written at run time.
//
//   DesShiftFlags   per round: 1 rotates C and D by two places, 0 by one
//   DesKeyTables    8 x 64 words: PC-2 restricted to six bits of C or D,
//                   placed straight into the round-key layout
//   DesRoundTables  8 x 64 words: S-box i followed by P, in the working form
//                   of a half block, so that the OR of the eight lookups of a
//                   round is f itself
#ifndef KELP_DES_DES_TABLES_H
#define KELP_DES_DES_TABLES_H

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace kelp::des {

using Table64 = std::array<uint32_t, 64>;
using Tables8 = std::array<Table64, 8>;

// The standard's left rotations of C and D per round.
inline constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Permuted choice 2: subkey bit q (1..48) is bit kPC2[q-1] of CD (C = 1..28,
// D = 29..56).
inline constexpr uint8_t kPC2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The S-boxes, [box][row][column].
inline constexpr uint8_t kSBoxes[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// The permutation P: bit k (1..32) of f is bit kP[k-1] of the S-box output.
inline constexpr uint8_t kP[32] = {16, 7,  20, 21, 29, 12, 28, 17, 1,  15, 23,
                                   26, 5,  18, 31, 10, 2,  8,  24, 14, 32, 27,
                                   3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// Which bit of C (tables 1-4) or D (tables 5-8) feeds index bits 0 to 5 of
// each key table. DesSetKey builds its indices from exactly these bits; the
// eight bits named nowhere (C9, C18, C22, C25, D7, D10, D15, D26) are the
// ones PC-2 drops.
inline constexpr uint8_t kKeyTableFeeds[8][6] = {
    {1, 2, 3, 4, 5, 6},      {10, 11, 12, 13, 14, 15}, {17, 24, 19, 20, 21, 23},
    {16, 26, 27, 28, 7, 8},  {1, 2, 3, 4, 5, 6},       {9, 16, 11, 12, 13, 14},
    {17, 18, 19, 20, 21, 22}, {25, 8, 27, 28, 23, 24}};

// The byte of the lookup word (S from C, T from D) that holds S-box group g:
// S = groups 1, 3, 2, 4 and T = groups 5, 7, 6, 8 from the low byte up, so
// that the round key's two words are the halves of S and T interleaved.
inline constexpr int kGroupByte[9] = {-1, 0, 2, 1, 3, 0, 2, 1, 3};

// The one lookup-word bit that C bit i (half 0) or D bit i (half 1) becomes.
constexpr uint32_t KeyBitContribution(int half, int i) {
  const int cd = half * 28 + i;
  for (int q = 1; q <= 48; ++q) {
    if (kPC2[q - 1] == cd) {
      const int g = (q + 5) / 6;
      return uint32_t{1} << (kGroupByte[g] * 8 + (q - 1) % 6);
    }
  }
  return 0;  // dropped by PC-2; no feed names such a bit
}

constexpr Tables8 MakeKeyTables() {
  Tables8 t{};
  for (int table = 0; table < 8; ++table) {
    for (int x = 0; x < 64; ++x) {
      uint32_t entry = 0;
      for (int b = 0; b < 6; ++b) {
        if ((x >> b) & 1) entry |= KeyBitContribution(table / 4, kKeyTableFeeds[table][b]);
      }
      t[table][x] = entry;
    }
  }
  return t;
}

constexpr Tables8 MakeRoundTables() {
  Tables8 t{};
  for (int i = 1; i <= 8; ++i) {
    for (int x = 0; x < 64; ++x) {
      const int b1 = x & 1, b2 = (x >> 1) & 1, b3 = (x >> 2) & 1;
      const int b4 = (x >> 3) & 1, b5 = (x >> 4) & 1, b6 = (x >> 5) & 1;
      const int v = kSBoxes[i - 1][2 * b1 + b6][8 * b2 + 4 * b3 + 2 * b4 + b5];
      uint32_t entry = 0;
      for (int k = 1; k <= 32; ++k) {
        const int p = kP[k - 1];
        // Output bits 4i-3 .. 4i are the bits of v, most significant first.
        if (p >= 4 * i - 3 && p <= 4 * i && ((v >> (4 * i - p)) & 1)) {
          entry |= uint32_t{1} << (k % 32);
        }
      }
      t[i - 1][x] = entry;
    }
  }
  return t;
}

constexpr std::array<uint8_t, 16> MakeShiftFlags() {
  std::array<uint8_t, 16> f{};
  for (int n = 0; n < 16; ++n) f[n] = kShifts[n] == 2 ? 1 : 0;
  return f;
}

// --- Checks on the standard's tables as typed in.

constexpr bool SBoxRowsArePermutations() {
  for (const auto& box : kSBoxes) {
    for (const auto& row : box) {
      unsigned seen = 0;
      for (uint8_t v : row) seen |= 1u << v;
      if (seen != 0xffffu) return false;
    }
  }
  return true;
}

constexpr bool PIsPermutation() {
  uint64_t seen = 0;
  for (uint8_t p : kP) seen |= uint64_t{1} << p;
  return seen == 0x1fffffffeull;
}

constexpr bool PC2DropsExactlyTheUnfedBits() {
  uint64_t chosen = 0, fed = 0;
  for (uint8_t c : kPC2) chosen |= uint64_t{1} << c;
  for (int table = 0; table < 8; ++table) {
    for (uint8_t bit : kKeyTableFeeds[table]) fed |= uint64_t{1} << ((table / 4) * 28 + bit);
  }
  return std::popcount(chosen) == 48 && chosen == fed && (chosen & 1) == 0;
}

// Every entry is the OR of the entries that the single bits of its index
// select, and entry 0 is 0: the table follows from those entries alone.
template <class Entry, size_t kSize>
constexpr bool IsLinear(const std::array<Entry, kSize>& t) {
  static_assert(std::has_single_bit(kSize));
  for (size_t x = 0; x < kSize; ++x) {
    Entry expect = 0;
    for (size_t bit = 1; bit < kSize; bit <<= 1) {
      if ((x & bit) != 0) expect |= t[bit];
    }
    if (t[x] != expect) return false;
  }
  return true;
}
static_assert(!IsLinear(std::array<uint8_t, 4>{0, 1, 2, 2}));  // entry 3 is not 1 | 2
static_assert(!IsLinear(std::array<uint8_t, 2>{1, 1}));        // entry 0 is not 0

constexpr uint32_t Touched(const Table64& t) {
  uint32_t bits = 0;
  for (uint32_t v : t) bits |= v;
  return bits;
}

static_assert(SBoxRowsArePermutations());
static_assert(PIsPermutation());
static_assert(PC2DropsExactlyTheUnfedBits());

inline constexpr std::array<uint8_t, 16> DesShiftFlags = MakeShiftFlags();
inline constexpr Tables8 DesKeyTables = MakeKeyTables();
inline constexpr Tables8 DesRoundTables = MakeRoundTables();

constexpr bool ShiftFlagsRotateOnce() {
  int total = 0;
  for (uint8_t f : DesShiftFlags) total += 1 + f;
  return total == 28;  // C and D come back to where they started
}

// Each key table touches six bit positions, one per index bit; the C tables
// (and the D tables) share none and fill bits 0-5 of every byte.
constexpr bool KeyTablesAreSound() {
  uint32_t halves[2] = {0, 0};
  for (int table = 0; table < 8; ++table) {
    const Table64& t = DesKeyTables[table];
    const uint32_t bits = Touched(t);
    if (std::popcount(bits) != 6 || !IsLinear(t) || (halves[table / 4] & bits) != 0) return false;
    for (int b = 0; b < 6; ++b) {
      if (std::popcount(t[1u << b]) != 1) return false;
    }
    halves[table / 4] |= bits;
  }
  return halves[0] == 0x3f3f3f3fu && halves[1] == 0x3f3f3f3fu;
}

// Each round table uses four bit positions and the eight of them together
// use every one of the 32 exactly once, so OR and XOR of a round agree.
constexpr bool RoundTablesAreSound() {
  uint32_t all = 0;
  for (const Table64& t : DesRoundTables) {
    const uint32_t bits = Touched(t);
    if (std::popcount(bits) != 4 || (all & bits) != 0) return false;
    all |= bits;
  }
  return all == 0xffffffffu;
}

static_assert(sizeof(DesShiftFlags) == 16);
static_assert(sizeof(DesKeyTables) == 2048 && sizeof(DesRoundTables) == 2048);
static_assert(ShiftFlagsRotateOnce());
static_assert(KeyTablesAreSound());
static_assert(RoundTablesAreSound());

}  // namespace kelp::des

#endif  // KELP_DES_DES_TABLES_H
