// Names of the LMS substrings of a text, induced sorting's first step, by
// sorting the substrings themselves: each becomes a key of its first few
// symbols, the keys are sorted by counting passes (least significant digit
// first), and only substrings whose keys are equal and that go on past
// them are parted further, by the keys of their next symbols. Sorting them
// by inducing instead costs two passes with random reads over every
// position of the text; this costs a few passes over the LMS positions,
// about a third of them.
//
// An LMS substring runs from one LMS position to the next, both included;
// the last runs to the end of the text, where the sentinel follows, smaller
// than every symbol. Their order (the order their suffixes would take if
// they ended there) is that of their symbols, with two rules where one is a
// prefix of the other: the last substring sorts first, as the sentinel
// comes next in it; any other sorts after the longer one. (Its last symbol
// is S and the longer one's symbol there is L, as the symbols before it
// are equal and its own is not an LMS position; of two suffixes that begin
// with the same symbol, the L one sorts first.)
//
// A key holds up to eight symbols from some depth on, the positions past a
// substring's end filled with the largest value a symbol's bits hold, or
// with 0 for the last substring. A filled position sorts a substring that
// ends inside the key after any longer one like it: the longer one's next
// symbol is no larger than the shorter one's last, which is S and so below
// the largest. The last substring, filled with 0s, sorts before any longer
// one like it, or ties with one whose next symbol is the smallest and that
// ends there; as it comes last in text order, it comes last among equal
// keys, and the tie is parted at the next depth, where it has nothing left.
// So keys that differ order their substrings, equal keys of substrings that
// end inside them mean equal substrings, and only runs of equal keys whose
// first substring goes on through the key are parted further.
#ifndef KELP_LZ77_LMS_NAMES_H
#define KELP_LZ77_LMS_NAMES_H

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "common/memory_access.h"
#include "sse2_build.h"

