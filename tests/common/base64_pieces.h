// A Base64 stream as the tests feed it to the codec: the input cut into
// consecutive pieces, one call for each, then the end-of-stream call with
// no input. Plain C++, so that the Windows host programs share it; each
// caller brings its own call (guarded buffers, the DLL's exports, threads).
#ifndef KELP_TESTS_COMMON_BASE64_PIECES_H
#define KELP_TESTS_COMMON_BASE64_PIECES_H

#include <cstddef>
#include <vector>

namespace kelp::test {

// Pieces of `piece` units, the last one shorter, that add up to `total`.
inline std::vector<size_t> EvenSplit(size_t total, size_t piece) {
  std::vector<size_t> pieces;
  for (size_t at = 0; at < total; at += piece) pieces.push_back(total - at < piece ? total - at : piece);
  return pieces;
}

// Piece sizes that add up to `total`: each 1 + next() % longest, the last
// one cut to what is left. `next` is any generator of unsigned numbers.
template <typename Next>
std::vector<size_t> RandomSplit(Next& next, size_t total, size_t longest) {
  std::vector<size_t> pieces;
  while (total != 0) {
    size_t n = 1 + next() % longest;
    if (n > total) n = total;
    pieces.push_back(n);
    total -= n;
  }
  return pieces;
}

// call(src, n) for each piece of `input` in turn, then call(nullptr, 0),
// the end of the stream.
template <typename T, typename Call>
void ForEachCall(const T* input, const std::vector<size_t>& pieces, Call call) {
  size_t at = 0;
  for (size_t n : pieces) {
    call(input + at, n);
    at += n;
  }
  call(static_cast<const T*>(nullptr), size_t{0});
}

}  // namespace kelp::test

#endif  // KELP_TESTS_COMMON_BASE64_PIECES_H
