// Buffers that end exactly at an inaccessible page, so that a read or write
// one byte past the end faults at once instead of passing unnoticed. Tests
// only: POSIX mmap/mprotect.
#ifndef KELP_TESTS_COMMON_GUARD_PAGES_H
#define KELP_TESTS_COMMON_GUARD_PAGES_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

namespace kelp::test {

// `size` usable bytes whose last byte is followed by a PROT_NONE page. The
// usable bytes start `size` bytes before that page, at any alignment.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(size_t size) : size_(size) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t dataPages = (size + page_ - 1) / page_;
    mapped_ = (dataPages + 1) * page_;
    void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    base_ = static_cast<uint8_t*>(p);
    guard_ = base_ + dataPages * page_;
    if (mprotect(guard_, page_, PROT_NONE) != 0) {
      munmap(base_, mapped_);
      throw std::bad_alloc();
    }
  }
  // A copy of `size` bytes that ends at the guard page.
  GuardedBuffer(const uint8_t* bytes, size_t size) : GuardedBuffer(size) {
    if (size != 0) std::memcpy(data(), bytes, size);
  }
  ~GuardedBuffer() { munmap(base_, mapped_); }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  uint8_t* data() { return guard_ - size_; }
  char* chars() { return reinterpret_cast<char*>(data()); }
  size_t size() const { return size_; }

  // Fills the usable bytes with `fill`, then copies `n` bytes of `src` to
  // their end, so that the copy ends at the guard page.
  uint8_t* PlaceAtEnd(const void* src, size_t n, uint8_t fill = 0) {
    if (n > size_) throw std::length_error("GuardedBuffer: data larger than the buffer");
    std::memset(data(), fill, size_);
    uint8_t* at = guard_ - n;
    if (n) std::memcpy(at, src, n);
    return at;
  }

 private:
  size_t size_;
  size_t page_ = 0;
  size_t mapped_ = 0;
  uint8_t* base_ = nullptr;
  uint8_t* guard_ = nullptr;
};

}  // namespace kelp::test

#endif  // KELP_TESTS_COMMON_GUARD_PAGES_H
