// ZRK_Des_ky, ZRK_Des_ec and ZRK_Des_dc called as a host calls them: the
// 8-byte key or block by value in two stack words (bytes 0-3 first), then
// the pointers.
#include <cstdint>
#include <cstring>
#include <string>

#include "host.h"

namespace {

constexpr int kKeyStackBytes = 12;
constexpr int kBlockStackBytes = 16;
constexpr uint8_t kGuard = 0xA5;

struct DesExports {
  const void* key;
  const void* encrypt;
  const void* decrypt;
};

// A schedule or block buffer with guard bytes after it.
struct Schedule {
  uint8_t bytes[128 + 16];
  bool GuardKept() const {
    for (int i = 128; i < 144; ++i) {
      if (bytes[i] != kGuard) return false;
    }
    return true;
  }
};
struct Block {
  uint8_t bytes[8 + 8];
  bool GuardKept() const {
    for (int i = 8; i < 16; ++i) {
      if (bytes[i] != kGuard) return false;
    }
    return true;
  }
  bool Is(const uint8_t (&expect)[8]) const { return std::memcmp(bytes, expect, 8) == 0; }
};

// ZRK_Des_ky's result means nothing, so this checks the stack and the
// callee-saved registers at every alignment but not EAX.
void SetKey(Host& host, const DesExports& fx, uint32_t w0, uint32_t w1, Schedule* s) {
  for (int misalign = 0; misalign < 4; ++misalign) {
    std::memset(s->bytes, kGuard, sizeof s->bytes);
    HostCallResult r = HostCall(fx.key, 0xEAEAEAEAu, {w0, w1, Word(s->bytes)}, misalign);
    host.Check(r.stackRemoved == kKeyStackBytes, "ZRK_Des_ky", "removes 12 bytes of arguments");
    host.Check(r.calleeSavedKept, "ZRK_Des_ky", "keeps EBX, ESI, EDI and EBP");
  }
}

// Runs ZRK_Des_ec or ZRK_Des_dc on the block given as two words; returns
// whether the result was `out`.
bool Crypt(Host& host, const char* what, const void* fn, uint32_t w0, uint32_t w1, Block* out,
           const Schedule& s) {
  uint32_t r = host.Call(what, fn, kBlockStackBytes, 0xEAEAEAEAu,
                         {w0, w1, Word(out->bytes), Word(s.bytes)},
                         [&] { std::memset(out->bytes, kGuard, sizeof out->bytes); });
  return r == Word(out->bytes);
}

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// A subkey written as 48 binary digits (spaces allowed) in the round-key
// layout: a 6-bit group per byte, groups 1 3 5 7 2 4 6 8, first bit lowest.
void RoundKeyBytes(const char* bits, uint8_t out[8]) {
  static constexpr int kByteOfGroup[8] = {0, 4, 1, 5, 2, 6, 3, 7};
  std::memset(out, 0, 8);
  int q = 0;
  for (const char* c = bits; *c != 0; ++c) {
    if (*c != '0' && *c != '1') continue;
    if (*c == '1') out[kByteOfGroup[q / 6]] |= static_cast<uint8_t>(1u << (q % 6));
    ++q;
  }
}

// The classic worked example: key 13 34 57 79 9B BC DF F1, plaintext
// 01 23 45 67 89 AB CD EF, ciphertext 85 E8 13 54 0F 0A B4 05.
void CheckWorkedExample(Host& host, const DesExports& fx) {
  Schedule s;
  SetKey(host, fx, 0x79573413u, 0xF1DFBC9Bu, &s);
  uint8_t k1[8], k16[8];
  RoundKeyBytes("000110 110000 001011 101111 111111 000111 000001 110010", k1);
  RoundKeyBytes("110010 110011 110110 001011 000011 100001 011111 110101", k16);
  host.Check(std::memcmp(s.bytes, k1, 8) == 0 && std::memcmp(s.bytes + 120, k16, 8) == 0,
             "ZRK_Des_ky(13 34 57 79 9B BC DF F1)", "gives the published K1 and K16");
  host.Check(s.GuardKept(), "ZRK_Des_ky", "writes exactly 128 bytes");

  static constexpr uint8_t kPlain[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  static constexpr uint8_t kCipher[8] = {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05};
  Block out;
  bool returnsOut = Crypt(host, "ZRK_Des_ec", fx.encrypt, 0x67452301u, 0xEFCDAB89u, &out, s);
  host.Check(returnsOut, "ZRK_Des_ec", "returns the out address it was given");
  host.Check(out.Is(kCipher), "ZRK_Des_ec(01 23 45 67 89 AB CD EF)", "gives 85 E8 13 54 0F 0A B4 05");
  host.Check(out.GuardKept(), "ZRK_Des_ec", "writes exactly 8 bytes");

  returnsOut = Crypt(host, "ZRK_Des_dc", fx.decrypt, 0x5413E885u, 0x05B40A0Fu, &out, s);
  host.Check(returnsOut, "ZRK_Des_dc", "returns the out address it was given");
  host.Check(out.Is(kPlain), "ZRK_Des_dc(85 E8 13 54 0F 0A B4 05)", "gives 01 23 45 67 89 AB CD EF");
  host.Check(out.GuardKept(), "ZRK_Des_dc", "writes exactly 8 bytes");
}

// 0x33221100 then 0x77665544 is the block (and key) 00 11 22 33 44 55 66 77,
// whose encryption under itself is E4 FF 10 81 23 63 07 2D.
void CheckByValueConvention(Host& host, const DesExports& fx) {
  static constexpr uint8_t kPlain[8] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
  static constexpr uint8_t kCipher[8] = {0xE4, 0xFF, 0x10, 0x81, 0x23, 0x63, 0x07, 0x2D};
  Schedule s;
  SetKey(host, fx, 0x33221100u, 0x77665544u, &s);
  Block out;
  Crypt(host, "ZRK_Des_ec", fx.encrypt, 0x33221100u, 0x77665544u, &out, s);
  host.Check(out.Is(kCipher), "ZRK_Des_ec(0x33221100, 0x77665544)",
             "takes key and block as the bytes 00 11 22 33 44 55 66 77");
  Crypt(host, "ZRK_Des_dc", fx.decrypt, Le32(kCipher), Le32(kCipher + 4), &out, s);
  host.Check(out.Is(kPlain), "ZRK_Des_dc", "decrypts E4 FF 10 81 23 63 07 2D back");
}

// The export works on its own copy of the block: the caller's block is
// left alone, and `out` may be the very block whose words were pushed.
void CheckInputKept(Host& host, const DesExports& fx) {
  Schedule s;
  SetKey(host, fx, 0x79573413u, 0xF1DFBC9Bu, &s);
  static constexpr uint8_t kPlain[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  static constexpr uint8_t kCipher[8] = {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05};
  uint8_t in[8];
  std::memcpy(in, kPlain, 8);
  Block out;
  Crypt(host, "ZRK_Des_ec", fx.encrypt, Le32(in), Le32(in + 4), &out, s);
  host.Check(std::memcmp(in, kPlain, 8) == 0 && out.Is(kCipher), "ZRK_Des_ec",
             "leaves the caller's input block unchanged");

  Block same;
  std::memcpy(same.bytes, kPlain, 8);
  uint32_t w0 = Le32(same.bytes), w1 = Le32(same.bytes + 4);
  uint32_t r = HostCall(fx.encrypt, 0, {w0, w1, Word(same.bytes), Word(s.bytes)}).eax;
  host.Check(r == Word(same.bytes) && same.Is(kCipher), "ZRK_Des_ec with out = its own input",
             "encrypts the block in place");
  r = HostCall(fx.decrypt, 0, {Le32(same.bytes), Le32(same.bytes + 4), Word(same.bytes),
                               Word(s.bytes)}).eax;
  host.Check(r == Word(same.bytes) && same.Is(kPlain), "ZRK_Des_dc with out = its own input",
             "decrypts the block in place");
}

// Random keys and blocks through the DLL: decryption inverts encryption.
// Under the weak key 01 01 01 01 01 01 01 01 the two are the same.
void CheckRoundTrips(Host& host, const DesExports& fx) {
  uint32_t seed = 20240607u;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed ^ (seed >> 15);
  };
  bool allOk = true;
  Schedule s;
  for (int i = 0; i < 200 && allOk; ++i) {
    const uint32_t k0 = next(), k1 = next(), b0 = next(), b1 = next();
    HostCall(fx.key, 0, {k0, k1, Word(s.bytes)});
    Block c, p;
    HostCall(fx.encrypt, 0, {b0, b1, Word(c.bytes), Word(s.bytes)});
    HostCall(fx.decrypt, 0, {Le32(c.bytes), Le32(c.bytes + 4), Word(p.bytes), Word(s.bytes)});
    allOk = Le32(p.bytes) == b0 && Le32(p.bytes + 4) == b1;
  }
  host.Check(allOk, "ZRK_Des_ec then ZRK_Des_dc", "round-trip random blocks under random keys");

  HostCall(fx.key, 0, {0x01010101u, 0x01010101u, Word(s.bytes)});
  Block e, d;
  HostCall(fx.encrypt, 0, {0x67452301u, 0xEFCDAB89u, Word(e.bytes), Word(s.bytes)});
  HostCall(fx.decrypt, 0, {0x67452301u, 0xEFCDAB89u, Word(d.bytes), Word(s.bytes)});
  host.Check(std::memcmp(e.bytes, d.bytes, 8) == 0, "ZRK_Des_ec and ZRK_Des_dc under a weak key",
             "agree");
}

}  // namespace

void RunDesHostChecks(Host& host) {
  DesExports fx{host.Export("ZRK_Des_ky", 5), host.Export("ZRK_Des_ec", 6),
                host.Export("ZRK_Des_dc", 7)};
  if (fx.key == nullptr || fx.encrypt == nullptr || fx.decrypt == nullptr) return;
  CheckWorkedExample(host, fx);
  CheckByValueConvention(host, fx);
  CheckInputKept(host, fx);
  CheckRoundTrips(host, fx);
}
