// LZ77 compression and decompression beside zlib (levels 1 and 6) and LZ4,
// on 64 KiB blocks of real files that ship with Debian, and inputs built
// against the match search beside the slowest real block.
//
// Each benchmark iteration runs every codec over the same blocks, one after
// the other, and the counters give each one's throughput in MB/s and the
// ratios against the peers, so that the ratios come from one run on a
// shared, noisy machine. Sizes are the compressed share of the input (a
// block that does not compress counts at its own size, as a host would
// store it).
//
// The corpus is read from fixed places in sorted order and bounded per group;
// missing files are skipped, and a group with nothing to read is reported as
// skipped.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef KELP_HAVE_LZ4
#include <lz4.h>
#endif

#include <kelp/lz77.h>
#include "lz77_adversarial_inputs.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr size_t kBlock = 65536;
constexpr size_t kGroupLimit = 32 * kBlock;  // 2 MiB per group

Bytes ReadFile(const fs::path& path, size_t limit) {
  Bytes data;
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return data;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t piece[1 << 16];
    while (data.size() < limit) {
      const size_t n = std::fread(piece, 1, std::min(sizeof piece, limit - data.size()), f);
      if (n == 0) break;
      data.insert(data.end(), piece, piece + n);
    }
    std::fclose(f);
  }
  return data;
}

Bytes Gunzip(const Bytes& gz) {
  Bytes out;
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return out;
  z.next_in = const_cast<Bytef*>(gz.data());
  z.avail_in = static_cast<uInt>(gz.size());
  uint8_t piece[1 << 16];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = piece;
    z.avail_out = sizeof piece;
    rc = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), piece, piece + (sizeof piece - z.avail_out));
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END ? out : Bytes{};
}

