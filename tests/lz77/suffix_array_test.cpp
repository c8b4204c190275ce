// The block's suffix array and prefix lengths against a plain sort
// of the suffixes, on inputs whose induced sorting recurses most: small
// alphabets, periods, runs, and the types' corner cases (all equal, strictly
// falling, strictly rising). Each of the two sorts behind it is checked on
// its own too: the sort by packed prefixes where it keeps going (random
// texts, equal keys up to the text's end, groups of equal keys that take
// several rounds of doubling) and where it must give up (texts that repeat
// themselves at length), and the same sort for the strings of names that
// induced sorting reduces a text to.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "lz77/suffix_array.h"
#include "lz77/suffix_types.h"
#include "tests/common/test_data.h"
#include "tests/lz77/sample_inputs.h"

namespace {

using kelp::lz77::BuildSuffixTables;
using kelp::lz77::kSuffixBlockMax;
using kelp::lz77::kSuffixTablesWords;
using kelp::lz77::SortSuffixesByInducing;
using kelp::lz77::SortSuffixesByPrefix;
using kelp::lz77::SuffixTables;

std::vector<int32_t> PlainSuffixSort(const std::vector<uint8_t>& s) {
  std::vector<int32_t> want(s.size());
  std::iota(want.begin(), want.end(), 0);
  std::sort(want.begin(), want.end(), [&](int32_t a, int32_t b) {
    return std::lexicographical_compare(s.begin() + a, s.end(), s.begin() + b, s.end());
  });
  return want;
}

// Each sort alone; returns whether the sort by prefixes kept going.
bool ExpectEachSortMatches(const std::vector<uint8_t>& s, const std::string& what) {
  const auto n = static_cast<int32_t>(s.size());
  auto block = std::make_unique<int32_t[]>(kSuffixTablesWords);
  const SuffixTables t(block.get());
  const std::vector<int32_t> want = PlainSuffixSort(s);
  SortSuffixesByInducing(s.data(), n, t);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), t.sa)) << what << ", by inducing";
  const bool kept = SortSuffixesByPrefix(s.data(), n, t);
  if (kept) {
    EXPECT_TRUE(std::equal(want.begin(), want.end(), t.sa)) << what << ", by prefixes";
  }
  return kept;
}

void ExpectSortedSuffixes(const std::vector<uint8_t>& s, const std::string& what) {
  const auto n = static_cast<int32_t>(s.size());
  auto block = std::make_unique<int32_t[]>(kSuffixTablesWords);
  const SuffixTables t(block.get());
  BuildSuffixTables(s.data(), n, t);
  const std::vector<int32_t> want = PlainSuffixSort(s);
  for (int32_t r = 0; r < n; ++r) {
    ASSERT_EQ(t.sa[r], want[r]) << what << ", rank " << r;
    int32_t shared = 0;
    if (r > 0) {
      while (want[r - 1] + shared < n && want[r] + shared < n &&
             s[want[r - 1] + shared] == s[want[r] + shared]) {
        ++shared;
      }
    }
    ASSERT_EQ(t.lcp[r], shared) << what << ", rank " << r;
  }
}

