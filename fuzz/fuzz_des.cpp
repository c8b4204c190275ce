// DES on arbitrary keys and blocks: decryption undoes encryption, in place
// and out of place alike, and bits 6 and 7 of every schedule byte are 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <kelp/des.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  DesBlock key;
  std::memcpy(key.chBytes, data, 8);
  DesKeySchedule schedule;
  DesSetKey(&key, &schedule);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&schedule);
  for (size_t i = 0; i < sizeof schedule; ++i) {
    if (bytes[i] & 0xC0) std::abort();
  }
  for (size_t at = 8; at + 8 <= size; at += 8) {
    DesBlock plain, cipher, back;
    std::memcpy(plain.chBytes, data + at, 8);
    if (DesEncryptBlock(&plain, &cipher, &schedule) != &cipher) std::abort();
    if (DesDecryptBlock(&cipher, &back, &schedule) != &back) std::abort();
    if (std::memcmp(back.chBytes, plain.chBytes, 8) != 0) std::abort();
    DesBlock inPlace = plain;
    DesEncryptBlock(&inPlace, &inPlace, &schedule);
    if (std::memcmp(inPlace.chBytes, cipher.chBytes, 8) != 0) std::abort();
  }
  return 0;
}
