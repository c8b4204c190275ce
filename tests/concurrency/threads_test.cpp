// Many threads at once, each as a host would use the library: Base64 streams
// on records of their own, one CCompressLZ77 object per thread. Every thread
// must get exactly what one thread alone gets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <kelp/kelp.h>
#include "tests/common/base64_pieces.h"
#include "tests/common/test_data.h"

namespace {

using kelp::test::EvenSplit;
using kelp::test::ForEachCall;

constexpr int kThreads = 8;
constexpr int kRounds = 20;

// Inputs that give the codecs real work: runs, repeats and noise.
std::vector<std::vector<uint8_t>> MakeInputs(uint64_t seed, int count) {
  auto rng = kelp::test::SeededRng(seed);
  std::vector<std::vector<uint8_t>> inputs;
  for (int i = 0; i < count; ++i) {
    // Lengths run from 1 to 20000, so no input is empty.
    size_t n = 1 + rng() % 20000;
    std::vector<uint8_t> v(n);
    // Two to seven different letters: with so few, repeats are frequent. A draw of 5 gives 7, the
    // letters 'a' to 'g'.
    const uint8_t alphabet = static_cast<uint8_t>(2 + rng() % 6);
    for (auto& b : v) b = static_cast<uint8_t>('a' + rng() % alphabet);
    inputs.push_back(std::move(v));
  }
  return inputs;
}

// One state runs through all the calls, so bits left over at the end of a piece carry into the
// next; the closing call with n = 0 appends whatever ends the text.
std::string EncodeInPieces(const std::vector<uint8_t>& in, size_t piece) {
  Base64EncodeState state{};
  std::string text;
  // One call's bound for the longest piece. The buffer can be reused because each call's
  // characters are appended to the text before the next call overwrites them.
  std::vector<char> buf(2 * piece + 6);
  ForEachCall(in.data(), EvenSplit(in.size(), piece), [&](const uint8_t* src, size_t n) {
    text.append(buf.data(), static_cast<size_t>(Base64Encode(src, static_cast<int32_t>(n), buf.data(), &state)));
  });
  return text;
}

std::vector<uint8_t> DecodeInPieces(const std::string& text, size_t piece, int32_t* errorTotal) {
  Base64DecodeState state{};
  // One call yields at most ceil(3 * n / 4) bytes, which is never more than n, so even pieces of
  // one character fit in text.size() bytes overall.
  std::vector<uint8_t> out(text.size());
  int32_t produced = 0, errors = 0;
  ForEachCall(text.data(), EvenSplit(text.size(), piece), [&](const char* src, size_t n) {
    // Each call writes behind the bytes of the earlier ones. The per-call count in errors is not
    // summed here, as the state keeps the total.
    produced += Base64Decode(src, static_cast<int32_t>(n), out.data() + produced, &state, &errors);
  });
  out.resize(static_cast<size_t>(produced));
  *errorTotal = state.nErrorTotal;
  return out;
}

std::vector<uint8_t> CompressWith(CCompressLZ77& codec, const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out(in.size() + 6, 0);
  int32_t n = codec.Compress(in.data(), static_cast<int32_t>(in.size()), out.data());
  // A result of zero or less becomes an empty vector, which the caller takes as "no stream to
  // decompress".
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

template <typename Work>
void RunOnThreads(Work work) {
  std::vector<std::thread> threads;
  // Each thread gets its own copy of work, but what work captured by reference still lives in the
  // caller. Joining all threads before returning keeps those locals alive and makes the results
  // visible to the caller.
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
  for (auto& th : threads) th.join();
}

TEST(Concurrency, Base64StreamsOnSeparateRecords) {
  auto inputs = MakeInputs(1, kThreads);
  std::vector<std::string> expected;
  // The reference text comes from 1000-byte pieces, while the threads use other sizes, so a match
  // also shows that the split does not change the text.
  for (auto& in : inputs) expected.push_back(EncodeInPieces(in, 1000));

  // One slot for each thread, written by that thread alone and read after the join, so the
  // counters need no lock.
  std::vector<int> mismatches(kThreads, 0);
  RunOnThreads([&](int t) {
    for (int round = 0; round < kRounds; ++round) {
      // In the same round the eight threads work on eight different inputs, and 20 rounds take
      // each thread through every input at least twice.
      const auto& in = inputs[static_cast<size_t>((t + round) % kThreads)];
      const auto& want = expected[static_cast<size_t>((t + round) % kThreads)];
      // Piece sizes grow with the round and differ between threads: from 1 byte (round 0, thread
      // 0) to 1 + 19 * 37 + 7 = 711.
      std::string text = EncodeInPieces(in, 1 + static_cast<size_t>(round * 37 + t));
      int32_t errors = -1;
      std::vector<uint8_t> back = DecodeInPieces(text, 1 + static_cast<size_t>(round * 53 + t), &errors);
      if (text != want || back != in || errors != 0) ++mismatches[static_cast<size_t>(t)];
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[static_cast<size_t>(t)], 0) << "thread " << t;
}

TEST(Concurrency, OneLz77CodecPerThread) {
  auto inputs = MakeInputs(2, kThreads);
  std::vector<std::vector<uint8_t>> expected;
  {
    CCompressLZ77 codec;
    // One object compresses all inputs in turn, whereas the threads start at different inputs;
    // equal streams therefore also require that earlier inputs leave no trace in the codec.
    for (auto& in : inputs) expected.push_back(CompressWith(codec, in));
  }

  std::vector<int> mismatches(kThreads, 0);
  RunOnThreads([&](int t) {
    CCompressLZ77 codec;
    // Five rounds, so a thread covers five of the eight inputs, starting at its own index.
    for (int round = 0; round < kRounds / 4; ++round) {
      size_t k = static_cast<size_t>((t + round) % kThreads);
      std::vector<uint8_t> stream = CompressWith(codec, inputs[k]);
      bool ok = stream == expected[k];
      // Decompression needs the exact original length, taken here from the input, and reports
      // success as 1. A wrong stream is already a mismatch and is not decompressed.
      if (ok && !stream.empty()) {
        std::vector<uint8_t> back(inputs[k].size());
        ok = codec.Decompress(back.data(), static_cast<int32_t>(back.size()), stream.data()) == 1 &&
             back == inputs[k];
      }
      if (!ok) ++mismatches[static_cast<size_t>(t)];
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[static_cast<size_t>(t)], 0) << "thread " << t;
}

}  // namespace
