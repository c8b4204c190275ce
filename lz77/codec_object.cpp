// Lifetime of the codec object: the node pool and the search tables are its
// only allocations, made here once.
#include <kelp/lz77.h>

#include <new>

#include "match_tree.h"
#include "suffix_array.h"
#include "triple_tables.h"

CCompressLZ77::CCompressLZ77(std::nothrow_t) noexcept
    : pNodePool(new (std::nothrow) PairNode[65536]),
      pTripleTables(new (std::nothrow) uint16_t[kelp::lz77::kTripleTablesSize]),
      pSuffixTables(new (std::nothrow) int32_t[kelp::lz77::kSuffixTablesWords]),
      pMatchTree(new (std::nothrow) kelp::lz77::MatchTree) {
  if (!Ready()) {  // keep no block, so a failed object holds nothing
    delete pMatchTree;
    delete[] pSuffixTables;
    delete[] pTripleTables;
    delete[] pNodePool;
    pMatchTree = nullptr;
    pSuffixTables = nullptr;
    pTripleTables = nullptr;
    pNodePool = nullptr;
  }
}

CCompressLZ77::CCompressLZ77() : CCompressLZ77(std::nothrow) {
  if (!Ready()) throw std::bad_alloc();
}

CCompressLZ77::~CCompressLZ77() {
  delete pMatchTree;
  delete[] pSuffixTables;
  delete[] pTripleTables;
  delete[] pNodePool;
}
