/* LZ77 codec for one buffer of at most 64 KiB.
 *
 * The stream is a bit string written most significant bit first: literal
 * tokens (flag 0, 8 bits) and match tokens (flag 1, a length code, an
 * absolute window position in CeilLog2(W) bits). It has no header, length or
 * end marker; the caller keeps the uncompressed length.
 *
 * Two ways in, with the same results and the same bytes:
 * - C and C++: the kelp_lz77_* functions over an object the library
 *   allocates;
 * - C++: the class CCompressLZ77 below.
 *
 * An object serves one operation at a time and takes no lock. Threads that
 * compress or decompress in parallel each use their own object (the DLL's
 * exports share the one object g_Codec and take turns on it). */
#ifndef KELP_LZ77_H
#define KELP_LZ77_H

#include <stdint.h>

/* The largest window: the most input one compress takes and the most output
 * one decompress produces. */
#define KELP_LZ77_MAX_WINDOW_SIZE 65536

#include "kelp_base.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A codec object: a CCompressLZ77 on the heap. */
typedef struct kelp_lz77 kelp_lz77;

/* Allocates a codec object (with its tables, about 4.8 MB in all); NULL when
 * memory runs out. Never throws. */
KELP_API kelp_lz77* kelp_lz77_create(void);

/* Frees an object from kelp_lz77_create; NULL is allowed and does nothing. */
KELP_API void kelp_lz77_destroy(kelp_lz77* codec);

/* CCompressLZ77::Compress: -1 for len > 65536 (nothing written), 0 for
 * len <= 0 or when the stream would not be shorter than len, else the
 * stream's size in bytes. dst must have room for kelp_lz77_compress_bound(len)
 * bytes and must not overlap src. */
KELP_API int32_t kelp_lz77_compress(kelp_lz77* codec, const uint8_t* src, int32_t len,
                                    uint8_t* dst);

/* CCompressLZ77::Decompress: writes srclen bytes to dst from the stream at src
 * and returns 1; 0 for srclen > 65536 or a corrupt stream; 1 for srclen <= 0,
 * touching neither buffer. It reads at most kelp_lz77_max_stream_read(srclen)
 * stream bytes, whatever they hold. */
KELP_API int32_t kelp_lz77_decompress(kelp_lz77* codec, uint8_t* dst, int32_t srclen,
                                      const uint8_t* src);

/* The room that kelp_lz77_compress needs at dst: len + 6 for 1 <= len <= 65536,
 * else 0 (nothing is written). */
KELP_API int32_t kelp_lz77_compress_bound(int32_t len);

/* The most stream bytes kelp_lz77_decompress(codec, dst, srclen, src) reads:
 * Lz77MaxStreamRead(srclen). */
KELP_API int32_t kelp_lz77_max_stream_read(int32_t srclen);

#ifdef __cplusplus
} /* extern "C" */

#include <new>

// The largest window, as the C++ code names it.
inline constexpr int32_t _MAX_WINDOW_SIZE = KELP_LZ77_MAX_WINDOW_SIZE;

// The most stream bytes one Decompress(dst, srclen, src) reads, whatever
// the stream holds: every token before the last gives at most 9 bits per
// byte it produces, and the last (or the one that breaks a limit) is at most
// 48 bits. A caller that holds a stream of unknown validity can pad it with
// zeros up to this size. 0 when Decompress reads nothing (srclen <= 0 or
// srclen > 65536).
constexpr int32_t Lz77MaxStreamRead(int32_t srclen) {
  return srclen <= 0 || srclen > _MAX_WINDOW_SIZE ? 0 : (9 * (srclen - 1) + 48 + 7) / 8;
}

namespace kelp::lz77 {
struct MatchTree;
}

// One node of the pair index: three 16-bit fields, 6 bytes.
struct PairNode {
  uint16_t wFirst;  // position of the pair (of a run's first pair)
  uint16_t wLast;   // run nodes only: position of the run's last pair so far
  uint16_t wNext;   // next older node of the same pair, 0 ends the chain
};
static_assert(sizeof(PairNode) == 6);

// The abstract codec: virtual slots are the destructor, Compress, Decompress.
class KELP_API CCompress {
 public:
  virtual ~CCompress() = default;
  virtual int32_t Compress(const uint8_t* src, int32_t len, uint8_t* dst) = 0;
  virtual int32_t Decompress(uint8_t* dst, int32_t srclen, const uint8_t* src) = 0;
};

