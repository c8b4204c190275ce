// Base64 throughput beside OpenSSL's EVP_EncodeUpdate/EVP_DecodeUpdate,
// measured in the same run.
//
// Every benchmark reports the payload (the raw bytes) per second, so the
// encode and decode figures of both libraries compare directly. OpenSSL
// writes 64-character lines ending in LF, kelp 68-character lines with CR LF;
// each encoder writes its own text. For decoding, both decoders read the
// same kelp text (OpenSSL skips CR and LF as whitespace; the setup checks
// that it decodes the text exactly), and OpenSSL also reads its own text.
//
// "OneCall": 1 MiB in one call. "Calls100": the same 1 MiB as one stream fed
// in 100-byte calls (100 characters for the decoders).
//
// kelp runs once per path this processor has (the suffix names it), beside
// two more peers: memcpy of the same 1 MiB, and "Baseline", the portable
// loops as they stood before the vector paths.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <kelp/base64.h>
#include "base64/base64_path.h"
#include "bench/base64_baseline.h"

namespace {

constexpr size_t kPayload = 1 << 20;
constexpr size_t kSmallCall = 100;

const std::vector<uint8_t>& Payload() {
  static const std::vector<uint8_t> data = [] {
    std::mt19937_64 rng(2024);
    std::vector<uint8_t> v(kPayload);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
  }();
  return data;
}

using EncodeFn = int32_t (*)(const uint8_t*, int32_t, char*, Base64EncodeState*);
using DecodeFn = int32_t (*)(const char*, int32_t, uint8_t*, Base64DecodeState*, int32_t*);

size_t KelpEncode(const uint8_t* src, size_t len, size_t piece, char* dst, EncodeFn encode = Base64Encode) {
  Base64EncodeState state{};
  size_t n = 0;
  for (size_t at = 0; at < len; at += piece) {
    size_t take = len - at < piece ? len - at : piece;
    n += static_cast<size_t>(encode(src + at, static_cast<int32_t>(take), dst + n, &state));
  }
  return n + static_cast<size_t>(encode(src, 0, dst + n, &state));
}

size_t KelpDecode(const char* src, size_t len, size_t piece, uint8_t* dst, int32_t* totalErrors,
                  DecodeFn decode = Base64Decode) {
  Base64DecodeState state{};
  size_t n = 0;
  int32_t errors = 0;
  for (size_t at = 0; at < len; at += piece) {
    size_t take = len - at < piece ? len - at : piece;
    n += static_cast<size_t>(decode(src + at, static_cast<int32_t>(take), dst + n, &state, &errors));
  }
  decode(src, 0, dst + n, &state, &errors);
  *totalErrors = state.nErrorTotal;
  return n;
}

size_t OpenSslEncode(EVP_ENCODE_CTX* ctx, const uint8_t* src, size_t len, size_t piece, char* dst) {
  EVP_EncodeInit(ctx);
  auto* out = reinterpret_cast<unsigned char*>(dst);
  size_t n = 0;
  for (size_t at = 0; at < len; at += piece) {
    int take = static_cast<int>(len - at < piece ? len - at : piece);
    int written = 0;
    EVP_EncodeUpdate(ctx, out + n, &written, src + at, take);
    n += static_cast<size_t>(written);
  }
  int written = 0;
  EVP_EncodeFinal(ctx, out + n, &written);
  return n + static_cast<size_t>(written);
}

// Returns the bytes decoded, or SIZE_MAX when OpenSSL reports a fault.
size_t OpenSslDecode(EVP_ENCODE_CTX* ctx, const char* src, size_t len, size_t piece, uint8_t* dst) {
  EVP_DecodeInit(ctx);
  const auto* in = reinterpret_cast<const unsigned char*>(src);
  size_t n = 0;
  for (size_t at = 0; at < len; at += piece) {
    int take = static_cast<int>(len - at < piece ? len - at : piece);
    int written = 0;
    if (EVP_DecodeUpdate(ctx, dst + n, &written, in + at, take) < 0) return SIZE_MAX;
    n += static_cast<size_t>(written);
  }
  int written = 0;
  if (EVP_DecodeFinal(ctx, dst + n, &written) < 0) return SIZE_MAX;
  return n + static_cast<size_t>(written);
}

struct Texts {
  std::string kelp;
  std::string openssl;
};

const Texts& EncodedTexts() {
  static const Texts texts = [] {
    const auto& data = Payload();
    Texts t;
    t.kelp.resize(2 * kPayload + 6);
    t.kelp.resize(KelpEncode(data.data(), data.size(), data.size(), t.kelp.data()));
    t.openssl.resize(2 * kPayload + 1024);
    EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
    t.openssl.resize(OpenSslEncode(ctx, data.data(), data.size(), data.size(), t.openssl.data()));
    // Both decoders must give back the payload from the texts they are timed on.
    std::vector<uint8_t> back(kPayload + 64);
    int32_t errors = -1;
    bool ok = KelpDecode(t.kelp.data(), t.kelp.size(), t.kelp.size(), back.data(), &errors) == kPayload &&
              errors == 0 && back.size() >= kPayload && std::memcmp(back.data(), data.data(), kPayload) == 0;
    ok = ok && OpenSslDecode(ctx, t.kelp.data(), t.kelp.size(), t.kelp.size(), back.data()) == kPayload &&
         std::memcmp(back.data(), data.data(), kPayload) == 0;
    ok = ok && OpenSslDecode(ctx, t.openssl.data(), t.openssl.size(), t.openssl.size(), back.data()) == kPayload &&
         std::memcmp(back.data(), data.data(), kPayload) == 0;
    EVP_ENCODE_CTX_free(ctx);
    if (!ok) {
      std::fprintf(stderr, "base64 bench: a decoder does not give back the payload\n");
      std::abort();
    }
    return t;
  }();
  return texts;
}

void KelpEncodeBench(benchmark::State& st, size_t piece, EncodeFn encode = Base64Encode) {
  const auto& data = Payload();
  std::vector<char> out(2 * kPayload + 6);
  for (auto _ : st) {
    benchmark::DoNotOptimize(KelpEncode(data.data(), data.size(), piece, out.data(), encode));
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * kPayload));
}

