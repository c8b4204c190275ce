/*
 * Prints the failed condition, then aborts the process.
 */
#include "lz77_assert.h"

#include <cstdio>
#include <cstdlib>

namespace kelp::lz77 {

void AssertFailed(const char* condition) {
  std::fprintf(stderr, "Lz77: assertion failed: %s\n", condition);
  // abort need not flush open streams.
  std::fflush(stderr);
  std::abort();
}

}  // namespace kelp::lz77
