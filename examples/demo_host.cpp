// A Windows host program that uses kelp32.dll on one file and says what
// each codec did. Run it under Wine: wine kelp_demo_host.exe FILE
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <kelp/kelp32.h>

namespace {

// Reads in pieces of 4096 bytes until fread returns 0. A path that cannot be opened gives an empty
// vector, the same result as an empty file.
std::vector<uint8_t> ReadFile(const char* path) {
  std::vector<uint8_t> data;
  if (std::FILE* f = std::fopen(path, "rb")) {
    uint8_t piece[4096];
    while (size_t n = std::fread(piece, 1, sizeof piece, f)) data.insert(data.end(), piece, piece + n);
    std::fclose(f);
  }
  return data;
}

// Runs the data through encoder and decoder and compares the result with the input. If either
// export is not found it returns without printing, so missing base64 lines mean a failed lookup.
void DemoBase64(HMODULE dll, const std::vector<uint8_t>& data) {
  // Through void (*)(), the generic function pointer, as FARPROC's own type
  // says nothing of the arguments.
  auto encode = reinterpret_cast<kelp_export_fn>(GetProcAddress(dll, "ZRK_Encode64"));
  auto decode = reinterpret_cast<kelp_export_fn>(GetProcAddress(dll, "ZRK_Decode64"));
  if (encode == nullptr || decode == nullptr) return;

  Base64EncodeState es{};
  // Base64 makes 4 characters of 3 bytes: 300 bytes need 400, and the 606 reserved here leave 206
  // for line breaks and the ending.
  std::vector<char> text(2 * data.size() + 6);
  int32_t n = kelp_encode64_at(encode, &es, data.data(), static_cast<int32_t>(data.size()), text.data());
  // The closing call has no input but the same state, and writes directly behind the characters
  // already there; n then covers both calls.
  n += kelp_encode64_at(encode, &es, nullptr, 0, text.data() + n);

  Base64DecodeState ds{};
  std::vector<uint8_t> back(data.size() + 3);
  int32_t errors = 0, endErrors = 0;
  int32_t m = kelp_decode64_at(decode, &ds, text.data(), n, back.data(), &errors);
  kelp_decode64_at(decode, &ds, nullptr, 0, back.data() + m, &endErrors);
  // The length is compared first because back is 3 bytes longer than data and std::equal looks
  // only at the first data.size() bytes.
  bool same = m == static_cast<int32_t>(data.size()) &&
              std::equal(data.begin(), data.end(), back.begin());

  // Ends as the index of the first carriage return, or as n if there is none. It is the precision
  // of %.*s below, so the text needs no terminating zero.
  int firstLine = 0;
  while (firstLine < n && text[firstLine] != '\r') ++firstLine;
  std::printf("base64: %zu bytes -> %d characters; first line: %.*s\n", data.size(), n, firstLine,
              text.data());
  std::printf("base64: decoded back to %d bytes, %d errors, %s\n", m, ds.nErrorTotal,
              same ? "identical to the input" : "DIFFERENT from the input");
}

// Compresses the data as one stream, then restores it. The decompressor is given the original
// length and not the stream's size, so the caller has to keep len beside the stream.
void DemoLz77(HMODULE dll, const std::vector<uint8_t>& data) {
  auto compress = reinterpret_cast<kelp_compress_fn>(
      reinterpret_cast<kelp_export_fn>(GetProcAddress(dll, "ZRK_Compress")));
  auto decompress = reinterpret_cast<kelp_decompress_fn>(
      reinterpret_cast<kelp_export_fn>(GetProcAddress(dll, "ZRK_Decompress")));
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
  // The percentage is cut to a whole number: 333 bytes from 1000 print as 33%. With len at most
  // 65536 the product stays far inside 32 bits.
  std::printf("lz77: %d bytes -> %d-byte stream (%d%%); the host keeps the length %d\n", len, size,
              100 * size / len, len);
  std::printf("lz77: decompressed back to %d bytes, %s\n", len,
              ok == 1 && back == data ? "identical to the input" : "DIFFERENT from the input");
}

// Two upper-case digits per byte with no separator, so 0x0A prints as 0A.
void PrintHex(const char* label, const uint8_t* p, size_t n) {
  std::printf("%s", label);
  for (size_t i = 0; i < n; ++i) std::printf("%02X", p[i]);
  std::printf("\n");
}

// DES on the first 8 bytes of the sample under the key 13 34 57 79 9B BC DF
// F1; scripts/demo.sh has the native tool encrypt the same block.
void DemoDes(HMODULE dll, const std::vector<uint8_t>& data) {
  // Through void (*)(), the generic function pointer, to the export's type.
  auto proc = [dll](const char* name) {
    return reinterpret_cast<void (*)()>(GetProcAddress(dll, name));
  };
  auto setKey = reinterpret_cast<kelp_des_key_fn>(proc("ZRK_Des_ky"));
  auto encrypt = reinterpret_cast<kelp_des_block_fn>(proc("ZRK_Des_ec"));
  auto decrypt = reinterpret_cast<kelp_des_block_fn>(proc("ZRK_Des_dc"));
  // The size test has to come before the copy below, which reads 8 bytes whatever the file's
  // length.
  if (setKey == nullptr || encrypt == nullptr || decrypt == nullptr || data.size() < 8) return;

  const DesBlock key = {{0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1}};
  DesBlock plain;
  std::copy(data.begin(), data.begin() + 8, plain.chBytes);
  DesKeySchedule schedule;
  // Fills the schedule, which is uninitialised until here, so it must precede both block calls.
  // One setup serves both directions: DesEncryptBlock starts at round key index 0, DesDecryptBlock
  // at 15.
  setKey(key, &schedule);
  DesBlock cipher, back;
  encrypt(plain, &cipher, &schedule);
  decrypt(cipher, &back, &schedule);
  PrintHex("des: key        ", key.chBytes, 8);
  PrintHex("des: plaintext  ", plain.chBytes, 8);
  PrintHex("des: ciphertext ", cipher.chBytes, 8);
  PrintHex("des: decrypted  ", back.chBytes, 8);
  std::printf("des: decrypted block %s\n",
              std::equal(plain.chBytes, plain.chBytes + 8, back.chBytes) ? "is the plaintext"
                                                                           : "DIFFERS");
}

}  // namespace

// Returns 2 without a file argument, 1 if the DLL does not load, and 0 otherwise; a failed
// comparison shows only in the printed text.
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
  DemoDes(dll, data);
  // Comes last because pointers from GetProcAddress are valid only while the DLL is loaded; each
  // demo looks up its own and keeps none.
  FreeLibrary(dll);
  return 0;
}