void OpenSslEncodeBench(benchmark::State& st, size_t piece) {
  const auto& data = Payload();
  std::vector<char> out(2 * kPayload + 1024);
  EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
  for (auto _ : st) {
    benchmark::DoNotOptimize(OpenSslEncode(ctx, data.data(), data.size(), piece, out.data()));
    benchmark::ClobberMemory();
  }
  EVP_ENCODE_CTX_free(ctx);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * kPayload));
}

void KelpDecodeBench(benchmark::State& st, size_t piece, DecodeFn decode = Base64Decode) {
  const std::string& text = EncodedTexts().kelp;
  std::vector<uint8_t> out(text.size());
  int32_t errors = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(KelpDecode(text.data(), text.size(), piece, out.data(), &errors, decode));
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * kPayload));
}

void OpenSslDecodeBench(benchmark::State& st, const std::string& text, size_t piece) {
  std::vector<uint8_t> out(text.size());
  EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
  for (auto _ : st) {
    benchmark::DoNotOptimize(OpenSslDecode(ctx, text.data(), text.size(), piece, out.data()));
    benchmark::ClobberMemory();
  }
  EVP_ENCODE_CTX_free(ctx);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * kPayload));
}

// memcpy of the payload into a buffer of the same size.
void BM_Memcpy_OneCall(benchmark::State& st) {
  const auto& data = Payload();
  std::vector<uint8_t> out(kPayload);
  for (auto _ : st) {
    std::memcpy(out.data(), data.data(), kPayload);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * kPayload));
}