TEST(SuffixArray, MatchesPlainSortOfTheSuffixes) {
  using kelp::test::Repeat;
  for (const char* text : {"a", "ab", "ba", "aa", "aaaa", "abab", "dcba", "abcd", "banana",
                           "mississippi", "abracadabra", "aabaabaab", "cabbage"}) {
    ExpectSortedSuffixes(std::vector<uint8_t>(text, text + std::char_traits<char>::length(text)),
                         text);
  }
  ExpectSortedSuffixes(Repeat("ab", 3000), "ab x 3000");
  ExpectSortedSuffixes(Repeat("aab", 2000), "aab x 2000");
  ExpectSortedSuffixes(std::vector<uint8_t>(5000, 7), "5000 equal bytes");
  std::vector<uint8_t> falling(256), rising(256);
  for (int k = 0; k < 256; ++k) falling[k] = static_cast<uint8_t>(255 - k), rising[k] = static_cast<uint8_t>(k);
  ExpectSortedSuffixes(falling, "255 down to 0");
  ExpectSortedSuffixes(rising, "0 up to 255");
  std::mt19937_64 rng(5);
  for (int k = 0; k < 400; ++k) {
    const size_t n = 1 + rng() % 600;
    const int symbols = 1 + static_cast<int>(rng() % 4);
    ExpectSortedSuffixes(kelp::test::FewSymbols(rng, n, symbols),
                         std::to_string(n) + " bytes over " + std::to_string(symbols));
  }
  ExpectSortedSuffixes(kelp::test::RandomBytes(rng, 3000), "3000 random bytes");
  ExpectSortedSuffixes(kelp::test::Periodic(rng, 4000, 37, 100), "period 37, noisy");
  // Long shared prefixes only among the suffixes that sort last, and among
  // both halves of the ranks; over 2 symbols, long enough that the first
  // ranks share 16 bytes often and 32 are compared afresh.
  struct Head {
    size_t length;
    int symbols;
  };
  for (const Head head : {Head{3000, 4}, Head{40000, 2}}) {
    for (const bool late : {true, false}) {
      std::vector<uint8_t> s = kelp::test::FewSymbols(rng, head.length, head.symbols);
      const std::vector<uint8_t> tail = Repeat(late ? "xy" : "\x01\x02", 1500);
      s.insert(s.end(), tail.begin(), tail.end());
      ExpectSortedSuffixes(s, std::to_string(head.length) + " bytes over " + std::to_string(head.symbols) +
                                  (late ? " symbols, then xy repeated" : " symbols, then 1 2 repeated"));
    }
  }
  // Short blocks of copies, a byte changed every 17 to 36: most pairs share
  // 16 to 35 bytes, so 32 are compared afresh after the first ranks, while
  // the allowance runs out past half the ranks and leaves pairs for text
  // order that were compared only 16 bytes wide.
  for (int k = 0; k < 60; ++k) {
    const size_t n = 200 + rng() % 1900;
    const size_t copies = 2 + rng() % 6;
    const size_t period = n / copies + 1;
    const size_t every = 17 + rng() % 20;
    const int symbols = 2 + static_cast<int>(rng() % 254);
    const std::vector<uint8_t> base = kelp::test::FewSymbols(rng, period, symbols);
    std::vector<uint8_t> s(n);
    for (size_t i = 0; i < n; ++i) {
      s[i] = base[i % period];
      if (i >= period && i % every == rng() % 3) s[i] = static_cast<uint8_t>(rng() % symbols);
    }
    ExpectSortedSuffixes(s, std::to_string(n) + " bytes, " + std::to_string(copies) + " copies changed every " +
                                std::to_string(every));
  }
}

TEST(SuffixArray, FullBlocksOfFewSymbols) {
  // The largest block, where positions and prefix lengths reach 65535.
  std::mt19937_64 rng(6);
  ExpectSortedSuffixes(kelp::test::FewSymbols(rng, kSuffixBlockMax, 2), "65536 bytes over 2");
  // Equal bytes: the shorter suffix first, sharing all of itself.
  const std::vector<uint8_t> zeros(kSuffixBlockMax, 0);
  auto block = std::make_unique<int32_t[]>(kSuffixTablesWords);
  const SuffixTables t(block.get());
  BuildSuffixTables(zeros.data(), kSuffixBlockMax, t);
  for (int32_t r = 0; r < kSuffixBlockMax; ++r) {
    ASSERT_EQ(t.sa[r], kSuffixBlockMax - 1 - r);
    ASSERT_EQ(t.lcp[r], r);
  }
}

