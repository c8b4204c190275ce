// kelp32.dll's Base64 exports under Wine, one path against another: 1 MiB
// calls through ZRK_Encode64 and ZRK_Decode64 of the test DLL, whose extra
// export forces the path. Prints MB/s of binary bytes (median of 9 runs, the
// paths taking turns) and each vector path's ratio to the portable path
// measured in the same run.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <kelp/kelp32.h>

namespace {

constexpr size_t kPayload = 1 << 20;
constexpr int kPathCount = 3;
constexpr const char* kPathNames[kPathCount] = {"portable", "ssse3", "avx2"};
using ForcePathFn = int32_t(__stdcall*)(int32_t);

double Seconds() {
  LARGE_INTEGER now, freq;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&freq);
  return static_cast<double>(now.QuadPart) / static_cast<double>(freq.QuadPart);
}

// MB/s of one run of `body`, repeated until it has taken 0.1 s.
template <typename Body>
double MegabytesPerSecond(Body body) {
  int rounds = 0;
  double start = Seconds(), elapsed = 0;
  do {
    body();
    ++rounds;
    elapsed = Seconds() - start;
  } while (elapsed < 0.1);
  return rounds * (kPayload / 1e6) / elapsed;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "kelp32_test.dll";
  HMODULE dll = LoadLibraryA(path);
  if (dll == nullptr) {
    std::printf("cannot load %s\n", path);
    return 1;
  }
  auto encode = reinterpret_cast<kelp_export_fn>(GetProcAddress(dll, "ZRK_Encode64"));
  auto decode = reinterpret_cast<kelp_export_fn>(GetProcAddress(dll, "ZRK_Decode64"));
  auto force = reinterpret_cast<ForcePathFn>(reinterpret_cast<void*>(GetProcAddress(dll, "KelpTestForceBase64Path")));
  if (encode == nullptr || decode == nullptr || force == nullptr) {
    std::printf("%s lacks the Base64 exports or KelpTestForceBase64Path\n", path);
    return 1;
  }

  std::vector<uint8_t> data(kPayload);
  uint32_t seed = 2024;
  for (auto& b : data) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  std::vector<char> text(2 * kPayload + 6);
  std::vector<uint8_t> back(kPayload + 16);
  int32_t textLen = 0;

  // The paths take turns, nine runs each, so that a change in the
  // machine's load falls on all of them alike; the median run counts.
  bool available[kPathCount] = {};
  std::vector<double> runs[2][kPathCount];
  for (int round = 0; round < 9; ++round) {
    for (int p = 0; p < kPathCount; ++p) {
      if (force(p) == 0) continue;
      available[p] = true;
      auto encodeOnce = [&] {
        Base64EncodeState es{};
        int32_t n = kelp_encode64_at(encode, &es, data.data(), static_cast<int32_t>(kPayload), text.data());
        n += kelp_encode64_at(encode, &es, data.data(), 0, text.data() + n);
        textLen = n;
      };
      auto decodeOnce = [&] {
        Base64DecodeState ds{};
        int32_t errors = 0;
        int32_t n = kelp_decode64_at(decode, &ds, text.data(), textLen, back.data(), &errors);
        if (n != static_cast<int32_t>(kPayload) || errors != 0 ||
            std::memcmp(back.data(), data.data(), kPayload) != 0) {
          std::printf("the %s path does not give back the payload\n", kPathNames[p]);
          std::exit(1);
        }
      };
      encodeOnce();
      runs[0][p].push_back(MegabytesPerSecond(encodeOnce));
      runs[1][p].push_back(MegabytesPerSecond(decodeOnce));
    }
  }
  std::printf("kelp32.dll Base64, 1 MiB calls, MB/s of binary bytes (median of 9)\n");
  std::printf("%-10s %10s %10s\n", "path", "encode", "decode");
  double base[2] = {Median(runs[0][0]), Median(runs[1][0])};
  for (int p = 0; p < kPathCount; ++p) {
    if (!available[p]) continue;
    double e = Median(runs[0][p]), d = Median(runs[1][p]);
    std::printf("%-10s %10.0f %10.0f", kPathNames[p], e, d);
    if (p != 0) std::printf("   %.2fx / %.2fx the portable path", e / base[0], d / base[1]);
    std::printf("\n");
  }
  FreeLibrary(dll);
  return 0;
}
