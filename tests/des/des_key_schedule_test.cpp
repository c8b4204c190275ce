// DesSetKey against the standard: an independent bit-by-bit model of
// PC-1, the shifts and PC-2, the published worked example, and the
// properties of the layout.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "tests/des/des_test_util.h"

namespace kelp::test {
namespace {

// FIPS 46-3, typed in here independently of the library.
constexpr int kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                          10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                          63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                          14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// Entries 1 to 28 pick from the left half C and 29 to 56 from the right half D. The first 24
// entries are all from C and the last 24 all from D, so S-box groups 1 to 4 depend on C alone and
// groups 5 to 8 on D alone.
constexpr int kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                          23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                          41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                          44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, the length of a half, so after round 16 both halves are back where PC-1
// put them.
constexpr int kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Bit n (1..64, from the left) of a block.
int Bit(const DesBlock& b, int n) { return (b.chBytes[(n - 1) / 8] >> (7 - (n - 1) % 8)) & 1; }

using Subkey = std::array<int, 48>;  // bits 1..48 of Kn at [0..47]

// Follows the standard one bit per int, so that a mistake in the library's packed layout cannot be
// repeated here. The halves are never reset between rounds: each round rotates what the round
// before left.
std::array<Subkey, 16> ModelSubkeys(const DesBlock& key) {
  int c[28], d[28];
  for (int i = 0; i < 28; ++i) {
    c[i] = Bit(key, kPC1[i]);
    d[i] = Bit(key, kPC1[28 + i]);
  }
  std::array<Subkey, 16> k{};
  for (int n = 0; n < 16; ++n) {
    for (int s = 0; s < kShifts[n]; ++s) {
      // A left rotation by one: the first bit is saved before memmove overwrites it, then goes in
      // at the end. Source and destination overlap, which memcpy does not allow.
      int c0 = c[0], d0 = d[0];
      std::memmove(c, c + 1, 27 * sizeof(int));
      std::memmove(d, d + 1, 27 * sizeof(int));
      c[27] = c0;
      d[27] = d0;
    }
    for (int q = 0; q < 48; ++q) {
      int src = kPC2[q];
      // Table positions count from 1, and D starts at 29. The first entry, 14, reads c[13]; the
      // 25th, 41, reads d[12].
      k[n][q] = src <= 28 ? c[src - 1] : d[src - 29];
    }
  }
  return k;
}

// S-box group g (1..8) of a subkey as the layout stores it: first bit lowest.
uint8_t GroupValue(const Subkey& k, int g) {
  uint8_t v = 0;
  // Bit j of the group goes to value bit j, the reverse of how the group reads in print: "000110"
  // has its ones at j = 3 and 4 and gives 8 + 16 = 0x18.
  for (int j = 0; j < 6; ++j) v |= static_cast<uint8_t>(k[6 * (g - 1) + j] << j);
  return v;
}

// The byte of DesRoundKey that holds group g.
constexpr int kByteOfGroup[9] = {-1, 0, 4, 1, 5, 2, 6, 3, 7};

// Characters other than 0 and 1 are skipped, so the text may be spaced into groups. Digits are
// stored before they are counted, so the text must hold no more than 48.
Subkey SubkeyFromBits(std::string_view bits) {
  Subkey k{};
  int q = 0;
  for (char ch : bits) {
    if (ch == '0' || ch == '1') k[q++] = ch - '0';
  }
  EXPECT_EQ(q, 48) << bits;
  return k;
}

// Checks every group of every round key; names the first mismatch.
void ExpectScheduleIs(const DesKeySchedule& s, const std::array<Subkey, 16>& k,
                      const std::string& what) {
  for (int n = 0; n < 16; ++n) {
    for (int g = 1; g <= 8; ++g) {
      // ASSERT_EQ leaves only this helper, not the test that called it; a caller that loops has to
      // look at HasFatalFailure itself.
      ASSERT_EQ(s.rounds[n].chGroups[kByteOfGroup[g]], GroupValue(k[n], g))
          << what << ": round key " << n + 1 << ", S-box group " << g;
    }
  }
}

TEST(DesKeySchedule, WorkedExampleGivesThePublishedSubkeys) {
  const char* published[16] = {
      "000110 110000 001011 101111 111111 000111 000001 110010",
      "011110 011010 111011 011001 110110 111100 100111 100101",
      "010101 011111 110010 001010 010000 101100 111110 011001",
      "011100 101010 110111 010110 110110 110011 010100 011101",
      "011111 001110 110000 000111 111010 110101 001110 101000",
      "011000 111010 010100 111110 010100 000111 101100 101111",
      "111011 001000 010010 110111 111101 100001 100010 111100",
      "111101 111000 101000 111010 110000 010011 101111 111011",
      "111000 001101 101111 101011 111011 011110 011110 000001",
      "101100 011111 001101 000111 101110 100100 011001 001111",
      "001000 010101 111111 010011 110111 101101 001110 000110",
      "011101 010111 000111 110101 100101 000110 011111 101001",
      "100101 111100 010111 010001 111110 101011 101001 000001",
      "010111 110100 001110 110111 111100 101110 011100 111010",
      "101111 111001 000110 001101 001111 010011 111100 001010",
      "110010 110011 110110 001011 000011 100001 011111 110101"};
  std::array<Subkey, 16> k;
  for (int n = 0; n < 16; ++n) k[n] = SubkeyFromBits(published[n]);
  const DesBlock key = BlockFromHex("13 34 57 79 9B BC DF F1");
  ExpectScheduleIs(Schedule(key), k, "13 34 57 79 9B BC DF F1");
  // The model agrees with the published subkeys too.
  EXPECT_EQ(ModelSubkeys(key), k);
}

TEST(DesKeySchedule, MatchesTheBitByBitModelForRandomKeys) {
  auto rng = SeededRng(0xDE5C0DE);
  for (int i = 0; i < 2000; ++i) {
    const DesBlock key = RandomBlock(rng);
    ExpectScheduleIs(Schedule(key), ModelSubkeys(key), Hex(key));
    // Stops at the first bad key; without this the loop would go on and report a mismatch for each
    // later key too.
    if (HasFatalFailure()) return;
  }
}

TEST(DesKeySchedule, HighTwoBitsOfEveryByteAreZero) {
  auto rng = SeededRng(67);
  for (int i = 0; i < 2000; ++i) {
    const DesKeySchedule s = Schedule(RandomBlock(rng));
    for (const DesRoundKey& rk : s.rounds) {
      // A group has six bits, held in bits 0 to 5, so the mask 0xC0 covers the two that must stay
      // clear.
      for (uint8_t byte : rk.chGroups) ASSERT_EQ(byte & 0xC0, 0);
    }
  }
}

TEST(DesKeySchedule, AllZeroAndAllOneKeys) {
  const DesKeySchedule zero = Schedule(BlockFromHex("0000000000000000"));
  // 0xFE sets the seven key bits of each byte and clears the parity bit. PC-1 drops parity, so C
  // and D are all ones and each group is 0x3F.
  const DesKeySchedule ones = Schedule(BlockFromHex("FEFEFEFEFEFEFEFE"));
  for (int n = 0; n < 16; ++n) {
    for (int b = 0; b < 8; ++b) {
      EXPECT_EQ(zero.rounds[n].chGroups[b], 0) << "round " << n + 1 << " byte " << b;
      EXPECT_EQ(ones.rounds[n].chGroups[b], 0x3F) << "round " << n + 1 << " byte " << b;
    }
  }
}

// Each of these keys fills C with one repeated bit and D likewise, so rotating changes nothing.
// E0E0E0E0F1F1F1F1, for instance, gives C all ones and D all zeros.
TEST(DesKeySchedule, WeakKeysGiveSixteenEqualRoundKeys) {
  for (const char* hex : {"0101010101010101", "FEFEFEFEFEFEFEFE", "E0E0E0E0F1F1F1F1",
                          "1F1F1F1F0E0E0E0E"}) {
    const DesKeySchedule s = Schedule(BlockFromHex(hex));
    for (int n = 1; n < 16; ++n) {
      EXPECT_EQ(std::memcmp(&s.rounds[n], &s.rounds[0], 8), 0) << hex << " round " << n + 1;
    }
  }
}

TEST(DesKeySchedule, ParityBitsHaveNoEffectAndEveryOtherBitDoes) {
  auto rng = SeededRng(7);
  for (int i = 0; i < 200; ++i) {
    const DesBlock key = RandomBlock(rng);
    const DesKeySchedule base = Schedule(key);
    DesBlock parity = key;
    // The lowest bit of each byte is its parity bit; each one is flipped or kept at random.
    for (uint8_t& byte : parity.chBytes) byte ^= static_cast<uint8_t>(rng() & 1);
    DesKeySchedule s = Schedule(parity);
    EXPECT_EQ(std::memcmp(&s, &base, 128), 0) << Hex(key) << " vs " << Hex(parity);
    for (int bit = 0; bit < 64; ++bit) {
      if (bit % 8 == 7) continue;  // bits 8, 16, ..., 64
      DesBlock flipped = key;
      // Bit 0 is the top bit of byte 0, matching the standard's numbering from the left. For bit =
      // 10 this flips 0x20 in byte 1, reported as key bit 11.
      flipped.chBytes[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
      s = Schedule(flipped);
      // PC-2 leaves out 8 of the 56 bits in each round, so a flipped bit may be missing from a
      // single round key; only the whole schedule has to differ.
      EXPECT_NE(std::memcmp(&s, &base, 128), 0) << Hex(key) << " key bit " << bit + 1;
    }
  }
}

TEST(DesKeySchedule, WritesExactly128BytesAndReplacesAllOfThem) {
  struct Guarded {
    uint8_t before[16];
    DesKeySchedule s;
    uint8_t after[16];
  };
  const DesBlock key = BlockFromHex("13 34 57 79 9B BC DF F1");
  const DesKeySchedule expect = Schedule(key);
  for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x5A}}) {
    Guarded g;
    // The fill covers the schedule as well as the guards, so a byte DesSetKey failed to store
    // would keep it. 0xFF and 0x5A each have a bit of 0xC0 set, which no valid round key byte has.
    std::memset(&g, fill, sizeof g);
    DesSetKey(&key, &g.s);
    EXPECT_EQ(std::memcmp(&g.s, &expect, 128), 0);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(g.before[i], fill) << "byte " << i << " before the schedule";
      EXPECT_EQ(g.after[i], fill) << "byte " << i << " after the schedule";
    }
  }
}

}  // namespace
}  // namespace kelp::test
