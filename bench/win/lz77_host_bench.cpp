// A Windows host that times kelp32.dll's ZRK_Compress and ZRK_Decompress
// beside zlib built for the same 32-bit target, in one process under Wine,
// on the 64 KiB corpus blocks of the native benchmark (Debian's license
// texts and man pages, C headers, executables, read through Wine's Z:
// drive). Each group is timed block by block, the codecs interleaved, in
// five rounds; the median round is reported as throughput and as ratios
// against zlib level 6 and inflate. More DLLs named on the command line
// (e.g. an older build copied aside) have their ZRK_Decompress timed in the
// same rounds on the first DLL's streams, each against the same inflate.
// Then the inputs built against the match search, each timed beside the
// slowest of those corpus blocks, as the native benchmark does.
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/lz77_adversarial_inputs.h"

namespace {

using kelp_bench::Bytes;
constexpr size_t kBlock = kelp_bench::kAdversarialBlock;
constexpr size_t kGroupLimit = 32 * kBlock;
constexpr int kRounds = 5;

typedef int32_t(__stdcall* CompressFn)(const uint8_t* src, int32_t len, uint8_t* dst);
typedef int32_t(__stdcall* DecompressFn)(uint8_t* dst, int32_t len, const uint8_t* src);

Bytes ReadFile(const std::string& path) {
  Bytes data;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t piece[1 << 16];
    size_t n;
    while (data.size() < kGroupLimit && (n = std::fread(piece, 1, sizeof piece, f)) > 0) {
      data.insert(data.end(), piece, piece + n);
    }
    std::fclose(f);
  }
  return data;
}

Bytes Gunzip(const std::string& path) {
  Bytes data;
  if (gzFile f = gzopen(path.c_str(), "rb")) {
    uint8_t piece[1 << 16];
    int n;
    while (data.size() < kGroupLimit && (n = gzread(f, piece, sizeof piece)) > 0) {
      data.insert(data.end(), piece, piece + n);
    }
    gzclose(f);
  }
  return data;
}

// Files of one folder whose names end with `suffix`, sorted by name.
std::vector<std::string> SortedFiles(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((dir + "\\*" + suffix).c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      names.push_back(name);
    }
  } while (FindNextFileA(h, &found));
  FindClose(h);
  std::sort(names.begin(), names.end());
  for (std::string& n : names) n = dir + "\\" + n;
  return names;
}

struct Corpus {
  Bytes data;
  bool Full() const { return data.size() >= kGroupLimit; }
  void Add(const Bytes& file) {
    const size_t room = kGroupLimit - std::min(kGroupLimit, data.size());
    data.insert(data.end(), file.begin(), file.begin() + static_cast<ptrdiff_t>(std::min(room, file.size())));
  }
};

Bytes Group(const std::string& name) {
  Corpus c;
  if (name == "text") {
    for (const char* f : {"Apache-2.0", "Artistic", "BSD", "GFDL-1.3", "GPL-1", "GPL-2", "GPL-3",
                          "LGPL-2", "LGPL-2.1", "LGPL-3", "MPL-1.1", "MPL-2.0"}) {
      c.Add(ReadFile(std::string("Z:\\usr\\share\\common-licenses\\") + f));
    }
    for (const std::string& p : SortedFiles("Z:\\usr\\share\\man\\man1", ".gz")) {
      if (c.Full()) break;
      c.Add(Gunzip(p));
    }
  } else if (name == "code") {
    for (const std::string& p : SortedFiles("Z:\\usr\\include", ".h")) {
      if (c.Full()) break;
      c.Add(ReadFile(p));
    }
  } else {
    for (const char* f : {"bash", "ls", "cp", "tar", "grep", "sed", "find", "gzip", "sort", "diff",
                          "dpkg", "make", "perl", "gpg", "ssh"}) {
      if (c.Full()) break;
      c.Add(ReadFile(std::string("Z:\\usr\\bin\\") + f));
    }
  }
  c.data.resize(c.data.size() / kBlock * kBlock);  // whole blocks only
  return c.data;
}

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Dll {
  const char* name;
  CompressFn compress;
  DecompressFn decompress;
};

// Seconds of one round for each codec over all blocks of a group, the
// decompression of each DLL apart.
struct Round {
  double kelpCompress = 0, zlibCompress = 0, inflate = 0;
  std::vector<double> kelpDecompress;
};

