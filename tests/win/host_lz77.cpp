// ZRK_Compress and ZRK_Decompress called as a host calls them, and the
// module's codec object across repeated loads and unloads of the DLL.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host.h"
#include "tests/common/hex.h"
#include "tests/common/lz77_streams.h"
#include "tests/common/test_data.h"
#include "tests/lz77/literal_model.h"
#include "tests/lz77/sample_inputs.h"
#include "tests/lz77/search_paths.h"

namespace {

constexpr int kCompressStackBytes = 12;
constexpr int kDecompressStackBytes = 12;
constexpr uint8_t kFill = 0xC5;
constexpr size_t kTail = 16;

using kelp::test::FromHex;

struct Decoded {
  int32_t result;
  std::vector<uint8_t> dst;  // max(len, 0) bytes, then kTail guard bytes
  bool tailKept;
};

// Calls through Host::Call (every stack alignment, ESP and registers
// checked) with dst prefilled, and reports whether the guard tail survived.
Decoded Decompress(Host& host, const void* fn, const std::string& what,
                   const std::vector<uint8_t>& stream, int32_t len) {
  Decoded d;
  d.dst.assign(static_cast<size_t>(len > 0 && len <= 65536 ? len : 0) + kTail, kFill);
  d.result = static_cast<int32_t>(host.Call(
      what.c_str(), fn, kDecompressStackBytes, 0,
      {Word(d.dst.data()), static_cast<uint32_t>(len), Word(stream.data())},
      [&] { std::fill(d.dst.begin(), d.dst.end(), kFill); }));
  d.tailKept = true;
  for (size_t k = d.dst.size() - kTail; k < d.dst.size(); ++k) d.tailKept &= d.dst[k] == kFill;
  d.dst.resize(d.dst.size() - kTail);
  return d;
}

void CheckStreams(Host& host, const void* fn) {
  for (const kelp::test::ReadableStream& c : kelp::test::ReadableStreams()) {
    const std::string what = std::string("ZRK_Decompress(") + c.stream + ", " +
                             std::to_string(c.srclen) + ")";
    Decoded d = Decompress(host, fn, what, FromHex(c.stream), c.srclen);
    host.Check(d.result == 1, what, "returns 1");
    host.Check(std::string(d.dst.begin(), d.dst.end()) == c.data, what, "writes the data");
    host.Check(d.tailKept, what, "writes nothing after len bytes");
  }
  for (const kelp::test::CorruptStream& c : kelp::test::CorruptStreams()) {
    const std::string what = std::string("ZRK_Decompress(") + c.what + ")";
    Decoded d = Decompress(host, fn, what, FromHex(c.stream), c.srclen);
    host.Check(d.result == 0, what, "returns 0");
    bool rest = d.tailKept;
    for (size_t k = c.before.size(); k < d.dst.size(); ++k) rest &= d.dst[k] == kFill;
    host.Check(std::string(d.dst.begin(), d.dst.begin() + static_cast<ptrdiff_t>(c.before.size())) ==
                       c.before &&
                   rest,
               what, "keeps the bytes before the bad match and writes nothing else");
  }

  for (int32_t len : {0, -5}) {
    const std::string what = "ZRK_Decompress(len " + std::to_string(len) + ")";
    std::vector<uint8_t> guard(kTail, kFill);
    const uint32_t r = host.Call(what.c_str(), fn, kDecompressStackBytes, 0,
                                 {Word(guard.data()), static_cast<uint32_t>(len), 0u});
    host.Check(r == 1 && guard == std::vector<uint8_t>(kTail, kFill), what,
               "returns 1 and touches nothing (a null stream is not read)");
  }
  {
    std::vector<uint8_t> guard(kTail, kFill);
    const uint32_t r = host.Call("ZRK_Decompress(len 65537)", fn, kDecompressStackBytes, 0,
                                 {Word(guard.data()), 65537u, 0u});
    host.Check(r == 0 && guard == std::vector<uint8_t>(kTail, kFill), "ZRK_Decompress(len 65537)",
               "returns 0 and touches nothing");
  }
}

struct Compressed {
  int32_t result;
  std::vector<uint8_t> dst;  // max(len, 0) + 6 bytes
  bool tailKept;             // nothing written past dst[len + 5]
};

// Calls ZRK_Compress through Host::Call with dst prefilled with `fill` and
// followed by guard bytes.
Compressed Compress(Host& host, const void* fn, const std::string& what,
                    const std::vector<uint8_t>& in, int32_t len, uint8_t fill) {
  Compressed c;
  const size_t room = static_cast<size_t>(len > 0 ? std::min(len, 65536) : 0) + 6;
  c.dst.assign(room + kTail, fill);
  c.result = static_cast<int32_t>(host.Call(
      what.c_str(), fn, kCompressStackBytes, 0,
      {Word(in.data()), static_cast<uint32_t>(len), Word(c.dst.data())}, [&] {
        std::fill(c.dst.begin(), c.dst.end(), fill);
        std::fill(c.dst.begin() + static_cast<ptrdiff_t>(room), c.dst.end(), kFill);
      }));
  c.tailKept = true;
  for (size_t k = room; k < c.dst.size(); ++k) c.tailKept &= c.dst[k] == kFill;
  c.dst.resize(room);
  return c;
}

void CheckCompress(Host& host, const void* compress, const void* decompress) {
  for (const kelp::test::DocumentedStream& c : kelp::test::DocumentedStreams()) {
    for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
      const std::string what = "ZRK_Compress(\"" + c.in + "\") over " + (fill ? "FF" : "00");
      const std::vector<uint8_t> in(c.in.begin(), c.in.end());
      Compressed out = Compress(host, compress, what, in, static_cast<int32_t>(in.size()), fill);
      host.Check(out.result == c.result, what, "returns the documented result");
      const size_t written = static_cast<size_t>(c.bits + 7) / 8;
      bool same = true;
      if (c.stream != nullptr) {
        std::vector<uint8_t> want = FromHex(c.stream);
        if (fill != 0 && c.bits % 8 != 0) want.back() |= static_cast<uint8_t>(0xFF >> (c.bits % 8));
        same = want.size() == written && std::equal(want.begin(), want.end(), out.dst.begin());
      }
      for (size_t k = written; k < out.dst.size(); ++k) same &= out.dst[k] == fill;
      host.Check(same && out.tailKept, what,
                 "writes the documented stream and keeps every other bit of dst");
    }
  }

