// The fuzz targets' checks. A failed check prints its condition, file and
// line (and, for the comparisons, both values) to standard error, then
// aborts: libFuzzer keeps the input, and the replay driver names its file,
// so a failure says what broke as well as on which input.
//
//   FUZZ_CHECK(cond)       cond holds
//   FUZZ_CHECK_EQ(a, b)    a == b: integers compared by value whatever their
//                          types (as std::cmp_equal), byte sequences (string,
//                          vector, span of 1-byte elements) by size and
//                          bytes, with the first difference printed
//   FUZZ_CHECK_LE(a, b)    a <= b for integers, as std::cmp_less_equal
//
// Each argument is evaluated once.
#ifndef KELP_FUZZ_FUZZ_CHECK_H
#define KELP_FUZZ_FUZZ_CHECK_H

#include <concepts>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

namespace kelp::fuzz {

[[noreturn, gnu::cold]] inline void CheckFailed(const char* condition, const char* file, int line,
                                                const std::string& values = {}) {
  std::fprintf(stderr, "%s:%d: check failed: %s%s%s\n", file, line, condition, values.empty() ? "" : ": ",
               values.c_str());
  std::fflush(stderr);
  std::abort();
}

template <typename T>
concept Integer = std::integral<T> && !std::same_as<T, bool>;

template <typename T>
concept ByteSequence = requires(const T& t) {
  std::data(t);
  std::size(t);
  requires sizeof(*std::data(t)) == 1;
};

// The comparisons themselves, small enough to inline in the hot loops of
// the targets; the messages are built only on failure, out of line.
template <typename A, typename B>
bool Equal(const A& a, const B& b) {
  if constexpr (Integer<A> && Integer<B>) {
    return std::cmp_equal(a, b);
  } else {
    static_assert(ByteSequence<A> && ByteSequence<B>, "FUZZ_CHECK_EQ compares integers or byte sequences");
    const size_t n = std::size(a);
    return n == std::size(b) && (n == 0 || std::memcmp(std::data(a), std::data(b), n) == 0);
  }
}

inline std::string Byte(const unsigned char* p, size_t i, size_t n) {
  if (i >= n) return "end";
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", p[i]);
  return text;
}

// Both integers, or the sizes of the byte sequences and their first
// difference.
template <typename A, typename B>
std::string Values(const A& a, const B& b) {
  if constexpr (Integer<A> && Integer<B>) {
    return std::to_string(a) + " and " + std::to_string(b);
  } else {
    const auto* p = reinterpret_cast<const unsigned char*>(std::data(a));
    const auto* q = reinterpret_cast<const unsigned char*>(std::data(b));
    const size_t n = std::size(a), m = std::size(b);
    size_t i = 0;
    while (i < n && i < m && p[i] == q[i]) ++i;
    return "sizes " + std::to_string(n) + " and " + std::to_string(m) + ", first difference at " +
           std::to_string(i) + ": " + Byte(p, i, n) + " and " + Byte(q, i, m);
  }
}

template <typename A, typename B>
[[noreturn, gnu::cold, gnu::noinline]] void ComparisonFailed(const A& a, const B& b, const char* condition,
                                                             const char* file, int line) {
  CheckFailed(condition, file, line, Values(a, b));
}

template <Integer A, Integer B>
bool LessEqual(A a, B b) {
  return std::cmp_less_equal(a, b);
}

}  // namespace kelp::fuzz

#define FUZZ_CHECK(cond) \
  ((cond) ? static_cast<void>(0) : ::kelp::fuzz::CheckFailed(#cond, __FILE__, __LINE__))
#define FUZZ_CHECK_EQ(a, b) FUZZ_CHECK_COMPARE(Equal, a, b, #a " == " #b)
#define FUZZ_CHECK_LE(a, b) FUZZ_CHECK_COMPARE(LessEqual, a, b, #a " <= " #b)
#define FUZZ_CHECK_COMPARE(compare, a, b, condition)                                            \
  do {                                                                                         \
    const auto& fuzz_check_a = (a);                                                            \
    const auto& fuzz_check_b = (b);                                                            \
    if (!::kelp::fuzz::compare(fuzz_check_a, fuzz_check_b))                                    \
      ::kelp::fuzz::ComparisonFailed(fuzz_check_a, fuzz_check_b, condition, __FILE__, __LINE__); \
  } while (0)

#endif  // KELP_FUZZ_FUZZ_CHECK_H
