// Hostile input through the DLL: damaged Base64 text and corrupt LZ77 streams
// reach ZRK_Decode64 and ZRK_Decompress as a host passes them on. The DLL
// must survive every one with the documented results; the LZ77 streams and
// outputs sit against inaccessible pages, so a stray access ends the host.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <kelp/base64.h>
#include "host.h"
#include <kelp/lz77.h>

namespace {

constexpr int kDecodeStackBytes = 16;
constexpr int kDecompressStackBytes = 12;

// `size` bytes that end where a PAGE_NOACCESS page begins: a read or write
// one byte too far faults at once and ends the host.
class GuardedBlock {
 public:
  explicit GuardedBlock(size_t size) : size_(size) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    size_t pages = (size + page_ - 1) / page_;
    base_ = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, (pages + 1) * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    if (base_ != nullptr) VirtualProtect(base_ + pages * page_, page_, PAGE_NOACCESS, &old);
    end_ = base_ + pages * page_;
  }
  ~GuardedBlock() {
    if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
  }
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;
  bool Ok() const { return base_ != nullptr; }
  uint8_t* Data() { return end_ - size_; }

 private:
  size_t size_;
  size_t page_ = 4096;
  uint8_t* base_ = nullptr;
  uint8_t* end_ = nullptr;
};

// Bits most significant first, for writing streams token by token.
class BitString {
 public:
  void Put(uint32_t value, int bits) {
    for (int b = bits - 1; b >= 0; --b) {
      if (count_ % 8 == 0) bytes_.push_back(0);
      if ((value >> b) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (count_ % 8));
      ++count_;
    }
  }
  void Literal(uint8_t c) {
    Put(0, 1);
    Put(c, 8);
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int count_ = 0;
};

struct DecodeOutcome {
  int32_t bytes;
  int32_t callErrors;
  int32_t endErrors;
  bool withinBound;
};

// One whole call and the end-of-stream call. The output buffer carries a
// canary past the bound of ceil(3 * len / 4) bytes.
DecodeOutcome DecodeHostile(Host& host, const void* decode, const std::string& text) {
  const size_t bound = (3 * text.size() + 3) / 4;
  std::vector<uint8_t> out(bound + 16, 0xC5);
  Base64DecodeState state{};
  int32_t errors = -1, endErrors = -1;
  DecodeOutcome r{};
  r.bytes = static_cast<int32_t>(host.Call(
      "ZRK_Decode64 (hostile text)", decode, kDecodeStackBytes, Word(&state),
      {Word(text.data()), static_cast<uint32_t>(text.size()), Word(out.data()), Word(&errors)},
      [&] { state = Base64DecodeState{}; }));
  r.callErrors = errors;
  host.Call("ZRK_Decode64 (end of hostile text)", decode, kDecodeStackBytes, Word(&state),
            {0u, 0u, Word(out.data() + r.bytes), Word(&endErrors)},
            [&, saved = state] { state = saved; });
  r.endErrors = endErrors;
  r.withinBound = r.bytes >= 0 && static_cast<size_t>(r.bytes) <= bound;
  for (size_t i = bound; i < out.size(); ++i) r.withinBound = r.withinBound && out[i] == 0xC5;
  return r;
}

void CheckHostileBase64(Host& host) {
  const void* decode = host.Export("ZRK_Decode64", 1);
  if (decode == nullptr) return;

  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);

  struct Case {
    const char* what;
    std::string text;
    int32_t bytes, callErrors, endErrors;
  };
  const Case cases[] = {
      // 187 invalid bytes, and the "=" (0x3D) is followed by data: 188. The
      // 64 data characters make 48 bytes and end on a whole group.
      {"every byte value once", everyByte, 48, 188, 0},
      // Padding with no data before it: each "=" is surplus at the end.
      {"a huge run of \"=\"", std::string(200000, '='), 0, 0, 200000},
      {"text with no data characters", std::string(50000, '!') + "\r\n\t ", 0, 50000, 0},
      {"only whitespace", std::string(30000, '\n'), 0, 0, 0},
      {"bytes 0x80 to 0xFF", everyByte.substr(128), 0, 128, 0},
  };
  for (const Case& c : cases) {
    DecodeOutcome r = DecodeHostile(host, decode, c.text);
    std::string what = std::string("ZRK_Decode64 on ") + c.what;
    host.Check(r.withinBound, what, "writes nothing past its bound");
    host.Check(r.bytes == c.bytes && r.callErrors == c.callErrors && r.endErrors == c.endErrors,
               what, "gives the documented bytes and error counts");
  }
}

