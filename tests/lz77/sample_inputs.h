// Inputs for the compressor tests and benchmarks, all made from a seed: the
// kinds of data whose match searches differ most (random bytes, a few
// symbols, text, runs, periodic patterns).
#ifndef KELP_TESTS_LZ77_SAMPLE_INPUTS_H
#define KELP_TESTS_LZ77_SAMPLE_INPUTS_H

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace kelp::test {

// Bytes drawn from the first `symbols` letters starting at 'a'.
inline std::vector<uint8_t> FewSymbols(std::mt19937_64& rng, size_t n, int symbols) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>('a' + rng() % static_cast<uint64_t>(symbols));
  return v;
}

// Words from a small vocabulary with spaces, punctuation and line breaks:
// many short and medium repeats, as in prose.
inline std::vector<uint8_t> TextLike(std::mt19937_64& rng, size_t n) {
  static const char* const kWords[] = {
      "the",   "of",     "and",    "to",       "in",      "a",      "is",     "that",
      "for",   "it",     "as",     "with",     "was",     "on",     "be",     "by",
      "this",  "are",    "or",     "which",    "license", "software", "program", "source",
      "code",  "copy",   "modify", "distribute", "terms", "conditions", "without", "warranty",
      "you",   "may",    "under",  "version",  "General", "Public", "Free",   "Foundation"};
  std::vector<uint8_t> v;
  v.reserve(n);
  size_t column = 0;
  while (v.size() < n) {
    std::string word = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
    if (rng() % 11 == 0) word += rng() % 2 ? "," : ".";
    for (char c : word) v.push_back(static_cast<uint8_t>(c));
    column += word.size() + 1;
    if (column > 70) {
      v.push_back('\n');
      column = 0;
    } else {
      v.push_back(' ');
    }
  }
  v.resize(n);
  return v;
}

// Stretches of one byte of random lengths 1..maxRun over a few values.
inline std::vector<uint8_t> Runs(std::mt19937_64& rng, size_t n, int maxRun) {
  std::vector<uint8_t> v;
  v.reserve(n);
  while (v.size() < n) {
    const auto b = static_cast<uint8_t>(rng() % 4);
    const size_t run = 1 + rng() % static_cast<uint64_t>(maxRun);
    for (size_t k = 0; k < run && v.size() < n; ++k) v.push_back(b);
  }
  return v;
}

// A random pattern of `period` bytes repeated, with an occasional byte
// changed so that chains hold near misses.
inline std::vector<uint8_t> Periodic(std::mt19937_64& rng, size_t n, size_t period,
                                     int flipEvery) {
  std::vector<uint8_t> pattern(period);
  for (auto& b : pattern) b = static_cast<uint8_t>('A' + rng() % 26);
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = pattern[i % period];
  if (flipEvery > 0) {
    for (size_t i = 0; i < n; ++i) {
      if (rng() % static_cast<uint64_t>(flipEvery) == 0) v[i] = static_cast<uint8_t>(rng());
    }
  }
  return v;
}

inline std::vector<uint8_t> Repeat(const std::string& unit, size_t times) {
  std::vector<uint8_t> v;
  v.reserve(unit.size() * times);
  for (size_t t = 0; t < times; ++t) v.insert(v.end(), unit.begin(), unit.end());
  return v;
}

// Inputs shaped for the search in the suffix array, where it must pick one
// candidate among many: copies of one pattern, each followed by one of a
// few bytes, so that most searches find many equally long matches and the
// newest must win; a period with noise, so that candidates inside the run
// holding the position share more than the window lets them give; a block
// whose later part shares more with the position than any earlier one, so
// that the nearest in suffix order are not yet in the window.
inline std::vector<uint8_t> TiedCopies(std::mt19937_64& rng, size_t n, size_t pattern, int endings) {
  const std::vector<uint8_t> p = FewSymbols(rng, pattern, 26);
  std::vector<uint8_t> v;
  while (v.size() < n) {
    v.insert(v.end(), p.begin(), p.end());
    v.push_back(static_cast<uint8_t>('0' + rng() % static_cast<uint64_t>(endings)));
  }
  v.resize(n);
  return v;
}

inline std::vector<uint8_t> RunsOfAPeriod(std::mt19937_64& rng, size_t n, size_t period) {
  std::vector<uint8_t> v;
  const std::vector<uint8_t> unit = FewSymbols(rng, period, 3);
  while (v.size() < n) {
    const size_t times = 1 + rng() % 40;
    for (size_t t = 0; t < times; ++t) v.insert(v.end(), unit.begin(), unit.end());
    v.push_back(static_cast<uint8_t>('x' + rng() % 2));
  }
  v.resize(n);
  return v;
}

inline std::vector<uint8_t> LaterSharesMore(std::mt19937_64& rng, size_t n) {
  // A stretch with a byte changed every 16, then copies of the stretch
  // itself: within the first copy, the later ones share far more.
  const size_t part = n / 8 + 1;
  const std::vector<uint8_t> stretch = FewSymbols(rng, part, 4);
  std::vector<uint8_t> v;
  for (size_t k = 0; k < part; ++k) v.push_back(k % 16 == 15 ? 'z' : stretch[k]);
  while (v.size() < n) v.insert(v.end(), stretch.begin(), stretch.end());
  v.resize(n);
  return v;
}

// 32775 bytes in which no pair repeats and the pair (last, first) is new,
// then the first 4097 bytes again: 32775 literals bring the cursor to bit 7
// of byte len - 1, and the 42-bit match there ends in byte len + 5.
inline std::vector<uint8_t> FurthestWriteInput() {
  // A de Bruijn cycle of order 2 over 256 symbols holds every pair once.
  std::vector<uint8_t> cycle;
  int a[3] = {0, 0, 0};
  auto visit = [&](auto&& self, int t, int p) -> void {
    if (t > 2) {
      if (2 % p == 0) {
        for (int j = 1; j <= p; ++j) cycle.push_back(static_cast<uint8_t>(a[j]));
      }
      return;
    }
    a[t] = a[t - p];
    self(self, t + 1, p);
    for (int j = a[t - p] + 1; j < 256; ++j) {
      a[t] = j;
      self(self, t + 1, t);
    }
  };
  visit(visit, 1, 1);
  const size_t n = 32775;
  for (size_t start = 0; start < cycle.size(); ++start) {
    std::vector<uint8_t> v(n);
    for (size_t k = 0; k < n; ++k) v[k] = cycle[(start + k) % cycle.size()];
    std::set<uint32_t> pairs;
    for (size_t k = 0; k + 1 < n; ++k) pairs.insert(uint32_t{v[k]} << 8 | v[k + 1]);
    if (pairs.size() != n - 1 || pairs.count(uint32_t{v[n - 1]} << 8 | v[0]) != 0) continue;
    v.insert(v.end(), v.begin(), v.begin() + 4097);
    return v;
  }
  return {};
}

}  // namespace kelp::test

#endif  // KELP_TESTS_LZ77_SAMPLE_INPUTS_H
