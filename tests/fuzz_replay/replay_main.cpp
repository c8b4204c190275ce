// Runs fuzz inputs through a fuzz target's LLVMFuzzerTestOneInput without
// libFuzzer, so that the ordinary builds (gcc, and the sanitizer builds)
// replay the committed corpora.
//
// usage: <target>_replay PATH...
// Each PATH is a file or a folder; a folder's files (not its subfolders)
// run in name order. Each input is passed in a heap buffer of exactly its
// size, as libFuzzer passes it, so that AddressSanitizer sees a read past
// it. An input that fails ends the process as under libFuzzer (a check's
// abort, a sanitizer's report, a fault), and the driver names its file on
// standard error first. A path that cannot be read, or paths that hold no
// file, end the run with exit status 1.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Present when a sanitizer runtime is linked in: called before it ends the
// process with a report.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

// The message naming the input under way, kept ready so that a signal
// handler can write it without allocating.
std::string failureMessage;
volatile sig_atomic_t failureReported = 0;

void ReportFailure() {
  if (failureReported || failureMessage.empty()) return;
  failureReported = 1;
  const ssize_t written = write(STDERR_FILENO, failureMessage.data(), failureMessage.size());
  static_cast<void>(written);
}

void OnFatalSignal(int sig) {
  ReportFailure();
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallReporters() {
  for (const int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) signal(sig, OnFatalSignal);
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(ReportFailure);
}

// The files a path names: itself, or a folder's regular files in name order.
bool CollectInputs(const std::filesystem::path& path, std::vector<std::filesystem::path>& inputs) {
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) {
    inputs.push_back(path);
    return true;
  }
  if (!std::filesystem::is_directory(path, error)) {
    std::fprintf(stderr, "replay: cannot read %s: no such file or folder\n", path.c_str());
    return false;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
    if (entry.is_regular_file(error)) files.push_back(entry.path());
  }
  if (error) {
    std::fprintf(stderr, "replay: cannot read folder %s: %s\n", path.c_str(), error.message().c_str());
    return false;
  }
  std::sort(files.begin(), files.end());
  inputs.insert(inputs.end(), files.begin(), files.end());
  return true;
}

// The file's bytes in a heap buffer of exactly their size.
bool ReadInput(const std::filesystem::path& path, std::unique_ptr<uint8_t[]>& bytes, size_t& size) {
  std::error_code error;
  size = static_cast<size_t>(std::filesystem::file_size(path, error));
  std::ifstream in(path, std::ios::binary);
  bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
  if (error || !in || !in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(size))) {
    std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH... (fuzz input files or folders of them)\n", argv[0]);
    return 1;
  }
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!CollectInputs(argv[i], inputs)) return 1;
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "replay: no input files in the paths given\n");
    return 1;
  }
  InstallReporters();
  for (const auto& path : inputs) {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    if (!ReadInput(path, bytes, size)) return 1;
    failureMessage = "replay: failed on input " + path.string() + "\n";
    LLVMFuzzerTestOneInput(bytes.get(), size);
  }
  failureMessage.clear();
  std::printf("replay: %zu inputs passed\n", inputs.size());
  return 0;
}
