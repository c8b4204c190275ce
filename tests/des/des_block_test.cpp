// DesEncryptBlock and DesDecryptBlock: the worked example, their algebra
// (inverse, complementation, weak keys), and how they treat memory.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "tests/des/des_test_util.h"

namespace kelp::test {
namespace {

// The cast is needed because ~ promotes the byte to int: ~0x01 is negative until cut back to 0xFE.
DesBlock Complement(DesBlock b) {
  for (uint8_t& byte : b.chBytes) byte = static_cast<uint8_t>(~byte);
  return b;
}

// Fixed known values catch a mistake that encryption and decryption share, which a round trip
// alone would let through.
TEST(DesBlock, WorkedExample) {
  const DesKeySchedule s = Schedule(BlockFromHex("13 34 57 79 9B BC DF F1"));
  const DesBlock plain = BlockFromHex("01 23 45 67 89 AB CD EF");
  const DesBlock cipher = BlockFromHex("85 E8 13 54 0F 0A B4 05");
  EXPECT_EQ(Encrypt(plain, s), cipher);
  EXPECT_EQ(Decrypt(cipher, s), plain);
}

TEST(DesBlock, DecryptionInvertsEncryptionAndComplementationHolds) {
  auto rng = SeededRng(0xC0FFEE);
  for (int i = 0; i < 3000; ++i) {
    const DesBlock key = RandomBlock(rng), plain = RandomBlock(rng);
    const DesKeySchedule s = Schedule(key);
    const DesBlock cipher = Encrypt(plain, s);
    ASSERT_EQ(Decrypt(cipher, s), plain) << "key " << Hex(key);
    // Encrypting twice must not give the plaintext back. If encryption and decryption used the
    // round keys in the same order, both would be one self-inverse function and the check above
    // would still pass; this one would not.
    ASSERT_EQ(Encrypt(cipher, s) == plain, false) << "key " << Hex(key) << " acts as a weak key";
    // E(~k, ~p) = ~E(k, p): checks byte and bit order end to end.
    const DesKeySchedule sc = Schedule(Complement(key));
    ASSERT_EQ(Encrypt(Complement(plain), sc), Complement(cipher)) << "key " << Hex(key);
    ASSERT_EQ(Decrypt(Complement(cipher), sc), Complement(plain)) << "key " << Hex(key);
  }
}

// Each of these keys makes all sixteen round keys equal. Decryption differs from encryption only
// in taking the round keys in reverse order, so here both must give the same block.
TEST(DesBlock, UnderAWeakKeyEncryptionAndDecryptionAgree) {
  auto rng = SeededRng(11);
  for (const char* hex : {"0101010101010101", "FEFEFEFEFEFEFEFE", "E0E0E0E0F1F1F1F1",
                          "1F1F1F1F0E0E0E0E"}) {
    const DesKeySchedule s = Schedule(BlockFromHex(hex));
    for (int i = 0; i < 100; ++i) {
      const DesBlock b = RandomBlock(rng);
      EXPECT_EQ(Encrypt(b, s), Decrypt(b, s)) << hex << ", block " << Hex(b);
    }
  }
}

TEST(DesBlock, WorksInPlaceAndReturnsOut) {
  auto rng = SeededRng(5);
  for (int i = 0; i < 200; ++i) {
    const DesKeySchedule s = Schedule(RandomBlock(rng));
    const DesBlock plain = RandomBlock(rng);
    const DesBlock cipher = Encrypt(plain, s);
    DesBlock b = plain;
    // Input and output are the same block, so the function must have read all it needs before it
    // stores the result. The decryption below then starts from the ciphertext left in b.
    EXPECT_EQ(DesEncryptBlock(&b, &b, &s), &b);
    EXPECT_EQ(b, cipher);
    EXPECT_EQ(DesDecryptBlock(&b, &b, &s), &b);
    EXPECT_EQ(b, plain);
  }
}

TEST(DesBlock, WritesExactlyEightBytes) {
  // The output sits between two 8-byte zones, so a write just before or just after the block
  // changes a byte that is compared below.
  struct Guarded {
    uint8_t before[8];
    DesBlock out;
    uint8_t after[8];
  };
  const DesKeySchedule s = Schedule(BlockFromHex("13 34 57 79 9B BC DF F1"));
  const DesBlock plain = BlockFromHex("01 23 45 67 89 AB CD EF");
  for (bool decrypt : {false, true}) {
    // Two fills, because a stray write of the fill's own value would go unseen: a stray 0x00 is
    // hidden by the first fill but shows against 0xFF.
    for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
      Guarded g;
      std::memset(&g, fill, sizeof g);
      DesBlock* r = decrypt ? DesDecryptBlock(&plain, &g.out, &s) : DesEncryptBlock(&plain, &g.out, &s);
      EXPECT_EQ(r, &g.out);
      EXPECT_EQ(g.out, decrypt ? Decrypt(plain, s) : Encrypt(plain, s));
      for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(g.before[i], fill) << "decrypt " << decrypt << ", byte " << i << " before";
        EXPECT_EQ(g.after[i], fill) << "decrypt " << decrypt << ", byte " << i << " after";
      }
    }
  }
}

