// kelp des encrypt|decrypt|schedule: single DES blocks and key schedules.
// Blocks are given and printed as hex, one a line, or with --raw read and
// written as binary 8-byte blocks (ECB). The key comes from a file, the
// environment or, visibly to other users, the command line.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/exit_status.h"
#include "cli/file_io.h"
#include "cli/text.h"
#include "cli/usage.h"
#include <kelp/des.h>

namespace kelp::cli {
namespace {

// Adds the des subcommands, which turn 8-byte blocks into their encrypted or decrypted form or
// print a key's round keys. AddDesCommands binds the command line to a DesOptions, and parsing
// then runs a callback that calls RunHexBlocks, RunRawBlocks or RunSchedule. Each of these builds
// its key schedule through ScheduleOf before it opens the Output, and calls Commit last. Failures
// travel as exceptions, so an Output that never reached Commit is dropped by its destructor.
constexpr const char* kWarning =
    "Single DES is broken as a cipher: its 56-bit key falls to exhaustive search. It is\n"
    "offered for compatibility with existing data only; do not use it to protect anything.";
// The help texts and the missing-key message spell this name out, so a change here must be made
// there too.
constexpr const char* kKeyEnv = "KELP_DES_KEY";
// A key is 16 digits; the rest leaves room for surrounding whitespace and stops a large file given
// by mistake from being read whole.
constexpr size_t kLongestKeyFile = 4096;
// 2^28 = 268435456 bytes of hex text, which ReadHexBlocks holds in memory at once. Raw input is
// streamed and has no such limit.
constexpr size_t kLongestBlockText = size_t{1} << 28;

// Returns 0 to 15, or -1 for a character that is no hex digit; 'b' gives 98 - 97 + 10 = 11.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly 16 hex digits -> 8 bytes, byte 0 first. Returns "" for good text,
// else the problem in words that never repeat the text (a key's must not
// reach a log); callers quote a block themselves.
std::string ParseHexBlock(const std::string& text, DesBlock* block) {
  // Characters are checked before the length, so "12G" is reported for character 3 and not for
  // being too short. Empty text passes this loop and fails the length test.
  for (size_t i = 0; i < text.size(); ++i) {
    if (HexDigit(text[i]) < 0) return "is not hex (character " + std::to_string(i + 1) + ")";
  }
  if (text.size() != 16) return "must be 16 hex digits (8 bytes), not " + std::to_string(text.size());
  for (int i = 0; i < 8; ++i) {
    // The first digit of a pair is the high half: "1F" gives 1 * 16 + 15 = 31. Both digits are
    // known to be valid by now, so -1 cannot enter the sum.
    block->chBytes[i] = static_cast<uint8_t>(HexDigit(text[2 * i]) * 16 + HexDigit(text[2 * i + 1]));
  }
  return "";
}

std::string Trimmed(const std::string& text) {
  const char* space = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return "";
  // A non-space character exists here, so the backward search cannot fail. For " ab\r\n" first is
  // 1, the last is 2 and the length is 2; this also removes the CR of CR LF lines.
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::string Hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    // High half first, the order ParseHexBlock reads, so printed blocks can be fed back in.
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// The values one subcommand parses into. The Option pointers exist for count(), which tells an
// option that was not given from one given an empty value. The schedule subcommand leaves
// inputOption null, so its options must not reach ReadHexBlocks or RunRawBlocks.
struct DesOptions {
  std::string key;
  std::string keyFile;
  std::string input;
  std::vector<std::string> args;  // hex blocks, or with --raw the input file
  bool raw = false;
  OutputOptions output;
  CLI::Option* keyOption = nullptr;
  CLI::Option* keyFileOption = nullptr;
  CLI::Option* inputOption = nullptr;
};

// The key from --key-file, --key or the environment, in that order of
// preference; exactly one of the two options, or the environment alone.
// No message ever shows the key.
DesBlock ReadKey(const DesOptions& o) {
  // Because count() decides, --key "" is taken as a given key and fails the length check instead
  // of falling back to the environment.
  const bool fromArg = o.keyOption->count() > 0;
  const bool fromFile = o.keyFileOption->count() > 0;
  if (fromArg && fromFile) throw UsageError("give the key once: --key-file or --key, not both");
  std::string text;
  std::string source;
  if (fromFile) {
    Input in(o.keyFile);
    std::vector<uint8_t> bytes;
    try {
      bytes = in.ReadAll(kLongestKeyFile);
    } catch (const CommandError& e) {
      // ReadAll reports an overlong input with its own status; for a key file that becomes a usage
      // error. Other failures pass through unchanged.
      if (e.Status() != kExitTooLong) throw;
      throw CommandError("kelp: the key file " + in.Name() + " is longer than a key", kExitUsage);
    }
    text = Trimmed(std::string(bytes.begin(), bytes.end()));
    source = "the key in " + in.Name();
  } else if (fromArg) {
    // Taken as typed, unlike the file and the environment: a space around the digits is reported
    // as not hex.
    text = o.key;
    source = "the key given with --key";
  } else {
    const char* env = std::getenv(kKeyEnv);
    // A variable set to nothing counts as not set. One holding only spaces gets past this test and
    // fails as 0 digits after trimming.
    if (env == nullptr || *env == '\0') {
      throw UsageError(
          "a key is needed: --key-file FILE (- for standard input), the environment variable "
          "KELP_DES_KEY, or --key HEX");
    }
    text = Trimmed(env);
    source = std::string("the key in ") + kKeyEnv;
  }
  DesBlock key{};
  const std::string problem = ParseHexBlock(text, &key);
  if (!problem.empty()) throw CommandError("kelp des: " + source + " " + problem, kExitUsage);
  return key;
}

DesKeySchedule ScheduleOf(const DesOptions& o) {
  const DesBlock key = ReadKey(o);
  DesKeySchedule schedule;
  DesSetKey(&key, &schedule);
  return schedule;
}

bool KeyFromStandardInput(const DesOptions& o) {
  // The count() test is needed because IsStandardStream is also true for an empty path, which is
  // what keyFile holds when the option is absent.
  return o.keyFileOption->count() > 0 && IsStandardStream(o.keyFile);
}

// The same schedule serves both directions; only the library call differs.
DesBlock Crypt(const DesBlock& in, const DesKeySchedule& schedule, bool decrypt) {
  DesBlock out;
  if (decrypt) {
    DesDecryptBlock(&in, &out, &schedule);
  } else {
    DesEncryptBlock(&in, &out, &schedule);
  }
  return out;
}

// Hex blocks from the arguments, or one a line from --input or standard
// input; all are checked before any is printed.
std::vector<DesBlock> ReadHexBlocks(const DesOptions& o) {
  std::vector<DesBlock> blocks;
  // Block arguments return before the standard input check below, so --key-file - may be combined
  // with them.
  if (!o.args.empty()) {
    if (o.inputOption->count() > 0) throw UsageError("blocks come from arguments or --input, not both");
    for (const std::string& text : o.args) {
      DesBlock b{};
      const std::string problem = ParseHexBlock(text, &b);
      if (!problem.empty()) throw UsageError("block " + Quoted(text) + " " + problem);
      blocks.push_back(b);
    }
    return blocks;
  }
  if (IsStandardStream(o.input) && KeyFromStandardInput(o)) {
    throw UsageError("standard input cannot hold both the key (--key-file -) and the blocks");
  }
  Input in(o.input);
  const std::vector<uint8_t> bytes = in.ReadAll(kLongestBlockText);
  const std::string text(bytes.begin(), bytes.end());
  size_t lineNumber = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    // A last line without a newline ends at the end of the text; start then becomes size + 1,
    // which ends the loop.
    if (end == std::string::npos) end = text.size();
    ++lineNumber;
    const std::string line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    // The line was counted before this skip, so the numbers in error messages match the file's own
    // lines.
    if (line.empty()) continue;
    DesBlock b{};
    const std::string problem = ParseHexBlock(line, &b);
    if (!problem.empty()) {
      throw CommandError("kelp des: " + in.Name() + " line " + std::to_string(lineNumber) + ": block " +
                             Quoted(line) + " " + problem,
                         kExitUsage);
    }
    blocks.push_back(b);
  }
  return blocks;
}

void RunHexBlocks(const DesOptions& o, bool decrypt) {
  // The key is read before the blocks, so a bad key is reported first. A bad block throws before
  // the first Write, leaving an existing target file as it was.
  const DesKeySchedule schedule = ScheduleOf(o);
  Output out(o.output.path, o.output.force);
  const std::vector<DesBlock> blocks = ReadHexBlocks(o);
  for (const DesBlock& b : blocks) {
    const std::string line = Hex(Crypt(b, schedule, decrypt).chBytes, 8) + "\n";
    out.Write(line.data(), line.size());
  }
  out.Commit();
}

// ECB over binary input: a file whose size is not a whole number of
// blocks is refused before anything is written; from a pipe the check
// comes at its end, and no output file is left.
void RunRawBlocks(const DesOptions& o, bool decrypt) {
  // The argument checks come before ScheduleOf, so a wrong command line is refused without
  // consuming a key from standard input.
  if (o.args.size() > 1) throw UsageError("--raw takes one input FILE, not " + std::to_string(o.args.size()));
  if (!o.args.empty() && o.inputOption->count() > 0) {
    throw UsageError("give the input once: FILE or --input, not both");
  }
  const std::string path = o.args.empty() ? o.input : o.args.front();
  if (IsStandardStream(path) && KeyFromStandardInput(o)) {
    throw UsageError("standard input cannot hold both the key (--key-file -) and the blocks");
  }
  const DesKeySchedule schedule = ScheduleOf(o);
  Input in(path);
  // Always throws, so the code after a call to it may rely on the size being good.
  const auto refuse = [&](uint64_t size) {
    throw CommandError("kelp des: " + in.Name() + " holds " + Count(static_cast<long long>(size), "byte") +
                           ", not a whole number of 8-byte blocks; --raw encrypts whole blocks only "
                           "(no padding)",
                       kExitUsage);
  };
  // Pipes and devices give no size here and are left to the check in the read loop. An empty file
  // passes and produces empty output.
  if (std::optional<uint64_t> size = in.RegularFileSize(); size && *size % 8 != 0) refuse(*size);
  Output out(o.output.path, o.output.force);
  // The size must stay a multiple of 8: filling up a partial block then never runs past the end of
  // the buffer.
  std::vector<uint8_t> piece(1 << 16);
  uint64_t total = 0;
  while (size_t n = in.Read(piece.data(), piece.size())) {
    total += n;
    if (n % 8 != 0) {
      // A short read ends the input only at its end; gather a whole block.
      while (n % 8 != 0) {
        // Asks only for the bytes missing from the last block. With n = 13 it asks for 3; if 2
        // arrive, n is 15 and the next turn asks for 1.
        const size_t more = in.Read(piece.data() + n, 8 - n % 8);
        if (more == 0) refuse(total);
        n += more;
        total += more;
      }
    }
    for (size_t i = 0; i < n; i += 8) {
      DesBlock b;
      for (int j = 0; j < 8; ++j) b.chBytes[j] = piece[i + static_cast<size_t>(j)];
      const DesBlock r = Crypt(b, schedule, decrypt);
      out.Write(r.chBytes, 8);
    }
  }
  out.Commit();
}

// Writes one line of 16 digits per round, in the order the schedule stores them.
void RunSchedule(const DesOptions& o) {
  const DesKeySchedule schedule = ScheduleOf(o);
  Output out(o.output.path, o.output.force);
  for (const DesRoundKey& rk : schedule.rounds) {
    const std::string line = Hex(rk.chGroups, 8) + "\n";
    out.Write(line.data(), line.size());
  }
  out.Commit();
}

// Stores both Option pointers, which ReadKey dereferences without a check; every subcommand that
// needs a key must call this.
void AddKeyOptions(CLI::App* cmd, DesOptions* o) {
  o->keyFileOption = cmd->add_option(
      "--key-file", o->keyFile,
      "Read the key, 16 hex digits, from this file (- for standard input); recommended, with "
      "KELP_DES_KEY, over --key")
                         ->type_name("FILE");
  o->keyOption = cmd->add_option(
      "--key", o->key,
      "The key as 16 hex digits (parity bits are ignored); visible to other users in ps and in "
      "the shell's history")
                     ->type_name("HEX");
}

}  // namespace

void AddDesCommands(CLI::App& app, int* status) {
  CLI::App* des = app.add_subcommand(
      "des", "Single-block DES (FIPS 46-3); broken as a cipher, for compatibility only");
  des->require_subcommand(1);
  const std::string footer = std::string(
                                 "The key comes from --key-file FILE, else --key HEX, else the "
                                 "environment variable\n"
                                 "KELP_DES_KEY. Prefer the file or the variable: a key on the "
                                 "command line shows in ps\n"
                                 "and in the shell's history.\n\n") +
                             kWarning;
  des->footer(footer);

  const char* blockFooter =
      "Blocks are 16 hex digits each, given as arguments or read one a line from --input or\n"
      "standard input (blank lines are skipped); each result is printed on its own line.\n"
      "With --raw the input is binary (FILE, --input or standard input), a whole number of\n"
      "8-byte blocks each encrypted on its own (ECB, no padding), and so is the output.\n"
      "\n"
      "Examples:\n"
      "  echo 0123456789ABCDEF | kelp des encrypt --key-file key\n"
      "  KELP_DES_KEY=133457799BBCDFF1 kelp des decrypt 85E813540F0AB405\n"
      "  kelp des encrypt --raw --key-file key data.bin -o data.enc\n\n";
  for (bool decrypt : {false, true}) {
    // The parser keeps raw pointers into these options. The callback's copy of the shared_ptr
    // keeps them alive after this function returns, until parsing fills them and the callback
    // runs.
    auto o = std::make_shared<DesOptions>();
    CLI::App* sub = des->add_subcommand(
        decrypt ? "decrypt" : "encrypt",
        decrypt ? "Decrypt 8-byte blocks, given in hex or with --raw as binary"
                : "Encrypt 8-byte blocks, given in hex or with --raw as binary");
    sub->footer(std::string(blockFooter) + kWarning);
    AddKeyOptions(sub, o.get());
    sub->add_option("BLOCKHEX", o->args,
                    "Blocks of 16 hex digits; when none is given they are read from --input or "
                    "standard input (with --raw: the input FILE)")
        ->type_name("");
    o->inputOption = sub->add_option("-i,--input", o->input,
                                     "Read the blocks from this file (- for standard input)")
                           ->type_name("FILE");
    sub->add_flag("--raw", o->raw, "Read and write binary 8-byte blocks (ECB) instead of hex lines");
    AddOutputOptions(sub, &o->output);
    // decrypt is captured by value because the loop variable is gone when the callback runs. The
    // status is set only if the run did not throw.
    sub->callback([o, status, decrypt] {
      if (o->raw) {
        RunRawBlocks(*o, decrypt);
      } else {
        RunHexBlocks(*o, decrypt);
      }
      *status = kExitOk;
    });
  }

  auto so = std::make_shared<DesOptions>();
  CLI::App* sch = des->add_subcommand(
      "schedule",
      "Print the 128-byte key schedule in hex, one 8-byte round key (1 to 16) per line: a 6-bit "
      "subkey group per byte, groups 1 3 5 7 2 4 6 8");
  sch->footer(kWarning);
  AddKeyOptions(sch, so.get());
  AddOutputOptions(sch, &so->output);
  sch->callback([so, status] {
    RunSchedule(*so);
    *status = kExitOk;
  });
}

}  // namespace kelp::cli
