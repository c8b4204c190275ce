// A buffer whose last byte is the last readable byte of a page, with an
// inaccessible page after it, so that reading one byte too far faults at
// once. Falls back to ordinary memory where pages cannot be protected.
#ifndef KELP_TESTS_LZ77_GUARDED_BUFFER_H
#define KELP_TESTS_LZ77_GUARDED_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#define KELP_TEST_HAS_GUARD_PAGE 1
#endif

namespace kelp::test {

class GuardedBuffer {
 public:
  GuardedBuffer(const uint8_t* data, size_t size) : size_(size) {
#ifdef KELP_TEST_HAS_GUARD_PAGE
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t pages = (size + page - 1) / page + 1;
    mapSize_ = pages * page;
    void* m = mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m != MAP_FAILED) {
      map_ = static_cast<uint8_t*>(m);
      mprotect(map_ + mapSize_ - page, page, PROT_NONE);
      begin_ = map_ + mapSize_ - page - size;
    }
#endif
    if (begin_ == nullptr) {
      fallback_.resize(size + 1);
      begin_ = fallback_.data();
    }
    if (size != 0) std::memcpy(begin_, data, size);
  }
  ~GuardedBuffer() {
#ifdef KELP_TEST_HAS_GUARD_PAGE
    if (map_ != nullptr) munmap(map_, mapSize_);
#endif
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  uint8_t* data() { return begin_; }
  size_t size() const { return size_; }

 private:
  size_t size_;
  uint8_t* begin_ = nullptr;
  uint8_t* map_ = nullptr;
  size_t mapSize_ = 0;
  std::vector<uint8_t> fallback_;
};

}  // namespace kelp::test

#endif  // KELP_TESTS_LZ77_GUARDED_BUFFER_H
