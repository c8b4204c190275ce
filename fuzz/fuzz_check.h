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

[[noreturn]] inline void CheckFailed(const char* condition, const char* file, int line,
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

template <Integer T>
std::string Value(T v) {
  return std::to_string(v);
}

inline std::string Byte(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", v & 0xFFu);
  return text;
}

// "" when the sequences are equal, else their sizes and first difference.
template <ByteSequence A, ByteSequence B>
std::string Difference(const A& a, const B& b) {
  const auto* p = reinterpret_cast<const unsigned char*>(std::data(a));
  const auto* q = reinterpret_cast<const unsigned char*>(std::data(b));
  const size_t n = std::size(a), m = std::size(b);
  if (n == m && (n == 0 || std::memcmp(p, q, n) == 0)) return {};
  size_t i = 0;
  while (i < n && i < m && p[i] == q[i]) ++i;
  std::string text = "sizes " + std::to_string(n) + " and " + std::to_string(m);
  text += ", first difference at " + std::to_string(i) + ": ";
  text += (i < n ? Byte(p[i]) : std::string("end")) + " and " + (i < m ? Byte(q[i]) : std::string("end"));
  return text;
}

template <typename A, typename B>
void CheckEq(const A& a, const B& b, const char* condition, const char* file, int line) {
  if constexpr (Integer<A> && Integer<B>) {
    if (!std::cmp_equal(a, b)) CheckFailed(condition, file, line, Value(a) + " and " + Value(b));
  } else {
    static_assert(ByteSequence<A> && ByteSequence<B>, "FUZZ_CHECK_EQ compares integers or byte sequences");
    const std::string difference = Difference(a, b);
    if (!difference.empty()) CheckFailed(condition, file, line, difference);
  }
}

template <Integer A, Integer B>
void CheckLe(A a, B b, const char* condition, const char* file, int line) {
  if (!std::cmp_less_equal(a, b)) CheckFailed(condition, file, line, Value(a) + " and " + Value(b));
}

}  // namespace kelp::fuzz

#define FUZZ_CHECK(cond) \
  ((cond) ? static_cast<void>(0) : ::kelp::fuzz::CheckFailed(#cond, __FILE__, __LINE__))
#define FUZZ_CHECK_EQ(a, b) ::kelp::fuzz::CheckEq((a), (b), #a " == " #b, __FILE__, __LINE__)
#define FUZZ_CHECK_LE(a, b) ::kelp::fuzz::CheckLe((a), (b), #a " <= " #b, __FILE__, __LINE__)

#endif  // KELP_FUZZ_FUZZ_CHECK_H