// Regular files of one directory (not its subdirectories), sorted by name.
std::vector<fs::path> SortedFiles(const fs::path& dir, const std::string& suffix) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.filename().string().ends_with(suffix) &&
        fs::is_regular_file(fs::symlink_status(p, ec))) {
      files.push_back(p);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct Corpus {
  Bytes data;
  void Add(const Bytes& file) {
    const size_t room = kGroupLimit - std::min(kGroupLimit, data.size());
    data.insert(data.end(), file.begin(), file.begin() + static_cast<ptrdiff_t>(std::min(room, file.size())));
  }
  bool Full() const { return data.size() >= kGroupLimit; }
};

Bytes TextCorpus() {
  Corpus c;
  for (const char* name : {"Apache-2.0", "Artistic", "BSD", "GFDL-1.3", "GPL-1", "GPL-2", "GPL-3",
                           "LGPL-2", "LGPL-2.1", "LGPL-3", "MPL-1.1", "MPL-2.0"}) {
    c.Add(ReadFile(fs::path("/usr/share/common-licenses") / name, kGroupLimit));
  }
  for (const fs::path& p : SortedFiles("/usr/share/man/man1", ".gz")) {
    if (c.Full()) break;
    c.Add(Gunzip(ReadFile(p, kGroupLimit)));
  }
  return c.data;
}

Bytes CodeCorpus() {
  Corpus c;
  for (const fs::path& p : SortedFiles("/usr/include", ".h")) {
    if (c.Full()) break;
    c.Add(ReadFile(p, kGroupLimit));
  }
  return c.data;
}

Bytes BinaryCorpus() {
  Corpus c;
  for (const char* name : {"bash", "ls", "cp", "tar", "grep", "sed", "find", "gzip", "sort", "diff",
                           "dpkg", "make", "perl", "gpg", "ssh"}) {
    if (c.Full()) break;
    c.Add(ReadFile(fs::path("/usr/bin") / name, kGroupLimit));
  }
  return c.data;
}

Bytes CompressedCorpus() {
  Corpus c;
  for (const fs::path& p : SortedFiles("/usr/share/man/man1", ".gz")) {
    if (c.Full()) break;
    c.Add(ReadFile(p, kGroupLimit));
  }
  return c.data;
}

std::vector<Bytes> Blocks(const Bytes& data) {
  std::vector<Bytes> blocks;
  for (size_t at = 0; at + kBlock <= data.size(); at += kBlock) {
    blocks.emplace_back(data.begin() + static_cast<ptrdiff_t>(at),
                        data.begin() + static_cast<ptrdiff_t>(at + kBlock));
  }
  return blocks;
}

const std::vector<Bytes>& Group(const std::string& name) {
  static std::map<std::string, std::vector<Bytes>> groups;
  auto it = groups.find(name);
  if (it != groups.end()) return it->second;
  Bytes data = name == "text"     ? TextCorpus()
               : name == "code"   ? CodeCorpus()
               : name == "binary" ? BinaryCorpus()
                                  : CompressedCorpus();
  return groups[name] = Blocks(data);
}

// The peers, each with its state made once.
class Zlib {
 public:
  explicit Zlib(int level) {
    deflateInit(&deflate_, level);
    inflateInit(&inflate_);
  }
  ~Zlib() {
    deflateEnd(&deflate_);
    inflateEnd(&inflate_);
  }
  size_t Compress(const Bytes& in, Bytes& out) {
    out.resize(deflateBound(&deflate_, in.size()));
    deflateReset(&deflate_);
    deflate_.next_in = const_cast<Bytef*>(in.data());
    deflate_.avail_in = static_cast<uInt>(in.size());
    deflate_.next_out = out.data();
    deflate_.avail_out = static_cast<uInt>(out.size());
    deflate(&deflate_, Z_FINISH);
    return out.size() - deflate_.avail_out;
  }
  bool Decompress(const Bytes& in, size_t size, Bytes& out) {
    inflateReset(&inflate_);
    inflate_.next_in = const_cast<Bytef*>(in.data());
    inflate_.avail_in = static_cast<uInt>(size);
    inflate_.next_out = out.data();
    inflate_.avail_out = static_cast<uInt>(out.size());
    return inflate(&inflate_, Z_FINISH) == Z_STREAM_END;
  }

 private:
  z_stream deflate_{};
  z_stream inflate_{};
};

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Throughput and size of one codec over a group, summed over iterations.
struct Tally {
  double seconds = 0;
  double bytes = 0;
  double packed = 0;
  double MBps() const { return seconds > 0 ? bytes / seconds / 1e6 : 0; }
};

void Report(benchmark::State& state, const std::string& name, const Tally& t, bool size) {
  state.counters[name + "_MBps"] = t.MBps();
  if (size && t.bytes > 0) state.counters[name + "_size%"] = 100.0 * t.packed / t.bytes;
}

void Ratio(benchmark::State& state, const std::string& name, const Tally& a, const Tally& b) {
  if (b.MBps() > 0) state.counters[name] = a.MBps() / b.MBps();
}

void BM_Compress(benchmark::State& state, const std::string& group) {
  const std::vector<Bytes>& blocks = Group(group);
  if (blocks.empty()) {
    state.SkipWithError("no files of this group on this machine");
    return;
  }
  auto kelp = std::make_unique<CCompressLZ77>();
  Zlib z1(1), z6(6);
  Bytes out(kBlock + 6), zout;
  Tally tk, t1, t6;
#ifdef KELP_HAVE_LZ4
  Tally t4;
  Bytes lout(static_cast<size_t>(LZ4_compressBound(kBlock)));
#endif
  for (auto _ : state) {
    for (const Bytes& b : blocks) {
      auto t = Clock::now();
      const int32_t r = kelp->Compress(b.data(), static_cast<int32_t>(b.size()), out.data());
      tk.seconds += Seconds(t);
      tk.packed += r > 0 ? r : static_cast<double>(b.size());
      t = Clock::now();
      const size_t n1 = z1.Compress(b, zout);
      t1.seconds += Seconds(t);
      t1.packed += static_cast<double>(std::min(n1, b.size()));
      t = Clock::now();
      const size_t n6 = z6.Compress(b, zout);
      t6.seconds += Seconds(t);
      t6.packed += static_cast<double>(std::min(n6, b.size()));
#ifdef KELP_HAVE_LZ4
      t = Clock::now();
      const int n4 = LZ4_compress_default(reinterpret_cast<const char*>(b.data()),
                                          reinterpret_cast<char*>(lout.data()),
                                          static_cast<int>(b.size()), static_cast<int>(lout.size()));
      t4.seconds += Seconds(t);
      t4.packed += static_cast<double>(std::min(static_cast<size_t>(n4), b.size()));
      t4.bytes += static_cast<double>(b.size());
#endif
      tk.bytes += static_cast<double>(b.size());
      t1.bytes += static_cast<double>(b.size());
      t6.bytes += static_cast<double>(b.size());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(tk.bytes));
  state.counters["blocks"] = static_cast<double>(blocks.size());
  Report(state, "kelp", tk, true);
  Report(state, "zlib1", t1, true);
  Report(state, "zlib6", t6, true);
  Ratio(state, "kelp/zlib1", tk, t1);
  Ratio(state, "kelp/zlib6", tk, t6);
#ifdef KELP_HAVE_LZ4
  Report(state, "lz4", t4, true);
  Ratio(state, "kelp/lz4", tk, t4);
#endif
}

// Decompression of the blocks that kelp compresses, beside inflate (of the
// level-6 streams) and LZ4 on the same blocks.
void BM_Decompress(benchmark::State& state, const std::string& group) {
  struct Packed {
    const Bytes* block = nullptr;
    Bytes kelp, zlib;
    size_t zlibSize = 0;
#ifdef KELP_HAVE_LZ4
    Bytes lz4;
    int lz4Size = 0;
#endif
  };
  auto kelp = std::make_unique<CCompressLZ77>();
  Zlib z6(6);
  std::vector<Packed> packed;
  for (const Bytes& b : Group(group)) {
    Packed p;
    p.block = &b;
    p.kelp.resize(b.size() + 6);
    if (kelp->Compress(b.data(), static_cast<int32_t>(b.size()), p.kelp.data()) <= 0) continue;
    p.zlibSize = z6.Compress(b, p.zlib);
#ifdef KELP_HAVE_LZ4
    p.lz4.resize(static_cast<size_t>(LZ4_compressBound(static_cast<int>(b.size()))));
    p.lz4Size = LZ4_compress_default(reinterpret_cast<const char*>(b.data()),
                                     reinterpret_cast<char*>(p.lz4.data()),
                                     static_cast<int>(b.size()), static_cast<int>(p.lz4.size()));
#endif
    packed.push_back(std::move(p));
  }
  if (packed.empty()) {
    state.SkipWithError("no block of this group compresses");
    return;
  }
  Bytes out(kBlock);
  Tally tk, tz;
#ifdef KELP_HAVE_LZ4
  Tally t4;
#endif
  bool same = true;
  for (auto _ : state) {
    for (const Packed& p : packed) {
      const auto len = static_cast<int32_t>(p.block->size());
      auto t = Clock::now();
      kelp->Decompress(out.data(), len, p.kelp.data());
      tk.seconds += Seconds(t);
      same = same && std::equal(out.begin(), out.begin() + len, p.block->begin());
      t = Clock::now();
      same = z6.Decompress(p.zlib, p.zlibSize, out) && same;
      tz.seconds += Seconds(t);
#ifdef KELP_HAVE_LZ4
      t = Clock::now();
      LZ4_decompress_safe(reinterpret_cast<const char*>(p.lz4.data()),
                          reinterpret_cast<char*>(out.data()), p.lz4Size, len);
      t4.seconds += Seconds(t);
      t4.bytes += len;
#endif
      tk.bytes += len;
      tz.bytes += len;
    }
  }
  if (!same) state.SkipWithError("a block did not come back as it went in");
  state.SetBytesProcessed(static_cast<int64_t>(tk.bytes));
  state.counters["blocks"] = static_cast<double>(packed.size());
  Report(state, "kelp", tk, false);
  Report(state, "inflate", tz, false);
  Ratio(state, "kelp/inflate", tk, tz);
#ifdef KELP_HAVE_LZ4
  Report(state, "lz4", t4, false);
  Ratio(state, "kelp/lz4", tk, t4);
#endif
}

using kelp_bench::Adversarial;
using kelp_bench::kAdversarial;

// Milliseconds of one Compress call: the fastest of `runs`.
double CompressMs(CCompressLZ77& kelp, const Bytes& in, Bytes& out, int runs) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    const auto t = Clock::now();
    kelp.Compress(in.data(), static_cast<int32_t>(in.size()), out.data());
    best = std::min(best, 1000 * Seconds(t));
  }
  return best;
}

