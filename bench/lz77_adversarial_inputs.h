// Inputs built against the LZ77 match search: buckets and pairs filled
// with candidates, small alphabets, periods, runs, and many equal
// candidates sharing long prefixes. Each is 65536 bytes and made from a
// fixed seed, so that the native benchmark and the 32-bit host under Wine
// time the same bytes. Header-only, for the benchmarks.
#ifndef KELP_BENCH_LZ77_ADVERSARIAL_INPUTS_H
#define KELP_BENCH_LZ77_ADVERSARIAL_INPUTS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lz77/triple_tables.h"

namespace kelp_bench {

using Bytes = std::vector<uint8_t>;
inline constexpr size_t kAdversarialBlock = 65536;

inline Bytes Unit(const std::string& unit) {
  Bytes v(kAdversarialBlock);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(unit[i % unit.size()]);
  return v;
}

// Three-byte groups that all fall in one bucket of the search's hash,
// concatenated in random order.
inline Bytes CollidingTriples(std::mt19937_64& rng) {
  std::vector<uint32_t> triples;
  const uint32_t target = kelp::lz77::TripleBucket(reinterpret_cast<const uint8_t*>("abc"), 0);
  for (uint32_t v = 0; v < (1u << 24); ++v) {
    const uint8_t t[3] = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)};
    if (kelp::lz77::TripleBucket(t, 0) == target) triples.push_back(v);
  }
  Bytes out;
  while (out.size() < kAdversarialBlock) {
    const uint32_t v = triples[rng() % triples.size()];
    for (int shift : {16, 8, 0}) out.push_back(static_cast<uint8_t>(v >> shift));
  }
  out.resize(kAdversarialBlock);
  return out;
}

