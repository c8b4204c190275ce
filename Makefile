# kelp: the two quick-start commands and the builds behind them.
#   make demo   install what is missing, build both, run the demo
#   make test   install what is missing, build both, run every test
# Other targets: build, bench, fuzz-long, fresh-check, clean.

NATIVE := build/native
WIN32  := build/win32
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build native win32 demo test test-native test-win32 bench fresh-check clean

all: build

deps:
	@bash scripts/install-deps.sh

$(NATIVE)/build.ninja:
	cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=Release

$(WIN32)/build.ninja:
	cmake -S . -B $(WIN32) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake

native: deps $(NATIVE)/build.ninja
	cmake --build $(NATIVE) -j $(JOBS)

win32: deps $(WIN32)/build.ninja
	cmake --build $(WIN32) -j $(JOBS)

build: native win32

demo: build
	@bash scripts/demo.sh $(NATIVE) $(WIN32)

test-native: native
	cd $(NATIVE) && ctest --output-on-failure -j $(JOBS)

test-win32: win32
	cd $(WIN32) && ctest --output-on-failure -j $(JOBS)

test: test-native test-win32

bench: native
	@bash scripts/bench.sh $(NATIVE)

# The test command on a brand-new Debian 12 tree, as a newcomer's machine
# would run it (needs root and debootstrap).
fresh-check:
	@bash scripts/fresh-check.sh

clean:
	rm -rf build
