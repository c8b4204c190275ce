// Compiler attributes of the codec rooms, spelled once. The library is built
// with GCC and Clang, natively and for mingw-w64, which share the GNU
// spellings.
#ifndef KELP_COMMON_COMPILER_H
#define KELP_COMMON_COMPILER_H

#if !defined(__GNUC__)
#error "kelp is built with GCC or Clang"
#endif

// Inlined whatever the compiler's size heuristics say: the hot steps of the
// codecs are small functions and lambdas that must not become calls. Goes
// before a function's declaration or after a lambda's parameter list.
#define KELP_ALWAYS_INLINE __attribute__((always_inline))

// Kept out of line: a cold or bulky path that would crowd its caller's hot
// loop if it were inlined there.
#define KELP_NOINLINE __attribute__((noinline))

// Code for an instruction set beyond the build's baseline ("ssse3",
// "avx2"), for loops that are chosen at run time.
#define KELP_TARGET(isa) __attribute__((target(isa)))

// A 32-bit Windows caller may enter with the stack aligned to 4 bytes only;
// an entry point that may spill vectors realigns it first.
#if defined(__i386__)
#define KELP_REALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define KELP_REALIGN_STACK
#endif

#endif  // KELP_COMMON_COMPILER_H