namespace kelp::lz77 {
KELP_LZ77_BUILD_BEGIN

// Words of LmsNames' scratch after the second array of items, for the
// digit counts or later the runs' stack; the text's ranks follow them.
constexpr int32_t LmsCountWords(int32_t m) { return (m > 4 * 4096 ? m : 4 * 4096) + 1; }

// Scratch for LmsNames of m substrings of a text of n symbols: the words
// of a second array of items, 8-byte aligned, and of the digit counts, or
// later of the groups still to part; for bytes, then the text's ranks.
template <typename Symbol>
constexpr int32_t LmsNameWords(int32_t n, int32_t m) {
  const int32_t ranks = sizeof(Symbol) == 1 ? (n + 8 + 3) / 4 : 0;  // n bytes and 8 of padding
  return 2 * m + 2 + LmsCountWords(m) + ranks;  // items, then counts or the runs' stack, then ranks
}

template <typename Symbol>
class LmsNames {
 public:
  // s[0 .. n - 1], its symbols below alphabet and counts[c] how often c
  // occurs; list[0 .. m - 1] the LMS positions in text order, 1 <= m <=
  // 32767. items: 2 * m + 2 words (here sa of the level, free until the
  // names are in); scratch: LmsNameWords<Symbol>(n, m) words.
  LmsNames(const Symbol* s, int32_t n, int32_t alphabet, const int32_t* counts, const int32_t* list, int32_t m,
           int32_t* items, int32_t* scratch)
      : s_(s), n_(n), list_(list), m_(m), items_(Aligned(items)), other_(Aligned(scratch)),
        words_(scratch + 2 * m + 2) {
    if constexpr (sizeof(Symbol) == 1) {
      // Bytes as they are, or, where fewer than 128 values occur, as their
      // rank among those present: fewer bits a symbol, more symbols a key.
      uint8_t rank[256];
      int32_t present = 0;
      for (int32_t c = 0; c < alphabet; ++c) {
        rank[c] = static_cast<uint8_t>(present);
        present += counts[c] != 0;
      }
      ranked_ = present <= 128;
      bits_ = ranked_ ? std::max(1, static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(present - 1)))) : 8;
      if (ranked_) {
        // The ranks of the whole text once, a byte each, then 8 bytes that
        // a key near the end reads and masks off: a key is then one load,
        // its bytes packed together (KeyAt), in place of a rank looked up
        // for each of its symbols, which the keys read about twice over.
        auto* ranks = reinterpret_cast<uint8_t*>(words_ + LmsCountWords(m));
        for (int32_t i = 0; i < n; ++i) ranks[i] = rank[s[i]];
        std::memset(ranks + n, 0, 8);
        ranks_ = ranks;
      }
    } else {
      bits_ = std::max(1, static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(alphabet - 1))));
    }
    // Eight symbols where they fit the bits sorted by counting (fewer runs
    // to part further, at no more passes), else as many as a key holds up
    // to six.
    units_ = kMostUnits * bits_ <= kSortedBits ? kMostUnits : std::min(kKeyBits / bits_, 6);
    keyBits_ = units_ * bits_;
    const uint64_t all = (uint64_t{1} << keyBits_) - 1;
    for (int32_t left = 0; left <= units_; ++left) {
      const uint64_t keep = left == units_ ? all : ~(all >> (left * bits_)) & all;
      ends_[0][left] = {keep, ~keep & all};
      ends_[1][left] = {keep, 0};
    }
  }

  // Writes the name of the substring at list[k] to names[k] (which may
  // overlap the items but not the scratch), the names numbered in order
  // from 0; returns how many there are.
  int32_t Run(int32_t* names) {
    uint64_t* sorted = SortByFirstUnits();
    MarkAndPart(sorted);
    int32_t* out = reinterpret_cast<int32_t*>(sorted == items_ ? other_ : items_);
    int32_t name = -1;
    for (int32_t r = 0; r < m_; ++r) {
      const uint64_t item = sorted[r];
      name += static_cast<int32_t>((item >> kIndexBits) & 1);
      out[item & kIndexMask] = name;
    }
    std::memmove(names, out, sizeof(int32_t) * static_cast<size_t>(m_));
    return name + 1;
  }

 private:
  // An item: the key above a bit that says whether the substring differs
  // from the one sorted before it, above its index in the list.
  static constexpr int32_t kIndexBits = 15;
  static constexpr uint64_t kIndexMask = (uint64_t{1} << kIndexBits) - 1;
  static constexpr uint64_t kDiffers = uint64_t{1} << kIndexBits;
  static constexpr int32_t kKeyShift = 16;
  static constexpr int32_t kKeyBits = 64 - kKeyShift;
  // Symbols in a key at most: LMS substrings of most texts are shorter.
  static constexpr int32_t kMostUnits = 8;
  static constexpr int32_t kDigitBits = 12;
  static constexpr int32_t kSortedBits = 24;
  // Runs that share those bits are sorted by insertion up to kInsertionRun
  // items, by comparisons up to kCompareRun, by counting passes beyond.
  static constexpr int32_t kCompareRun = 256;
  // Runs parted further are sorted by insertion up to this size.
  static constexpr int32_t kInsertionRun = 16;
  // Symbols compared directly in a run before it is parted by keys.
  static constexpr int32_t kSharedWindow = 64;

  static uint64_t* Aligned(int32_t* words) {
    if (reinterpret_cast<uintptr_t>(words) % alignof(uint64_t) != 0) ++words;
    return reinterpret_cast<uint64_t*>(words);
  }

  // The key of the substring at list[k] from its symbol depth on (nothing
  // left of it there for the last substring, in a tie parted).
  uint64_t KeyAt(int32_t k, int32_t depth) const {
    const int32_t p = list_[k];
    const bool last = k == m_ - 1;
    const int32_t left = std::max(0, (last ? n_ - p : list_[k + 1] - p + 1) - depth);
    const int32_t at = p + depth;
    uint64_t units = 0;
    if constexpr (sizeof(Symbol) == 1) {
      if (ranked_) {
        if (at < n_) units = PackedRanks(kelp::LoadBe64(ranks_ + at), bits_) >> ((kMostUnits - units_) * bits_);
      } else if (at + 8 <= n_) {
        units = kelp::LoadBe64(s_ + at) >> (64 - 8 * units_);
      } else {
        for (int32_t j = 0; j < units_; ++j) units = units << 8 | (at + j < n_ ? s_[at + j] : 0u);
      }
    } else {
      if (at + units_ <= n_) {
        for (int32_t j = 0; j < units_; ++j) units = units << bits_ | static_cast<uint32_t>(s_[at + j]);
      } else {
        for (int32_t j = 0; j < units_; ++j) {
          units = units << bits_ | (at + j < n_ ? static_cast<uint32_t>(s_[at + j]) : 0u);
        }
      }
    }
    const End& end = ends_[last][std::min(left, units_)];
    return (units & end.keep) | end.fill;
  }

  // Eight ranks, one a byte, the first at the top, packed bits apart:
  // in each 32-bit half neighbouring bytes joined, then their pairs (32-bit
  // steps, which a 32-bit processor takes in one), then the two halves.
  // 1 <= bits <= 7.
  static uint64_t PackedRanks(uint64_t bytes, int32_t bits) {
    const auto four = [bits](uint32_t half) {
      const uint32_t pairs = (half & 0x00FF00FFu) | (half & 0xFF00FF00u) >> (8 - bits);
      return (pairs & 0x0000FFFFu) | (pairs & 0xFFFF0000u) >> (16 - 2 * bits);
    };
    return static_cast<uint64_t>(four(static_cast<uint32_t>(bytes >> 32))) << (4 * bits) |
           four(static_cast<uint32_t>(bytes));
  }

  int32_t CountOf(int32_t k) const { return k == m_ - 1 ? n_ - list_[k] : list_[k + 1] - list_[k] + 1; }

  // The items in the order of their first keys, equal keys in text order;
  // returns the array that holds them. Counting passes of up to kDigitBits,
  // least significant first, over the top kSortedBits of the keys at most,
  // a digit that all keys share passed over, their counts taken as the
  // keys are made; then the runs that share those bits and are out of
  // order are sorted alone (few, where keys of bytes or names part within
  // those bits, or are copies of one, in text order already).
  uint64_t* SortByFirstUnits() { return keyBits_ > kSortedBits ? SortByFirstUnits<true>() : SortByFirstUnits<false>(); }
  template <bool kWide>
  uint64_t* SortByFirstUnits() {
    uint64_t* from = items_;
    uint64_t* to = other_;
    const int32_t m = m_;
    const int32_t low = kWide ? keyBits_ - kSortedBits : 0;
    const int32_t passes = (keyBits_ - low + kDigitBits - 1) / kDigitBits;
    const int32_t width = (keyBits_ - low + passes - 1) / passes;
    const uint64_t mask = (uint64_t{1} << width) - 1;
    auto* count = reinterpret_cast<uint32_t*>(words_);
    std::fill(count, count + (static_cast<size_t>(passes) << width), 0u);
    for (int32_t k = 0; k < m; ++k) {
      const uint64_t key = KeyAt(k, 0);
      from[k] = key << kKeyShift | static_cast<uint64_t>(k);
      for (int32_t pass = 0; pass < passes; ++pass) ++count[(pass << width) + ((key >> (low + pass * width)) & mask)];
    }
    for (int32_t pass = 0; pass < passes; ++pass) {
      uint32_t* start = count + (pass << width);
      const int32_t shift = kKeyShift + low + pass * width;
      if (start[(from[0] >> shift) & mask] == static_cast<uint32_t>(m)) continue;
      ScatterByDigit(from, to, m, shift, mask, start);
      std::swap(from, to);
    }
    if constexpr (kWide) {
      const int32_t topShift = kKeyShift + low;
      for (int32_t r = 0; r < m;) {
        int32_t end = r + 1;
        bool inOrder = true;
        for (; end < m && from[end] >> topShift == from[r] >> topShift; ++end) inOrder &= from[end - 1] < from[end];
        if (!inOrder) {
          if (end - r <= kInsertionRun) {
            InsertionSort(from + r, end - r);
          } else if (end - r <= kCompareRun) {
            std::sort(from + r, from + end);
          } else {
            SortByLowDigits(from + r, to + r, end - r, low, count);
          }
        }
        r = end;
      }
    }
    return from;
  }

  // items[0 .. size - 1], which share their key bits from low up, by the
  // bits below, through spare; a digit they all share is passed over.
  static void SortByLowDigits(uint64_t* items, uint64_t* spare, int32_t size, int32_t low, uint32_t* count) {
    const int32_t passes = (low + kDigitBits - 1) / kDigitBits;
    const int32_t width = (low + passes - 1) / passes;
    const uint64_t mask = (uint64_t{1} << width) - 1;
    uint64_t* from = items;
    uint64_t* to = spare;
    for (int32_t pass = 0; pass < passes; ++pass) {
      const int32_t shift = kKeyShift + pass * width;
      std::fill(count, count + mask + 1, 0u);
      for (int32_t k = 0; k < size; ++k) ++count[(from[k] >> shift) & mask];
      if (count[(from[0] >> shift) & mask] == static_cast<uint32_t>(size)) continue;
      ScatterByDigit(from, to, size, shift, mask, count);
      std::swap(from, to);
    }
    if (from != items) std::memcpy(items, from, sizeof(uint64_t) * static_cast<size_t>(size));
  }

  // One counting pass: from[0 .. size - 1] into to in the order of their
  // digit (item >> shift) & mask, equal digits in the order they came;
  // count[d] holds how many have digit d, and ends as where the next would go.
  static void ScatterByDigit(const uint64_t* from, uint64_t* to, int32_t size, int32_t shift, uint64_t mask,
                             uint32_t* count) {
    for (uint32_t d = 0, sum = 0; d <= mask; ++d) {
      const uint32_t here = count[d];
      count[d] = sum;
      sum += here;
    }
    for (int32_t k = 0; k < size; ++k) to[count[(from[k] >> shift) & mask]++] = from[k];
  }

  static void InsertionSort(uint64_t* items, int32_t size) {
    for (int32_t j = 1; j < size; ++j) {
      const uint64_t v = items[j];
      int32_t i = j;
      for (; i > 0 && items[i - 1] > v; --i) items[i] = items[i - 1];
      items[i] = v;
    }
  }

  // Marks each item that differs from the one before it, and parts runs of
  // equal keys whose substrings go on past the key, by the keys of their
  // next symbols, depth first (a stack of disjoint runs, at most m / 2).
  void MarkAndPart(uint64_t* sorted) {
    uint64_t* spare = sorted == items_ ? other_ : items_;
    auto* stack = reinterpret_cast<uint64_t*>(words_ + (reinterpret_cast<uintptr_t>(words_) % 8 != 0));
    int32_t height = 0;
    const auto pushRuns = [&](int32_t from, int32_t to, int32_t depth) {
      // Items from + 1 .. to - 1 marked where their key changes; runs of
      // more than one that go on past depth pushed.
      int32_t start = from;
      for (int32_t r = from + 1; r <= to; ++r) {
        if (r < to && sorted[r] >> kKeyShift == sorted[start] >> kKeyShift) continue;
        if (r < to) sorted[r] |= kDiffers;
        if (r - start > 1 && CountOf(static_cast<int32_t>(sorted[start] & kIndexMask)) >= depth) {  // went on through the key
          stack[height++] = static_cast<uint64_t>(start) | static_cast<uint64_t>(r) << 16 |
                            static_cast<uint64_t>(depth) << 32;
        }
        start = r;
      }
    };
    sorted[0] |= kDiffers;
    pushRuns(0, m_, units_);
    while (height > 0) {
      const uint64_t run = stack[--height];
      const auto from = static_cast<int32_t>(run & 0xFFFF);
      const auto to = static_cast<int32_t>((run >> 16) & 0xFFFF);
      const auto depth = static_cast<int32_t>(run >> 32);
      bool sameLength = false;
      const int32_t shared = SharedDepth(sorted, from, to, depth, sameLength);
      if (sameLength && shared == CountOf(static_cast<int32_t>(sorted[from] & kIndexMask))) continue;  // copies
      if (shared >= depth + units_) {
        // Equal further than a key reaches: the same run, from there.
        stack[height++] = (run & 0xFFFFFFFFu) | static_cast<uint64_t>(shared) << 32;
        continue;
      }
      const uint64_t first = sorted[from] & kDiffers;
      uint64_t* part = spare + from;
      const int32_t size = to - from;
      for (int32_t j = 0; j < size; ++j) {
        const uint64_t k = sorted[from + j] & kIndexMask;
        part[j] = KeyAt(static_cast<int32_t>(k), depth) << kKeyShift | k;
      }
      if (size <= kInsertionRun) {
        InsertionSort(part, size);
      } else {
        std::sort(part, part + size);
      }
      std::memcpy(sorted + from, part, sizeof(uint64_t) * static_cast<size_t>(size));
      sorted[from] |= first;
      pushRuns(from, to, depth + units_);
    }
  }

  // The depth up to which every substring of the run from .. to - 1,
  // which shares its first depth symbols, shares them, looking at most
  // kSharedWindow further and no further than the shortest; and whether all
  // are as long. Copies of one substring (as the copies of a text repeated
  // give, which keys would find equal only a few symbols a round) are all
  // as long and share them all. The last substring may be among them:
  // named as its copies, it still sorts first of them, as its suffix in
  // the string of names is that name alone.
  int32_t SharedDepth(const uint64_t* sorted, int32_t from, int32_t to, int32_t depth, bool& sameLength) const {
    const auto first = static_cast<int32_t>(sorted[from] & kIndexMask);
    const int32_t count = CountOf(first);
    const Symbol* a = s_ + list_[first];
    int32_t shared = std::min(count, depth + kSharedWindow);
    sameLength = true;
    for (int32_t r = from + 1; r < to; ++r) {
      const auto k = static_cast<int32_t>(sorted[r] & kIndexMask);
      const int32_t other = CountOf(k);
      sameLength &= other == count;
      if (shared <= depth) continue;
      shared = std::min(shared, other);
      const Symbol* b = s_ + list_[k];
      int32_t j = depth;
      while (j < shared && a[j] == b[j]) ++j;
      shared = std::max(depth, j);
    }
    return shared;
  }

  const Symbol* s_;
  int32_t n_;
  const int32_t* list_;
  int32_t m_;
  uint64_t* items_;
  uint64_t* other_;
  int32_t* words_;
  int32_t bits_ = 0;     // of a symbol in a key
  int32_t units_ = 0;    // symbols in a key
  int32_t keyBits_ = 0;  // of a key
  // For bytes: whether a key holds their ranks among the values present,
  // and those ranks by position.
  bool ranked_ = false;
  const uint8_t* ranks_ = nullptr;
  // By whether the substring is the last and how many of the key's
  // symbols it reaches: the bits of those and the filling after them.
  struct End {
    uint64_t keep;
    uint64_t fill;
  };
  End ends_[2][kMostUnits + 1] = {};
};

KELP_LZ77_BUILD_END
}  // namespace kelp::lz77

#endif  // KELP_LZ77_LMS_NAMES_H
