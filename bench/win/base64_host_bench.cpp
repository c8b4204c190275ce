// kelp32.dll's Base64 exports under Wine, one path against another: 1 MiB
// as one call and as 100-byte calls (100 characters for the decoder),
// through ZRK_Encode64 and ZRK_Decode64 of the test DLL, whose extra export
// forces the path. Beside them, measured in the same rounds: memcpy of the
// 1 MiB; the portable loops as they stood before the vector paths ("old",
// bench/base64_baseline_*.cpp built into this program for i686); and the
// same codec objects as the DLL's linked into this program ("lib"), so
// that the old loops and today's code meet with the same direct call,
// without the exports' entry thunks. Prints MB/s of binary bytes (median
// of 9 rounds, every case taking its turn in each round) and the ratios.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <kelp/base64.h>
#include <kelp/kelp32.h>
#include "base64/base64_path.h"
#include "bench/base64_baseline.h"

namespace {

constexpr size_t kPayload = 1 << 20;
constexpr size_t kSmallCall = 100;
constexpr int kPathCount = 3;
constexpr const char* kPathNames[kPathCount] = {"portable", "ssse3", "avx2"};
using ForcePathFn = int32_t(__stdcall*)(int32_t);

double Seconds() {
  LARGE_INTEGER now, freq;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&freq);
  return static_cast<double>(now.QuadPart) / static_cast<double>(freq.QuadPart);
}