  {
    std::vector<uint8_t> in(65537, 'a');
    Compressed out = Compress(host, compress, "ZRK_Compress(len 65537)", in, 65537, 0x3C);
    bool untouched = out.tailKept;
    for (uint8_t b : out.dst) untouched &= b == 0x3C;
    host.Check(out.result == -1 && untouched, "ZRK_Compress(len 65537)",
               "returns -1 and writes nothing");
    Compressed neg = Compress(host, compress, "ZRK_Compress(len -1)", in, -1, 0x3C);
    untouched = neg.tailKept;
    for (uint8_t b : neg.dst) untouched &= b == 0x3C;
    host.Check(neg.result == 0 && untouched, "ZRK_Compress(len -1)", "returns 0 and writes nothing");
  }

  for (const kelp::test::RepeatedInput& c : kelp::test::RepeatedInputs()) {
    std::vector<uint8_t> in;
    for (int32_t k = 0; k < c.times; ++k) in.insert(in.end(), c.unit.begin(), c.unit.end());
    const std::string what = "ZRK_Compress(\"" + c.unit + "\" x " + std::to_string(c.times) + ")";
    Compressed out = Compress(host, compress, what, in, static_cast<int32_t>(in.size()), 0);
    const std::vector<uint8_t> start = c.start != nullptr ? FromHex(c.start) : std::vector<uint8_t>();
    host.Check(out.result == c.result && out.tailKept &&
                   std::equal(start.begin(), start.end(), out.dst.begin()),
               what, "returns the documented result, the stream beginning as documented");
  }