// The object itself holds over 128 KiB (the pair heads live inside it) and
// allocates about 4.7 MB more: give it static storage or put
// it on the heap (new, std::make_unique), never on a thread's stack.
//
// Members are protected so that a derived class may look at the window and
// the bit cursor after a call.
class KELP_API CCompressLZ77 : public CCompress {
 public:
  // Allocates the node pool and the search tables; throws std::bad_alloc
  // when it cannot, leaving nothing allocated.
  CCompressLZ77();
  // The same without exceptions: when any of its blocks cannot be had, none
  // is kept and Ready() is false. Such an object may only be destroyed.
  explicit CCompressLZ77(std::nothrow_t) noexcept;
  bool Ready() const {
    return pNodePool != nullptr && pTripleTables != nullptr && pSuffixTables != nullptr &&
           pMatchTree != nullptr;
  }
  ~CCompressLZ77() override;
  CCompressLZ77(const CCompressLZ77&) = delete;
  CCompressLZ77& operator=(const CCompressLZ77&) = delete;

  // Returns -1 for len > 65536 (nothing written), 0 for len <= 0 or when the
  // stream would not be shorter than len, else the stream's size in bytes.
  // dst must have room for len + 6 bytes and must not overlap src.
  int32_t Compress(const uint8_t* src, int32_t len, uint8_t* dst) override;

  // Writes srclen bytes to dst from the stream at src and returns 1. Returns
  // 0 for srclen > 65536 and 1 for srclen <= 0, touching neither buffer.
  //
  // The stream's size is not passed: it is read as the tokens need it, and
  // no byte is read beyond the last one that holds a bit of the tokens
  // decoded (at most Lz77MaxStreamRead(srclen) bytes in all, even for
  // a corrupt stream). A cut-short stream cannot be detected.
  //
  // Corrupt streams: a match token that has no byte before it, whose source
  // starts at or past the bytes produced so far, or that would run past
  // srclen (a length prefix of 16 or more one-bits included) ends the call
  // with 0. The token itself writes nothing: dst holds the bytes that the
  // tokens before it produced, and every other byte of dst keeps its value.
  // Nothing outside dst[0 .. srclen-1] and the stream is ever read or
  // written. On return, nWndSize is the number of bytes produced and the bit
  // cursor is just after the last bit read.
  int32_t Decompress(uint8_t* dst, int32_t srclen, const uint8_t* src) override;

  // Integer logarithms: -1 for n <= 0.
  static int32_t CeilLog2(int32_t n);
  static int32_t FloorLog2(int32_t n);

  // Bit packing, most significant bit first; bit 0 of a byte is 0x80.
  static void MoveBitPos(int32_t& nByte, int32_t& nBit, int32_t nBits);
  static bool TestBit(uint8_t value, int32_t nBit);
  static void SwapByteOrder(uint32_t& word);
  static void CopyBitsInByte(uint8_t* pDst, int32_t nDstBit, const uint8_t* pSrc, int32_t nSrcBit,
                             int32_t nBits);
  static void CopyBits(uint8_t* pDst, int32_t nDstBit, const uint8_t* pSrc, int32_t nSrcBit,
                       int32_t nBits);

  // Writes one field at the bit cursor: the low nBits bits of nValue, or,
  // when bLengthCode is not 0, nValue as a match length in the length code.
  void PutCode(uint8_t* pDst, uint32_t nValue, int32_t nBits, int32_t bLengthCode);

 protected:
  // The pair index: steps of Compress, which calls ResetIndex, then
  // BuildIndex over its whole input (pWndBase set), then FindMatch and
  // InsertPairs token by token. FindMatch and InsertPairs are valid only
  // after BuildIndex, so they are not for outside callers.
  void ResetIndex();
  void BuildIndex(int32_t srclen);
  void InsertPairs(int32_t nCount);
  int32_t FindMatch(const uint8_t* src, int32_t srclen, int32_t nSeekStart, int32_t* nMatchPos,
                    int32_t* nMatchLen);
  int32_t MatchLength(const uint8_t* src, int32_t srclen, int32_t nSeekStart, int32_t offset);
  // FindMatch past its pair: the match at nSeekStart given that the pair's
  // newest node in the window is at pairPos; returns its length and stores
  // its position. Compress, which finds that node for every position in
  // BuildIndex rather than in the chains, calls it directly.
  int32_t FindLonger(const uint8_t* src, int32_t srclen, int32_t nSeekStart, int32_t pairPos,
                     int32_t* nMatchPos);