TEST(DesBlock, HighTwoBitsOfScheduleBytesAreIgnored) {
  auto rng = SeededRng(99);
  for (int i = 0; i < 500; ++i) {
    const DesKeySchedule s = Schedule(RandomBlock(rng));
    DesKeySchedule noisy = s;
    for (DesRoundKey& rk : noisy.rounds) {
      // The mask 0xC0 keeps the random bits to the top two, and OR leaves the low six as they
      // were: 0x2A may become 0x6A, 0xAA or 0xEA, or stay. The low six bits are the part of the
      // key that a round uses.
      for (uint8_t& byte : rk.chGroups) byte |= static_cast<uint8_t>(rng() & 0xC0);
    }
    const DesBlock b = RandomBlock(rng);
    ASSERT_EQ(Encrypt(b, noisy), Encrypt(b, s));
    ASSERT_EQ(Decrypt(b, noisy), Decrypt(b, s));
  }
}

// One filled schedule read by many threads at once gives what one thread
// gets; run under -DKELP_SANITIZE=thread to look for races.
TEST(DesBlock, ThreadsSharingOneScheduleAgreeWithOneThread) {
  const DesKeySchedule s = Schedule(BlockFromHex("0E 32 92 32 EA 6D 0D 73"));
  auto rng = SeededRng(2024);
  constexpr int kThreads = 8, kBlocks = 4000;
  std::vector<DesBlock> in(kBlocks);
  for (DesBlock& b : in) b = RandomBlock(rng);
  std::vector<DesBlock> expect(kBlocks);
  // The reference blocks are computed before any thread starts.
  for (int i = 0; i < kBlocks; ++i) expect[i] = Encrypt(in[i], s);

  // All rows are allocated up front and each thread writes only its own, so the threads share
  // nothing but the schedule and the input blocks, which they just read.
  std::vector<std::vector<DesBlock>> enc(kThreads, std::vector<DesBlock>(kBlocks));
  std::vector<std::vector<DesBlock>> dec(kThreads, std::vector<DesBlock>(kBlocks));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the threads run; the rest is
    // captured by reference and outlives them thanks to the join below.
    threads.emplace_back([&, t] {
      // Repeating the work makes the threads overlap for longer. Each round overwrites the one
      // before, so the comparison sees the last round's blocks.
      for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < kBlocks; ++i) {
          DesEncryptBlock(&in[i], &enc[t][i], &s);
          // Reads the ciphertext this same thread has just written, so a wrong encryption normally
          // shows in both comparisons below.
          DesDecryptBlock(&enc[t][i], &dec[t][i], &s);
        }
      }
    });
  }
  // The results may be read only after every thread has finished.
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kBlocks; ++i) {
      ASSERT_EQ(enc[t][i], expect[i]) << "thread " << t << ", block " << i;
      ASSERT_EQ(dec[t][i], in[i]) << "thread " << t << ", block " << i;
    }
  }
}

}  // namespace
}  // namespace kelp::test