// Runs `body` with the codec forced onto `path`, restoring the choice after.
template <typename Body>
void OnPath(benchmark::State& st, kelp::base64::Base64Path path, Body body) {
  kelp::base64::Base64Path before = kelp::base64::Base64ActivePath();
  if (!kelp::base64::Base64ForcePath(path)) {
    st.SkipWithError("path not available");
    return;
  }
  body();
  kelp::base64::Base64ForcePath(before);
}

void BM_Encode_OneCall_Baseline(benchmark::State& st) { KelpEncodeBench(st, kPayload, BaselineBase64Encode); }
void BM_Encode_OneCall_OpenSSL(benchmark::State& st) { OpenSslEncodeBench(st, kPayload); }
void BM_Encode_Calls100_Baseline(benchmark::State& st) { KelpEncodeBench(st, kSmallCall, BaselineBase64Encode); }
void BM_Encode_Calls100_OpenSSL(benchmark::State& st) { OpenSslEncodeBench(st, kSmallCall); }

void BM_Decode_OneCall_Baseline(benchmark::State& st) { KelpDecodeBench(st, SIZE_MAX, BaselineBase64Decode); }
void BM_Decode_OneCall_OpenSSL_KelpText(benchmark::State& st) {
  OpenSslDecodeBench(st, EncodedTexts().kelp, SIZE_MAX);
}
void BM_Decode_OneCall_OpenSSL_OwnText(benchmark::State& st) {
  OpenSslDecodeBench(st, EncodedTexts().openssl, SIZE_MAX);
}
void BM_Decode_Calls100_Baseline(benchmark::State& st) { KelpDecodeBench(st, kSmallCall, BaselineBase64Decode); }
void BM_Decode_Calls100_OpenSSL_KelpText(benchmark::State& st) {
  OpenSslDecodeBench(st, EncodedTexts().kelp, kSmallCall);
}
void BM_Decode_Calls100_OpenSSL_OwnText(benchmark::State& st) {
  OpenSslDecodeBench(st, EncodedTexts().openssl, kSmallCall);
}

BENCHMARK(BM_Memcpy_OneCall);
BENCHMARK(BM_Encode_OneCall_Baseline);
BENCHMARK(BM_Encode_OneCall_OpenSSL);
BENCHMARK(BM_Encode_Calls100_Baseline);
BENCHMARK(BM_Encode_Calls100_OpenSSL);
BENCHMARK(BM_Decode_OneCall_Baseline);
BENCHMARK(BM_Decode_OneCall_OpenSSL_KelpText);
BENCHMARK(BM_Decode_OneCall_OpenSSL_OwnText);
BENCHMARK(BM_Decode_Calls100_Baseline);
BENCHMARK(BM_Decode_Calls100_OpenSSL_KelpText);
BENCHMARK(BM_Decode_Calls100_OpenSSL_OwnText);

// kelp on each path the processor has: BM_Encode_OneCall_Kelp_avx2 and so on.
const bool kRegistered = [] {
  for (int p = 0; p < kelp::base64::kBase64PathCount; ++p) {
    auto path = static_cast<kelp::base64::Base64Path>(p);
    if (!kelp::base64::Base64PathAvailable(path)) continue;
    std::string suffix = std::string("_Kelp_") + kelp::base64::Base64PathName(path);
    auto on = [path](size_t piece, bool encode) {
      return [path, piece, encode](benchmark::State& st) {
        OnPath(st, path, [&] { encode ? KelpEncodeBench(st, piece) : KelpDecodeBench(st, piece); });
      };
    };
    benchmark::RegisterBenchmark(("BM_Encode_OneCall" + suffix).c_str(), on(kPayload, true));
    benchmark::RegisterBenchmark(("BM_Encode_Calls100" + suffix).c_str(), on(kSmallCall, true));
    benchmark::RegisterBenchmark(("BM_Decode_OneCall" + suffix).c_str(), on(SIZE_MAX, false));
    benchmark::RegisterBenchmark(("BM_Decode_Calls100" + suffix).c_str(), on(kSmallCall, false));
  }
  return true;
}();

}  // namespace
