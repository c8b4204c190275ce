// The two compression exports called from two threads at once: both work
// inside the module's one codec object, so the DLL must make the calls take
// turns. Every result is checked against the same call made alone, first
// with two compressing threads, then with one compressing and one
// decompressing.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host.h"
#include <kelp/kelp32.h>

namespace {

struct Block {
  std::vector<uint8_t> input;
  std::vector<uint8_t> stream;  // what ZRK_Compress gives for it alone
};

// Inputs that compress: text-like runs over a small alphabet with repeats,
// sizes from a few hundred bytes to 16 KiB, different for every seed.
std::vector<uint8_t> MakeInput(uint32_t seed, size_t size) {
  std::vector<uint8_t> v;
  v.reserve(size);
  while (v.size() < size) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t r = seed >> 8;
    if (v.size() > 16 && r % 3 == 0) {
      const size_t from = r % (v.size() - 8);
      const size_t n = 4 + (r >> 12) % 24;
      for (size_t i = 0; i < n && v.size() < size; ++i) v.push_back(v[from + i]);
    } else {
      v.push_back(static_cast<uint8_t>('a' + r % 7));
    }
  }
  return v;
}

struct Worker {
  kelp_compress_fn compress;
  kelp_decompress_fn decompress;
  const std::vector<Block>* blocks;
  bool compresses;  // else decompresses
  int rounds;
  int wrong = 0;    // results that differ from the call made alone
};

DWORD WINAPI Run(LPVOID arg) {
  Worker& w = *static_cast<Worker*>(arg);
  std::vector<uint8_t> out(65536 + 6);
  for (int round = 0; round < w.rounds; ++round) {
    for (const Block& b : *w.blocks) {
      const auto len = static_cast<int32_t>(b.input.size());
      if (w.compresses) {
        // The stream's last byte keeps dst's bits after the last token.
        std::memset(out.data(), 0, b.input.size() + 6);
        const int32_t n = w.compress(b.input.data(), len, out.data());
        w.wrong += n != static_cast<int32_t>(b.stream.size()) ||
                   std::memcmp(out.data(), b.stream.data(), b.stream.size()) != 0;
      } else {
        std::memset(out.data(), 0, b.input.size());
        const int32_t r = w.decompress(out.data(), len, b.stream.data());
        w.wrong += r != 1 || std::memcmp(out.data(), b.input.data(), b.input.size()) != 0;
      }
    }
  }
  return 0;
}

// Two workers at once; true when both ran to the end with every result right.
bool RunPair(Worker& a, Worker& b) {
  HANDLE threads[2] = {CreateThread(nullptr, 0, Run, &a, 0, nullptr),
                       CreateThread(nullptr, 0, Run, &b, 0, nullptr)};
  if (threads[0] == nullptr || threads[1] == nullptr) return false;
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  CloseHandle(threads[0]);
  CloseHandle(threads[1]);
  return a.wrong == 0 && b.wrong == 0;
}

}  // namespace

void RunThreadHostChecks(Host& host) {
  auto compress = reinterpret_cast<kelp_compress_fn>(host.Export("ZRK_Compress", 3));
  auto decompress = reinterpret_cast<kelp_decompress_fn>(host.Export("ZRK_Decompress", 4));
  if (compress == nullptr || decompress == nullptr) return;

  // Two sets of blocks, their streams made one call at a time.
  std::vector<Block> sets[2];
  bool allCompress = true;
  for (int s = 0; s < 2; ++s) {
    for (size_t size : {300, 2000, 7000, 16384}) {
      Block b{MakeInput(static_cast<uint32_t>(size * 7 + s), size), {}};
      std::vector<uint8_t> out(size + 6);
      const int32_t n = compress(b.input.data(), static_cast<int32_t>(size), out.data());
      allCompress &= n > 0;
      b.stream.assign(out.begin(), out.begin() + (n > 0 ? n : 0));
      sets[s].push_back(std::move(b));
    }
  }
  if (!host.Check(allCompress, "ZRK_Compress on the thread checks' blocks", "compresses each"))
    return;

  constexpr int kRounds = 150;
  Worker c0{compress, decompress, &sets[0], true, kRounds};
  Worker c1{compress, decompress, &sets[1], true, kRounds};
  host.Check(RunPair(c0, c1), "ZRK_Compress on two threads at once",
             "gives every stream exactly as alone");
  Worker c{compress, decompress, &sets[0], true, kRounds};
  Worker d{compress, decompress, &sets[1], false, kRounds};
  host.Check(RunPair(c, d), "ZRK_Compress and ZRK_Decompress on two threads at once",
             "give every stream and every block exactly as alone");
}