TEST(SuffixArray, EachSortAloneMatchesPlainSort) {
  using kelp::test::Repeat;
  std::mt19937_64 rng(8);
  enum Expect { kKeepsGoing, kGivesUp, kEither };
  struct Case {
    std::string name;
    std::vector<uint8_t> text;
    Expect prefixSort;
  };
  // Suffixes that end inside their key, among equal bytes of the smallest
  // symbol: padding past the end must not make them equal to longer ones.
  std::vector<uint8_t> tail = kelp::test::FewSymbols(rng, 4000, 4);
  for (int k = 0; k < 40; ++k) tail.insert(tail.begin() + static_cast<ptrdiff_t>(rng() % 4000), 'a');
  tail.insert(tail.end(), 40, 'a');
  // One 30-byte string planted 24 times: a group of equal keys whose
  // members part after the string.
  std::vector<uint8_t> planted = kelp::test::RandomBytes(rng, 30000);
  const std::vector<uint8_t> piece = kelp::test::RandomBytes(rng, 30);
  for (int k = 0; k < 24; ++k) {
    std::copy(piece.begin(), piece.end(), planted.begin() + static_cast<ptrdiff_t>(k * 1200 + rng() % 1000));
  }
  // Pieces of 300 bytes copied to ten places of a text over four symbols:
  // groups that take several rounds of doubling to part.
  std::vector<uint8_t> copied = kelp::test::FewSymbols(rng, kSuffixBlockMax, 4);
  for (int k = 0; k < 10; ++k) {
    const size_t from = rng() % 30000;
    std::copy(copied.begin() + static_cast<ptrdiff_t>(from), copied.begin() + static_cast<ptrdiff_t>(from + 300),
              copied.begin() + static_cast<ptrdiff_t>(32768 + k * 3000 + rng() % 2000));
  }
  // Triples drawn from a set: few distinct keys, many equal ones, no
  // copies, and most keys in a few hundred buckets of their first bytes, so
  // that buckets are large: in blocks of more than 32768 bytes they take a
  // first pass by the keys' low bits, in shorter ones each is sorted alone,
  // by bytes when it holds 64 or more and by comparisons below that.
  const auto triplesFrom = [&](size_t setSize, size_t length) {
    std::vector<uint8_t> triples;
    std::vector<uint32_t> set(setSize);
    for (uint32_t& v : set) v = static_cast<uint32_t>(rng());
    while (triples.size() < length) {
      const uint32_t v = set[rng() % set.size()];
      for (int shift : {16, 8, 0}) triples.push_back(static_cast<uint8_t>(v >> shift));
    }
    triples.resize(length);
    return triples;
  };
  const std::vector<uint8_t> triples = triplesFrom(256, kSuffixBlockMax);
  // A random text over four symbols whose last 25000 bytes copy its first:
  // the copies share thousands of bytes, found from samples at the same
  // places in both whatever the distance.
  std::vector<uint8_t> copiedStart = kelp::test::FewSymbols(rng, kSuffixBlockMax, 4);
  std::copy(copiedStart.begin(), copiedStart.begin() + 25000, copiedStart.end() - 25000);
  // Texts that repeat themselves at length, where the sort by prefixes gives
  // up by its samples or by the work of its rounds.
  std::vector<uint8_t> halves = kelp::test::RandomBytes(rng, 40000);
  std::copy(halves.begin(), halves.begin() + 20000, halves.begin() + 20000);
  std::vector<uint8_t> shifted = kelp::test::FewSymbols(rng, kSuffixBlockMax, 4);
  std::copy(shifted.begin(), shifted.begin() + (kSuffixBlockMax - 33768), shifted.begin() + 33768);
  // Texts that a few byte values fill, the rest rare, which the sort by
  // prefixes keys with codes of varying length: pieces of four symbols
  // among random bytes, words, and four symbols among rare bytes with a
  // rare lowest or a frequent lowest value running up to the end, where
  // keys are padded.
  std::mt19937_64 codeRng(10);
  std::vector<uint8_t> pieces(kSuffixBlockMax);
  for (size_t at = 0; at < pieces.size(); at += 64) {
    const bool few = codeRng() % 5 != 0;
    for (size_t i = at; i < at + 64; ++i) {
      pieces[i] = few ? static_cast<uint8_t>('a' + codeRng() % 4) : static_cast<uint8_t>(codeRng());
    }
  }
  const auto sprinkled = [&](uint8_t low, uint8_t high, uint8_t last) {
    std::vector<uint8_t> v = kelp::test::FewSymbols(codeRng, 20000, 4);
    for (int k = 0; k < 300; ++k) {
      v[codeRng() % v.size()] = static_cast<uint8_t>(low + codeRng() % (high - low + 1));
    }
    for (int k = 0; k < 30; ++k) {
      v[codeRng() % v.size()] = low;
      v[codeRng() % v.size()] = high;
    }
    v.insert(v.end(), 40, last);
    return v;
  };
  // Four symbols ending in a run of xy: a short run makes groups that
  // part one doubling at a time; a long one, groups of thousands, is left
  // to inducing.
  const auto xyRun = [&](size_t run) {
    std::vector<uint8_t> v = kelp::test::FewSymbols(codeRng, kSuffixBlockMax, 4);
    for (size_t i = v.size() - run; i < v.size(); ++i) v[i] = "xy"[i % 2];
    return v;
  };
  // Pieces of 4096 bytes, four symbols at random and xy repeated in turn:
  // the inducing passes change form from one stretch of ranks to the next,
  // on this level and on the names' level below it.
  std::vector<uint8_t> turns;
  for (int k = 0; turns.size() < kSuffixBlockMax; ++k) {
    const std::vector<uint8_t> piece = k % 2 == 0 ? kelp::test::FewSymbols(codeRng, 4096, 4) : Repeat("xy", 2048);
    turns.insert(turns.end(), piece.begin(), piece.end());
  }
  // A six-byte piece planted among random bytes: its positions share a key,
  // a group that doubling sorts when it has 256 members and gives up on
  // with more, however many other keys share a counter with it; and many
  // more copies, which give up before any sorting pass.
  const auto planted6 = [&](int copies) {
    std::vector<uint8_t> v = kelp::test::RandomBytes(codeRng, kSuffixBlockMax);
    const std::vector<uint8_t> six = kelp::test::RandomBytes(codeRng, 6);
    const size_t spacing = v.size() / static_cast<size_t>(copies);
    for (int k = 0; k < copies; ++k) {
      std::copy(six.begin(), six.end(), v.begin() + static_cast<ptrdiff_t>(k * spacing + codeRng() % (spacing - 6)));
    }
    return v;
  };
  // Pieces 'a', a rising run of 5 to 14 letters, a falling tail: LMS
  // substrings of 8 to 18 bytes, many of one length that are equal up to
  // their last few bytes, which naming must tell apart within the first 8
  // bytes, beyond them, and in a last piece of 8 bytes that overlaps them.
  std::vector<uint8_t> rising;
  while (rising.size() < 20000) {
    static const char* const kTails[] = {"z", "y", "zy", "yz", "zz"};
    const size_t run = 5 + codeRng() % 10;
    rising.push_back('a');
    for (size_t k = 0; k < run; ++k) rising.push_back(static_cast<uint8_t>('b' + k));
    for (const char* t = kTails[codeRng() % 5]; *t != 0; ++t) rising.push_back(static_cast<uint8_t>(*t));
  }
  // 700 random bytes repeated: names that repeat themselves at length,
  // level after level, which go to inducing without the sort by prefixes.
  std::vector<uint8_t> repeated = kelp::test::RandomBytes(codeRng, 700);
  while (repeated.size() < 8000) repeated.push_back(repeated[repeated.size() - 700]);
  std::vector<Case> cases = {
      {"rising runs of 5 to 14 letters between falling tails", rising, kEither},
      {"700 random bytes repeated to 8000", repeated, kGivesUp},
      {"a six-byte piece planted 256 times", planted6(256), kKeepsGoing},
      {"a six-byte piece planted 257 times", planted6(257), kGivesUp},
      {"a six-byte piece planted 2000 times", planted6(2000), kGivesUp},
      {"four symbols ending in 300 bytes of xy", xyRun(300), kKeepsGoing},
      {"four symbols ending in 8536 bytes of xy", xyRun(8536), kGivesUp},
      {"pieces of four symbols and of xy in turn", turns, kEither},
      {"four symbols in four of five pieces, random bytes in the rest", pieces, kKeepsGoing},
      {"words", kelp::test::TextLike(codeRng, kSuffixBlockMax), kEither},
      {"a rare lowest byte running up to the end", sprinkled(1, 0xFE, 1), kKeepsGoing},
      {"a frequent lowest byte running up to the end", sprinkled(0x65, 0xFE, 'a'), kKeepsGoing},
      {"65536 bytes over 2", kelp::test::FewSymbols(rng, kSuffixBlockMax, 2), kKeepsGoing},
      {"65536 bytes over 4", kelp::test::FewSymbols(rng, kSuffixBlockMax, 4), kKeepsGoing},
      {"20000 random bytes", kelp::test::RandomBytes(rng, 20000), kKeepsGoing},
      {"runs of the smallest symbol up to the end", tail, kKeepsGoing},
      {"a string planted 24 times", planted, kKeepsGoing},
      {"300-byte pieces copied ten times", copied, kKeepsGoing},
      {"triples drawn from 256", triples, kKeepsGoing},
      {"40000 bytes of triples drawn from 256", triplesFrom(256, 40000), kKeepsGoing},
      {"20000 bytes of triples drawn from 256", triplesFrom(256, 20000), kKeepsGoing},
      {"30000 bytes of triples drawn from 64", triplesFrom(64, 30000), kKeepsGoing},
      {"65536 bytes over 3", kelp::test::FewSymbols(rng, kSuffixBlockMax, 3), kKeepsGoing},
      {"65536 bytes over 5", kelp::test::FewSymbols(rng, kSuffixBlockMax, 5), kKeepsGoing},
      {"65536 bytes over 100", kelp::test::FewSymbols(rng, kSuffixBlockMax, 100), kKeepsGoing},
      {"the first 25000 bytes copied to the end", copiedStart, kGivesUp},
      {"ab x 3000", Repeat("ab", 3000), kGivesUp},
      {"5000 equal bytes", std::vector<uint8_t>(5000, 7), kGivesUp},
      {"random halves", halves, kGivesUp},
      {"4 symbols repeated from 33768", shifted, kGivesUp},
  };
  for (int k = 0; k < 200; ++k) {
    const size_t n = 1 + rng() % 300;
    cases.push_back({std::to_string(n) + " bytes over " + std::to_string(1 + k % 5),
                     kelp::test::FewSymbols(rng, n, 1 + k % 5), kEither});
  }
  for (const Case& c : cases) {
    const bool kept = ExpectEachSortMatches(c.text, c.name);
    if (c.prefixSort != kEither) {
      EXPECT_EQ(kept, c.prefixSort == kKeepsGoing) << c.name;
    }
  }
}