void PrintRange(const char* what, const std::vector<double>& v) {
  std::printf("  %s %.2f (%.2f-%.2f)", what, Median(v), *std::min_element(v.begin(), v.end()),
              *std::max_element(v.begin(), v.end()));
}

bool RunGroup(const char* name, const std::vector<Dll>& dlls) {
  const CompressFn compress = dlls[0].compress;
  const Bytes data = Group(name);
  const size_t blocks = data.size() / kBlock;
  if (blocks == 0) {
    std::printf("%-8s skipped: no files of this group\n", name);
    return true;
  }
  z_stream deflater{}, inflater{};
  deflateInit(&deflater, 6);
  inflateInit(&inflater);
  Bytes kelpOut(kBlock + 6), zlibOut(deflateBound(&deflater, kBlock)), back(kBlock);
  std::vector<Round> rounds(kRounds);
  for (Round& r : rounds) r.kelpDecompress.assign(dlls.size(), 0.0);
  bool same = true;
  for (Round& r : rounds) {
    for (size_t b = 0; b < blocks; ++b) {
      const uint8_t* in = data.data() + b * kBlock;
      double t = Now();
      const int32_t packed = compress(in, static_cast<int32_t>(kBlock), kelpOut.data());
      r.kelpCompress += Now() - t;
      t = Now();
      deflateReset(&deflater);
      deflater.next_in = const_cast<Bytef*>(in);
      deflater.avail_in = static_cast<uInt>(kBlock);
      deflater.next_out = zlibOut.data();
      deflater.avail_out = static_cast<uInt>(zlibOut.size());
      deflate(&deflater, Z_FINISH);
      r.zlibCompress += Now() - t;
      const uInt zlibSize = static_cast<uInt>(zlibOut.size() - deflater.avail_out);
      if (packed > 0) {
        for (size_t d = 0; d < dlls.size(); ++d) {
          std::fill(back.begin(), back.end(), uint8_t{0});
          t = Now();
          dlls[d].decompress(back.data(), static_cast<int32_t>(kBlock), kelpOut.data());
          r.kelpDecompress[d] += Now() - t;
          same = same && std::equal(back.begin(), back.end(), in);
        }
        t = Now();
        inflateReset(&inflater);
        inflater.next_in = zlibOut.data();
        inflater.avail_in = zlibSize;
        inflater.next_out = back.data();
        inflater.avail_out = static_cast<uInt>(back.size());
        inflate(&inflater, Z_FINISH);
        r.inflate += Now() - t;
      }
    }
  }
  deflateEnd(&deflater);
  inflateEnd(&inflater);
  std::vector<double> compressRatio, kelpMBps, zlibMBps, inflateMBps;
  std::vector<std::vector<double>> decompressRatio(dlls.size()), decompressMBps(dlls.size());
  const double bytes = static_cast<double>(blocks * kBlock);
  for (const Round& r : rounds) {
    compressRatio.push_back(r.zlibCompress / r.kelpCompress);
    kelpMBps.push_back(bytes / r.kelpCompress / 1e6);
    zlibMBps.push_back(bytes / r.zlibCompress / 1e6);
    if (r.inflate > 0) inflateMBps.push_back(bytes / r.inflate / 1e6);
    for (size_t d = 0; d < dlls.size(); ++d) {
      if (r.kelpDecompress[d] <= 0) continue;
      decompressRatio[d].push_back(r.inflate / r.kelpDecompress[d]);
      decompressMBps[d].push_back(bytes / r.kelpDecompress[d] / 1e6);
    }
  }
  std::printf("%-8s %3zu blocks  compress kelp %6.1f MB/s  zlib6 %6.1f MB/s  kelp/zlib6 %.2f "
              "(%.2f-%.2f)",
              name, blocks, Median(kelpMBps), Median(zlibMBps), Median(compressRatio),
              *std::min_element(compressRatio.begin(), compressRatio.end()),
              *std::max_element(compressRatio.begin(), compressRatio.end()));
  if (!decompressRatio[0].empty()) PrintRange("kelp/inflate", decompressRatio[0]);
  std::printf("\n");
  if (!inflateMBps.empty()) {
    std::printf("%-8s decompress inflate %6.1f MB/s\n", name, Median(inflateMBps));
    for (size_t d = 0; d < dlls.size(); ++d) {
      std::printf("%-8s decompress %-16s %6.1f MB/s", name, dlls[d].name, Median(decompressMBps[d]));
      PrintRange("kelp/inflate", decompressRatio[d]);
      std::printf("\n");
    }
  }
  if (!same) std::printf("FAILED: %s: a block did not come back as it went in\n", name);
  return same;
}

