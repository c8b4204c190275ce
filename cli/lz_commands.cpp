// kelp lz compress: at most 65536 bytes to a raw LZ77 stream, reporting the
// input length that the stream does not carry.
// kelp lz decompress: a raw LZ77 stream back to its data. The stream holds
// no length, so the user gives it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/file_io.h"
#include <kelp/lz77.h>

namespace kelp::cli {

namespace {

// The codec object, with a look at how far into the stream a call read.
class StreamDecoder : public CCompressLZ77 {
 public:
  int32_t BytesRead() const { return nBytePos + (nBitPos != 0 ? 1 : 0); }
  int32_t BytesProduced() const { return nWndSize; }
};

struct CompressOptions {
  std::string input;
  std::string output;
  bool force = false;
};

void RunCompress(const CompressOptions& opt) {
  Input in(opt.input);
  std::vector<uint8_t> data;
  try {
    data = in.ReadAll(static_cast<size_t>(_MAX_WINDOW_SIZE));
  } catch (const CommandError& e) {
    if (e.Status() != kExitTooLong) throw;
    throw CommandError("kelp: " + in.Name() + " is longer than " +
                           std::to_string(_MAX_WINDOW_SIZE) +
                           " bytes, the most that one LZ77 stream holds",
                       kExitTooLong);
  }
  // Opened before compressing, so a refused output is reported first and
  // nothing is left behind when the input does not compress.
  Output out(opt.output, opt.force);
  const auto len = static_cast<int32_t>(data.size());
  std::vector<uint8_t> stream(data.size() + 6);
  auto codec = std::make_unique<CCompressLZ77>();
  const int32_t size = codec->Compress(data.data(), len, stream.data());
  if (size <= 0) {
    throw CommandError("kelp: " + in.Name() + " (" + std::to_string(len) +
                           " bytes) does not compress: its stream would not be shorter; nothing written",
                       kExitIncompressible);
  }
  out.Write(stream.data(), static_cast<size_t>(size));
  out.Commit();
  std::fprintf(stderr, "kelp: %d bytes -> %d-byte stream; decompress with --length %d\n", len, size,
               len);
}

void AddCompress(CLI::App& lz, int* status) {
  auto opt = std::make_shared<CompressOptions>();
  CLI::App* cmd = lz.add_subcommand(
      "compress", "Write the raw LZ77 stream of at most 65536 bytes (its length is reported, not stored)");
  cmd->add_option("FILE", opt->input, "The data (default: standard input)");
  cmd->add_option("-o,--output", opt->output, "Output file (default: standard output)");
  cmd->add_flag("--force", opt->force, "Overwrite OUT if it exists");
  cmd->callback([opt, status] {
    RunCompress(*opt);
    *status = kExitOk;
  });
}

struct DecompressOptions {
  int32_t length = 0;
  std::string input;
  std::string output;
  bool force = false;
};

void RunDecompress(const DecompressOptions& opt) {
  Input in(opt.input);
  // No stream for 65536 bytes or fewer is longer than this.
  std::vector<uint8_t> stream =
      in.ReadAll(static_cast<size_t>(Lz77MaxStreamRead(_MAX_WINDOW_SIZE)));
  const size_t streamSize = stream.size();
  Output out(opt.output, opt.force);

  // The decoder reads as far as the tokens lead, at most
  // Lz77MaxStreamRead(length) bytes: zeros past the end of the input keep
  // every read inside this buffer, and a stream cut short shows as a read
  // past its end.
  const auto padded = static_cast<size_t>(Lz77MaxStreamRead(opt.length));
  if (stream.size() < padded) stream.resize(padded, 0);
  std::vector<uint8_t> data(static_cast<size_t>(opt.length));
  auto codec = std::make_unique<StreamDecoder>();
  const int32_t ok = codec->Decompress(data.data(), opt.length, stream.data());
  if (ok == 0) {
    throw CommandError("kelp: " + in.Name() + " is corrupt: a match token breaks the stream's limits after " +
                           std::to_string(codec->BytesProduced()) + " of " +
                           std::to_string(opt.length) + " bytes",
                       kExitCorrupt);
  }
  if (static_cast<size_t>(codec->BytesRead()) > streamSize) {
    throw CommandError("kelp: " + in.Name() + " is corrupt: it ends after " +
                           std::to_string(streamSize) + " bytes, before " +
                           std::to_string(opt.length) + " bytes are described",
                       kExitCorrupt);
  }
  out.Write(data.data(), data.size());
  out.Commit();
}

void AddDecompress(CLI::App& lz, int* status) {
  auto opt = std::make_shared<DecompressOptions>();
  CLI::App* cmd = lz.add_subcommand("decompress", "Write the data that a raw LZ77 stream describes");
  cmd->add_option("--length", opt->length, "Length of the uncompressed data, 0..65536")
      ->required()
      ->check(CLI::Range(0, _MAX_WINDOW_SIZE));
  cmd->add_option("FILE", opt->input, "The stream (default: standard input)");
  cmd->add_option("-o,--output", opt->output, "Output file (default: standard output)");
  cmd->add_flag("--force", opt->force, "Overwrite OUT if it exists");
  cmd->callback([opt, status] {
    RunDecompress(*opt);
    *status = kExitOk;
  });
}

}  // namespace

void AddLzCommands(CLI::App& app, int* status) {
  CLI::App* lz = app.add_subcommand("lz", "One-buffer LZ77 streams (at most 65536 bytes of data)");
  lz->require_subcommand(1);
  AddCompress(*lz, status);
  AddDecompress(*lz, status);
}

}  // namespace kelp::cli