  // A text of 65536 bytes through both exports.
  std::vector<uint8_t> text;
  uint32_t x = 12345;
  static const char* const kWords[] = {"kelp ", "stream ", "window ", "match ", "literal ",
                                       "pair ", "node ", "chain\r\n"};
  while (text.size() < 65536) {
    x = x * 1103515245u + 12345u;
    for (const char* w = kWords[(x >> 16) % 8]; *w; ++w) text.push_back(static_cast<uint8_t>(*w));
  }
  text.resize(65536);
  Compressed packed = Compress(host, compress, "ZRK_Compress(text)", text, 65536, 0x77);
  Decoded back = Decompress(host, decompress, "ZRK_Decompress(ZRK_Compress(text))", packed.dst, 65536);
  host.Check(packed.result > 0 && packed.result < 65536 / 3 && back.result == 1 && back.dst == text,
             "ZRK_Compress(text)", "gives a stream that ZRK_Decompress reads back as the text");
}

// ZRK_Compress against the literal model built into this host, byte for
// byte over all len + 6 bytes of dst, on inputs whose searches differ most:
// sparse ones at the largest size, dense ones (whose model search is
// slow) smaller, and one that moves the search to the suffix array.
void CheckAgainstModel(Host& host, const void* compress) {
  struct Case {
    const char* kind;
    std::vector<uint8_t> data;
  };
  std::mt19937_64 rng(2024);
  std::vector<Case> cases;
  cases.push_back({"random", kelp::test::RandomBytes(rng, 65536)});
  cases.push_back({"text", kelp::test::TextLike(rng, 65536)});
  cases.push_back({"text", kelp::test::TextLike(rng, 65535)});
  cases.push_back({"period 1000, noisy", kelp::test::Periodic(rng, 32768, 1000, 500)});
  cases.push_back({"long runs", kelp::test::Runs(rng, 20000, 300)});
  cases.push_back({"2 symbols", kelp::test::FewSymbols(rng, 4096, 2)});
  cases.push_back({"4 symbols", kelp::test::FewSymbols(rng, 8192, 4)});
  cases.push_back({"period 50, noisy", kelp::test::Periodic(rng, 8192, 50, 40)});
  cases.push_back({"short runs", kelp::test::Runs(rng, 8192, 4)});
  cases.push_back({"ab x 2048", kelp::test::Repeat("ab", 2048)});
  // Blocks that the work takes to the deep tables, with keys of 8, 6 and 5 bytes.
  for (int symbols : {2, 3, 5}) cases.push_back({"few symbols", kelp::test::FewSymbols(rng, 65536, symbols)});
  for (size_t n : {9, 10, 17, 100, 1000}) cases.push_back({"text", kelp::test::TextLike(rng, n)});
  auto model = std::make_unique<kelp::test::LiteralLz77>();
  for (const Case& c : cases) {
    const auto len = static_cast<int32_t>(c.data.size());
    std::vector<uint8_t> want(c.data.size() + 6, 0);
    const int32_t result = model->Compress(c.data.data(), len, want.data());
    const std::string what = std::string("ZRK_Compress(") + c.kind + ", " + std::to_string(len) + " bytes)";
    Compressed out = Compress(host, compress, what, c.data, len, 0);
    host.Check(out.result == result && out.dst == want && out.tailKept, what,
               "gives the literal model's result and stream, and keeps the rest of dst");
  }
}

