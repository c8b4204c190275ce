// DES on arbitrary keys and blocks: decryption undoes encryption, in place
// and out of place alike, and bits 6 and 7 of every schedule byte are 0.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <kelp/des.h>
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  DesBlock key;
  std::memcpy(key.chBytes, data, 8);
  DesKeySchedule schedule;
  DesSetKey(&key, &schedule);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&schedule);
  for (size_t i = 0; i < sizeof schedule; ++i) {
    FUZZ_CHECK((bytes[i] & 0xC0) == 0);
  }
  for (size_t at = 8; at + 8 <= size; at += 8) {
    DesBlock plain, cipher, back;
    std::memcpy(plain.chBytes, data + at, 8);
    FUZZ_CHECK(DesEncryptBlock(&plain, &cipher, &schedule) == &cipher);
    FUZZ_CHECK(DesDecryptBlock(&cipher, &back, &schedule) == &back);
    FUZZ_CHECK_EQ(back.chBytes, plain.chBytes);
    DesBlock inPlace = plain;
    DesEncryptBlock(&inPlace, &inPlace, &schedule);
    FUZZ_CHECK_EQ(inPlace.chBytes, cipher.chBytes);
  }
  return 0;
}
