// Input and output for the kelp tool: a named file or a standard stream,
// read in pieces; output that never clobbers an existing file unless asked,
// and that leaves nothing partial behind when a command fails.
#ifndef KELP_CLI_FILE_IO_H
#define KELP_CLI_FILE_IO_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// A file, or standard input when the path is empty or "-".
class Input {
 public:
  explicit Input(const std::string& path);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Reads up to `size` bytes; returns 0 at the end of the input.
  size_t Read(void* buffer, size_t size);
  // Reads everything, failing with kExitTooLong past `limit` bytes.
  std::vector<uint8_t> ReadAll(size_t limit);
  const std::string& Name() const { return name_; }

 private:
  std::FILE* file_;
  bool owned_;
  std::string name_;
};

// Standard output when the path is empty or "-"; otherwise a temporary file
// beside the target that Commit() moves onto it: it never replaces an
// existing file unless `force` is set (and then keeps that file's
// permissions; a device or pipe is written in place, never replaced). Destroyed without Commit(), it removes the temporary file
// and leaves the target alone.
class Output {
 public:
  Output(const std::string& path, bool force);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(const void* data, size_t size);
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& problem);

  std::FILE* file_;
  bool force_;
  bool direct_ = false;  // an existing device or pipe, written in place
  std::string target_;
  std::string temp_;
  bool committed_ = false;
};

}  // namespace kelp::cli

#endif  // KELP_CLI_FILE_IO_H
