// Suffix sorting by the first few symbols, for texts whose suffixes part
// early (random over few symbols, colliding triples): each position's first
// 36 bits' worth of symbols become one key, the keys are sorted by three
// passes of a 12-bit radix sort, and suffixes with equal keys are put in
// order by comparing their bytes. Inducing (SA-IS) costs several passes with
// random reads per level and recurses on such texts; this costs three
// passes and a few comparisons.
//
// The attempt is bounded, as it must cost little when it fails: when the
// keys of evenly spread positions repeat, or once the comparisons of equal
// keys have spent kComparisonBudgetPerByte units per text byte, the text
// repeats itself at length and the caller sorts it by inducing instead.
//
// Symbols are the byte values present, numbered in order, in as few bits as
// their count needs; past the text's end a key holds 0s. Equal keys then mean
// equal bytes as far as both suffixes reach within the key, and a key that
// differs orders its suffixes as their bytes do (a suffix that ends, padded
// with the smallest symbol, sorts no later than one that goes on).
#include <bit>
#include <cstring>

#include "shared_prefix.h"
#include "suffix_array.h"

namespace {

constexpr int32_t kInsertionRun = 16;
// What the comparisons of equal keys may spend, per text byte: each
// comparison costs kComparisonCost and one more per byte compared.
constexpr int32_t kComparisonBudgetPerByte = 4;
constexpr int32_t kComparisonCost = 8;
constexpr int32_t kKeyBits = 36;
constexpr int32_t kDigitBits = 12;
constexpr int32_t kPasses = kKeyBits / kDigitBits;
constexpr uint32_t kDigits = 1u << kDigitBits;
constexpr int32_t kPositionBits = 16;
// Keys of evenly spread positions that the sort samples first: when more
// than kSampleRepeats of them equal another, the text repeats itself and
// goes straight to induced sorting.
constexpr int32_t kSamples = 256;
constexpr int32_t kSampleRepeats = 32;

// A key above a position, one 64-bit word each, kept in memory that the
// construction owns as 32-bit words.
inline uint64_t LoadWord(const int32_t* words, int32_t i) {
  uint64_t v;
  std::memcpy(&v, words + 2 * i, sizeof v);
  return v;
}
inline void StoreWord(int32_t* words, int32_t i, uint64_t v) { std::memcpy(words + 2 * i, &v, sizeof v); }

// Whether the suffix at a sorts before the one at b, their first `known`
// bytes (as far as both reach) being equal; spends the bytes compared.
inline bool SuffixBefore(const uint8_t* text, int32_t n, int32_t a, int32_t b, int32_t known,
                         int32_t& budget) {
  const int32_t limit = n - (a > b ? a : b);
  const int32_t from = known < limit ? known : limit;
  const int32_t shared = SharedPrefix(text, n, a, b, from);
  budget -= kComparisonCost + shared - from;
  if (shared == limit) return a > b;  // the shorter suffix is a prefix of the other
  return text[a + shared] < text[b + shared];
}

// Sorts sa[0 .. count - 1] by suffix, their first `known` bytes being
// equal, with tmp[0 .. count - 1] to merge into; false once the budget is
// spent (sa then holds its positions in some order).
bool SortRun(const uint8_t* text, int32_t n, int32_t* sa, int32_t* tmp, int32_t count, int32_t known,
             int32_t& budget) {
  if (count <= kInsertionRun) {
    for (int32_t k = 1; k < count; ++k) {
      const int32_t p = sa[k];
      int32_t j = k;
      while (j > 0 && SuffixBefore(text, n, p, sa[j - 1], known, budget)) {
        sa[j] = sa[j - 1];
        --j;
      }
      sa[j] = p;
    }
    return budget >= 0;
  }
  const int32_t half = count / 2;
  if (!SortRun(text, n, sa, tmp, half, known, budget) ||
      !SortRun(text, n, sa + half, tmp, count - half, known, budget)) {
    return false;
  }
  int32_t a = 0, b = half, k = 0;
  while (a < half && b < count) {
    tmp[k++] = SuffixBefore(text, n, sa[b], sa[a], known, budget) ? sa[b++] : sa[a++];
  }
  while (a < half) tmp[k++] = sa[a++];
  while (b < count) tmp[k++] = sa[b++];
  std::memcpy(sa, tmp, sizeof(int32_t) * static_cast<size_t>(count));
  return budget >= 0;
}

// Whether the keys of kSamples evenly spread positions repeat too often.
bool SamplesRepeat(const int32_t* words, int32_t n) {
  uint64_t keys[kSamples];
  const int32_t samples = n < kSamples ? n : kSamples;
  for (int32_t k = 0; k < samples; ++k) {
    keys[k] = LoadWord(words, static_cast<int32_t>(static_cast<int64_t>(k) * n / samples)) >> kPositionBits;
  }
  int32_t repeats = 0;
  for (int32_t k = 1; k < samples; ++k) {  // insertion sort of a few
    const uint64_t v = keys[k];
    int32_t j = k;
    while (j > 0 && keys[j - 1] > v) {
      keys[j] = keys[j - 1];
      --j;
    }
    keys[j] = v;
  }
  for (int32_t k = 1; k < samples; ++k) repeats += keys[k] == keys[k - 1];
  return repeats > kSampleRepeats;
}

}  // namespace

