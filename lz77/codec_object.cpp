// Lifetime of the codec object: the node pool and the search tables are its
// only allocations, made here once.
#include <kelp/lz77.h>

#include <memory>

#include "suffix_array.h"
#include "triple_tables.h"

CCompressLZ77::CCompressLZ77() {
  auto pool = std::make_unique<PairNode[]>(65536);
  auto triples = std::make_unique<uint16_t[]>(kTripleTablesSize);
  pSuffixTables = new int32_t[kSuffixSearchWords];
  pTripleTables = triples.release();
  pNodePool = pool.release();
}

CCompressLZ77::~CCompressLZ77() {
  delete[] pSuffixTables;
  delete[] pTripleTables;
  delete[] pNodePool;
}