// The types that induced sorting finds 64 positions at a time: lengths on
// either side of whole words (the last word partly filled, position n - 1
// alone in it), runs of one byte that cross words and take their type from
// the byte after them, one or several words away, and texts whose names
// run the same way at the next level.
TEST(SuffixArray, InducingFindsTypesAcrossWordsOfPositions) {
  using kelp::test::Repeat;
  std::mt19937_64 rng(11);
  for (const size_t n : {63, 64, 65, 66, 127, 128, 129, 130, 192, 193}) {
    const std::vector<uint8_t> run(n, 'b');
    std::vector<uint8_t> risingEnd = run, fallingEnd = run, risingStart = run;
    risingEnd.back() = 'c';
    fallingEnd.back() = 'a';
    risingStart.front() = 'a';
    for (const auto& [text, what] : {std::pair{run, "one byte"}, {risingEnd, "a run, then a larger byte"},
                                     {fallingEnd, "a run, then a smaller byte"}, {risingStart, "a smaller byte, then a run"},
                                     {kelp::test::FewSymbols(rng, n, 2), "two symbols"}}) {
      ExpectEachSortMatches(text, std::to_string(n) + " bytes, " + what);
    }
  }
  for (const size_t run : {63, 64, 65, 130, 200}) {
    for (const size_t at : {0, 1, 62, 63, 64, 65}) {
      for (const uint8_t after : {'a', 'c'}) {
        std::vector<uint8_t> s = kelp::test::FewSymbols(rng, at, 3);
        s.insert(s.end(), run, 'b');
        s.push_back(after);
        const std::vector<uint8_t> tail = kelp::test::FewSymbols(rng, 70, 3);
        s.insert(s.end(), tail.begin(), tail.end());
        ExpectEachSortMatches(s, std::to_string(run) + " of b at " + std::to_string(at) + ", then " +
                                     std::string(1, static_cast<char>(after)));
      }
    }
  }
  for (const char* first : {"ab", "aab", "abb"}) {
    for (const char* then : {"ab", "aab", "abb", "abc"}) {
      for (const size_t copies : {100, 150}) {
        std::vector<uint8_t> s = Repeat(first, copies);
        const std::vector<uint8_t> rest = Repeat(then, copies);
        s.insert(s.end(), rest.begin(), rest.end());
        ExpectEachSortMatches(s, std::string(first) + ", then " + then + ", " + std::to_string(copies) + " times each");
      }
    }
  }
}

