// DES key setup and block throughput beside OpenSSL's DES on the same keys
// and blocks in the same run. At the end the ratios kelp / OpenSSL are
// printed (above 1 means kelp is faster); with --benchmark_repetitions=N
// they are ratios of medians. OpenSSL 3 deprecates its DES API;
// it is used here only as the peer.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <kelp/kelp.h>

namespace {

// Both libraries do this many operations per iteration, so their iteration times compare directly;
// for blocks of 8 bytes that is 8192 bytes.
constexpr int kCount = 1024;  // keys or blocks per iteration

// Inputs shared by all the DES benchmarks. The fixed seed gives every run the same keys and
// blocks, and both schedules come from keys[0], so the block benchmarks of both libraries work
// under one key.
struct Data {
  std::vector<DesBlock> keys, blocks, out;
  DesKeySchedule schedule;
  DES_key_schedule peerSchedule;
  Data() : keys(kCount), blocks(kCount), out(kCount) {
    std::mt19937_64 rng(0xBE7C);
    for (int i = 0; i < kCount; ++i) {
      uint64_t k = rng(), b = rng();
      std::memcpy(keys[i].chBytes, &k, 8);
      std::memcpy(blocks[i].chBytes, &b, 8);
    }
    DesSetKey(&keys[0], &schedule);
    // The unchecked call skips the parity and weak-key tests, which random keys would mostly fail
    // on parity.
    DES_set_key_unchecked(reinterpret_cast<const_DES_cblock*>(keys[0].chBytes), &peerSchedule);
  }
};

// Built on the first call. Each benchmark calls this before its timed loop, so the setup is not
// measured.
Data& Shared() {
  static Data data;
  return data;
}

void BM_Kelp_DesSetKey(benchmark::State& state) {
  Data& d = Shared();
  DesKeySchedule s;
  for (auto _ : state) {
    for (const DesBlock& k : d.keys) {
      DesSetKey(&k, &s);
      // Nothing reads the schedule, so without this the compiler could drop the key setup being
      // timed.
      benchmark::DoNotOptimize(s);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_OpenSSL_DES_set_key_unchecked(benchmark::State& state) {
  Data& d = Shared();
  DES_key_schedule s;
  for (auto _ : state) {
    // Not const, because OpenSSL's const_DES_cblock is in fact a non-const type and
    // reinterpret_cast cannot remove const.
    for (DesBlock& k : d.keys) {
      DES_set_key_unchecked(reinterpret_cast<const_DES_cblock*>(k.chBytes), &s);
      benchmark::DoNotOptimize(s);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The direction is a template argument, so the timed loop carries no branch for it. Decryption
// takes the same random blocks as encryption, since any 8 bytes are a valid DES input.
template <bool kDecrypt>
void BM_Kelp_Block(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      if constexpr (kDecrypt) {
        DesDecryptBlock(&d.blocks[i], &d.out[i], &d.schedule);
      } else {
        DesEncryptBlock(&d.blocks[i], &d.out[i], &d.schedule);
      }
    }
    // Makes the compiler treat the results in d.out as read, so the block writes stay.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  state.SetBytesProcessed(state.iterations() * kCount * 8);
}

template <bool kDecrypt>
void BM_OpenSSL_Block(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(d.blocks[i].chBytes),
                      reinterpret_cast<DES_cblock*>(d.out[i].chBytes), &d.peerSchedule,
                      kDecrypt ? DES_DECRYPT : DES_ENCRYPT);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  state.SetBytesProcessed(state.iterations() * kCount * 8);
}

// These plain names are what BENCHMARK registers and what the table in Finalize looks up; a rename
// must be made in all three places.
void BM_Kelp_DesEncryptBlock(benchmark::State& s) { BM_Kelp_Block<false>(s); }
void BM_OpenSSL_DES_ecb_encrypt(benchmark::State& s) { BM_OpenSSL_Block<false>(s); }
void BM_Kelp_DesDecryptBlock(benchmark::State& s) { BM_Kelp_Block<true>(s); }
void BM_OpenSSL_DES_ecb_decrypt(benchmark::State& s) { BM_OpenSSL_Block<true>(s); }

BENCHMARK(BM_Kelp_DesSetKey);
BENCHMARK(BM_OpenSSL_DES_set_key_unchecked);
BENCHMARK(BM_Kelp_DesEncryptBlock);
BENCHMARK(BM_OpenSSL_DES_ecb_encrypt);
BENCHMARK(BM_Kelp_DesDecryptBlock);
BENCHMARK(BM_OpenSSL_DES_ecb_decrypt);

// The console report, then the ratios of each pair measured in this run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps the normal console output and records one time per benchmark for Finalize. With 5
  // repetitions the five single runs are passed over and only the median aggregate is stored.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // One figure per benchmark: its single run, or the median of its
    // repetitions when there are several.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Iteration && r.repetitions <= 1) {
        time_[r.run_name.function_name] = r.GetAdjustedRealTime();
      } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        time_[r.run_name.function_name] = r.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const char* pairs[][3] = {
        {"key setup", "BM_Kelp_DesSetKey", "BM_OpenSSL_DES_set_key_unchecked"},
        {"block encryption", "BM_Kelp_DesEncryptBlock", "BM_OpenSSL_DES_ecb_encrypt"},
        {"block decryption", "BM_Kelp_DesDecryptBlock", "BM_OpenSSL_DES_ecb_decrypt"}};
    std::printf("\nkelp / OpenSSL throughput, same keys and blocks, same run:\n");
    for (const auto& p : pairs) {
      auto kelp = time_.find(p[1]), peer = time_.find(p[2]);
      // A pair is left out when a filter or an error kept either side from being recorded; the
      // last test prevents division by zero.
      if (kelp == time_.end() || peer == time_.end() || kelp->second <= 0) continue;
      // Equal work per iteration makes throughput the inverse of time: 20 us for kelp against 30
      // us for OpenSSL prints 1.50x.
      std::printf("  %-17s %.2fx\n", p[0], peer->second / kelp->second);
    }
  }

 private:
  // Time per iteration, keyed by benchmark function name.
  std::map<std::string, double> time_;
};

}  // namespace

// Initialize takes out the flags it knows, so whatever remains is an error.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
