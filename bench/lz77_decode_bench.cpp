// Decoder throughput (bytes produced per second) on token streams built
// by the tests' token writer, beside the literal model reader of the tests
// (one bit at a time through TestBit and CopyBits, byte-by-byte match copy)
// as the peer on the same streams. Compare the two rows of each stream.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include <kelp/lz77.h>
#include "tests/lz77/literal_reader.h"
#include "tests/lz77/token_writer.h"

namespace {

using kelp::test::Token;

constexpr int32_t kSize = 65536;

enum Kind { kLiterals, kLiteralHeavy, kShortMatches, kLongMatches, kOverlapping };

// 64 KiB of data in tokens of one kind. Matches other than the overlapping
// ones end at or before the window's end (a block copy).
std::vector<Token> MakeTokens(Kind kind) {
  std::mt19937_64 rng(71 + kind);
  std::vector<Token> t;
  int32_t w = 0;
  auto literal = [&] {
    t.push_back({false, static_cast<uint8_t>(rng()), 0, 0});
    ++w;
  };
  auto match = [&](int32_t lo, int32_t hi, bool overlap) {
    int32_t len = lo + static_cast<int32_t>(rng() % static_cast<uint64_t>(hi - lo + 1));
    if (len > kSize - w) len = kSize - w;
    if (len < 2 || w == 0 || (!overlap && w < len)) return literal();
    const int32_t off = overlap ? w - 1 - static_cast<int32_t>(rng() % (w < 8 ? w : 8))
                                : static_cast<int32_t>(rng() % static_cast<uint64_t>(w - len + 1));
    t.push_back({true, 0, len, off});
    w += len;
  };
  while (w < kSize) {
    switch (kind) {
      case kLiterals: literal(); break;
      case kLiteralHeavy: rng() % 5 == 0 ? match(2, 6, false) : literal(); break;
      case kShortMatches: match(2, 16, false); break;
      case kLongMatches: match(64, 1024, false); break;
      case kOverlapping: match(8, 256, true); break;
    }
  }
  return t;
}

struct Stream {
  std::vector<uint8_t> bits;
  std::vector<uint8_t> data;
};

const Stream& GetStream(Kind kind) {
  static Stream streams[5];
  static bool built[5] = {};
  if (!built[kind]) {
    kelp::test::TokenWriter w;
    w.Write(MakeTokens(kind), streams[kind].bits, streams[kind].data);
    built[kind] = true;
  }
  return streams[kind];
}

void BM_Decompress(benchmark::State& state) {
  const Stream& s = GetStream(static_cast<Kind>(state.range(0)));
  CCompressLZ77 codec;
  std::vector<uint8_t> out(s.data.size());
  for (auto _ : state) {
    if (codec.Decompress(out.data(), kSize, s.bits.data()) != 1) state.SkipWithError("decode");
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  if (out != s.data) state.SkipWithError("wrong output");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
  state.counters["stream_bytes"] = static_cast<double>(s.bits.size());
}

void BM_LiteralReader(benchmark::State& state) {
  const Stream& s = GetStream(static_cast<Kind>(state.range(0)));
  kelp::test::LiteralReader reader;
  std::vector<uint8_t> out(s.data.size());
  for (auto _ : state) {
    if (reader.Read(out.data(), kSize, s.bits.data()).result != 1) state.SkipWithError("decode");
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  if (out != s.data) state.SkipWithError("wrong output");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
  state.counters["stream_bytes"] = static_cast<double>(s.bits.size());
}

void Streams(benchmark::internal::Benchmark* b) {
  b->ArgName("stream");
  for (int k = kLiterals; k <= kOverlapping; ++k) b->Arg(k);
}

}  // namespace

// stream: 0 literals only, 1 literal-heavy (1 in 5 a match of 2..6),
// 2 short matches (2..16), 3 long matches (64..1024), 4 overlapping
// matches (8..256 from at most 8 bytes back).
BENCHMARK(BM_Decompress)->Apply(Streams);
BENCHMARK(BM_LiteralReader)->Apply(Streams);
