// Suffix sorting by the first few symbols, for texts whose suffixes part
// early (random over few symbols, colliding triples): each position's first
// symbols become one 32-bit key, the keys are sorted by one counting pass on
// a top digit as wide as the positions (a key or two per bucket), each
// bucket then alone in cache, and suffixes with equal keys are put in order
// by the keys one key length further on, round by round. Inducing (SA-IS)
// costs several passes with random reads per level and recurses on such
// texts; this costs one pass that moves every position, and work only on
// the few buckets and groups that hold more than one.
//
// The attempt is bounded, as it must cost little when it fails: when one
// key is held by far more positions than a group may hold, when the keys of
// evenly spread positions repeat, or once the rounds have passed
// kRoundWorkPerByte group members per text byte, the text repeats itself at
// length and the caller sorts it by inducing instead. The evenly spread
// positions are keyed and compared before the pass that keys every
// position, so that a text made mostly of long runs (of one byte, of a
// short period) costs little more than counting its bytes; the counts of
// keys held show before any sorting pass.
//
// Symbols are the byte values present, numbered in order: a key is perKey
// of them as the digits of a number in base `symbols`, scaled to fill the
// 32 bits; or, when a few values fill most of the text, a code of varying
// length that keeps their order (OrderedCode). Past the text's end a key
// holds 0s. Equal keys then mean equal bytes as far as both suffixes reach
// within the key, and a key that differs orders its suffixes as their bytes
// do (a suffix that ends, padded with 0s, sorts no later than one that goes
// on).
//
// Doubling (Manber and Myers, Larsson and Sadakane: a group that shares h
// symbols is sorted by the ranks of the suffixes h further on, which orders
// it by 2h symbols) sorts the string of names that induced sorting reduces
// a text to, when most names are distinct: its suffixes are grouped by their
// first two names by two counting sorts, and the recursion of inducing is
// left for strings that repeat themselves.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "byte_counts.h"
#include "suffix_array.h"
#include "suffix_types.h"

