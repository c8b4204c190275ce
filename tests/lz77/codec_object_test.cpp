// A portable user's own codec objects, through the public header: one per
// thread, each decoding its own streams at the same time.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include <kelp/kelp.h>
#include "tests/common/test_data.h"
#include "tests/lz77/token_writer.h"

namespace {

TEST(CodecObject, OnePerThread) {
  constexpr int kThreads = 4;
  std::vector<std::vector<uint8_t>> streams(kThreads), datas(kThreads);
  auto rng = kelp::test::SeededRng(61);
  kelp::test::TokenWriter w;
  for (int t = 0; t < kThreads; ++t) {
    w.Write(kelp::test::RandomTokens(rng, 20000 + 1000 * t, 0.5, 300, 8), streams[t], datas[t]);
  }
  std::vector<int> ok(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto codec = std::make_unique<CCompressLZ77>();
      CCompress& base = *codec;  // through the abstract interface
      std::vector<uint8_t> out(datas[t].size());
      int good = 1;
      for (int round = 0; round < 20; ++round) {
        good &= base.Decompress(out.data(), static_cast<int32_t>(out.size()), streams[t].data()) == 1 &&
                out == datas[t];
      }
      ok[t] = good;
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(ok[t], 1) << t;
}

}  // namespace
