#include "cli/file_io.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/exit_status.h"
#include "cli/signal_cleanup.h"
#include "cli/text.h"

namespace kelp::cli {

namespace {

constexpr size_t kWriteBuffer = 1 << 16;

std::string Reason(int error) { return std::strerror(error); }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A short hidden name in `folder`, so that a long target name still fits.
std::string TempName(const std::string& folder) {
  static std::random_device entropy;
  static const char* digits = "0123456789abcdef";
  std::string name = folder + "/.kelp-";
  for (int i = 0; i < 2; ++i) {
    uint32_t r = entropy();
    for (int j = 0; j < 8; ++j, r >>= 4) name += digits[r & 15];
  }
  return name + ".tmp";
}

// Gives the unnamed file open as `fd` the name `path`; fails with EEXIST
// when the name is taken. The /proc path needs no privilege; AT_EMPTY_PATH
// serves where /proc is not mounted.
int LinkOpenFile(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  int r = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
  if (r != 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
    r = ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
  }
  return r;
}

[[noreturn]] void Refuse(const std::string& message) {
  throw CommandError("kelp: " + message, kExitUsage);
}

}  // namespace

bool IsStandardStream(const std::string& path) { return path.empty() || path == "-"; }

Input::Input(const std::string& path)
    : file_(stdin), owned_(false), name_(IsStandardStream(path) ? "standard input" : Shown(path)) {
  if (IsStandardStream(path)) return;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Refuse(name_ + " is a directory");
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) Refuse("cannot open " + name_ + ": " + Reason(errno));
  owned_ = true;
}

Input::~Input() {
  if (owned_) std::fclose(file_);
}

size_t Input::Read(void* buffer, size_t size) {
  size_t n = std::fread(buffer, 1, size, file_);
  if (n < size && std::ferror(file_)) Refuse("cannot read " + name_ + ": " + Reason(errno));
  return n;
}

std::vector<uint8_t> Input::ReadAll(size_t limit) {
  std::vector<uint8_t> data;
  std::vector<uint8_t> piece(1 << 16);
  while (size_t n = Read(piece.data(), piece.size())) {
    if (data.size() + n > limit) {
      throw CommandError("kelp: " + name_ + " is longer than " + std::to_string(limit) + " bytes",
                         kExitTooLong);
    }
    data.insert(data.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return data;
}

std::optional<uint64_t> Input::RegularFileSize() const {
  struct stat st;
  if (::fstat(::fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

Output::Output(const std::string& path, bool force) : force_(force), name_("standard output") {
  if (IsStandardStream(path) || path == "/dev/stdout") return;
  target_ = path;
  name_ = Shown(path);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) Refuse(name_ + " is a directory");
    // A device or pipe is what the user means to write to; replacing it by
    // a file would destroy it. Only a regular file is kept from harm.
    const bool device = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
    if (!device && !force) {
      Refuse(name_ + (S_ISREG(st.st_mode) ? " exists" : " exists and is not a regular file") +
             "; use --force to overwrite it");
    }
    if (!S_ISREG(st.st_mode)) {
      fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd_ < 0) Refuse("cannot open " + name_ + ": " + Reason(errno));
      kind_ = Kind::kDirect;
      return;
    }
  } else {
    struct stat lst;
    if (!force && ::lstat(path.c_str(), &lst) == 0) {
      Refuse(name_ + " exists (a link to nothing); use --force to overwrite it");
    }
  }
  folder_ = FolderOf(path);
  OpenTemporary();
}

void Output::OpenTemporary() {
  // KELP_NAMED_TEMP makes the tool take the named fallback, which the tests
  // need on file systems that do support unnamed files.
  if (std::getenv("KELP_NAMED_TEMP") == nullptr) {
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      kind_ = Kind::kUnnamed;
      return;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      Refuse("cannot create " + name_ + ": " + Reason(errno));
    }
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    SignalsBlocked blocked;
    std::string temp = TempName(folder_);
    fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temp_ = temp;
      SetCleanupPath(temp_);
      kind_ = Kind::kNamedTemp;
      return;
    }
    if (errno != EEXIST) break;
  }
  Refuse("cannot create " + name_ + ": " + Reason(errno));
}

Output::~Output() {
  if (committed_ || kind_ == Kind::kStandard) return;
  ::close(fd_);
  if (kind_ == Kind::kNamedTemp) {
    SignalsBlocked blocked;
    ::unlink(temp_.c_str());
    SetCleanupPath("");
  }
}

// Small pieces (DES lines) are gathered; large ones go straight out.
void Output::Write(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  if (pending_.size() + size > kWriteBuffer) Flush();
  if (size >= kWriteBuffer) {
    WriteAll(p, size);
    return;
  }
  pending_.insert(pending_.end(), p, p + size);
}

void Output::Flush() {
  WriteAll(pending_.data(), pending_.size());
  pending_.clear();
}

void Output::WriteAll(const char* p, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("cannot write " + name_, n < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(n);
  }
}

void Output::Commit() {
  Flush();
  if (kind_ == Kind::kStandard) return;
  if (kind_ == Kind::kDirect) {
    committed_ = true;
    if (::close(fd_) != 0) Fail("cannot write " + name_, errno);
    return;
  }
  if (force_) {
    // The replacement keeps the permissions of the file it replaces.
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
  }
  if (kind_ == Kind::kUnnamed) {
    if (force_) {
      ReplaceWithUnnamed();
    } else {
      LinkUnnamed();
    }
  } else {
    PlaceNamedTemp();
  }
  committed_ = true;
  if (::close(fd_) != 0) Fail("cannot write " + name_, errno);
}

// The unnamed file gets the target's name, unless a file has taken that
// name since the check at open: linkat refuses an existing name.
void Output::LinkUnnamed() {
  if (LinkOpenFile(fd_, target_) == 0) return;
  if (errno == EEXIST) Fail(name_ + " exists; use --force to overwrite it", 0);
  Fail("cannot write " + name_, errno);
}

// With --force: a hidden name first, then a rename onto the target, with the
// signals held off so that the hidden name never outlives the command.
void Output::ReplaceWithUnnamed() {
  SignalsBlocked blocked;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string temp = TempName(folder_);
    if (LinkOpenFile(fd_, temp) != 0) {
      if (errno == EEXIST) continue;
      Fail("cannot write " + name_, errno);
    }
    if (::rename(temp.c_str(), target_.c_str()) != 0) {
      const int error = errno;
      ::unlink(temp.c_str());
      Fail("cannot write " + name_, error);
    }
    return;
  }
  Fail("cannot write " + name_, EEXIST);
}

void Output::PlaceNamedTemp() {
  SignalsBlocked blocked;
  int error = 0;
  if (force_) {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) error = errno;
  } else if (::link(temp_.c_str(), target_.c_str()) == 0) {
    ::unlink(temp_.c_str());
  } else if (errno == EEXIST) {
    error = EEXIST;
  } else {
    // A file system without hard links: check once more and move the file.
    struct stat st;
    if (::lstat(target_.c_str(), &st) == 0) {
      error = EEXIST;
    } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
      error = errno;
    }
  }
  if (error != 0) ::unlink(temp_.c_str());
  SetCleanupPath("");
  temp_.clear();
  if (error == EEXIST && !force_) Fail(name_ + " exists; use --force to overwrite it", 0);
  if (error != 0) Fail("cannot write " + name_, error);
}

void Output::Fail(const std::string& problem, int error) {
  throw CommandError("kelp: " + problem + (error != 0 ? ": " + Reason(error) : ""), kExitUsage);
}

}  // namespace kelp::cli