inline Bytes Adversarial(const std::string& name) {
  std::mt19937_64 rng(7);
  Bytes v(kAdversarialBlock);
  const auto pick = [&](const char* symbols, size_t n) {
    for (auto& b : v) b = static_cast<uint8_t>(symbols[rng() % n]);
  };
  if (name == "ab_x32768") return Unit("ab");
  if (name == "abc_x21845") return Unit("abc");
  if (name == "colliding_triples") return CollidingTriples(rng);
  if (name == "random_2_symbols") pick("ab", 2);
  if (name == "random_3_symbols") pick("abc", 3);
  if (name == "random_4_symbols") pick("abcd", 4);
  if (name == "random_5_symbols") pick("abcde", 5);
  if (name == "abc_then_x_or_y") {
    for (size_t i = 0; i < v.size(); ++i) v[i] = i % 4 < 3 ? "abc"[i % 4] : "xy"[rng() % 2];
  }
  if (name == "ab_then_random_byte") {
    for (size_t i = 0; i < v.size(); ++i) v[i] = i % 3 < 2 ? "ab"[i % 3] : static_cast<uint8_t>(rng());
  }
  if (name == "period_7" || name == "period_1000" || name == "period_21000") {
    const size_t period = std::stoul(name.substr(7));
    Bytes unit(period);
    for (auto& b : unit) b = static_cast<uint8_t>(rng());
    for (size_t i = 0; i < v.size(); ++i) v[i] = unit[i % period];
  }
  if (name == "zeros_one_differing") {
    v.assign(kAdversarialBlock, 0);
    v[kAdversarialBlock / 2] = 1;
  }
  if (name == "runs_one_differing_every_4096") {
    for (size_t i = 0; i < v.size(); ++i) v[i] = i % 4096 == 4095 ? 'b' : 'a';
  }
  if (name == "prefix_64_then_random_byte") {
    // Many candidates that share 64 bytes and then part.
    Bytes prefix(64);
    for (auto& b : prefix) b = static_cast<uint8_t>(rng());
    for (size_t i = 0; i < v.size(); ++i) v[i] = i % 65 < 64 ? prefix[i % 65] : static_cast<uint8_t>(rng());
  }
  if (name == "prefix_8_then_2_symbols") {
    for (size_t i = 0; i < v.size(); ++i) v[i] = i % 9 < 8 ? "abcdefgh"[i % 9] : "xy"[rng() % 2];
  }
  if (name == "random_4_symbols_repeated_from_33768") {
    // Repeats that keep the first bytes of evenly spread positions apart,
    // over an alphabet that fills the buckets: the suffix sort by prefixes
    // runs all its passes before it gives up.
    pick("abcd", 4);
    std::copy(v.begin(), v.begin() + (kAdversarialBlock - 33768), v.begin() + 33768);
  }
  if (name == "random_4_symbols_then_a_copy_of_its_start") {
    // The bucket search moves to the suffix array in the random part; the
    // copy of its first 25000 bytes then holds suffixes that share
    // thousands of bytes, which the suffix sort by prefixes cannot part.
    pick("abcd", 4);
    std::copy(v.begin(), v.begin() + 25000, v.end() - 25000);
  }
  if (name == "random_4_symbols_with_copied_pieces") {
    // Pieces of 300 bytes copied from earlier, one every 3000 bytes of the
    // second half: equal prefixes longer than the suffix sort's keys.
    pick("abcd", 4);
    for (size_t k = 0; k < 10; ++k) {
      const size_t from = rng() % 30000;
      std::copy(v.begin() + static_cast<ptrdiff_t>(from), v.begin() + static_cast<ptrdiff_t>(from + 300),
                v.begin() + static_cast<ptrdiff_t>(32768 + k * 3000 + rng() % 2000));
    }
  }
  if (name == "random_4_symbols_in_4_of_5_pieces") {
    // Pieces of 64 bytes, four in five at random over four symbols and the
    // rest random bytes: the bucket search spends nearly all it may before
    // the block moves, and keys of four bytes cannot part the four-symbol
    // pieces, so the suffix sort by prefixes gives up and induced sorting
    // follows.
    for (size_t at = 0; at < kAdversarialBlock; at += 64) {
      const bool few = rng() % 1000 < 800;
      for (size_t i = at; i < at + 64; ++i) v[i] = few ? "abcd"[rng() % 4] : static_cast<uint8_t>(rng());
    }
  }
  if (name == "random_4_symbols_then_xy_repeated") {
    // Against the work line: the random part keeps the bucket search just
    // below it, the run of xy takes the search across it near the end, so
    // that nearly all the work allowed is spent and the suffix array is
    // still built, and that array costs the most on the run's suffixes,
    // which share thousands of bytes.
    pick("abcd", 4);
    for (size_t i = 57000; i < kAdversarialBlock; ++i) v[i] = "xy"[i % 2];
  }
  if (name == "prefix_8_then_2_symbols_in_3_of_5_pieces_then_xy_repeated") {
    // Against the work line once more, with content that deeper groups
    // cannot part (its keys repeat every 9 bytes): pieces of 64 bytes, three
    // in five like prefix_8_then_2_symbols and the rest random bytes, keep
    // the triple buckets' work just under the line, and the run of xy from
    // byte 57000 takes it across.
    for (size_t at = 0; at < 57000; at += 64) {
      const bool few = rng() % 1000 < 600;
      for (size_t i = at; i < std::min<size_t>(at + 64, 57000); ++i) {
        v[i] = few ? (i % 9 < 8 ? "abcdefgh"[i % 9] : "xy"[rng() % 2]) : static_cast<uint8_t>(rng());
      }
    }
    for (size_t i = 57000; i < kAdversarialBlock; ++i) v[i] = "xy"[i % 2];
  }
  if (name == "random_halves_repeated") {
    // The second half repeats the first with one byte changed in 256.
    for (size_t i = 0; i < kAdversarialBlock / 2; ++i) v[i] = static_cast<uint8_t>(rng());
    for (size_t i = kAdversarialBlock / 2; i < kAdversarialBlock; ++i) {
      v[i] = i % 256 == 0 ? static_cast<uint8_t>(rng()) : v[i - kAdversarialBlock / 2];
    }
  }
  return v;
}

inline const char* const kAdversarial[] = {
    "ab_x32768",          "abc_x21845",        "colliding_triples",
    "random_2_symbols",   "random_4_symbols",  "abc_then_x_or_y",
    "ab_then_random_byte", "period_7",         "period_1000",
    "period_21000",       "zeros_one_differing", "runs_one_differing_every_4096",
    "prefix_64_then_random_byte", "prefix_8_then_2_symbols", "random_halves_repeated",
    "random_4_symbols_repeated_from_33768", "random_4_symbols_with_copied_pieces",
    "random_4_symbols_then_a_copy_of_its_start", "random_4_symbols_in_4_of_5_pieces",
    "random_3_symbols", "random_5_symbols", "random_4_symbols_then_xy_repeated",
    "prefix_8_then_2_symbols_in_3_of_5_pieces_then_xy_repeated"};

}  // namespace kelp_bench

#endif  // KELP_BENCH_LZ77_ADVERSARIAL_INPUTS_H