// Milliseconds of one ZRK_Compress call on a block.
double CompressMs(CompressFn compress, const uint8_t* in, uint8_t* out) {
  const double t = Now();
  compress(in, static_cast<int32_t>(kBlock), out);
  return 1000 * (Now() - t);
}

// Every constructed input and every corpus block, each timed by its
// fastest call over four passes through all of them (so that a stretch of
// load on the machine does not single out the ones timed in it), each
// input reported against the slowest corpus block.
void RunWorstCases(CompressFn compress) {
  struct Timed {
    Bytes input;
    std::string name;
    double ms;
  };
  std::vector<Timed> inputs, real;
  for (const char* name : kelp_bench::kAdversarial) inputs.push_back({kelp_bench::Adversarial(name), name, 1e300});
  for (const char* group : {"text", "code", "binary"}) {
    const Bytes data = Group(group);
    for (size_t b = 0; b < data.size() / kBlock; ++b) {
      real.push_back({Bytes(data.begin() + static_cast<ptrdiff_t>(b * kBlock),
                            data.begin() + static_cast<ptrdiff_t>((b + 1) * kBlock)),
                      std::string(group) + "/" + std::to_string(b), 1e300});
    }
  }
  if (real.empty()) {
    std::printf("worst cases skipped: no corpus blocks\n");
    return;
  }
  Bytes out(kBlock + 6);
  for (int pass = 0; pass < 4; ++pass) {
    for (std::vector<Timed>* list : {&inputs, &real}) {
      for (Timed& t : *list) t.ms = std::min(t.ms, CompressMs(compress, t.input.data(), out.data()));
    }
  }
  const Timed& slowestReal =
      *std::max_element(real.begin(), real.end(), [](const Timed& a, const Timed& b) { return a.ms < b.ms; });
  std::sort(inputs.begin(), inputs.end(), [](const Timed& a, const Timed& b) { return a.ms > b.ms; });
  std::printf("worst cases: x the slowest corpus block, %s at %.2f ms, fastest of 4 calls each\n",
              slowestReal.name.c_str(), slowestReal.ms);
  for (const Timed& t : inputs) {
    std::printf("  %-42s %7.2f ms  x_slowest_real %.2f\n", t.name.c_str(), t.ms, t.ms / slowestReal.ms);
  }
  std::printf("slowest input: %s, x_slowest_real %.2f\n", inputs.front().name.c_str(),
              inputs.front().ms / slowestReal.ms);
}

}  // namespace

// usage: kelp_lz77_host_bench.exe [DLL [MORE_DLLS...]], by default kelp32.dll.
int main(int argc, char** argv) {
  std::vector<const char*> names(argv + 1, argv + argc);
  if (names.empty()) names.push_back("kelp32.dll");
  std::vector<Dll> dlls;
  std::vector<HMODULE> modules;
  for (const char* dll : names) {
    HMODULE module = LoadLibraryA(dll);
    if (module == nullptr) {
      std::printf("FAILED: cannot load %s\n", dll);
      return 1;
    }
    modules.push_back(module);
    auto compress = reinterpret_cast<CompressFn>(reinterpret_cast<void*>(GetProcAddress(module, "ZRK_Compress")));
    auto decompress =
        reinterpret_cast<DecompressFn>(reinterpret_cast<void*>(GetProcAddress(module, "ZRK_Decompress")));
    if (compress == nullptr || decompress == nullptr) {
      std::printf("FAILED: %s lacks ZRK_Compress or ZRK_Decompress\n", dll);
      return 1;
    }
    dlls.push_back({dll, compress, decompress});
  }
  std::printf("%s under Wine beside zlib %s (i686), medians of %d rounds (range)\n", dlls[0].name,
              zlibVersion(), kRounds);
  bool ok = true;
  for (const char* group : {"text", "code", "binary"}) ok = RunGroup(group, dlls) && ok;
  RunWorstCases(dlls[0].compress);
  for (HMODULE module : modules) FreeLibrary(module);
  return ok ? 0 : 1;
}