// Induced sorting names its LMS substrings by sorting keys of their first
// symbols (bytes as they are where more than 128 values occur, else their
// ranks) and comparing runs of equal keys directly: substrings that end
// inside the key, that go on past it once or several times or past what a
// run is compared at once, copies of one, and the last one, which runs into the end of the text and
// sorts before any substring it is a prefix of or that is a prefix of it,
// even where the next symbol of the longer one is the smallest there is.
TEST(SuffixArray, InducingNamesLmsSubstringsOfEveryLength) {
  std::mt19937_64 rng(12);
  const auto bytes = [](std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); };
  const auto join = [](std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> s;
    for (const auto& part : parts) s.insert(s.end(), part.begin(), part.end());
    return s;
  };
  const auto copies = [](const std::vector<uint8_t>& piece, int times) {
    std::vector<uint8_t> s;
    for (int k = 0; k < times; ++k) s.insert(s.end(), piece.begin(), piece.end());
    return s;
  };
  // The last substring (from the last LMS position, 0x10, on) ends 4 or 5
  // symbols in, where another one like it goes on with the smallest symbol
  // and then ends: equal over every symbol of a key of 5 bytes, or of 6
  // ranks.
  const std::vector<uint8_t> last4 = bytes({0x50, 0x10, 0x30, 0x20, 0x18});
  const std::vector<uint8_t> last5 = bytes({0x50, 0x10, 0x30, 0x28, 0x20, 0x18});
  // The same ending 7 or 8 symbols in, among 8 values, whose keys hold 8
  // ranks.
  const std::vector<uint8_t> last7 = bytes({0x50, 0x10, 0x30, 0x30, 0x30, 0x28, 0x20, 0x18});
  const std::vector<uint8_t> last8 = bytes({0x50, 0x10, 0x30, 0x30, 0x30, 0x30, 0x28, 0x20, 0x18});
  const auto goesOn = [&](const std::vector<uint8_t>& last) { return join({last, bytes({0x00, 0x40})}); };
  const std::vector<uint8_t> everyValue = [] {
    std::vector<uint8_t> v(256);
    for (int k = 0; k < 256; ++k) v[k] = static_cast<uint8_t>(k * 7);
    return v;
  }();
  // LMS substrings of 3 to 40 symbols sharing long prefixes: a run rising
  // from 'b' and a falling tail, among few values or among every value.
  const auto risingRuns = [&](bool allValues) {
    std::vector<uint8_t> s = allValues ? everyValue : std::vector<uint8_t>{};
    while (s.size() < 30000) {
      const size_t run = 1 + rng() % 38;
      s.push_back('a');
      for (size_t k = 0; k < run; ++k) s.push_back(static_cast<uint8_t>('b' + k));
      s.push_back(static_cast<uint8_t>('b' + run - 1 - rng() % 2));
      if (allValues && rng() % 4 == 0) s.push_back(static_cast<uint8_t>(0x80 + rng() % 0x80));
    }
    return s;
  };
  // LMS substrings of one length (14) that differ only in their 13th
  // symbol, or not at all, the last one among them.
  const auto lateTails = [&](bool allValues) {
    std::vector<uint8_t> s = allValues ? everyValue : std::vector<uint8_t>{};
    for (int k = 0; k < 2000; ++k) {
      const std::vector<uint8_t> piece = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'};
      s.insert(s.end(), piece.begin(), piece.end());
      s.push_back(static_cast<uint8_t>("kl"[rng() % 2]));
    }
    s.push_back('a');
    return s;
  };
  // Substrings of 203 symbols, a run of 200 b between z and c: one ends in
  // d instead, or each has a c 70 to 76 symbols before the end of its run,
  // past what a run of them is compared at once.
  const auto longRuns = [&](bool oneEndsInD) {
    std::vector<uint8_t> s;
    for (int k = 0; k < 300; ++k) {
      s.push_back('z');
      for (int i = 0; i < 200; ++i) s.push_back(!oneEndsInD && i == 129 - k % 7 ? 'c' : 'b');
      s.push_back(oneEndsInD && k == 150 ? 'd' : 'c');
    }
    return s;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> text;
  } cases[] = {
      {"runs of 200 b, one of them followed by d", longRuns(true)},
      {"runs of 200 b, each with a c some 70 before its end", longRuns(false)},
      {"few values; substrings of one length part late", lateTails(false)},
      {"every value; substrings of one length part late", lateTails(true)},
      {"every value; the last substring of 4 bytes goes on in another", join({everyValue, copies(goesOn(last4), 50), last4})},
      {"every value; the last substring of 5 bytes goes on in another", join({everyValue, copies(goesOn(last5), 50), last5})},
      {"few values; the last substring of 4 bytes goes on in another", join({copies(goesOn(last4), 50), last4})},
      {"few values; the last substring of 5 bytes goes on in another", join({copies(goesOn(last5), 50), last5})},
      {"few values; the last substring is a prefix of others", join({copies(last5, 50), bytes({0x50, 0x10, 0x30})})},
      {"8 values; the last substring of 7 bytes goes on in another", join({copies(goesOn(last7), 50), last7})},
      {"8 values; the last substring of 8 bytes goes on in another", join({copies(goesOn(last8), 50), last8})},
      {"8 values; substrings of 8 and 9 bytes alike up to the last", join({copies(goesOn(last7), 30), copies(goesOn(last8), 30), last8})},
      {"rising runs among few values", risingRuns(false)},
      {"rising runs among every value", risingRuns(true)},
      {"every value, then 65000 random bytes", join({everyValue, kelp::test::RandomBytes(rng, 65000)})},
      {"every value, then 20000 bytes over 3", join({everyValue, kelp::test::FewSymbols(rng, 20000, 3)})},
      {"every value, then a run of 0xFF", join({everyValue, std::vector<uint8_t>(300, 0xFF)})},
  };
  for (const auto& c : cases) ExpectEachSortMatches(c.text, c.name);
}