// Corrupt streams with both the stream and dst against guard pages: each
// breach ends the call with 0, and random streams give 0 or 1.
void CheckCorruptStreams(Host& host) {
  const void* decompress = host.Export("ZRK_Decompress", 4);
  if (decompress == nullptr) return;

  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    int32_t srclen;
  };
  std::vector<Case> cases;
  {
    BitString s;  // a match with no byte before it
    s.Put(1, 1);
    s.Put(0, 1);
    cases.push_back({"a match before any byte", s.Bytes(), 5});
  }
  {
    BitString s;  // "abc", then a match from position 3 of 3 bytes produced
    s.Literal('a');
    s.Literal('b');
    s.Literal('c');
    s.Put(1, 1);
    s.Put(0, 1);
    s.Put(3, 2);
    cases.push_back({"a match from past the bytes produced", s.Bytes(), 8});
  }
  {
    BitString s;  // "a", then a match of 10 bytes where 4 are left
    s.Literal('a');
    s.Put(1, 1);
    s.Put(0x71, 7);  // length code of 10: 111 0 001
    cases.push_back({"a match past the length", s.Bytes(), 5});
  }
  {
    BitString s;  // "a", then a length prefix of sixteen one-bits
    s.Literal('a');
    s.Put(1, 1);
    s.Put(0xFFFF, 16);
    cases.push_back({"a length prefix of sixteen one-bits", s.Bytes(), 65536});
  }
  {
    uint32_t seed = 99;
    for (int32_t srclen : {1, 7, 300, 65536}) {
      std::vector<uint8_t> noise(static_cast<size_t>(Lz77MaxStreamRead(srclen)));
      for (auto& b : noise) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
      }
      noise[0] &= 0x7F;
      cases.push_back({"random bytes", noise, srclen});
    }
  }

  bool breachesRefused = true, randomSurvived = true;
  for (const Case& c : cases) {
    GuardedBlock stream(c.stream.size()), dst(static_cast<size_t>(c.srclen));
    if (!host.Check(stream.Ok() && dst.Ok(), "guard pages", "can be set up")) return;
    std::memcpy(stream.Data(), c.stream.data(), c.stream.size());
    uint32_t r = host.Call(
        "ZRK_Decompress (corrupt stream)", decompress, kDecompressStackBytes, 0,
        {Word(dst.Data()), static_cast<uint32_t>(c.srclen), Word(stream.Data())});
    if (std::string(c.what) == "random bytes") {
      randomSurvived &= r == 0 || r == 1;
    } else {
      breachesRefused &= r == 0;
      host.Check(r == 0, std::string("ZRK_Decompress on ") + c.what, "returns 0");
    }
  }
  host.Check(breachesRefused && randomSurvived, "ZRK_Decompress on corrupt streams at guard pages",
             "stays inside its buffers with the documented results");
}

// Lengths that are refused: src and dst are inaccessible pages, so any
// access ends the host; the result is 0 and the record keeps every byte.
void CheckRefusedLengths(Host& host) {
  const void* encode = host.Export("ZRK_Encode64", 2);
  const void* decode = host.Export("ZRK_Decode64", 1);
  const void* compress = host.Export("ZRK_Compress", 3);
  if (encode == nullptr || decode == nullptr || compress == nullptr) return;
  GuardedBlock src(0), dst(0);
  if (!host.Check(src.Ok() && dst.Ok(), "guard pages", "can be set up")) return;

  const int32_t negative[] = {-1, -4, -65536, INT32_MIN + 1, INT32_MIN};
  bool encodeOk = true, decodeOk = true, compressOk = true;
  for (int32_t len : negative) {
    Base64EncodeState enc, encBefore;
    std::memset(&encBefore, 0x5A, sizeof encBefore);
    encBefore.nPending = 2;
    encBefore.nLineLen = 64;
    uint32_t r = host.Call("ZRK_Encode64 (negative length)", encode, 12, Word(&enc),
                           {Word(src.Data()), static_cast<uint32_t>(len), Word(dst.Data())},
                           [&] { enc = encBefore; });
    encodeOk &= r == 0 && std::memcmp(&enc, &encBefore, sizeof enc) == 0;

    Base64DecodeState dec, decBefore;
    std::memset(&decBefore, 0x5A, sizeof decBefore);
    decBefore.nPhase = 3;
    decBefore.nPadCount = 2;
    decBefore.nErrorTotal = 9;
    int32_t errors = -1;
    r = host.Call("ZRK_Decode64 (negative length)", decode, kDecodeStackBytes, Word(&dec),
                  {Word(src.Data()), static_cast<uint32_t>(len), Word(dst.Data()), Word(&errors)},
                  [&] {
                    dec = decBefore;
                    errors = -1;
                  });
    decodeOk &= r == 0 && errors == 0 && std::memcmp(&dec, &decBefore, sizeof dec) == 0;

    r = host.Call("ZRK_Compress (negative length)", compress, 12, 0,
                  {Word(src.Data()), static_cast<uint32_t>(len), Word(dst.Data())});
    compressOk &= r == 0;
  }
  host.Check(encodeOk, "ZRK_Encode64 with a negative length", "returns 0 and touches nothing");
  host.Check(decodeOk, "ZRK_Decode64 with a negative length",
             "returns 0, reports 0 errors and touches nothing else");
  host.Check(compressOk, "ZRK_Compress with a negative length, INT32_MIN included",
             "returns 0 and touches nothing");

  Base64EncodeState enc{};
  uint32_t r = host.Call("ZRK_Encode64 (length past its limit)", encode, 12, Word(&enc),
                         {Word(src.Data()), static_cast<uint32_t>(Base64EncodeMaxLen + 1),
                          Word(dst.Data())});
  host.Check(r == 0, "ZRK_Encode64 with a length past Base64EncodeMaxLen", "returns 0");
}

}  // namespace

void RunHostileHostChecks(Host& host) {
  CheckHostileBase64(host);
  CheckCorruptStreams(host);
  CheckRefusedLengths(host);
}
