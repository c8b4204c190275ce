// The C functions of kelp/lz77.h: a kelp_lz77 is a CCompressLZ77 on the heap,
// and each call forwards to it. No exception crosses into C: the object is
// built without exceptions and given up when its tables cannot be had.
#include <new>

#include <kelp/lz77.h>

struct kelp_lz77 {
  CCompressLZ77 codec{std::nothrow};
};

extern "C" {

kelp_lz77* kelp_lz77_create(void) {
  kelp_lz77* codec = new (std::nothrow) kelp_lz77;
  if (codec != nullptr && !codec->codec.Ready()) {
    delete codec;
    return nullptr;
  }
  return codec;
}

void kelp_lz77_destroy(kelp_lz77* codec) { delete codec; }

int32_t kelp_lz77_compress(kelp_lz77* codec, const uint8_t* src, int32_t len, uint8_t* dst) {
  return codec->codec.Compress(src, len, dst);
}

int32_t kelp_lz77_decompress(kelp_lz77* codec, uint8_t* dst, int32_t srclen, const uint8_t* src) {
  return codec->codec.Decompress(dst, srclen, src);
}

int32_t kelp_lz77_compress_bound(int32_t len) {
  return len <= 0 || len > _MAX_WINDOW_SIZE ? 0 : len + 6;
}

int32_t kelp_lz77_max_stream_read(int32_t srclen) { return Lz77MaxStreamRead(srclen); }

}  // extern "C"
