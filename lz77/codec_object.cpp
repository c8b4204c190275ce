// Lifetime of the codec object: the node pool is its one allocation.
#include "lz77/compress_lz77.h"

CCompressLZ77::CCompressLZ77() : pNodePool(new PairNode[65536]) {}

CCompressLZ77::~CCompressLZ77() { delete[] pNodePool; }