bool SortSuffixesByPrefix(const uint8_t* text, int32_t n, const SuffixTables& t) {
  if (n <= 1) {
    if (n == 1) t.sa[0] = 0;
    return true;
  }
  // Symbols: the byte values present, numbered in order.
  uint32_t code[256] = {};
  for (int32_t i = 0; i < n; ++i) code[text[i]] = 1;
  uint32_t symbols = 0;
  for (uint32_t& c : code) {
    const uint32_t present = c;
    c = symbols;
    symbols += present;
  }
  const int32_t bits = symbols <= 2 ? 1 : std::bit_width(symbols - 1);
  const int32_t perKey = kKeyBits / bits;
  const int32_t topShift = bits * (perKey - 1);

  // Each word: the key above the position's 16 bits, built from the end.
  int32_t* words = t.lcp;       // 2n words: the lcp and spare tables
  int32_t* sorted = t.scratch;  // 2n words of the scratch
  uint64_t key = 0;
  for (int32_t i = n - 1; i >= 0; --i) {
    key = key >> bits | static_cast<uint64_t>(code[text[i]]) << topShift;
    StoreWord(words, i, key << kPositionBits | static_cast<uint32_t>(i));
  }
  if (SamplesRepeat(words, n)) return false;

  // Least significant digit first, the counts of every digit taken in one
  // pass; a digit that all keys share is skipped. The counts live in sa
  // until the positions go there.
  auto* count = reinterpret_cast<uint32_t*>(t.sa);
  static_assert(kPasses * kDigits <= static_cast<uint32_t>(kSuffixBlockMax));
  std::memset(count, 0, sizeof(uint32_t) * kPasses * kDigits);
  for (int32_t i = 0; i < n; ++i) {
    const uint64_t w = LoadWord(words, i) >> kPositionBits;
    for (int32_t d = 0; d < kPasses; ++d) ++count[d * kDigits + ((w >> (d * kDigitBits)) & (kDigits - 1))];
  }
  for (int32_t d = 0; d < kPasses; ++d) {
    uint32_t* digitCount = count + d * kDigits;
    const int32_t shift = kPositionBits + d * kDigitBits;
    if (digitCount[(LoadWord(words, 0) >> shift) & (kDigits - 1)] == static_cast<uint32_t>(n)) continue;
    uint32_t sum = 0;
    for (uint32_t v = 0; v < kDigits; ++v) {
      const uint32_t c = digitCount[v];
      digitCount[v] = sum;
      sum += c;
    }
    for (int32_t i = 0; i < n; ++i) {
      const uint64_t w = LoadWord(words, i);
      StoreWord(sorted, static_cast<int32_t>(digitCount[(w >> shift) & (kDigits - 1)]++), w);
    }
    int32_t* swap = words;
    words = sorted;
    sorted = swap;
  }

  // Positions in key order, then each run of equal keys by its suffixes,
  // merged through the other buffer.
  for (int32_t r = 0; r < n; ++r) {
    t.sa[r] = static_cast<int32_t>(LoadWord(words, r) & ((1u << kPositionBits) - 1));
  }
  int32_t budget = kComparisonBudgetPerByte * n;
  for (int32_t r = 0; r < n;) {
    const uint64_t runKey = LoadWord(words, r) >> kPositionBits;
    int32_t end = r + 1;
    while (end < n && LoadWord(words, end) >> kPositionBits == runKey) ++end;
    if (end - r > 1 && !SortRun(text, n, t.sa + r, sorted, end - r, perKey, budget)) return false;
    r = end;
  }
  return true;
}