// The compares of 64 positions with the next that classify the types: the
// plain form (32-bit processors without SSE2) against the one in use, and
// both against single compares, for bytes (above 0x7F too) and names, with
// equal neighbours in both halves of the 64.
TEST(SuffixArray, ComparesOfPositionsWithTheNextAgree) {
  std::mt19937_64 rng(13);
  const auto check = [](const auto* s, const std::string& what) {
    uint64_t below = 0, above = 0, plainBelow = 0, plainAbove = 0;
    kelp::lz77::CompareWithNext64(s, below, above);
    kelp::lz77::CompareWithNext64Plain(s, plainBelow, plainAbove);
    uint64_t wantBelow = 0, wantAbove = 0;
    for (int k = 0; k < 64; ++k) {
      wantBelow |= static_cast<uint64_t>(s[k] < s[k + 1]) << k;
      wantAbove |= static_cast<uint64_t>(s[k] > s[k + 1]) << k;
    }
    EXPECT_EQ(below, wantBelow) << what;
    EXPECT_EQ(above, wantAbove) << what;
    EXPECT_EQ(plainBelow, wantBelow) << what << ", plain";
    EXPECT_EQ(plainAbove, wantAbove) << what << ", plain";
  };
  for (int k = 0; k < 200; ++k) {
    const int spread = 1 + static_cast<int>(rng() % 256);
    std::vector<uint8_t> bytes(65);
    std::vector<int32_t> names(65);
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<uint8_t>(255 - rng() % static_cast<uint64_t>(spread));
      names[i] = static_cast<int32_t>(rng() % static_cast<uint64_t>(spread) * 8000);
    }
    check(bytes.data(), "bytes over " + std::to_string(spread));
    check(names.data(), "names over " + std::to_string(spread));
  }
}

