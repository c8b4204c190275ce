#include "cli/file_io.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/exit_status.h"

namespace kelp::cli {

namespace {

bool IsStandardStream(const std::string& path) { return path.empty() || path == "-"; }

std::string Reason() { return std::strerror(errno); }

}  // namespace

Input::Input(const std::string& path)
    : file_(stdin), owned_(false), name_(IsStandardStream(path) ? "standard input" : path) {
  if (IsStandardStream(path)) return;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    throw CommandError("kelp: " + path + " is a directory", kExitUsage);
  }
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) throw CommandError("kelp: cannot open " + path + ": " + Reason(), kExitUsage);
  owned_ = true;
}

Input::~Input() {
  if (owned_) std::fclose(file_);
}

size_t Input::Read(void* buffer, size_t size) {
  size_t n = std::fread(buffer, 1, size, file_);
  if (n < size && std::ferror(file_)) {
    throw CommandError("kelp: cannot read " + name_ + ": " + Reason(), kExitUsage);
  }
  return n;
}

std::vector<uint8_t> Input::ReadAll(size_t limit) {
  std::vector<uint8_t> data;
  uint8_t piece[1 << 16];
  while (size_t n = Read(piece, sizeof piece)) {
    if (data.size() + n > limit) {
      throw CommandError("kelp: " + name_ + " is longer than " + std::to_string(limit) + " bytes",
                         kExitTooLong);
    }
    data.insert(data.end(), piece, piece + n);
  }
  return data;
}

Output::Output(const std::string& path, bool force) : file_(stdout), force_(force) {
  if (IsStandardStream(path)) return;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    throw CommandError("kelp: " + path + " is a directory", kExitUsage);
  }
  if (!force && std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    throw CommandError("kelp: " + path + " exists; use --force to overwrite it", kExitUsage);
  }
  struct stat st;
  if (force && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A device or pipe is written in place: replacing it by a file would
    // destroy it, and it has no content to leave intact.
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) throw CommandError("kelp: cannot open " + path + ": " + Reason(), kExitUsage);
    target_ = path;
    direct_ = true;
    return;
  }
  target_ = path;
  // A temporary name beside the target, so the final rename stays on one
  // file system; "x" refuses to reuse a name that exists.
  std::random_device entropy;
  for (int attempt = 0; attempt < 16 && file_ == stdout; ++attempt) {
    temp_ = path + ".kelp-" + std::to_string(entropy()) + ".tmp";
    std::FILE* f = std::fopen(temp_.c_str(), "wbx");
    if (f != nullptr) {
      file_ = f;
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (file_ == stdout) {
    throw CommandError("kelp: cannot create a file beside " + path + ": " + Reason(), kExitUsage);
  }
}

Output::~Output() {
  if (target_.empty()) {
    std::fflush(stdout);
    return;
  }
  if (!committed_) {
    std::fclose(file_);
    if (!direct_) std::remove(temp_.c_str());
  }
}

void Output::Write(const void* data, size_t size) {
  if (size != 0 && std::fwrite(data, 1, size, file_) != size) {
    throw CommandError("kelp: cannot write " + (target_.empty() ? std::string("standard output") : target_) +
                           ": " + Reason(),
                       kExitUsage);
  }
}

void Output::Commit() {
  if (target_.empty()) {
    if (std::fflush(stdout) != 0) {
      throw CommandError("kelp: cannot write standard output: " + Reason(), kExitUsage);
    }
    return;
  }
  bool ok = std::fflush(file_) == 0;
  if (direct_) {
    ok = std::fclose(file_) == 0 && ok;
    committed_ = true;
    if (!ok) throw CommandError("kelp: cannot write " + target_ + ": " + Reason(), kExitUsage);
    return;
  }
  if (ok && force_) {
    // The replacement keeps the permissions of the file it replaces.
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0) ::fchmod(::fileno(file_), st.st_mode & 07777);
  }
  ok = std::fclose(file_) == 0 && ok;
  committed_ = true;
  if (!ok) Fail("cannot write " + target_);
  if (force_) {
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) Fail("cannot write " + target_);
    return;
  }
  // Without --force a file that appeared at the target since the check is
  // kept: link() refuses an existing name, where rename() would replace it.
  if (::link(temp_.c_str(), target_.c_str()) == 0) {
    std::remove(temp_.c_str());
    return;
  }
  if (errno == EEXIST) Fail(target_ + " exists; use --force to overwrite it");
  // A file system without hard links: check once more and move the file.
  struct stat st;
  if (::lstat(target_.c_str(), &st) == 0) Fail(target_ + " exists; use --force to overwrite it");
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) Fail("cannot write " + target_);
}

void Output::Fail(const std::string& problem) {
  std::string reason = Reason();
  std::remove(temp_.c_str());
  bool exists = problem.find(" exists;") != std::string::npos;
  throw CommandError("kelp: " + problem + (exists ? "" : ": " + reason), kExitUsage);
}

}  // namespace kelp::cli