// The compressor built into this host, along every search path that the
// tests force (search_paths.h: each search alone, moves between them, the
// move the work decides, both bucket walks, the deep tables forced and
// left to the work, and both builds of the suffix search), against the
// literal model, byte for byte over all len + 6 bytes, on inputs that take
// the suffix search through its parts: sorts by inducing (repeats), prefix
// lengths long and short, compared 16 and 32 wide and in text order, and
// ranges of candidates short, long and past the wavelet's threshold.
void CheckSearchPathsInProcess(Host& host) {
  struct Case {
    const char* kind;
    std::vector<uint8_t> data;
  };
  std::mt19937_64 rng(77);
  std::vector<Case> cases;
  cases.push_back({"ab x 32768", kelp::test::Repeat("ab", 32768)});
  cases.push_back({"2 symbols", kelp::test::FewSymbols(rng, 65536, 2)});
  cases.push_back({"4 symbols", kelp::test::FewSymbols(rng, 65536, 4)});
  std::vector<uint8_t> copied = kelp::test::FewSymbols(rng, 65536, 4);
  std::copy(copied.begin(), copied.begin() + 25000, copied.end() - 25000);
  cases.push_back({"4 symbols, its first 25000 bytes again at the end", copied});
  cases.push_back({"period 21000", kelp::test::Periodic(rng, 65536, 21000, 0)});
  cases.push_back({"text", kelp::test::TextLike(rng, 65535)});
  cases.push_back({"period 50, noisy", kelp::test::Periodic(rng, 8192, 50, 40)});
  cases.push_back({"tied copies of 9 bytes", kelp::test::TiedCopies(rng, 65536, 9, 3)});
  cases.push_back({"later copies share more", kelp::test::LaterSharesMore(rng, 4096)});
  cases.push_back({"3 copies, one byte in 23 changed", kelp::test::Periodic(rng, 1500, 501, 23)});
  cases.push_back({"abc x 21845", kelp::test::Repeat("abc", 21845)});
  cases.push_back({"zeros", std::vector<uint8_t>(65536, 0)});
  auto model = std::make_unique<kelp::test::LiteralLz77>();
  auto codec = std::make_unique<kelp::test::PathCodec>();
  for (const Case& c : cases) {
    const auto len = static_cast<int32_t>(c.data.size());
    std::vector<uint8_t> want(c.data.size() + 6, 0);
    const int32_t result = model->Compress(c.data.data(), len, want.data());
    for (const kelp::test::SearchPath& path : kelp::test::SearchPaths(len)) {
      const kelp::test::ForcedWalk walk(path.walk);
      const kelp::test::ForcedSuffixPath suffix(path.suffix);
      kelp::test::SetPath(*codec, path);
      std::vector<uint8_t> got(c.data.size() + 6, 0);
      const int32_t r = codec->Compress(c.data.data(), len, got.data());
      const std::string what = std::string("Compress(") + c.kind + ", " + std::to_string(len) +
                               " bytes) in the host, " + path.name + " (" +
                               kelp::lz77::BucketWalkPathName(path.walk) + " walk, " +
                               kelp::lz77::SuffixPathName(path.suffix) + " suffix build)";
      host.Check(r == result && got == want, what, "gives the literal model's result and stream");
    }
  }
}

// Private address space in use (reserved or committed): a node pool that
// is not given back at unload keeps its 384 KiB.
uint64_t PrivateAddressSpace() {
  uint64_t total = 0;
  MEMORY_BASIC_INFORMATION info;
  for (const char* p = nullptr; VirtualQuery(p, &info, sizeof info) == sizeof info;) {
    if (info.State != MEM_FREE && info.Type == MEM_PRIVATE) total += info.RegionSize;
    const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    if (next <= p) break;
    p = next;
  }
  return total;
}

// A copy of the DLL under another name is a module of its own: loading it
// builds its g_Codec (the 384 KiB node pool), unloading it destroys it.
// Each round must work, and a thousand rounds must leave nothing behind:
// neither a pool nor the C++ runtime's memory for exceptions (18 KiB a
// load), which a plug-in host that loads and unloads would pile up.
void CheckReloads(Host& host) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(host.Dll(), path, MAX_PATH);
  if (!host.Check(n > 0 && n < MAX_PATH, "kelp32.dll", "has a file name")) return;
  // Named after the DLL under test, so that hosts testing different DLLs in
  // one folder at the same time do not share the copy.
  std::string copy(path);
  copy = copy.substr(0, copy.find_last_of('.')) + "_reload.dll";
  const std::string copyName = copy.substr(copy.find_last_of("\\/") + 1);
  if (!host.Check(CopyFileA(path, copy.c_str(), FALSE) != 0, "kelp32.dll", "can be copied")) return;

  const std::vector<uint8_t> stream = FromHex("30 98 8C 78 72 00");
  bool allLoaded = true, allWorked = true, allUnloaded = true;
  uint64_t before = 0;
  constexpr int kRounds = 1004;
  for (int round = 0; round < kRounds; ++round) {
    if (round == 4) before = PrivateAddressSpace();  // after the heap has settled
    HMODULE m = LoadLibraryA(copy.c_str());
    allLoaded &= m != nullptr;
    if (m == nullptr) break;
    const void* fn = reinterpret_cast<const void*>(GetProcAddress(m, "ZRK_Decompress"));
    uint8_t out[12] = {};
    allWorked &= fn != nullptr &&
                 HostCall(fn, 0, {Word(out), 12u, Word(stream.data())}).eax == 1 &&
                 std::memcmp(out, "abcabcabcabc", 12) == 0;
    allUnloaded &= FreeLibrary(m) != 0 && GetModuleHandleA(copyName.c_str()) == nullptr;
  }
  const uint64_t after = PrivateAddressSpace();
  host.Check(allLoaded, "kelp32.dll loaded again", "loads every time");
  host.Check(allWorked, "kelp32.dll loaded again", "decompresses on every load");
  host.Check(allUnloaded, "kelp32.dll loaded again", "unloads every time");
  // 1000 leaks of 18 KiB would be 17.6 MiB, of one pool 375 MiB.
  host.Check(after < before + (256u << 10), "kelp32.dll loaded and unloaded 1000 times",
             "frees all it allocated at every unload");
  DeleteFileA(copy.c_str());
}

