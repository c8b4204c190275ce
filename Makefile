# kelp: the two quick-start commands and the builds behind them.
#   make demo   install what is missing, build both, run the demo
#   make test   install what is missing, build both, run every test
# Other targets: build, bench, fuzz-long, fresh-check, clean.

NATIVE := build/native
WIN32  := build/win32
ASAN   := build/asan
TSAN   := build/tsan
FUZZ   := build/fuzz
FUZZ_SECONDS ?= 20
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build native win32 demo test test-native test-win32 test-asan test-tsan \
	fuzz-build fuzz-smoke fuzz-long bench package sdk fresh-check clean

all: build

deps:
	@bash scripts/install-deps.sh

$(NATIVE)/build.ninja:
	cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=Release

$(WIN32)/build.ninja:
	cmake -S . -B $(WIN32) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake

# Warnings are held to -Werror by the release builds; GCC 12 raises false
# stringop warnings under sanitizer instrumentation, so these builds only warn.
# The native suites again under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the concurrency tests under ThreadSanitizer; any finding stops the run.
$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKELP_SANITIZE=address,undefined -DKELP_BUILD_BENCH=OFF -DKELP_WERROR=OFF

$(TSAN)/build.ninja:
	cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKELP_SANITIZE=thread -DKELP_BUILD_BENCH=OFF -DKELP_WERROR=OFF

# libFuzzer targets, built with clang.
$(FUZZ)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKELP_BUILD_FUZZ=ON -DKELP_SANITIZE=address,undefined

native: deps $(NATIVE)/build.ninja
	cmake --build $(NATIVE) -j $(JOBS)

win32: deps $(WIN32)/build.ninja
	cmake --build $(WIN32) -j $(JOBS)

build: native win32

# Quiet: installing and building go to a log, shown only when they fail, so
# that the demo's own lines are what one sees.
DEMO_LOG := build/demo-build.log
demo:
	@mkdir -p build
	@echo "make demo: installing what is missing and building (log: $(DEMO_LOG))"
	@if ! $(MAKE) --no-print-directory build JOBS=$(JOBS) >$(DEMO_LOG) 2>&1; then \
	  cat $(DEMO_LOG); echo "make demo: the build failed; its log is $(DEMO_LOG)" >&2; exit 1; fi
	@bash scripts/demo.sh $(NATIVE) $(WIN32)

test-native: native
	cd $(NATIVE) && ctest --output-on-failure -j $(JOBS)

test-win32: win32
	cd $(WIN32) && ctest --output-on-failure -j $(JOBS)

test-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

test-tsan: deps $(TSAN)/build.ninja
	cmake --build $(TSAN) -j $(JOBS) --target kelp_concurrency_tests kelp_des_tests kelp_lz77_tests
	cd $(TSAN) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L threads --no-tests=error

fuzz-build: deps $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS)

# A short run of every fuzz target (part of the tests); fuzz-long runs longer.
fuzz-smoke: fuzz-build
	@bash scripts/fuzz.sh $(FUZZ) $(FUZZ_SECONDS)

fuzz-long: fuzz-build
	@bash scripts/fuzz.sh $(FUZZ) 600

test: test-native test-win32 test-asan test-tsan fuzz-smoke

# The native benchmarks and the bench hosts under Wine (Base64 paths,
# compression beside zlib for i686), then the DLL's lock cost under Wine.
bench: native win32
	@bash scripts/bench.sh $(NATIVE) $(WIN32)
	@cd $(WIN32)/bin && WINEPREFIX=$(CURDIR)/$(WIN32)/wineprefix \
	  bash $(CURDIR)/scripts/wine-run.sh kelp_lock_bench.exe kelp32.dll

# The Debian package of the library, headers, CMake and pkg-config files and
# the tool, in build/native/package/.
package: native
	cd $(NATIVE) && cpack --config CPackConfig.cmake

# The Windows SDK zip (kelp32.dll, kelp32.h, import libraries, README), in
# build/win32/sdk/.
sdk: deps $(WIN32)/build.ninja
	cmake --build $(WIN32) -j $(JOBS) --target sdk
	@ls $(WIN32)/sdk/*.zip

# The test command on a brand-new Debian 12 tree, as a newcomer's machine
# would run it (needs root and debootstrap).
fresh-check:
	@bash scripts/fresh-check.sh

clean:
	rm -rf build
