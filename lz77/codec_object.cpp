// Lifetime of the codec object: the node pool and the search tables are its
// only allocations, made here once.
#include <kelp/lz77.h>

#include "triple_tables.h"

CCompressLZ77::CCompressLZ77() : pNodePool(new PairNode[65536]) {
  try {
    pTripleTables = new uint16_t[kTripleTablesSize];
  } catch (...) {
    delete[] pNodePool;
    throw;
  }
}

CCompressLZ77::~CCompressLZ77() {
  delete[] pTripleTables;
  delete[] pNodePool;
}
