// A Windows host program that uses kelp32.dll on one file and says what
// each codec did. Run it under Wine: wine kelp_demo_host.exe FILE
#include <windows.h>

#include <cstdio>
#include <vector>

#include "interface/kelp32.h"

namespace {

std::vector<uint8_t> ReadFile(const char* path) {
  std::vector<uint8_t> data;
  if (std::FILE* f = std::fopen(path, "rb")) {
    uint8_t piece[4096];
    while (size_t n = std::fread(piece, 1, sizeof piece, f)) data.insert(data.end(), piece, piece + n);
    std::fclose(f);
  }
  return data;
}

void DemoBase64(HMODULE dll, const std::vector<uint8_t>& data) {
  const void* encode = reinterpret_cast<const void*>(GetProcAddress(dll, "ZRK_Encode64"));
  const void* decode = reinterpret_cast<const void*>(GetProcAddress(dll, "ZRK_Decode64"));
  if (encode == nullptr || decode == nullptr) return;

  Base64EncodeState es{};
  std::vector<char> text(2 * data.size() + 6);
  int32_t n = Kelp32Encode64(encode, &es, data.data(), static_cast<int32_t>(data.size()), text.data());
  n += Kelp32Encode64(encode, &es, nullptr, 0, text.data() + n);

  Base64DecodeState ds{};
  std::vector<uint8_t> back(data.size() + 3);
  int32_t errors = 0, endErrors = 0;
  int32_t m = Kelp32Decode64(decode, &ds, text.data(), n, back.data(), &errors);
  Kelp32Decode64(decode, &ds, nullptr, 0, back.data() + m, &endErrors);
  bool same = m == static_cast<int32_t>(data.size()) &&
              std::equal(data.begin(), data.end(), back.begin());

  int firstLine = 0;
  while (firstLine < n && text[firstLine] != '\r') ++firstLine;
  std::printf("base64: %zu bytes -> %d characters; first line: %.*s\n", data.size(), n, firstLine,
              text.data());
  std::printf("base64: decoded back to %d bytes, %d errors, %s\n", m, ds.nErrorTotal,
              same ? "identical to the input" : "DIFFERENT from the input");
}

void DemoLz77(HMODULE dll, const std::vector<uint8_t>& data) {
  // Through void*, as FARPROC's own type says nothing of the arguments.
  auto compress = reinterpret_cast<ZRK_CompressFn>(
      reinterpret_cast<void*>(GetProcAddress(dll, "ZRK_Compress")));
  auto decompress = reinterpret_cast<ZRK_DecompressFn>(
      reinterpret_cast<void*>(GetProcAddress(dll, "ZRK_Decompress")));
  if (compress == nullptr || decompress == nullptr) return;
  const auto len = static_cast<int32_t>(data.size());
  if (len > 65536) {
    std::printf("lz77: %d bytes is more than one stream holds (65536)\n", len);
    return;
  }
  std::vector<uint8_t> stream(data.size() + 6);
  const int32_t size = compress(data.data(), len, stream.data());
  if (size <= 0) {
    std::printf("lz77: %d bytes do not compress (ZRK_Compress returned %d)\n", len, size);
    return;
  }
  std::vector<uint8_t> back(data.size());
  const int32_t ok = decompress(back.data(), len, stream.data());
  std::printf("lz77: %d bytes -> %d-byte stream (%d%%); the host keeps the length %d\n", len, size,
              100 * size / len, len);
  std::printf("lz77: decompressed back to %d bytes, %s\n", len,
              ok == 1 && back == data ? "identical to the input" : "DIFFERENT from the input");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kelp_demo_host FILE\n");
    return 2;
  }
  std::vector<uint8_t> data = ReadFile(argv[1]);
  HMODULE dll = LoadLibraryA("kelp32.dll");
  if (dll == nullptr) {
    std::fprintf(stderr, "kelp_demo_host: cannot load kelp32.dll\n");
    return 1;
  }
  std::printf("kelp32.dll loaded; %s: %zu bytes\n", argv[1], data.size());
  DemoBase64(dll, data);
  DemoLz77(dll, data);
  FreeLibrary(dll);
  return 0;
}