  // The two searches behind FindMatch, which give the same result: the
  // bucket search, fast while buckets stay short, and the search in the
  // tree of the block's suffix array, whose work per search stays small
  // however the block is made.
  // Each improves on the pair's newest node, (bestLen, bestPos) = (2, its
  // position). FindMatch moves a block from the first to the second once
  // the bucket search has spent about what the move costs.
  // SearchBuckets returns false, its result unusable, when it runs out of
  // the work it may spend.
  bool SearchBuckets(const uint8_t* src, int32_t srclen, int32_t nSeekStart, int32_t& bestLen,
                     int32_t& bestPos);
  void SearchSuffixArray(int32_t nSeekStart, int32_t& bestLen, int32_t& bestPos);
  uint32_t BucketAllowance(int32_t nSeekStart) const;
  // The bucket search's steps: one walk of the nodes from `newest` down to
  // `floor` of `positions`; the walk of the current position's deep bucket
  // (deep_tables.h), which returns false as SearchBuckets does; that walk
  // first, once the work reaches nDeepWatch; and the choice there whether
  // the block takes the deep tables from this search on.
  bool WalkNodes(const uint8_t* src, int32_t srclen, int32_t nSeekStart, const uint16_t* positions,
                 uint32_t newest, uint32_t floor, int32_t& bestLen, int32_t& bestPos);
  bool SearchDeepBucket(const uint8_t* src, int32_t srclen, int32_t nSeekStart, int32_t& bestLen,
                        int32_t& bestPos);
  int32_t SearchDeepFirst(const uint8_t* src, int32_t srclen, int32_t nSeekStart, int32_t& bestLen,
                          int32_t& bestPos);
  void ConsiderDeepTables(int32_t srclen, int32_t nSeekStart);
  // Builds the suffix array of the block and keeps the candidates in it.
  void SortCandidates(int32_t srclen);

  const uint8_t* pWndBase = nullptr;  // first byte of the window
  int32_t nWndSize = 0;               // bytes in the window
  uint16_t wPairHead[65536];          // newest node of each pair key, 0 for none
  PairNode* pNodePool;                // 65536 nodes, owned
  uint32_t nNodeCount = 0;            // next free node
  int32_t nBytePos = 0;               // bit cursor: byte
  int32_t nBitPos = 0;                // bit cursor: bit, 0 = most significant
  // The search's own tables, one block allocated with the pool: node
  // positions grouped by a hash of their first three bytes (see
  // pair_index.cpp).
  uint16_t* pTripleTables;
  // The suffix array of the block and its prefix lengths (see
  // suffix_array.h), and the tree of its intervals that the search walks
  // (see match_tree.h), built only when a block moves to that search.
  int32_t* pSuffixTables;
  kelp::lz77::MatchTree* pMatchTree;
  bool bSuffixSearch = false;    // this block searches the suffix array
  bool bDeepSearch = false;      // this block's bucket search walks the deep tables first
  int32_t nDeepBytes = 0;        // the length of the deep keys the block took
  // The work at which a search next asks whether to take the deep tables:
  // 0 at a block's start, so that its first search asks and sets the level
  // the work must reach, and once they are taken (every search walks them);
  // UINT32_MAX once they would not pay.
  uint32_t nDeepWatch = 0;
  uint32_t nBucketWork = 0;      // work the bucket search has spent on this block
  // Where the block moves to the suffix search: kSwitchByWork lets the
  // work decide; a position forces the move at the first search at or after
  // it (0: the whole block; past the input: never). Tests set it to run
  // each search alone and a move at any point.
  static constexpr int32_t kSwitchByWork = -1;
  int32_t nSwitchAt = kSwitchByWork;
  // Where the bucket search takes the deep tables, in the same way:
  // kDeepByWork lets the work decide, a position forces them (with keys of
  // nDeepAtBytes, whatever they hold) from the first search at or after it.
  static constexpr int32_t kDeepByWork = -1;
  int32_t nDeepAt = kDeepByWork;
  int32_t nDeepAtBytes = 6;  // the length of key that a forced take uses
};

#endif  // __cplusplus

#endif  /* KELP_LZ77_H */
