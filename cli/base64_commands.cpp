// kelp base64 encode|decode (placeholder until the codec lands).
#include "cli/commands.h"

namespace kelp::cli {

void AddBase64Commands(CLI::App& app, int*) { app.add_subcommand("base64", "Base64 text in 68-character lines"); }

}  // namespace kelp::cli
