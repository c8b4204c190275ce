// Compress then Decompress on arbitrary input: the library's stream is the
// literal model's stream byte for byte (so the fast match search agrees with
// the model's whole-chain walk), it never passes dst[len + 5], and whenever
// compression pays the stream decodes back to the input exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <kelp/lz77.h>
#include "tests/lz77/literal_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CCompressLZ77 codec;
  static kelp::test::LiteralLz77 model;
  if (size > static_cast<size_t>(_MAX_WINDOW_SIZE)) return 0;
  const auto len = static_cast<int32_t>(size);
  // Exactly len bytes of input and len + 6 of output on the heap, so that
  // AddressSanitizer sees any access beyond them.
  std::vector<uint8_t> src(data, data + size);
  std::vector<uint8_t> fast(size + 6, 0xA5), slow(size + 6, 0xA5);

  int32_t r = codec.Compress(src.data(), len, fast.data());
  int32_t m = model.Compress(src.data(), len, slow.data());
  if (r != m) std::abort();
  if (r == 0) return 0;
  if (r < 3 || r >= len) std::abort();
  if (std::memcmp(fast.data(), slow.data(), static_cast<size_t>(r)) != 0) std::abort();

  std::vector<uint8_t> stream(fast.begin(), fast.begin() + r);
  std::vector<uint8_t> back(size);
  if (codec.Decompress(back.data(), len, stream.data()) != 1) std::abort();
  if (back != src) std::abort();
  return 0;
}
