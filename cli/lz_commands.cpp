// kelp lz compress: at most 65536 bytes to a raw LZ77 stream, reporting the
// input length that the stream does not carry.
// kelp lz decompress: a raw LZ77 stream back to its data. The stream holds
// no length, so the user gives it, and the tool checks that the stream and
// the length fit each other.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/exit_status.h"
#include "cli/file_io.h"
#include "cli/text.h"
#include "cli/usage.h"
#include <kelp/lz77.h>

namespace kelp::cli {

namespace {

// The longest stream that any data of at most 65536 bytes can need.
constexpr int32_t kLongestStream = Lz77MaxStreamRead(_MAX_WINDOW_SIZE);

// The codec object, with a look at how far into the stream a call read.
class StreamDecoder : public CCompressLZ77 {
 public:
  // The bytes that hold a bit the call read.
  int32_t BytesRead() const { return nBytePos + (nBitPos != 0 ? 1 : 0); }
  int32_t BytesProduced() const { return nWndSize; }
};

struct CompressOptions {
  std::string input;
  OutputOptions output;
  bool quiet = false;
};

void RunCompress(const CompressOptions& opt) {
  Input in(opt.input);
  // Opened before reading, so a refused output is reported first, and
  // nothing is left behind when the input does not compress.
  Output out(opt.output.path, opt.output.force);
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
  const auto len = static_cast<int32_t>(data.size());
  std::vector<uint8_t> stream(data.size() + 6);
  auto codec = std::make_unique<CCompressLZ77>();
  const int32_t size = codec->Compress(data.data(), len, stream.data());
  if (size <= 0) {
    throw CommandError("kelp: " + in.Name() + " (" + Count(len, "byte") +
                           ") does not compress: its stream would not be shorter; nothing written",
                       kExitIncompressible);
  }
  out.Write(stream.data(), static_cast<size_t>(size));
  out.Commit();
  if (!opt.quiet) {
    std::fprintf(stderr, "kelp: %d bytes -> %d-byte stream; decompress with --length %d\n", len, size,
                 len);
  }
}

void AddCompress(CLI::App& lz, int* status) {
  auto opt = std::make_shared<CompressOptions>();
  CLI::App* cmd = lz.add_subcommand(
      "compress", "Write the raw LZ77 stream of at most 65536 bytes (its length is reported, not stored)");
  cmd->add_option("FILE", opt->input, "The data; standard input when absent or -")->type_name("");
  AddOutputOptions(cmd, &opt->output);
  cmd->add_flag("-q,--quiet", opt->quiet, "Do not report the input length");
  cmd->callback([opt, status] {
    RunCompress(*opt);
    *status = kExitOk;
  });
}

struct DecompressOptions {
  std::string length;
  std::string input;
  OutputOptions output;
  bool allowTrailing = false;
};

int32_t ParseLength(const DecompressOptions& opt, bool given) {
  if (!given) {
    throw UsageError(
        "--length N is needed: a raw stream does not carry its data's length (lz compress "
        "reports it)");
  }
  std::optional<long> n = ParseDecimal(opt.length, _MAX_WINDOW_SIZE);
  if (!n) {
    throw UsageError("--length takes a whole number of bytes from 0 to 65536, not " +
                     Quoted(opt.length));
  }
  return static_cast<int32_t>(*n);
}

// The stream, or with --allow-trailing its first `wanted` bytes (the rest
// is read and dropped, so a writer into a pipe is not cut off).
std::vector<uint8_t> ReadStream(Input& in, bool allowTrailing, size_t wanted) {
  if (allowTrailing) {
    std::vector<uint8_t> stream;
    std::vector<uint8_t> piece(1 << 16);
    while (size_t n = in.Read(piece.data(), piece.size())) {
      const size_t take = std::min(n, wanted - std::min(wanted, stream.size()));
      stream.insert(stream.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return stream;
  }
  try {
    return in.ReadAll(static_cast<size_t>(kLongestStream));
  } catch (const CommandError& e) {
    if (e.Status() != kExitTooLong) throw;
    throw CommandError("kelp: " + in.Name() + " is longer than " + std::to_string(kLongestStream) +
                           " bytes, the longest stream that 65536 bytes of data (the most a "
                           "stream holds) can need",
                       kExitTooLong);
  }
}

[[noreturn]] void Disagree(const std::string& name, int32_t length, const std::string& detail) {
  throw CommandError("kelp: " + name + " and --length " + std::to_string(length) + " disagree: " + detail,
                     kExitCorrupt);
}

void RunDecompress(const DecompressOptions& opt, bool lengthGiven) {
  const int32_t length = ParseLength(opt, lengthGiven);
  Input in(opt.input);
  Output out(opt.output.path, opt.output.force);
  const size_t needed = static_cast<size_t>(Lz77MaxStreamRead(length));
  std::vector<uint8_t> stream = ReadStream(in, opt.allowTrailing, needed);
  const size_t streamSize = stream.size();

  // The decoder reads as far as the tokens lead, at most `needed` bytes:
  // zeros past the end of the input keep every read inside this buffer, and
  // a stream cut short shows as a read past its end.
  stream.resize(static_cast<size_t>(kLongestStream), 0);
  std::vector<uint8_t> data(static_cast<size_t>(length));
  auto codec = std::make_unique<StreamDecoder>();
  const int32_t ok = codec->Decompress(data.data(), length, stream.data());
  const auto used = static_cast<size_t>(codec->BytesRead());
  const std::string ends = "the stream ends after " + Count(static_cast<long long>(streamSize), "byte") +
                           ", before " + Count(length, "byte") +
                           " are described; the length is likely too long, or the stream is cut short";
  if (used > streamSize) Disagree(in.Name(), length, ends);
  if (ok == 0) {
    const int32_t produced = codec->BytesProduced();
    // A match that only the length cuts off reads on with a longer one.
    std::vector<uint8_t> longest(static_cast<size_t>(_MAX_WINDOW_SIZE));
    auto probe = std::make_unique<StreamDecoder>();
    probe->Decompress(longest.data(), _MAX_WINDOW_SIZE, stream.data());
    if (probe->BytesProduced() > produced) {
      Disagree(in.Name(), length,
               "a match token that starts at byte " + std::to_string(produced) +
                   " of the data runs past the length; the length is likely too short");
    }
    throw CommandError("kelp: " + in.Name() + " is corrupt: a match token breaks the stream's limits after " +
                           std::to_string(produced) + " of " + Count(length, "byte"),
                       kExitCorrupt);
  }
  if (used < streamSize && !opt.allowTrailing) {
    const bool zeros = std::all_of(stream.begin() + static_cast<std::ptrdiff_t>(used),
                                   stream.begin() + static_cast<std::ptrdiff_t>(streamSize),
                                   [](uint8_t b) { return b == 0; });
    const long long after = static_cast<long long>(streamSize - used);
    Disagree(in.Name(), length,
             "the stream holds " + Count(after, "byte") + " after the tokens of " +
                 Count(length, "byte") + "; the length is likely too short" +
                 (zeros ? ", or the stream is padded with zeros (--allow-trailing accepts that)"
                        : " (--allow-trailing accepts bytes after the tokens)"));
  }
  out.Write(data.data(), data.size());
  out.Commit();
}

void AddDecompress(CLI::App& lz, int* status) {
  auto opt = std::make_shared<DecompressOptions>();
  CLI::App* cmd = lz.add_subcommand(
      "decompress", "Write the data that a raw LZ77 stream describes (also: kelp lz -d)");
  CLI::Option* length = cmd->add_option(
      "--length", opt->length,
      "Length of the data in bytes, a decimal number from 0 to 65536 (the stream does not carry it)")
      ->type_name("N");
  cmd->add_option("FILE", opt->input, "The stream; standard input when absent or -")->type_name("");
  AddOutputOptions(cmd, &opt->output);
  cmd->add_flag("--allow-trailing", opt->allowTrailing,
                "Accept bytes after the last token, for stores that pad their streams");
  cmd->callback([opt, status, length] {
    RunDecompress(*opt, length->count() > 0);
    *status = kExitOk;
  });
}

}  // namespace

void AddLzCommands(CLI::App& app, int* status) {
  CLI::App* lz = app.add_subcommand("lz", "One-buffer LZ77 streams (at most 65536 bytes of data)");
  lz->require_subcommand(1);
  lz->footer(
      "A raw stream carries no length: kelp lz compress reports the input's length on standard\n"
      "error, and kelp lz decompress needs it back as --length. A stream with bytes after the\n"
      "tokens that the length needs, or whose tokens need bytes past its end, does not fit the\n"
      "length (status 3). No stream for 65536 bytes is longer than 73733 bytes (9 bits a byte).\n"
      "\n"
      "Examples:\n"
      "  kelp lz compress notes.txt -o notes.lz\n"
      "  kelp lz -d --length 5120 notes.lz -o notes.txt");
  AddCompress(*lz, status);
  AddDecompress(*lz, status);
}

}  // namespace kelp::cli