// The real corpus block that kelp compresses slowest, found once: each
// block's fastest call over several passes through all of them, so that a
// stretch of load on the machine does not single out the blocks timed in it.
const Bytes& SlowestRealBlock(std::string& name) {
  static std::string slowestName;
  static const Bytes* slowest = [] {
    auto kelp = std::make_unique<CCompressLZ77>();
    Bytes out(kBlock + 6);
    struct Timed {
      const Bytes* block;
      std::string name;
      double ms;
    };
    std::vector<Timed> timed;
    for (const char* group : {"text", "code", "binary", "compressed"}) {
      const std::vector<Bytes>& blocks = Group(group);
      for (size_t k = 0; k < blocks.size(); ++k) {
        timed.push_back({&blocks[k], std::string(group) + "/" + std::to_string(k), 1e300});
      }
    }
    for (int pass = 0; pass < 4; ++pass) {
      for (Timed& t : timed) t.ms = std::min(t.ms, CompressMs(*kelp, *t.block, out, 1));
    }
    const Timed* found = nullptr;
    for (const Timed& t : timed) {
      if (found == nullptr || t.ms > found->ms) found = &t;
    }
    if (found == nullptr) return static_cast<const Bytes*>(nullptr);
    slowestName = found->name;
    return found->block;
  }();
  static const Bytes none;
  name = slowestName;
  return slowest != nullptr ? *slowest : none;
}

