// Linked into kelp32_nomem.dll only: every allocation fails, as when the
// host's address space is exhausted at load.
#include <cstddef>
#include <new>

void* operator new(std::size_t) { throw std::bad_alloc(); }
void* operator new[](std::size_t) { throw std::bad_alloc(); }
void* operator new(std::size_t, const std::nothrow_t&) noexcept { return nullptr; }
void* operator new[](std::size_t, const std::nothrow_t&) noexcept { return nullptr; }