// kelp32_nomem.dll cannot allocate its node pool: LoadLibrary must fail
// with the entry routine's refusal, and the host carry on.
void CheckFailedLoad(Host& host) {
  for (int round = 0; round < 3; ++round) {
    SetLastError(0);
    HMODULE m = LoadLibraryA("kelp32_nomem.dll");
    const DWORD error = GetLastError();
    if (m != nullptr) FreeLibrary(m);
    host.Check(m == nullptr && error == ERROR_DLL_INIT_FAILED,
               "kelp32.dll without memory for its node pool",
               "fails to load, and the host lives on");
  }
}

}  // namespace

void RunLz77HostChecks(Host& host) {
  const void* compress = host.Export("ZRK_Compress", 3);
  const void* decompress = host.Export("ZRK_Decompress", 4);
  if (decompress == nullptr) return;
  CheckStreams(host, decompress);
  if (compress != nullptr) {
    // The test DLL can force the bucket search's walk and the build of its
    // suffix search: then the compression checks run once on each pair
    // of them the processor has, and the fastest are left in place.
    using ForceFn = int32_t(__stdcall*)(int32_t path);
    auto force = reinterpret_cast<ForceFn>(
        reinterpret_cast<void*>(GetProcAddress(host.Dll(), "KelpTestForceLz77Walk")));
    auto forceSuffix = reinterpret_cast<ForceFn>(
        reinterpret_cast<void*>(GetProcAddress(host.Dll(), "KelpTestForceLz77SuffixPath")));
    const bool forcing = force != nullptr && forceSuffix != nullptr;
    static const char* const kPathNames[] = {"plain", "sse2"};
    int walks = 0, suffixPaths = 0;
    for (int walk = 0; walk < (forcing ? 2 : 1); ++walk) {
      for (int suffix = 0; suffix < (forcing ? 2 : 1); ++suffix) {
        if (forcing) {
          if (force(walk) == 0 || forceSuffix(suffix) == 0) continue;
          host.SetContext(std::string("[lz77 walk ") + kPathNames[walk] + ", suffix build " +
                          kPathNames[suffix] + "] ");
          std::printf("lz77 compression checks on the %s walk and the %s suffix build\n", kPathNames[walk],
                      kPathNames[suffix]);
          walks |= 1 << walk;
          suffixPaths |= 1 << suffix;
        }
        CheckCompress(host, compress, decompress);
        CheckAgainstModel(host, compress);
      }
    }
    host.SetContext("");
    if (forcing) {
      host.Check((walks & 1) != 0 && force(0) == 1, "KelpTestForceLz77Walk", "offers at least the plain walk");
      host.Check(force(2) == 0, "KelpTestForceLz77Walk", "refuses a walk it does not have");
      host.Check((suffixPaths & 1) != 0 && forceSuffix(0) == 1, "KelpTestForceLz77SuffixPath",
                 "offers the plain suffix build (32-bit x86 has both)");
      host.Check(forceSuffix(2) == 0 && forceSuffix(-1) == 0, "KelpTestForceLz77SuffixPath",
                 "refuses a build it does not have");
      if (force(1) == 0) force(0);
      if (forceSuffix(1) == 0) forceSuffix(0);
      // The same compressor built into this host, along every search path.
      CheckSearchPathsInProcess(host);
    }
  }
  CheckReloads(host);
  CheckFailedLoad(host);
}
