// ZRK_Compress and ZRK_Decompress, which enter a critical section around
// each call on the module's codec object, beside a CCompressLZ77 of the same sources
// called directly without a lock, on the same blocks in the same run. The
// ratio (export time / direct time) is the lock's uncontended cost plus
// the export's forwarding. The bare uncontended lock and unlock of a
// critical section and of an SRW lock are timed too, to compare the two.
// Each case runs five times, alternating export and direct, and the median
// of each is reported.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <kelp/kelp32.h>
#include <kelp/lz77.h>

namespace {

double Seconds() {
  static LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

std::vector<uint8_t> TextLike(uint32_t seed, size_t size) {
  std::vector<uint8_t> v;
  while (v.size() < size) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t r = seed >> 8;
    if (v.size() > 64 && r % 4 == 0) {
      const size_t from = r % (v.size() - 32);
      for (size_t i = 0; i < 3 + (r >> 14) % 20 && v.size() < size; ++i) v.push_back(v[from + i]);
    } else {
      v.push_back(static_cast<uint8_t>(" etaoinshrdlu"[r % 13]));
    }
  }
  return v;
}

template <typename Call>
double TimeCalls(int calls, Call call) {
  const double t0 = Seconds();
  for (int i = 0; i < calls; ++i) call();
  return (Seconds() - t0) / calls;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Median time per call of the export and of the direct object.
template <typename ViaExport, typename Direct>
void Report(const char* name, int calls, ViaExport viaExport, Direct direct) {
  std::vector<double> e, d;
  for (int rep = 0; rep < 5; ++rep) {
    e.push_back(TimeCalls(calls, viaExport));
    d.push_back(TimeCalls(calls, direct));
  }
  const double me = Median(e), md = Median(d);
  std::printf("%-34s export %9.3f us  direct %9.3f us  ratio %.3f\n", name, me * 1e6, md * 1e6,
              me / md);
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "kelp32.dll";
  HMODULE dll = LoadLibraryA(path);
  if (dll == nullptr) {
    std::printf("cannot load %s\n", path);
    return 1;
  }
  auto compress = reinterpret_cast<kelp_compress_fn>(
      reinterpret_cast<void*>(GetProcAddress(dll, "ZRK_Compress")));
  auto decompress = reinterpret_cast<kelp_decompress_fn>(
      reinterpret_cast<void*>(GetProcAddress(dll, "ZRK_Decompress")));
  if (compress == nullptr || decompress == nullptr) return 1;
  CCompressLZ77 codec;

  std::printf("== kelp_lock_bench (under Wine): export with lock / direct object without, median of 5\n");
  SRWLOCK lock = SRWLOCK_INIT;
  std::vector<double> pair;
  for (int rep = 0; rep < 5; ++rep) {
    pair.push_back(TimeCalls(1000000, [&] {
      AcquireSRWLockExclusive(&lock);
      ReleaseSRWLockExclusive(&lock);
    }));
  }
  std::printf("%-34s %.1f ns\n", "SRW acquire + release, uncontended", Median(pair) * 1e9);
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  pair.clear();
  for (int rep = 0; rep < 5; ++rep) {
    pair.push_back(TimeCalls(1000000, [&] {
      EnterCriticalSection(&cs);
      LeaveCriticalSection(&cs);
    }));
  }
  DeleteCriticalSection(&cs);
  std::printf("%-34s %.1f ns\n", "critical section enter + leave", Median(pair) * 1e9);

  // Decompress of 3 bytes: the smallest call, where the lock weighs most.
  const uint8_t tiny[] = {0x30, 0x98, 0x8C, 0x78, 0x72, 0x00};  // "abcabcabcabc"
  uint8_t tinyOut[12];
  Report("Decompress 12 bytes", 200000, [&] { decompress(tinyOut, 12, tiny); },
         [&] { codec.Decompress(tinyOut, 12, tiny); });

  for (size_t size : {size_t{1024}, size_t{65536}}) {
    const std::vector<uint8_t> in = TextLike(static_cast<uint32_t>(size), size);
    std::vector<uint8_t> stream(size + 6), out(size);
    const int32_t len = static_cast<int32_t>(size);
    const int32_t n = codec.Compress(in.data(), len, stream.data());
    if (n <= 0) return 1;
    const int calls = size < 4096 ? 20000 : 60;
    char name[64];
    std::snprintf(name, sizeof name, "Compress %zu bytes of text", size);
    Report(name, calls, [&] { compress(in.data(), len, stream.data()); },
           [&] { codec.Compress(in.data(), len, stream.data()); });
    std::snprintf(name, sizeof name, "Decompress %zu bytes of text", size);
    Report(name, calls * 4, [&] { decompress(out.data(), len, stream.data()); },
           [&] { codec.Decompress(out.data(), len, stream.data()); });
  }
  FreeLibrary(dll);
  return 0;
}
