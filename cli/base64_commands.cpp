// kelp base64 encode|decode: the streaming codec over files or standard
// streams, read in pieces so that memory stays constant for any input.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <kelp/base64.h>
#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/exit_status.h"
#include "cli/file_io.h"

namespace kelp::cli {
namespace {

constexpr size_t kPiece = 1 << 16;

struct Base64Options {
  std::string input;
  OutputOptions output;
  bool quiet = false;
};

void Encode(const Base64Options& opt) {
  Input in(opt.input);
  Output out(opt.output.path, opt.output.force);
  std::vector<uint8_t> bytes(kPiece);
  std::vector<char> text(2 * kPiece + 6);  // the encoder's bound for one call
  Base64EncodeState state{};
  while (size_t n = in.Read(bytes.data(), bytes.size())) {
    int32_t written = Base64Encode(bytes.data(), static_cast<int32_t>(n), text.data(), &state);
    out.Write(text.data(), static_cast<size_t>(written));
  }
  int32_t written = Base64Encode(bytes.data(), 0, text.data(), &state);
  out.Write(text.data(), static_cast<size_t>(written));
  out.Commit();
}

// Returns kExitDataErrors when the text had faults; what could be decoded
// is written either way.
int Decode(const Base64Options& opt) {
  Input in(opt.input);
  Output out(opt.output.path, opt.output.force);
  std::vector<char> text(kPiece);
  std::vector<uint8_t> bytes((3 * kPiece + 3) / 4);  // the decoder's bound for one call
  Base64DecodeState state{};
  // The tool's own total: the record's nErrorTotal stops at INT32_MAX. A
  // call's count stops there too (a run of 2^31 "=" or more), and then the
  // total is only a lower bound.
  int64_t errors = 0;
  bool atLeast = false;
  int32_t callErrors = 0;
  const auto count = [&] {
    errors += callErrors;
    atLeast = atLeast || callErrors == INT32_MAX;
  };
  while (size_t n = in.Read(text.data(), text.size())) {
    int32_t written = Base64Decode(text.data(), static_cast<int32_t>(n), bytes.data(), &state, &callErrors);
    count();
    out.Write(bytes.data(), static_cast<size_t>(written));
  }
  Base64Decode(text.data(), 0, bytes.data(), &state, &callErrors);
  count();
  out.Commit();
  if (errors == 0) return kExitOk;
  if (!opt.quiet) {
    std::fprintf(stderr, "kelp: %s: %s%" PRId64 " error%s in the Base64 text\n", in.Name().c_str(),
                 atLeast ? "at least " : "", errors, errors == 1 ? "" : "s");
  }
  return kExitDataErrors;
}

void AddFileOptions(CLI::App* cmd, Base64Options* opt) {
  cmd->add_option("FILE", opt->input, "Input file; standard input when absent or -")->type_name("");
  AddOutputOptions(cmd, &opt->output);
}

}  // namespace

void AddBase64Commands(CLI::App& app, int* status) {
  CLI::App* base64 = app.add_subcommand("base64", "Base64 text in 68-character CR LF lines");
  base64->require_subcommand(1);
  base64->footer(
      "The encoder writes the RFC 4648 alphabet with \"=\" padding, CR LF after every 68\n"
      "characters but never at the end. The decoder skips whitespace, drops invalid\n"
      "characters and misplaced \"=\", writes what it decodes, reports the number of\n"
      "errors on standard error and then exits with status 1.\n"
      "The text has CR LF line ends: base64 -di and openssl base64 -d read it, plain\n"
      "base64 -d refuses it.\n"
      "\n"
      "Examples:\n"
      "  kelp base64 encode photo.jpg -o photo.b64\n"
      "  kelp base64 -d photo.b64 > photo.jpg\n"
      "  printf Man | kelp base64 encode");

  auto encodeOpt = std::make_shared<Base64Options>();
  CLI::App* encode = base64->add_subcommand("encode", "Encode bytes as Base64 text");
  AddFileOptions(encode, encodeOpt.get());
  encode->callback([encodeOpt] { Encode(*encodeOpt); });

  auto decodeOpt = std::make_shared<Base64Options>();
  CLI::App* decode = base64->add_subcommand("decode", "Decode Base64 text (also: kelp base64 -d); exit 1 if it had errors");
  AddFileOptions(decode, decodeOpt.get());
  decode->add_flag("-q,--quiet", decodeOpt->quiet,
                   "Keep the exit status but do not report the number of errors");
  decode->callback([decodeOpt, status] { *status = Decode(*decodeOpt); });
}

}  // namespace kelp::cli
