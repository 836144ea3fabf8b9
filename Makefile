# A thin layer over CMake. `make run` builds and starts the program. `make
# test` builds and passes every test, the quickest first: the unit tests, the
# Windows build and its tests under Wine, the end-to-end tests on a
# pseudo-terminal, everything again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets for a minute each, the
# packages built, installed and run, and the web page in real browsers.
# `make check` runs the unit tests alone. `make bench` prints the program's
# bytes, speed and size against the least a program could do. All first
# install what a fresh Debian lacks.
#
# Each set of build options has a folder of its own, so no target
# reconfigures another's build.

BUILD      ?= build
BUILD_TEST ?= build-test
BUILD_SAN  ?= build-san
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
RUN_PKGS   := cmake g++ make
TEST_PKGS  := $(RUN_PKGS) libgtest-dev libvterm-dev pkg-config
TEST_FLAGS  = -DVERBOS_TESTS=ON -DVERBOS_WERROR=ON \
              -DVERBOS_WINDOWS_EXE=$(CURDIR)/$(BUILD_WIN)/verbos.exe

.PHONY: run test check build-test e2e sanitize bench format clean deps-run deps-test deps-bench

run: deps-run
	cmake -S . -B $(BUILD) -DVERBOS_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)
	./$(BUILD)/verbos

test: check
	$(MAKE) windows
	$(MAKE) e2e
	$(MAKE) sanitize
	$(MAKE) fuzz
	$(MAKE) package-check
	$(MAKE) web-test

build-test: deps-test
	cmake -S . -B $(BUILD_TEST) $(TEST_FLAGS)
	cmake --build $(BUILD_TEST) -j $(JOBS)

# The tests that run the program on the screen model alone: seconds.
check: build-test
	ctest --test-dir $(BUILD_TEST) --output-on-failure -j $(JOBS) -L unit

# Everything in the test build, the real binaries on pseudo-terminals too.
e2e: build-test
	ctest --test-dir $(BUILD_TEST) --output-on-failure -j $(JOBS)

sanitize: deps-test
	cmake -S . -B $(BUILD_SAN) -DVERBOS_TESTS=ON -DVERBOS_WERROR=ON -DVERBOS_SANITIZE=ON
	cmake --build $(BUILD_SAN) -j $(JOBS)
	ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS)

bench: deps-bench build-test
	./$(BUILD_TEST)/bench/verbos_bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(BUILD_TEST) $(BUILD_SAN) $(BUILD_FUZZ) $(BUILD_WIN) $(PKG_BUILD) $(BUILD_WEB)

# Installs only what is missing, as root or through sudo.
deps-run:
	@./tools/install-deps $(RUN_PKGS)
deps-test:
	@./tools/install-deps $(TEST_PKGS)
deps-bench:
	@./tools/install-deps $(TEST_PKGS) valgrind

# ---- Fuzzing ----------------------------------------------------------------
# `make fuzz` builds the libFuzzer targets of fuzz/ with clang in build-fuzz/
# and runs each for FUZZ_SECONDS, side by side (tools/fuzz-run); it fails on
# any finding and keeps the input in build-fuzz/fuzz-findings/.
BUILD_FUZZ   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PKGS    := cmake make clang libclang-rt-14-dev libvterm-dev libgtest-dev pkg-config

.PHONY: fuzz deps-fuzz

fuzz: deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DVERBOS_FUZZ=ON -DVERBOS_TESTS=OFF -DVERBOS_WERROR=ON
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	./tools/fuzz-run $(FUZZ_SECONDS) $(BUILD_FUZZ)

deps-fuzz:
	@./tools/install-deps $(FUZZ_PKGS)

# ---- Windows ------------------------------------------------------------------
# `make windows` cross-builds verbos.exe and the console unit tests with
# MinGW-w64 in build-windows/ and runs the tests under Wine.
# `make windows-e2e` then runs the real verbos.exe under Wine on a
# pseudo-terminal, with the host's test kit (`make test` runs both).
BUILD_WIN      ?= build-windows
WIN_PKGS       := cmake make g++-mingw-w64-x86-64-posix googletest wine wine64

.PHONY: windows windows-e2e deps-windows

windows: deps-windows
	cmake -S . -B $(BUILD_WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVERBOS_WERROR=ON
	cmake --build $(BUILD_WIN) -j $(JOBS)
	ctest --test-dir $(BUILD_WIN) --output-on-failure -j $(JOBS)

windows-e2e: windows build-test
	ctest --test-dir $(BUILD_TEST) --output-on-failure -R '^Win'

deps-windows:
	@./tools/install-deps $(WIN_PKGS)

# The release packages and the web page have Makefiles of their own.
include mk/package.mk
include mk/web.mk
