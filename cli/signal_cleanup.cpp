// Removal of a named temporary output when a signal ends the tool: the
// handler only unlinks a path written beforehand, then dies of the signal.
#include "cli/signal_cleanup.h"

#include <csignal>
#include <cstring>

#include <unistd.h>

namespace kelp::cli {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The path is written only with the signals blocked, so the handler never
// sees it half written.
char g_cleanupPath[4096];

extern "C" void RemoveTempAndDie(int sig) {
  if (g_cleanupPath[0] != '\0') ::unlink(g_cleanupPath);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  // The signal is blocked while its handler runs: unblock it so that the
  // re-raised one ends the process with the status a shell expects.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

sigset_t CleanupSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

void InstallCleanupHandlers() {
  for (int sig : kSignals) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction act {};
    act.sa_handler = RemoveTempAndDie;
    act.sa_mask = CleanupSignals();
    ::sigaction(sig, &act, nullptr);
  }
}

SignalsBlocked::SignalsBlocked() {
  sigset_t set = CleanupSignals();
  ::sigprocmask(SIG_BLOCK, &set, &old_);
}

SignalsBlocked::~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

void SetCleanupPath(const std::string& path) {
  if (path.size() >= sizeof g_cleanupPath) {
    g_cleanupPath[0] = '\0';
    return;
  }
  std::memcpy(g_cleanupPath, path.c_str(), path.size() + 1);
}

}  // namespace kelp::cli
