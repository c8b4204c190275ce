// kelp: the command-line face of the portable library.
#include <cstdio>
#include <exception>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/file_io.h"

int main(int argc, char** argv) {
  using namespace kelp::cli;
  CLI::App app{
      "kelp: exact codecs from the command line.\n"
      "Base64 in 68-character CR LF lines, a one-buffer LZ77 stream, and single-block DES.",
      "kelp"};
  app.require_subcommand(1);
  app.failure_message(CLI::FailureMessage::help);

  int status = kExitOk;
  AddBase64Commands(app, &status);
  AddLzCommands(app, &status);
  AddDesCommands(app, &status);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  } catch (const CommandError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return e.Status();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelp: %s\n", e.what());
    return kExitUsage;
  }
  return status;
}