namespace kelp::lz77 {
namespace {

constexpr int32_t kInsertionRun = 16;
// When more than one item in kLargeShare lies in a bucket of more than
// kInsertionRun (a few top digits that most keys share, as in texts built
// from a few hundred pieces), a first counting pass by the keys' low bits
// leaves every bucket sorted, cheaper than thousands of sorts.
constexpr uint32_t kLargeShare = 8;
constexpr int32_t kGroupMembersMax = 256;
constexpr int32_t kRoundWorkPerByte = 1;
// The same bound for a string of names, per name.
constexpr int32_t kNameRoundWork = 2;
// Keys of 32 bits: sixteen symbols of four, thirteen of five or four bytes
// already part nearly every pair of suffixes in a block, and the top digit
// (as many bits as positions) leaves the rest of a key room beside the
// position in 32 bits.
constexpr int32_t kKeyBits = 32;
constexpr int32_t kSmallAlphabetBits = 2;
// Keys of evenly spread positions that the sort samples first: when more
// than kSampleRepeats of them equal another, the text repeats itself and
// goes straight to induced sorting.
constexpr int32_t kSamples = 256;
constexpr int32_t kSampleRepeats = 32;
// Nor may one key be shared by more than kSampleRunMax of them: in a full
// block its group would hold thousands of suffixes (a run of a short
// period, say), far past what a group may hold (kGroupMembersMax).
constexpr int32_t kSampleRunMax = 8;
// Positions sampled by their key's value too, about one in
// 2^kContentSamplingBits, so that two copies of a stretch are sampled at the
// same places whatever the distance between them: when more than one in
// kContentRepeatShare of those repeats, or there are more than
// kContentSamplesMax (a few keys fill the text), the same. The value hashed
// is one past the key, so that 0, the key inside a run of the smallest
// symbol, is not sampled at every position of the run.
constexpr int32_t kContentSamplingBits = 6;
constexpr int32_t kContentRepeatShare = 16;
constexpr int32_t kContentSamplesMax = kSuffixBlockMax / 16;
constexpr uint64_t kContentMix = 0x9E3779B97F4A7C15u;
// Keys, hashed, are counted in 2^kKeyCountBits counters, so that a key held
// by far more positions than a group may hold (kGroupMembersMax)
// shows before any sorting pass: a counter past twice that gives up at
// once. Keys that share a counter only add to it, so such a key is never
// missed; the keys of a block spread over this many counters put a few
// dozen in each, far below the limit. Groups between the two limits are
// found when the buckets are sorted. A text's keys are counted at
// one position in kKeyCountStride (its loop is the one that the sort by
// prefixes pays for when it keeps going), where a long run of a short
// period still fills one counter past the limit over the stride.
constexpr int32_t kKeyCountBits = 12;
constexpr uint32_t kCounterLimit = 2 * kGroupMembersMax;
constexpr int32_t kKeyCountStride = 4;
constexpr uint64_t kKeyCountMix = 0xD6E8FEB86659FD93u;
inline uint32_t KeyCounter(uint64_t key) {
  return static_cast<uint32_t>((key * kKeyCountMix) >> (64 - kKeyCountBits));
}
bool AnyCounterOver(const uint32_t* counters, uint32_t limit) {
  uint32_t fullest = 0;
  for (int32_t k = 0; k < (1 << kKeyCountBits); ++k) fullest = std::max(fullest, counters[k]);
  return fullest > limit;
}

// The positions of a group, each above the key that orders it in this
// round: the rank of the suffix h further on, or, for a suffix that ends
// within h symbols (a prefix of the others), less than any rank, the shorter
// the less. Keys are offset to stay positive.
constexpr int32_t kGroupPositionBits = 17;

// Few items sort fastest by insertion.
template <typename Item>
void InsertionSort(Item* items, int32_t count) {
  for (int32_t k = 1; k < count; ++k) {
    const Item v = items[k];
    int32_t j = k;
    while (j > 0 && items[j - 1] > v) {
      items[j] = items[j - 1];
      --j;
    }
    items[j] = v;
  }
}

// a and b in order, without a branch.
inline void OrderPair(uint32_t& a, uint32_t& b) {
  const uint32_t low = a < b ? a : b;
  b ^= a ^ low;
  a = low;
}

void SortGroup(uint64_t* items, int32_t count) {
  if (count > kInsertionRun) {
    std::sort(items, items + count);
  } else {
    InsertionSort(items, count);
  }
}

// One round of doubling over the groups [group[2k], group[2k + 1]) of sa,
// whose members share h symbols; rank[p] is the last index of p's group.
// Writes the groups still unsorted to next; returns how many.
int32_t DoubleRound(int32_t n, int32_t h, int32_t* sa, int32_t* rank, const int32_t* group,
                    int32_t groups, int32_t* next, uint64_t* items) {
  int32_t nextGroups = 0;
  for (int32_t k = 0; k < groups; ++k) {
    const int32_t from = group[2 * k];
    const int32_t count = group[2 * k + 1] - from;
    for (int32_t m = 0; m < count; ++m) {
      const int32_t p = sa[from + m];
      const int64_t after = static_cast<int64_t>(p) + h;
      const int64_t key = after < n ? rank[after] : n - 1 - after;  // -1 - (after - n)
      const uint64_t item = static_cast<uint64_t>(key + n + 1) << kGroupPositionBits | static_cast<uint32_t>(p);
      std::memcpy(items + m, &item, sizeof item);  // memcpy makes the words 64-bit objects
    }
    SortGroup(items, count);
    for (int32_t m = 0; m < count;) {
      const uint64_t key = items[m] >> kGroupPositionBits;
      int32_t end = m + 1;
      while (end < count && items[end] >> kGroupPositionBits == key) ++end;
      for (int32_t j = m; j < end; ++j) {
        const auto p = static_cast<int32_t>(items[j] & ((1u << kGroupPositionBits) - 1));
        sa[from + j] = p;
        rank[p] = from + end - 1;
      }
      if (end - m > 1) {
        next[2 * nextGroups] = from + m;
        next[2 * nextGroups + 1] = from + end;
        ++nextGroups;
      }
      m = end;
    }
  }
  return nextGroups;
}

// Doubling rounds from groups that share h symbols until every group is
// sorted (true), or false once a group holds more than half the suffixes or
// kGroupMembersMax, or the rounds have passed workLimit group members: the
// text repeats itself. A group that large is a stretch repeated hundreds of
// times or a run of a short period, whose members part only at the run's
// end, one doubling at a time, each round sorting the whole group again.
// group and next hold up to n words each, items n / 2.
bool DoubleUntilSorted(int32_t n, int64_t h, int32_t* sa, int32_t* rank, int32_t* group, int32_t groups,
                       int32_t* next, uint64_t* items, int64_t workLimit) {
  int64_t work = 0;
  for (; groups > 0; h *= 2) {
    for (int32_t k = 0; k < groups; ++k) {
      const int32_t count = group[2 * k + 1] - group[2 * k];
      if (count > n / 2 || count > kGroupMembersMax) return false;
      work += count;
    }
    if (work > workLimit || h >= n) return false;
    groups = DoubleRound(n, static_cast<int32_t>(h), sa, rank, group, groups, next, items);
    int32_t* swap = group;
    group = next;
    next = swap;
  }
  return true;
}

// Rounds that order groups of suffixes sharing their first depth symbols
// (a multiple of perKey, the symbols in a key) by the key at depth, until
// every group is sorted (true), or false once a group holds more than
// kGroupMembersMax suffixes or half of them, or the rounds have passed
// workLimit group members: the text repeats itself. A suffix that ends
// within depth symbols is a prefix of the others and sorts first, the
// shorter the earlier. Without ranks a round goes one key further, not
// twice as far, and groups that share a long prefix take one round per key
// of it; the groups left after the first key are few and part within a few
// keys but where the text repeats itself, which the work bound leaves to
// inducing.
bool StepUntilSorted(int32_t n, int32_t perKey, const uint32_t* keys, int32_t* sa, int32_t* group,
                     int32_t groups, int32_t* next, int64_t workLimit) {
  uint64_t items[kGroupMembersMax];
  int64_t work = 0;
  for (int64_t depth = perKey; groups > 0; depth += perKey) {
    int32_t nextGroups = 0;
    for (int32_t k = 0; k < groups; ++k) {
      const int32_t from = group[2 * k];
      const int32_t count = group[2 * k + 1] - from;
      if (count > n / 2 || count > kGroupMembersMax) return false;
      work += count;
      if (work > workLimit) return false;
      for (int32_t m = 0; m < count; ++m) {
        const int32_t p = sa[from + m];
        const int64_t at = p + depth;
        // Ended suffixes below every key (kept above 0 by the offset).
        const uint64_t order = at < n ? uint64_t{keys[at]} + kSuffixBlockMax + 1
                                      : static_cast<uint64_t>(kSuffixBlockMax - (at - n));
        items[m] = order << kGroupPositionBits | static_cast<uint32_t>(p);
      }
      SortGroup(items, count);
      for (int32_t m = 0; m < count;) {
        const uint64_t order = items[m] >> kGroupPositionBits;
        int32_t end = m + 1;
        while (end < count && items[end] >> kGroupPositionBits == order) ++end;
        for (int32_t j = m; j < end; ++j) {
          sa[from + j] = static_cast<int32_t>(items[j] & ((1u << kGroupPositionBits) - 1));
        }
        if (end - m > 1) {
          next[2 * nextGroups] = from + m;
          next[2 * nextGroups + 1] = from + end;
          ++nextGroups;
        }
        m = end;
      }
    }
    groups = nextGroups;
    int32_t* swap = group;
    group = next;
    next = swap;
  }
  return true;
}

// The items of one bucket of more than kInsertionRun, a key's low bits
// above position bits, in key order: from kBucketRadixMin on by bytes of
// the key, least significant first, through spare, where std::sort takes
// several times as long.
constexpr int32_t kBucketRadixMin = 64;
void SortBucket(uint32_t* items, int32_t count, int32_t positionBits, uint32_t* spare) {
  if (count < kBucketRadixMin) {
    std::sort(items, items + count);
    return;
  }
  uint32_t* from = items;
  uint32_t* to = spare;
  for (int32_t shift = positionBits; shift < 32; shift += 8) {
    uint32_t start[256] = {};
    for (int32_t k = 0; k < count; ++k) ++start[(from[k] >> shift) & 0xFF];
    for (uint32_t v = 0, sum = 0; v < 256; ++v) {
      const uint32_t c = start[v];
      start[v] = sum;
      sum += c;
    }
    for (int32_t k = 0; k < count; ++k) to[start[(from[k] >> shift) & 0xFF]++] = from[k];
    std::swap(from, to);
  }
  if (from != items) std::memcpy(items, from, sizeof(uint32_t) * static_cast<size_t>(count));
}

// Whether the keys of kSamples evenly spread positions repeat too often,
// keyAt(i) giving the key of position i. Taken before the pass that keys
// every position, which it spares texts that repeat themselves in long
// runs (a run of a short period, long runs of one byte).
template <typename KeyAt>
bool SamplesRepeat(int32_t n, const KeyAt& keyAt) {
  uint32_t keys[kSamples];
  const int32_t samples = n < kSamples ? n : kSamples;
  for (int32_t k = 0; k < samples; ++k) {
    keys[k] = static_cast<uint32_t>(keyAt(static_cast<int32_t>(static_cast<int64_t>(k) * n / samples)));
  }
  int32_t repeats = 0;
  int32_t run = 1;
  int32_t longestRun = 1;
  std::sort(keys, keys + samples);
  for (int32_t k = 1; k < samples; ++k) {
    const bool same = keys[k] == keys[k - 1];
    repeats += same;
    run = same ? run + 1 : 1;
    longestRun = std::max(longestRun, run);
  }
  return repeats > kSampleRepeats || longestRun > kSampleRunMax;
}

// 64-bit items in memory of 32-bit words, from the first 8-byte boundary.
uint64_t* AlignedWords(int32_t* words) {
  if (reinterpret_cast<uintptr_t>(words) % alignof(uint64_t) != 0) ++words;
  return reinterpret_cast<uint64_t*>(words);
}

// Whether the content samples (positions) repeat too often: a sample
// repeats when another has its key and the keys one and two lengths further
// on too, a stretch of three keys copied, as texts of few distinct keys
// (small alphabets, colliding triples) have equal keys without copies.
bool ContentSamplesRepeat(const uint32_t* words, int32_t n, int32_t perKey, const int32_t* samples,
                          int32_t count, uint64_t* items) {
  if (count > kContentSamplesMax) return true;
  const auto keyAt = [&](int64_t p) { return p < n ? uint64_t{words[p]} : ~uint64_t{0} - static_cast<uint64_t>(p); };
  // Each sample's key above its position, sorted.
  for (int32_t k = 0; k < count; ++k) {
    items[k] = uint64_t{words[samples[k]]} << 32 | static_cast<uint32_t>(samples[k]);
  }
  std::sort(items, items + count);
  int32_t repeats = 0;
  for (int32_t k = 1; k < count; ++k) {
    const int64_t a = static_cast<uint32_t>(items[k - 1]);
    const int64_t b = static_cast<uint32_t>(items[k]);
    repeats += items[k - 1] >> 32 == items[k] >> 32 && keyAt(a + perKey) == keyAt(b + perKey) &&
               keyAt(a + 2 * perKey) == keyAt(b + 2 * perKey);
  }
  return repeats * kContentRepeatShare > count;
}

// A code of varying length that keeps the order of the byte values
// (Shannon, Fano and Elias): value v of count c, with F the count of the
// values below it, gets the first ceil(log2(n / c)) + 1 bits of the binary
// fraction (F + c / 2) / n. No code is a prefix of another, a lower value's
// code is lower at the first bit where two differ, and no code is all 0
// bits, so keys made of these codes, padded with 0 bits past the text's end,
// order suffixes as the fixed codes do. It is taken when the text's codes
// add up to at most kOrderedCodeQuarters quarters of the fixed codes' bits
// (more symbols in a key part more suffixes); perKey becomes the symbols
// that every key holds whole (its bits over the longest code).
constexpr int32_t kOrderedCodeQuarters = 3;
bool OrderedCode(const uint32_t* count, int32_t n, int32_t bits, uint32_t* code, uint8_t* length,
                 int32_t& perKey) {
  uint64_t total = 0;
  int32_t longest = 0;
  uint64_t below = 0;
  for (int32_t v = 0; v < 256; ++v) {
    const uint64_t c = count[v];
    code[v] = 0;
    length[v] = 0;
    if (c == 0) continue;
    int32_t len = 1;
    while ((c << (len - 1)) < static_cast<uint64_t>(n)) ++len;
    code[v] = static_cast<uint32_t>(((2 * below + c) << len) / (2 * static_cast<uint64_t>(n)));
    length[v] = static_cast<uint8_t>(len);
    below += c;
    total += c * static_cast<uint64_t>(len);
    longest = std::max(longest, len);
  }
  const uint64_t fixedBits = static_cast<uint64_t>(bits) * static_cast<uint64_t>(n);
  if (4 * total > kOrderedCodeQuarters * fixedBits) return false;
  perKey = kKeyBits / longest;
  return true;
}

}  // namespace

bool SortSuffixesByPrefix(const uint8_t* text, int32_t n, const SuffixTables& t) {
  if (n <= 1) {
    if (n == 1) t.sa[0] = 0;
    return true;
  }
  // Symbols: the byte values present, numbered in order, each in as few
  // bits as their count needs; or, when a few values fill most of the text,
  // a code of varying length that keeps their order (below).
  // How often each value occurs, in one pass: the values present give the
  // symbols, the counts the ordered code.
  uint32_t byteCount[256];
  CountBytes(text, n, byteCount);
  uint32_t symbols = 0;
  for (const uint32_t c : byteCount) symbols += c != 0;
  const int32_t bits = symbols <= 2 ? 1 : std::bit_width(symbols - 1);
  uint32_t code[256];
  uint8_t length[256];
  int32_t perKey = kKeyBits / bits;
  const bool ordered = bits > kSmallAlphabetBits && OrderedCode(byteCount, n, bits, code, length, perKey);

  // Each position's key, its first symbol in the top bits, and how many
  // keys begin with each top digit.
  uint32_t* keys = reinterpret_cast<uint32_t*>(t.lcp);
  uint32_t* bucket = reinterpret_cast<uint32_t*>(t.spare);
  const int32_t positionBits = std::bit_width(static_cast<uint32_t>(n - 1));
  const int32_t topBits = positionBits;
  const int32_t lowBits = kKeyBits - topBits;
  const uint32_t buckets = 1u << topBits;
  // The content samples go to sa, free until the sort.
  int32_t contentSamples = 0;
  const auto record = [&](int32_t i, uint32_t key) {
    keys[i] = key;
    // (key + 1) * kContentMix, as a 32-bit build multiplies it in two
    // steps, not three.
    if ((uint64_t{key} * kContentMix + kContentMix) >> (64 - kContentSamplingBits) == 0 &&
        contentSamples <= kContentSamplesMax) {
      t.sa[contentSamples++] = i;
    }
  };
  if (ordered) {
    // A key alone: the codes from i on, the first at the top, 0 bits past
    // the end.
    const auto keyAt = [&](int32_t i) {
      uint64_t key = 0;
      for (int32_t j = i, filled = 0; j < n && filled < kKeyBits; ++j) {
        key |= uint64_t{code[text[j]]} << (64 - filled - length[text[j]]);
        filled += length[text[j]];
      }
      return static_cast<uint32_t>(key >> 32);
    };
    if (SamplesRepeat(n, keyAt)) return false;
    // The codes shifted in from the end, 0 bits past it.
    uint64_t key = 0;
    for (int32_t i = n - 1; i >= 0; --i) {
      const uint8_t v = text[i];
      key = key >> length[v] | static_cast<uint64_t>(code[v]) << (kKeyBits - length[v]);
      record(i, static_cast<uint32_t>(key));
    }
  } else {
    // The symbols' numbers as the digits of a number in base `symbols`,
    // perKey of them, the largest count that fits 32 bits, times the
    // largest factor that keeps it there, so that its top digit spreads
    // over the buckets; past the end the digits are 0. Rolled from the
    // start: drop the first digit, shift, add the next. Every key and every
    // value on the way to one is below scale * power <= 2^32, so a 32-bit
    // build does it all in 32 bits, one multiply a step, not three.
    using Word = std::conditional_t<sizeof(uintptr_t) < sizeof(uint64_t), uint32_t, uint64_t>;
    const Word base = std::max<uint32_t>(symbols, 2);
    uint64_t power = 1;  // base^perKey
    perKey = 0;
    while (power * base <= (uint64_t{1} << kKeyBits)) power *= base, ++perKey;
    const auto scale = static_cast<Word>((uint64_t{1} << kKeyBits) / power);
    Word low[256];
    Word high[256];  // a first digit's weight
    for (uint32_t v = 0, number = 0; v < 256; ++v) {
      low[v] = scale * number;
      high[v] = low[v] * static_cast<Word>(power / base);
      number += byteCount[v] != 0;
    }
    const auto keyAt = [&](int32_t i) {
      Word key = 0;
      for (int32_t j = i; j < i + perKey; ++j) key = key * base + (j < n ? low[text[j]] : 0);
      return key;
    };
    if (SamplesRepeat(n, keyAt)) return false;
    const auto roll = [&](Word key, int32_t i) {
      return (key - high[text[i]]) * base + (i + perKey < n ? low[text[i + perKey]] : 0);
    };
    // The two halves rolled side by side, as each step waits for a
    // multiply; the second reaches the last position.
    const int32_t half = n / 2;
    Word first = keyAt(0);
    Word second = keyAt(half);
    for (int32_t i = 0; i < half; ++i) {
      record(i, static_cast<uint32_t>(first));
      record(half + i, static_cast<uint32_t>(second));
      first = roll(first, i);
      second = roll(second, half + i);
    }
    if (n % 2 != 0) record(n - 1, static_cast<uint32_t>(second));
  }
  // The keys counted, in a pass of their own: in the pass above the test
  // for the positions counted cost more than the counting.
  uint32_t keyCount[1 << kKeyCountBits] = {};
  for (int32_t i = 0; i < n; i += kKeyCountStride) ++keyCount[KeyCounter(keys[i])];
  if (AnyCounterOver(keyCount, kCounterLimit / kKeyCountStride) ||
      ContentSamplesRepeat(keys, n, perKey, t.sa, contentSamples, AlignedWords(t.scratch))) {
    return false;
  }

  // One pass of counting sort by the top digit, items of the key's other
  // bits above the position. The buckets of more than one item are listed
  // (start and count less one, 16 bits each) as the counts are summed,
  // without a branch, to be sorted alone in cache afterwards; the runs of
  // equal keys in them are the first groups.
  // Scratch: the items, then the group list (n words) or, before it, the
  // counts of a first pass by the low bits (2^16 words), then the list of
  // buckets of more than one item (n / 2 words at most).
  uint32_t* items = reinterpret_cast<uint32_t*>(t.scratch);
  int32_t* group = t.scratch + n;
  auto* multiple = reinterpret_cast<uint32_t*>(t.scratch + n + kSuffixBlockMax);
  static_assert(2 * kSuffixBlockMax + kSuffixBlockMax / 2 <= kSuffixTablesWords - (3 * kSuffixBlockMax + 1));
  int32_t multiples = 0;
  std::memset(bucket, 0, sizeof(uint32_t) * buckets);
  for (int32_t i = 0; i < n; ++i) ++bucket[keys[i] >> lowBits];
  uint32_t inLarge = 0;  // items in buckets that insertion does not sort
  for (uint32_t b = 0, sum = 0; b < buckets; ++b) {
    const uint32_t c = bucket[b];
    multiple[multiples] = sum << 16 | ((c - 1) & 0xFFFF);
    multiples += c > 1;
    inLarge += c > kInsertionRun ? c : 0;
    bucket[b] = sum;
    sum += c;
  }
  // Where many items lie in large buckets, a first pass by the keys' other
  // bits (kLargeShare), in full blocks, where those are 16 bits.
  const bool presorted = lowBits == 16 && inLarge * kLargeShare > static_cast<uint32_t>(n);
  const uint32_t lowMask = (1u << lowBits) - 1;
  if (presorted) {
    auto* lowStart = reinterpret_cast<uint32_t*>(group);  // not yet used
    auto* byLow = reinterpret_cast<uint32_t*>(t.sa);
    std::memset(lowStart, 0, sizeof(uint32_t) << 16);
    for (int32_t i = 0; i < n; ++i) ++lowStart[keys[i] & 0xFFFF];
    for (uint32_t v = 0, sum = 0; v < (1u << 16); ++v) {
      const uint32_t c = lowStart[v];
      lowStart[v] = sum;
      sum += c;
    }
    for (int32_t i = 0; i < n; ++i) byLow[lowStart[keys[i] & 0xFFFF]++] = static_cast<uint32_t>(i);
    for (int32_t r = 0; r < n; ++r) {
      const uint32_t p = byLow[r];
      const uint32_t k = keys[p];
      items[bucket[k >> 16]++] = (k & 0xFFFF) << 16 | p;
    }
  } else {
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t k = keys[i];
      items[bucket[k >> lowBits]++] = (k & lowMask) << positionBits | static_cast<uint32_t>(i);
    }
  }
  int32_t groups = 0;
  for (int32_t k = 0; k < multiples; ++k) {
    const uint32_t from = multiple[k] >> 16;
    const uint32_t to = from + (multiple[k] & 0xFFFF) + 1;
    if (to - from == 2) {
      // Most buckets of more than one item hold two (the keys spread over
      // as many buckets as there are positions), the next most three:
      // ordered and grouped without a branch on the items. The one run of
      // equal keys that they can hold is written always, and counted when
      // there is one.
      uint32_t a = items[from];
      uint32_t b = items[from + 1];
      OrderPair(a, b);
      items[from] = a;
      items[from + 1] = b;
      group[2 * groups] = static_cast<int32_t>(from);
      group[2 * groups + 1] = static_cast<int32_t>(to);
      groups += ((a ^ b) >> positionBits) == 0;
      continue;
    }
    if (to - from == 3) {
      uint32_t a = items[from];
      uint32_t b = items[from + 1];
      uint32_t c = items[from + 2];
      OrderPair(a, b);
      OrderPair(b, c);
      OrderPair(a, b);
      items[from] = a;
      items[from + 1] = b;
      items[from + 2] = c;
      const bool firstTwo = ((a ^ b) >> positionBits) == 0;
      const bool lastTwo = ((b ^ c) >> positionBits) == 0;
      group[2 * groups] = static_cast<int32_t>(from + !firstTwo);
      group[2 * groups + 1] = static_cast<int32_t>(to - !lastTwo);
      groups += firstTwo || lastTwo;
      continue;
    }
    if (presorted) {
    } else if (to - from <= kInsertionRun) {
      InsertionSort(items + from, static_cast<int32_t>(to - from));
    } else {
      SortBucket(items + from, static_cast<int32_t>(to - from), positionBits,
                 reinterpret_cast<uint32_t*>(t.sa) + from);
    }
    for (uint32_t r = from; r < to;) {
      const uint32_t runKey = items[r] >> positionBits;
      uint32_t end = r + 1;
      while (end < to && items[end] >> positionBits == runKey) ++end;
      if (end - r > 1) {
        group[2 * groups] = static_cast<int32_t>(r);
        group[2 * groups + 1] = static_cast<int32_t>(end);
        ++groups;
      }
      r = end;
    }
  }
  const uint32_t positionMask = (1u << positionBits) - 1;
  for (int32_t r = 0; r < n; ++r) t.sa[r] = static_cast<int32_t>(items[r] & positionMask);