// MB/s of one run of `body`, repeated until it has taken 0.05 s.
template <typename Body>
double MegabytesPerSecond(Body body) {
  int rounds = 0;
  double start = Seconds(), elapsed = 0;
  do {
    body();
    ++rounds;
    elapsed = Seconds() - start;
  } while (elapsed < 0.05);
  return rounds * (kPayload / 1e6) / elapsed;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One stream through an encoder or decoder in pieces of `piece`.
using Encoder = std::function<int32_t(const uint8_t*, int32_t, char*, Base64EncodeState*)>;
using Decoder = std::function<int32_t(const char*, int32_t, uint8_t*, Base64DecodeState*, int32_t*)>;

int32_t EncodeStream(const Encoder& encode, const std::vector<uint8_t>& data, size_t piece, char* out) {
  Base64EncodeState state{};
  int32_t n = 0;
  for (size_t at = 0; at < data.size(); at += piece) {
    size_t take = std::min(piece, data.size() - at);
    n += encode(data.data() + at, static_cast<int32_t>(take), out + n, &state);
  }
  return n + encode(data.data(), 0, out + n, &state);
}

// With `check`, fails the run unless the stream gives back `data` with no
// errors. The check stays out of the timed runs: msvcrt's memcmp under Wine
// takes about as long for 1 MiB as the fastest decoder does.
void DecodeStream(const Decoder& decode, const char* text, size_t len, size_t piece, uint8_t* out,
                  const std::vector<uint8_t>& data, const std::string& name, bool check) {
  Base64DecodeState state{};
  int32_t errors = 0, n = 0;
  for (size_t at = 0; at < len; at += piece) {
    size_t take = std::min(piece, len - at);
    n += decode(text + at, static_cast<int32_t>(take), out + n, &state, &errors);
  }
  decode(text, 0, out + n, &state, &errors);
  if (!check) return;
  if (n != static_cast<int32_t>(data.size()) || state.nErrorTotal != 0 || std::memcmp(out, data.data(), data.size()) != 0) {
    std::printf("%s does not give back the payload\n", name.c_str());
    std::exit(1);
  }
}

struct Case {
  std::string name;
  std::function<void()> run;
  std::vector<double> mbs;
};

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "kelp32_test.dll";
  HMODULE dll = LoadLibraryA(path);
  if (dll == nullptr) {
    std::printf("cannot load %s\n", path);
    return 1;
  }
  auto encodeExport = reinterpret_cast<kelp_export_fn>(GetProcAddress(dll, "ZRK_Encode64"));
  auto decodeExport = reinterpret_cast<kelp_export_fn>(GetProcAddress(dll, "ZRK_Decode64"));
  auto force = reinterpret_cast<ForcePathFn>(reinterpret_cast<void*>(GetProcAddress(dll, "KelpTestForceBase64Path")));
  if (encodeExport == nullptr || decodeExport == nullptr || force == nullptr) {
    std::printf("%s lacks the Base64 exports or KelpTestForceBase64Path\n", path);
    return 1;
  }
  Encoder dllEncode = [&](const uint8_t* src, int32_t len, char* dst, Base64EncodeState* state) {
    return kelp_encode64_at(encodeExport, state, src, len, dst);
  };
  Decoder dllDecode = [&](const char* src, int32_t len, uint8_t* dst, Base64DecodeState* state, int32_t* errors) {
    return kelp_decode64_at(decodeExport, state, src, len, dst, errors);
  };

  std::vector<uint8_t> data(kPayload);
  uint32_t seed = 2024;
  for (auto& b : data) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  std::vector<char> text(2 * kPayload + 6);
  std::vector<uint8_t> back(kPayload + 16);
  force(0);
  const size_t textLen = static_cast<size_t>(EncodeStream(dllEncode, data, kPayload, text.data()));

  // Every case takes its turn in each of nine rounds, so that a change in
  // the machine's load falls on all of them alike; the median round counts.
  std::vector<Case> cases;
  bool checking = false;  // the untimed run before each timing checks the decoders' output
  cases.push_back({"memcpy", [&] { std::memcpy(back.data(), data.data(), kPayload); }, {}});
  bool available[kPathCount] = {};
  for (size_t piece : {kPayload, kSmallCall}) {
    const std::string size = piece == kPayload ? "1M" : "100";
    cases.push_back({"enc" + size + " old", [&, piece] { EncodeStream(BaselineBase64Encode, data, piece, text.data()); }, {}});
    cases.push_back({"dec" + size + " old", [&, piece] {
      DecodeStream(BaselineBase64Decode, text.data(), textLen, piece, back.data(), data, "the old loops", checking);
    }, {}});
    for (int p = 0; p < kPathCount; ++p) {
      const auto libPath = static_cast<kelp::base64::Base64Path>(p);
      if (!kelp::base64::Base64PathAvailable(libPath)) continue;
      const std::string lib = std::string("lib ") + kPathNames[p];
      cases.push_back({"enc" + size + " " + lib, [&, piece, libPath] {
        kelp::base64::Base64ForcePath(libPath);
        EncodeStream(Base64Encode, data, piece, text.data());
      }, {}});
      cases.push_back({"dec" + size + " " + lib, [&, piece, libPath, lib] {
        kelp::base64::Base64ForcePath(libPath);
        DecodeStream(Base64Decode, text.data(), textLen, piece, back.data(), data, lib, checking);
      }, {}});
    }
    for (int p = 0; p < kPathCount; ++p) {
      if (force(p) == 0) continue;
      available[p] = true;
      const std::string name = kPathNames[p];
      cases.push_back({"enc" + size + " " + name, [&, piece, p] {
        force(p);
        EncodeStream(dllEncode, data, piece, text.data());
      }, {}});
      cases.push_back({"dec" + size + " " + name, [&, piece, p, name] {
        force(p);
        DecodeStream(dllDecode, text.data(), textLen, piece, back.data(), data, "the " + name + " path", checking);
      }, {}});
    }
  }
  for (int round = 0; round < 9; ++round) {
    for (Case& c : cases) {
      checking = true;
      c.run();
      checking = false;
      c.mbs.push_back(MegabytesPerSecond(c.run));
    }
  }
  auto median = [&](const std::string& name) {
    for (const Case& c : cases) {
      if (c.name == name) return Median(c.mbs);
    }
    return 0.0;
  };

  const double memcpyMbs = median("memcpy");
  std::printf("kelp32.dll Base64, MB/s of binary bytes (median of 9 rounds); memcpy of 1 MiB: %.0f MB/s\n", memcpyMbs);
  std::printf("%-18s %9s %9s %9s   (paths without \"lib\": the DLL's exports)\n", "case", "MB/s", "/memcpy", "/old");
  for (const char* op : {"enc", "dec"}) {
    for (const char* size : {"1M", "100"}) {
      const std::string prefix = std::string(op) + size;
      const double old = median(prefix + " old"), portable = median(prefix + " portable");
      std::printf("%-18s %9.0f %9.3f %9s\n", (prefix + " old").c_str(), old, old / memcpyMbs, "");
      for (int p = 0; p < kPathCount; ++p) {
        const double v = median(prefix + " lib " + kPathNames[p]);
        if (v == 0) continue;
        std::printf("%-18s %9.0f %9.3f %9.3f\n", (prefix + " lib " + kPathNames[p]).c_str(), v, v / memcpyMbs,
                    v / old);
      }
      for (int p = 0; p < kPathCount; ++p) {
        if (!available[p]) continue;
        const double v = median(prefix + " " + kPathNames[p]);
        std::printf("%-18s %9.0f %9.3f %9.3f", (prefix + " " + kPathNames[p]).c_str(), v, v / memcpyMbs, v / old);
        if (p != 0) std::printf("   %.2fx the portable path", v / portable);
        std::printf("\n");
      }
    }
  }
  FreeLibrary(dll);
  return 0;
}
