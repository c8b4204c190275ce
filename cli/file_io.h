// Input and output for the kelp tool: a named file or a standard stream,
// read in pieces; output that never clobbers an existing file unless asked,
// and that leaves nothing behind, partial or temporary, when a command fails
// or is stopped.
#ifndef KELP_CLI_FILE_IO_H
#define KELP_CLI_FILE_IO_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelp::cli {

// A failure that ends the command with `status` after printing `what()`.
class CommandError : public std::runtime_error {
 public:
  CommandError(const std::string& message, int status)
      : std::runtime_error(message), status_(status) {}
  int Status() const { return status_; }

 private:
  int status_;
};

// True for the names that mean a standard stream: empty and "-".
bool IsStandardStream(const std::string& path);

// A file, or standard input when the path is empty or "-".
class Input {
 public:
  explicit Input(const std::string& path);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Reads up to `size` bytes; returns 0 only at the end of the input.
  size_t Read(void* buffer, size_t size);
  // Reads everything, failing with kExitTooLong past `limit` bytes.
  std::vector<uint8_t> ReadAll(size_t limit);
  // The size of a regular file, before anything is read; nothing for a
  // pipe, a terminal or a device.
  std::optional<uint64_t> RegularFileSize() const;
  // The name for messages: the path made printable, or "standard input".
  const std::string& Name() const { return name_; }

 private:
  std::FILE* file_;
  bool owned_;
  std::string name_;
};

// Standard output when the path is empty, "-" or /dev/stdout. An existing
// character device or FIFO is written in place. Otherwise the bytes go to a
// file without a name in the target's folder (a hidden named temporary
// where the file system cannot make one, removed on SIGINT, SIGTERM, SIGHUP
// and SIGPIPE), and Commit() gives it the target's name: it never replaces
// an existing file unless `force` is set, and then keeps that file's
// permissions. Destroyed without Commit(), it leaves the target alone.
class Output {
 public:
  Output(const std::string& path, bool force);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(const void* data, size_t size);
  void Commit();
  const std::string& Name() const { return name_; }

 private:
  enum class Kind { kStandard, kDirect, kUnnamed, kNamedTemp };

  void OpenTemporary();
  void Flush();
  void WriteAll(const char* p, size_t size);
  void LinkUnnamed();
  void ReplaceWithUnnamed();
  void PlaceNamedTemp();
  [[noreturn]] void Fail(const std::string& problem, int error);

  Kind kind_ = Kind::kStandard;
  int fd_ = 1;
  bool force_;
  bool committed_ = false;
  std::string target_;  // the path as given
  std::string name_;    // for messages
  std::string folder_;  // the target's folder
  std::string temp_;    // the named temporary, if any
  std::vector<char> pending_;
};

}  // namespace kelp::cli

#endif  // KELP_CLI_FILE_IO_H
