// A suffix array of one block of at most 65536 bytes, with the longest
// common prefix of each suffix with the one sorted just before it. The match
// search turns to the tree of its intervals (match_tree.h) when the bucket
// search would take too long: every earlier position sharing k bytes with
// the current one lies in one run of ranks around it.
//
// Built in close to linear time by induced sorting (SA-IS) into memory that the
// caller provides once, so that building allocates nothing.
#ifndef KELP_LZ77_SUFFIX_ARRAY_H
#define KELP_LZ77_SUFFIX_ARRAY_H

#include <cstdint>

#include "sse2_build.h"

namespace kelp::lz77 {

inline constexpr int32_t kSuffixBlockMax = 65536;

// 32-bit words the tables and the construction's scratch take for blocks of
// up to kSuffixBlockMax bytes.
inline constexpr int32_t kSuffixTablesWords = 3 * kSuffixBlockMax + 1 +  // sa, lcp, spare
                                              2 * kSuffixBlockMax + 1024 +  // buckets of all levels
                                              kSuffixBlockMax / 2 + 64;     // the first level's LMS positions

struct SuffixTables {
  int32_t* sa;     // sa[r]: the position whose suffix has rank r
  int32_t* lcp;    // lcp[r]: common prefix of the suffixes at ranks r - 1 and r; lcp[0] = 0
  int32_t* spare;  // n words that the construction leaves for its caller
  int32_t* scratch;
  explicit SuffixTables(int32_t* block)
      : sa(block),
        lcp(block + kSuffixBlockMax),
        spare(block + 2 * kSuffixBlockMax),
        scratch(block + 3 * kSuffixBlockMax + 1) {}
};

// Fills sa and lcp for text[0 .. n - 1], 0 <= n <= kSuffixBlockMax. A
// suffix that is a prefix of another sorts first. spare and scratch are
// left as scratch. Each build of the suffix search (sse2_build.h) has its
// own, and its own sort by inducing.
KELP_LZ77_BUILD_BEGIN
void BuildSuffixTables(const uint8_t* text, int32_t n, const SuffixTables& t);
KELP_LZ77_BUILD_END

// The two sorts behind it. SortSuffixesByPrefix fills sa alone, quickly
// when suffixes part within a few bytes, and gives up (false, sa and the
// other tables overwritten) when they do not; SortSuffixesByInducing fills
// sa for any text in close to linear time. Both use the other tables as
// scratch.
bool SortSuffixesByPrefix(const uint8_t* text, int32_t n, const SuffixTables& t);
KELP_LZ77_BUILD_BEGIN
void SortSuffixesByInducing(const uint8_t* text, int32_t n, const SuffixTables& t);
KELP_LZ77_BUILD_END

// The sort by prefixes for the string of names that induced sorting
// reduces a text to, s[0 .. m - 1] < alphabet <= m <= kSuffixBlockMax: fills
// sa[0 .. m - 1] from pairs of names and doubling, or gives up (false) as
// SortSuffixesByPrefix does. words: NameSortWords(m) of scratch.
bool SortNamesByPrefix(const int32_t* s, int32_t m, int32_t alphabet, int32_t* sa, int32_t* words);
constexpr int32_t NameSortWords(int32_t m) { return 4 * m + 3; }

// Whether s[0 .. m - 1] holds a run of one name longer than a group that
// the sort by prefixes may double (all but the last position of such a run
// share their first two names): that sort gives up on it at once.
bool NamesRunPastPrefixSort(const int32_t* s, int32_t m);

}  // namespace kelp::lz77

#endif  // KELP_LZ77_SUFFIX_ARRAY_H