// The sort of a string of names (as induced sorting reduces a text to)
// by pairs and doubling, against a plain sort of its suffixes: where it
// keeps going, the order must be the same; strings that repeat themselves
// at length make it give up.
TEST(SuffixArray, NamesSortedByPrefixMatchPlainSort) {
  std::mt19937_64 rng(9);
  const auto names = [&](size_t m, int32_t alphabet) {
    std::vector<int32_t> s(m);
    for (int32_t& v : s) v = static_cast<int32_t>(rng() % static_cast<uint64_t>(alphabet));
    return s;
  };
  enum Expect { kKeepsGoing, kGivesUp, kEither };
  struct Case {
    std::string name;
    std::vector<int32_t> s;
    int32_t alphabet;
    Expect expect;
  };
  std::vector<int32_t> halves = names(20000, 15000);
  std::copy(halves.begin(), halves.begin() + 10000, halves.begin() + 10000);
  // One pair of names planted among distinct ones: a group of its
  // positions that doubling sorts with 256 members and gives up on with
  // more, or far more, before any sorting pass.
  const auto plantedPair = [&](int copies) {
    std::vector<int32_t> s = names(20000, 20000);
    for (int k = 0; k < copies; ++k) {
      const size_t at = static_cast<size_t>(k) * (s.size() / static_cast<size_t>(copies));
      s[at] = 7;
      s[at + 1] = 11;
    }
    return s;
  };
  // A run of one name among distinct ones: a group of all but its last
  // position, which doubling sorts with 256 members and gives up on with
  // more, found before any sorting pass; the run at the start, inside, or
  // at the end of the string.
  const auto run = [&](size_t length, size_t at) {
    std::vector<int32_t> s(20000);
    std::iota(s.begin(), s.end(), 1);
    std::shuffle(s.begin(), s.end(), rng);
    std::fill(s.begin() + static_cast<ptrdiff_t>(at), s.begin() + static_cast<ptrdiff_t>(at + length), 0);
    return s;
  };
  std::vector<Case> cases = {
      {"a run of 257 at the start", run(257, 0), 20001, kKeepsGoing},
      {"a run of 258 at the start", run(258, 0), 20001, kGivesUp},
      {"a run of 257 inside", run(257, 6401), 20001, kKeepsGoing},
      {"a run of 258 inside", run(258, 6401), 20001, kGivesUp},
      {"a run of 258 inside, across fewer words", run(258, 6400), 20001, kGivesUp},
      {"a run of 258 at the end", run(258, 20000 - 258), 20001, kGivesUp},
      {"a run of 257 at the end", run(257, 20000 - 257), 20001, kKeepsGoing},
      {"one name", {0}, 1, kKeepsGoing},
      {"two equal names", {0, 0}, 1, kKeepsGoing},
      {"the last name a prefix of others", {1, 0, 1, 1, 0, 1}, 2, kKeepsGoing},
      {"21000 names of 21000", names(21000, 21000), 21000, kKeepsGoing},
      {"6000 names of 1500", names(6000, 1500), 1500, kKeepsGoing},
      {"3000 names of 40", names(3000, 40), 40, kKeepsGoing},
      {"a half copied", halves, 15000, kGivesUp},
      {"a pair planted 256 times", plantedPair(256), 20000, kKeepsGoing},
      {"a pair planted 257 times", plantedPair(257), 20000, kGivesUp},
      {"a pair planted 3000 times", plantedPair(3000), 20000, kGivesUp},
  };
  for (int k = 0; k < 300; ++k) {
    const size_t m = 6 + rng() % 200;
    const int32_t alphabet = 1 + k % 6;
    cases.push_back({std::to_string(m) + " names over " + std::to_string(alphabet), names(m, alphabet), alphabet, kEither});
  }
  // The check for such runs alone, at every offset in a step of 64 names.
  for (const size_t length : {257, 258, 321}) {
    for (size_t at = 0; at < 130; ++at) {
      for (const bool atEnd : {false, true}) {
        const std::vector<int32_t> s = run(length, atEnd ? 20000 - length - at : at);
        EXPECT_EQ(kelp::lz77::NamesRunPastPrefixSort(s.data(), 20000), length > 257)
            << "a run of " << length << (atEnd ? " ending " : " at ") << at << (atEnd ? " before the end" : "");
      }
    }
  }
  for (const Case& c : cases) {
    const auto m = static_cast<int32_t>(c.s.size());
    std::vector<int32_t> want(c.s.size());
    std::iota(want.begin(), want.end(), 0);
    std::sort(want.begin(), want.end(), [&](int32_t a, int32_t b) {
      return std::lexicographical_compare(c.s.begin() + a, c.s.end(), c.s.begin() + b, c.s.end());
    });
    std::vector<int32_t> sa(c.s.size(), -1);
    std::vector<int32_t> words(static_cast<size_t>(kelp::lz77::NameSortWords(m)));
    const bool kept = kelp::lz77::SortNamesByPrefix(c.s.data(), m, c.alphabet, sa.data(), words.data());
    if (kept) {
      EXPECT_EQ(sa, want) << c.name;
    }
    if (c.expect != kEither) {
      EXPECT_EQ(kept, c.expect == kKeepsGoing) << c.name;
    }
  }
}

}  // namespace
