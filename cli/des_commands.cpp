// kelp des encrypt|decrypt|schedule: single DES blocks and key schedules,
// given and printed as hex.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/file_io.h"
#include <kelp/des.h>

namespace kelp::cli {
namespace {

constexpr const char* kWarning =
    "Single DES is broken as a cipher: its 56-bit key falls to exhaustive search. It is "
    "offered for compatibility with existing data only; do not use it to protect anything.";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly 16 hex digits -> 8 bytes, byte 0 first.
DesBlock ParseBlock(const std::string& text, const char* what) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (HexDigit(text[i]) < 0) {
      throw CommandError("kelp des: " + std::string(what) + " \"" + text +
                             "\" is not hex (character " + std::to_string(i + 1) + ")",
                         kExitUsage);
    }
  }
  if (text.size() != 16) {
    throw CommandError("kelp des: " + std::string(what) + " \"" + text +
                           "\" must be 16 hex digits (8 bytes), not " +
                           std::to_string(text.size()),
                       kExitUsage);
  }
  DesBlock b;
  for (int i = 0; i < 8; ++i) {
    b.chBytes[i] = static_cast<uint8_t>(HexDigit(text[2 * i]) * 16 + HexDigit(text[2 * i + 1]));
  }
  return b;
}

std::string Hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

struct DesOptions {
  std::string key;
  std::vector<std::string> blocks;
};

// Standard output through Output, so that a failed write is reported.
void PrintLines(const std::string& text) {
  Output out("", false);
  out.Write(text.data(), text.size());
  out.Commit();
}

// Parses every block before printing any, so a bad block prints nothing.
void RunBlocks(const DesOptions& o, bool decrypt) {
  const DesBlock key = ParseBlock(o.key, "key");
  std::vector<DesBlock> in;
  for (const std::string& text : o.blocks) in.push_back(ParseBlock(text, "block"));
  DesKeySchedule schedule;
  DesSetKey(&key, &schedule);
  std::string out;
  for (const DesBlock& b : in) {
    DesBlock r;
    if (decrypt) {
      DesDecryptBlock(&b, &r, &schedule);
    } else {
      DesEncryptBlock(&b, &r, &schedule);
    }
    out += Hex(r.chBytes, 8) + "\n";
  }
  PrintLines(out);
}

void RunSchedule(const DesOptions& o) {
  const DesBlock key = ParseBlock(o.key, "key");
  DesKeySchedule schedule;
  DesSetKey(&key, &schedule);
  std::string out;
  for (const DesRoundKey& rk : schedule.rounds) out += Hex(rk.chGroups, 8) + "\n";
  PrintLines(out);
}

}  // namespace

void AddDesCommands(CLI::App& app, int* status) {
  CLI::App* des = app.add_subcommand(
      "des", "Single-block DES (FIPS 46-3); broken as a cipher, for compatibility only");
  des->require_subcommand(1);
  des->footer(kWarning);
  auto opts = std::make_shared<DesOptions>();

  CLI::App* enc = des->add_subcommand(
      "encrypt", "Encrypt each 8-byte block; prints one 16-digit hex block per line");
  CLI::App* dec = des->add_subcommand(
      "decrypt", "Decrypt each 8-byte block; prints one 16-digit hex block per line");
  for (CLI::App* sub : {enc, dec}) {
    sub->footer(kWarning);
    sub->add_option("--key", opts->key, "the key, 16 hex digits (parity bits are ignored)")
        ->required();
    sub->add_option("BLOCKHEX", opts->blocks, "blocks of 16 hex digits each")->required();
  }
  enc->callback([opts, status] {
    RunBlocks(*opts, false);
    *status = kExitOk;
  });
  dec->callback([opts, status] {
    RunBlocks(*opts, true);
    *status = kExitOk;
  });

  CLI::App* sch = des->add_subcommand(
      "schedule",
      "Print the 128-byte key schedule in hex, one 8-byte round key (1 to 16) per line: a 6-bit "
      "subkey group per byte, groups 1 3 5 7 2 4 6 8");
  sch->add_option("--key", opts->key, "the key, 16 hex digits (parity bits are ignored)")
      ->required();
  sch->callback([opts, status] {
    RunSchedule(*opts);
    *status = kExitOk;
  });
}

}  // namespace kelp::cli
