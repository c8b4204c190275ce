// DES against OpenSSL's implementation, an independent one: random keys and
// blocks with a fixed seed. OpenSSL 3 deprecates its DES API; this file is
// the only place that uses it.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <gtest/gtest.h>

#include <cstring>

#include "tests/des/des_test_util.h"

namespace kelp::test {
namespace {

DesBlock OpenSslCrypt(const DesBlock& key, const DesBlock& in, int enc) {
  DES_cblock k, i, o;
  std::memcpy(k, key.chBytes, 8);
  std::memcpy(i, in.chBytes, 8);
  DES_key_schedule ks;
  DES_set_key_unchecked(&k, &ks);
  DES_ecb_encrypt(&i, &o, &ks, enc);
  DesBlock out;
  std::memcpy(out.chBytes, o, 8);
  return out;
}

TEST(DesAgainstOpenSsl, EncryptAndDecryptRandomKeysAndBlocks) {
  auto rng = SeededRng(0x0DE5);
  for (int i = 0; i < 5000; ++i) {
    const DesBlock key = RandomBlock(rng), block = RandomBlock(rng);
    const DesKeySchedule s = Schedule(key);
    ASSERT_EQ(Encrypt(block, s), OpenSslCrypt(key, block, DES_ENCRYPT))
        << "key " << Hex(key) << ", block " << Hex(block);
    ASSERT_EQ(Decrypt(block, s), OpenSslCrypt(key, block, DES_DECRYPT))
        << "key " << Hex(key) << ", block " << Hex(block);
  }
}

// Keys and blocks with few or many bits set reach the corners that uniform
// random data rarely does.
TEST(DesAgainstOpenSsl, SparseAndDenseKeysAndBlocks) {
  auto rng = SeededRng(31);
  for (int i = 0; i < 2000; ++i) {
    DesBlock key = RandomBlock(rng), block = RandomBlock(rng);
    const DesBlock mask1 = RandomBlock(rng), mask2 = RandomBlock(rng);
    for (int b = 0; b < 8; ++b) {
      const uint8_t sparse = static_cast<uint8_t>(mask1.chBytes[b] & mask2.chBytes[b]);
      key.chBytes[b] = (i & 1) ? static_cast<uint8_t>(key.chBytes[b] & sparse)
                               : static_cast<uint8_t>(key.chBytes[b] | ~sparse);
      block.chBytes[b] = (i & 2) ? static_cast<uint8_t>(block.chBytes[b] & sparse)
                                 : static_cast<uint8_t>(block.chBytes[b] | ~sparse);
    }
    const DesKeySchedule s = Schedule(key);
    ASSERT_EQ(Encrypt(block, s), OpenSslCrypt(key, block, DES_ENCRYPT))
        << "key " << Hex(key) << ", block " << Hex(block);
    ASSERT_EQ(Decrypt(block, s), OpenSslCrypt(key, block, DES_DECRYPT))
        << "key " << Hex(key) << ", block " << Hex(block);
  }
}

}  // namespace
}  // namespace kelp::test