  // The groups by the keys one key further on, round by round, the next
  // group list where the buckets were.
  return StepUntilSorted(n, perKey, keys, t.sa, group, groups, t.spare,
                         static_cast<int64_t>(kRoundWorkPerByte) * n);
}

bool NamesRunPastPrefixSort(const int32_t* s, int32_t m) {
  constexpr int32_t kLongest = kGroupMembersMax + 1;
  // The run of equal names that ends at position i, found 64 positions a
  // step from the compares of each with the next; runs inside one step are
  // shorter than kLongest.
  int32_t run = 1;
  int32_t i = 0;
  for (; i + 64 < m; i += 64) {
    uint64_t below = 0;
    uint64_t above = 0;
    CompareWithNext64(s + i, below, above);
    const uint64_t same = ~(below | above);  // bit k: s[i + k] == s[i + k + 1]
    run += std::countr_one(same);
    if (run > kLongest) return true;
    if (same != ~uint64_t{0}) run = 1 + std::countl_one(same);
  }
  for (; i + 1 < m; ++i) {
    run = s[i] == s[i + 1] ? run + 1 : 1;
    if (run > kLongest) return true;
  }
  return false;
}

bool SortNamesByPrefix(const int32_t* s, int32_t m, int32_t alphabet, int32_t* sa, int32_t* words) {
  if (m <= 1) {
    if (m == 1) sa[0] = 0;
    return true;
  }
  if (NamesRunPastPrefixSort(s, m)) return false;
  // Positions by their first two names, the second first (counting sorts),
  // a suffix of one name (the last) before every other of its first name.
  int32_t* rank = words;
  int32_t* bySecond = words + m;
  int32_t* count = words + 2 * m;  // alphabet + 1 <= m + 1 words
  const auto second = [&](int32_t i) { return i + 1 < m ? s[i + 1] + 1 : 0; };
  // A pair held by far too many positions to double gives up at once,
  // counted as the keys of texts are.
  if (m > static_cast<int32_t>(kCounterLimit)) {
    uint32_t pairCount[1 << kKeyCountBits] = {};
    for (int32_t i = 0; i < m; ++i) {
      ++pairCount[KeyCounter(static_cast<uint64_t>(s[i]) << 32 | static_cast<uint32_t>(second(i)))];
    }
    if (AnyCounterOver(pairCount, kCounterLimit)) return false;
  }
  for (int32_t c = 0; c <= alphabet; ++c) count[c] = 0;
  for (int32_t i = 0; i < m; ++i) ++count[second(i)];
  for (int32_t c = 0, sum = 0; c <= alphabet; ++c) {
    const int32_t here = count[c];
    count[c] = sum;
    sum += here;
  }
  for (int32_t i = 0; i < m; ++i) bySecond[count[second(i)]++] = i;
  for (int32_t c = 0; c < alphabet; ++c) count[c] = 0;
  for (int32_t i = 0; i < m; ++i) ++count[s[i]];
  for (int32_t c = 0, sum = 0; c < alphabet; ++c) {
    const int32_t here = count[c];
    count[c] = sum;
    sum += here;
  }
  for (int32_t k = 0; k < m; ++k) {
    const int32_t p = bySecond[k];
    sa[count[s[p]]++] = p;
  }

  // Runs of equal pairs: ranks and the first groups, over the positions
  // sorted by the second name (read no more).
  int32_t* group = bySecond;
  int32_t groups = 0;
  for (int32_t r = 0; r < m;) {
    const int32_t first = s[sa[r]];
    const int32_t then = second(sa[r]);
    int32_t end = r + 1;
    while (end < m && s[sa[end]] == first && second(sa[end]) == then) ++end;
    for (int32_t j = r; j < end; ++j) rank[sa[j]] = end - 1;
    if (end - r > 1) {
      group[2 * groups] = r;
      group[2 * groups + 1] = end;
      ++groups;
    }
    r = end;
  }
  int32_t* next = count;
  int32_t* itemWords = words + 3 * m + 1;
  if (reinterpret_cast<uintptr_t>(itemWords) % alignof(uint64_t) != 0) ++itemWords;
  return DoubleUntilSorted(m, 2, sa, rank, group, groups, next, reinterpret_cast<uint64_t*>(itemWords),
                           static_cast<int64_t>(kNameRoundWork) * m);
}

}  // namespace kelp::lz77
