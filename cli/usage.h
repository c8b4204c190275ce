// The kelp tool's answers to a command line it cannot run: one or two lines
// in the tool's own style ("kelp lz decompress: ...; see kelp lz decompress
// --help"), status 2.
#ifndef KELP_CLI_USAGE_H
#define KELP_CLI_USAGE_H

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace kelp::cli {

// A usage error of one command; `what` is the whole message after "kelp
// COMMAND: ".
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& what) : std::runtime_error(what) {}
};

// Checks the command words of `args` (argv without the program name)
// against the command tree of `app` before CLI11 sees them, and turns
// "base64 -d" and "lz -d" into their decode commands. Throws UsageError for
// a missing or unknown command word.
void ResolveCommandWords(const CLI::App& app, std::vector<std::string>& args);

// "kelp", "kelp base64", "kelp base64 encode": the deepest command that
// `app` parsed.
const CLI::App* DeepestCommand(const CLI::App& app);
std::string CommandPath(const CLI::App& app, const CLI::App* command);

// The one line for a CLI11 parse error of `command`.
std::string DescribeParseError(const CLI::ParseError& e);

}  // namespace kelp::cli

#endif  // KELP_CLI_USAGE_H
