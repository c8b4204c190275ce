// Where the suffix search may use SSE2, and its second build. x86-64 always
// has SSE2, and its one build takes the SSE2 forms. A 32-bit x86 build is
// for any processor and takes the plain forms; the parts of the suffix
// search that gain from SSE2 (the sort by inducing, the prefix lengths, the
// scans of candidate ranges) are compiled a second time there with SSE2, by
// the *_sse2.cpp files, into kelp::lz77::sse2, and run once CPUID has
// reported SSE2 (suffix_path.h). Not part of the public interface.
#ifndef KELP_LZ77_SSE2_BUILD_H
#define KELP_LZ77_SSE2_BUILD_H

// The code in hand may use SSE2: it takes the SSE2 forms.
#if defined(__x86_64__) || defined(__SSE2__)
#define KELP_LZ77_SSE2_FORMS 1
#endif

// This target has the second build.
#if defined(__i386__)
#define KELP_LZ77_SSE2_SECOND_BUILD 1
#endif

// Around all that each build defines, inline functions of headers included:
// nothing in the first build, namespace sse2 in the second (the *_sse2.cpp
// files define KELP_LZ77_IN_SSE2_BUILD), so that the builds share no symbol.
// One that they shared the linker would take from either, and a processor
// without SSE2 could then meet SSE2 code in the plain path.
#if defined(KELP_LZ77_IN_SSE2_BUILD)
#define KELP_LZ77_BUILD_BEGIN namespace sse2 {
#define KELP_LZ77_BUILD_END }
#else
#define KELP_LZ77_BUILD_BEGIN
#define KELP_LZ77_BUILD_END
#endif

#endif  // KELP_LZ77_SSE2_BUILD_H