// One constructed input beside the slowest real block, timed in turn, and
// beside zlib -6 on the same input.
void BM_CompressWorstCase(benchmark::State& state, const std::string& name) {
  std::string realName;
  const Bytes& real = SlowestRealBlock(realName);
  const Bytes in = Adversarial(name);
  auto kelp = std::make_unique<CCompressLZ77>();
  Bytes out(kBlock + 6), zout;
  Zlib z6(6);
  double inputMs = 0, realMs = 0, zlibMs = 0;
  for (auto _ : state) {
    inputMs += CompressMs(*kelp, in, out, 1);
    if (!real.empty()) realMs += CompressMs(*kelp, real, out, 1);
    const auto t = Clock::now();
    z6.Compress(in, zout);
    zlibMs += 1000 * Seconds(t);
  }
  const auto n = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBlock));
  state.counters["kelp_ms"] = inputMs / n;
  state.counters["zlib6_ms"] = zlibMs / n;
  state.counters["kelp/zlib6_time"] = inputMs / zlibMs;
  if (realMs > 0) {
    state.counters["slowest_real_ms"] = realMs / n;
    state.counters["x_slowest_real"] = inputMs / realMs;
    state.SetLabel("slowest real block: " + realName);
  }
}

// Every constructed input and every real block, each timed by its fastest
// call over four passes through all of them (so that a stretch of load on
// the machine does not single out the ones timed in it): the slowest
// constructed input, named in the label, against the slowest real block.
void BM_SlowestInput(benchmark::State& state) {
  auto kelp = std::make_unique<CCompressLZ77>();
  Bytes out(kBlock + 6);
  struct Timed {
    Bytes input;
    std::string name;
    bool real;
    double ms;
  };
  std::vector<Timed> timed;
  for (const char* name : kAdversarial) timed.push_back({Adversarial(name), name, false, 1e300});
  for (const char* group : {"text", "code", "binary", "compressed"}) {
    const std::vector<Bytes>& blocks = Group(group);
    for (size_t k = 0; k < blocks.size(); ++k) {
      timed.push_back({blocks[k], std::string(group) + "/" + std::to_string(k), true, 1e300});
    }
  }
  for (auto _ : state) {
    for (int pass = 0; pass < 4; ++pass) {
      for (Timed& t : timed) t.ms = std::min(t.ms, CompressMs(*kelp, t.input, out, 1));
    }
  }
  double worstMs = 0, realMs = 0;
  std::string worstName, realName;
  for (const Timed& t : timed) {
    double& ms = t.real ? realMs : worstMs;
    if (t.ms > ms) {
      ms = t.ms;
      (t.real ? realName : worstName) = t.name;
    }
  }
  state.counters["worst_ms"] = worstMs;
  state.counters["slowest_real_ms"] = realMs;
  if (realMs > 0) state.counters["x_slowest_real"] = worstMs / realMs;
  state.SetLabel("slowest: " + worstName + ", slowest real block: " + realName);
}

const bool kRegistered = [] {
  for (const char* group : {"text", "code", "binary", "compressed"}) {
    benchmark::RegisterBenchmark(("Lz77Compress/" + std::string(group)).c_str(), BM_Compress, group)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Lz77Decompress/" + std::string(group)).c_str(), BM_Decompress,
                                 group)
        ->Unit(benchmark::kMillisecond);
  }
  for (const char* name : kAdversarial) {
    benchmark::RegisterBenchmark(("Lz77CompressWorst/" + std::string(name)).c_str(),
                                 BM_CompressWorstCase, name)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("Lz77SlowestInput", BM_SlowestInput)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  return true;
}();

}  // namespace
