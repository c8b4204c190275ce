// Each codec adds its subcommands to the kelp tool here. A command's
// callback throws CommandError to fail; its exit status is stored through
// the `status` pointer that every Add...Commands receives.
#ifndef KELP_CLI_COMMANDS_H
#define KELP_CLI_COMMANDS_H

#include <CLI/CLI.hpp>

namespace kelp::cli {

void AddBase64Commands(CLI::App& app, int* status);
void AddLzCommands(CLI::App& app, int* status);
void AddDesCommands(CLI::App& app, int* status);

}  // namespace kelp::cli

#endif  // KELP_CLI_COMMANDS_H
