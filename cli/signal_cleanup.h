// Removal of a named temporary output file when the tool is stopped by
// SIGINT, SIGTERM, SIGHUP or SIGPIPE. The handler only unlinks a path
// stored beforehand and then dies of the same signal, so it stays
// async-signal-safe. (An unnamed output file needs none of this: the kernel
// drops it with the process, even after SIGKILL.)
#ifndef KELP_CLI_SIGNAL_CLEANUP_H
#define KELP_CLI_SIGNAL_CLEANUP_H

#include <csignal>
#include <string>

namespace kelp::cli {

// Installs the handler for each of the four signals that is not ignored
// (a signal that the caller ignores, as nohup does, stays ignored).
void InstallCleanupHandlers();

// Blocks the four signals while it lives, so that creating, renaming or
// removing a temporary file and recording it happen as one step.
class SignalsBlocked {
 public:
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

// The one named temporary that the handler removes; call with the signals
// blocked. An empty path removes nothing.
void SetCleanupPath(const std::string& path);

}  // namespace kelp::cli

#endif  // KELP_CLI_SIGNAL_CLEANUP_H
