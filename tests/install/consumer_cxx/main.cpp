// A C++ program that uses kelp through CMake: the codec class on the heap,
// Base64 and DES through kelp/kelp.h. Prints "kelp C++ consumer: ok" and
// exits 0 when every answer is right.
#include <kelp/kelp.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

int main() {
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    if (!ok) {
      std::printf("FAILED: %s\n", what);
      ++failures;
    }
  };

  Base64EncodeState es{};
  char text[16];
  int32_t n = Base64Encode(reinterpret_cast<const uint8_t*>("Man"), 3, text, &es);
  n += Base64Encode(nullptr, 0, text + n, &es);
  check(std::string(text, static_cast<size_t>(n)) == "TWFu", "Base64Encode(\"Man\") gives TWFu");

  // One object, on the heap, for every call.
  auto codec = std::make_unique<CCompressLZ77>();
  const std::string in = "abcabcabcabc";
  std::vector<uint8_t> stream(in.size() + 6, 0), back(in.size());
  const int32_t size = codec->Compress(reinterpret_cast<const uint8_t*>(in.data()),
                                       static_cast<int32_t>(in.size()), stream.data());
  const std::vector<uint8_t> want = {0x30, 0x98, 0x8C, 0x78, 0x72, 0x00};
  check(size == 6 && std::equal(want.begin(), want.end(), stream.begin()),
        "Compress(\"abcabcabcabc\") gives 30 98 8C 78 72 00");
  check(codec->Decompress(back.data(), static_cast<int32_t>(back.size()), stream.data()) == 1 &&
            std::memcmp(back.data(), in.data(), in.size()) == 0,
        "Decompress gives the input back");

  const DesBlock key = {{0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1}};
  const DesBlock plain = {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  const uint8_t cipher[8] = {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05};
  DesKeySchedule schedule;
  DesBlock out;
  DesSetKey(&key, &schedule);
  DesEncryptBlock(&plain, &out, &schedule);
  check(std::memcmp(out.chBytes, cipher, 8) == 0, "DesEncryptBlock gives 85 E8 13 54 0F 0A B4 05");

  if (failures == 0) std::printf("kelp C++ consumer: ok\n");
  return failures == 0 ? 0 : 1;
}
