// kelp: the command-line face of the portable library.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/file_io.h"
#include "cli/signal_cleanup.h"
#include "cli/usage.h"

namespace {

using namespace kelp::cli;

// Help and version text: a failed write is a failure like any other.
int PrintToStandardOutput(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // A write may accept fewer bytes than asked, so `done` advances by what was taken: if 600 of
    // 1000 bytes go out, the next pass starts at 600 and asks for 400.
    ssize_t n = ::write(1, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of 0 sets no errno, so ENOSPC supplies the reason in that case.
      std::fprintf(stderr, "kelp: cannot write standard output: %s\n",
                   std::strerror(n < 0 ? errno : ENOSPC));
      return kExitUsage;
    }
    done += static_cast<size_t>(n);
  }
  return kExitOk;
}

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the parse, because the commands that may create a temporary output run inside it.
  InstallCleanupHandlers();
  CLI::App app{
      "kelp: exact codecs from the command line.\n"
      "Base64 in 68-character CR LF lines, a one-buffer LZ77 stream, and single-block DES.",
      "kelp"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "kelp " KELP_VERSION, "Print the version and exit");
  app.footer(
      "Input comes from FILE or standard input (absent or -), output goes to standard output\n"
      "or -o OUT. An existing regular file is overwritten only with --force, and a command\n"
      "that fails leaves no output behind. Exit status: 0 done, 1 Base64 text had errors,\n"
      "2 bad arguments or files, 3 corrupt stream or wrong --length, 4 does not compress,\n"
      "5 input too long. See kelp(1).");

  // The command callbacks store their result through this address during app.parse, so the
  // variable must outlive that call.
  int status = kExitOk;
  AddBase64Commands(app, &status);
  AddLzCommands(app, &status);
  AddDesCommands(app, &status);

  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    // Needs the words in typed order, so it runs before the reversal. Its messages already carry
    // the command path and the help hint, so they are printed as they are, unlike a UsageError
    // thrown from a callback below.
    ResolveCommandWords(app, args);
  } catch (const UsageError& e) {
    return Fail(e.what(), kExitUsage);
  }
  std::reverse(args.begin(), args.end());  // CLI11 takes the words last first

  try {
    // Also runs the chosen command through its callback, so the handlers below cover its failures
    // too. The help and version exceptions derive from ParseError and must be caught ahead of it;
    // std::exception, the base of them all, comes last.
    app.parse(args);
  } catch (const CLI::CallForHelp&) {
    return PrintToStandardOutput(app.help());
  } catch (const CLI::CallForAllHelp&) {
    return PrintToStandardOutput(app.help("", CLI::AppFormatMode::All));
  } catch (const CLI::CallForVersion& e) {
    return PrintToStandardOutput(std::string(e.what()) + "\n");
  } catch (const CLI::ParseError& e) {
    const std::string path = CommandPath(app, DeepestCommand(app));
    return Fail(path + ": " + DescribeParseError(e) + "; see " + path + " --help", kExitUsage);
  } catch (const UsageError& e) {
    const std::string path = CommandPath(app, DeepestCommand(app));
    return Fail(path + ": " + e.what() + "; see " + path + " --help", kExitUsage);
  } catch (const CommandError& e) {
    return Fail(e.what(), e.Status());
  } catch (const std::bad_alloc&) {
    return Fail("kelp: out of memory", kExitUsage);
  } catch (const std::exception& e) {
    return Fail(std::string("kelp: ") + e.what(), kExitUsage);
  }
  return status;
}
