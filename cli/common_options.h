// The options that every kelp command that writes output shares:
// -o/--output, -c/--stdout, -f/--force.
#ifndef KELP_CLI_COMMON_OPTIONS_H
#define KELP_CLI_COMMON_OPTIONS_H

#include <string>

#include <CLI/CLI.hpp>

namespace kelp::cli {

struct OutputOptions {
  std::string path;  // empty or "-": standard output
  bool force = false;
  bool toStdout = false;  // -c: the default, said out loud
};

void AddOutputOptions(CLI::App* cmd, OutputOptions* opt);

}  // namespace kelp::cli

#endif  // KELP_CLI_COMMON_OPTIONS_H
