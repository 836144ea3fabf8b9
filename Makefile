# A thin layer over CMake. `make run` builds and starts the program. `make
# test` builds and passes every test: the Windows build under Wine, then once
# normally, once under AddressSanitizer and UndefinedBehaviorSanitizer, the
# fuzz targets for a minute each, and the packages built, installed and run.
# `make bench` prints the program's bytes, speed and size against the least a
# program could do. All first install what a fresh Debian lacks.

BUILD      ?= build
BUILD_SAN  ?= build-san
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
RUN_PKGS   := cmake g++ make
TEST_PKGS  := $(RUN_PKGS) libgtest-dev libvterm-dev pkg-config

.PHONY: run test build bench format clean deps-run deps-test deps-bench

run: deps-run
	cmake -S . -B $(BUILD) -DVERBOS_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)
	./$(BUILD)/verbos

test: deps-test
	$(MAKE) windows
	cmake -S . -B $(BUILD) -DVERBOS_TESTS=ON -DVERBOS_WERROR=ON \
	  -DVERBOS_WINDOWS_EXE=$(CURDIR)/$(BUILD_WIN)/verbos.exe
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(BUILD_SAN) -DVERBOS_TESTS=ON -DVERBOS_WERROR=ON -DVERBOS_SANITIZE=ON
	cmake --build $(BUILD_SAN) -j $(JOBS)
	ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS)
	$(MAKE) fuzz
	$(MAKE) package-check

build: deps-test
	cmake -S . -B $(BUILD) -DVERBOS_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

bench: deps-bench
	cmake -S . -B $(BUILD) -DVERBOS_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS) --target verbos_bench echo_floor one_byte
	./$(BUILD)/bench/verbos_bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ) $(BUILD_WIN) $(PKG_BUILD)

# Installs only what is missing, as root or through sudo.
deps-run:
	@./tools/install-deps $(RUN_PKGS)
deps-test:
	@./tools/install-deps $(TEST_PKGS)
deps-bench:
	@./tools/install-deps $(TEST_PKGS) valgrind

# ---- Release packages -------------------------------------------------------
# `make package` leaves in build-package/ the Debian package
# verbos_<version>_<arch>.deb, the stripped static program
# verbos-<version>-linux-<machine> and, when the cross build is there,
# verbos.exe. `make package-check` then checks them (tools/check-package).
PKG_BUILD      ?= build-package
PKG_PKGS       := cmake g++ make dpkg binutils
PKG_CHECK_PKGS := desktop-file-utils groff-base
VERBOS_VERSION := $(shell sed -n 's/^project.verbos VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
LINUX_BIN      := $(PKG_BUILD)/verbos-$(VERBOS_VERSION)-linux-$(shell uname -m)

.PHONY: package package-linux package-windows package-check deps-package deps-package-check

package: package-linux package-windows

package-linux: deps-package
	cmake -S . -B $(PKG_BUILD) -DVERBOS_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
	cmake --build $(PKG_BUILD) -j $(JOBS)
	cd $(PKG_BUILD) && cpack -G DEB
	strip -o $(LINUX_BIN) $(PKG_BUILD)/verbos

# Hook for the Windows cross build: runs this Makefile's `windows` target,
# which leaves build-windows/verbos.exe, if there is one; otherwise does nothing.
package-windows: package-linux
	@if grep -q '^windows:' $(firstword $(MAKEFILE_LIST)); then \
	  $(MAKE) windows && cp build-windows/verbos.exe $(PKG_BUILD)/verbos.exe; \
	else \
	  echo "package-windows: this Makefile has no 'windows' target, so no verbos.exe"; \
	fi

package-check: package deps-package-check
	./tools/check-package $(PKG_BUILD)

deps-package:
	@./tools/install-deps $(PKG_PKGS)
deps-package-check:
	@./tools/install-deps $(PKG_CHECK_PKGS)

# ---- Fuzzing ----------------------------------------------------------------
# `make fuzz` builds the libFuzzer targets of fuzz/ with clang in build-fuzz/
# and runs each for FUZZ_SECONDS, side by side (tools/fuzz-run); it fails on
# any finding and keeps the input in build-fuzz/fuzz-findings/.
BUILD_FUZZ   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PKGS    := cmake make clang libclang-rt-14-dev libvterm-dev pkg-config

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

windows-e2e: windows deps-test
	cmake -S . -B $(BUILD) -DVERBOS_TESTS=ON -DVERBOS_WERROR=ON \
	  -DVERBOS_WINDOWS_EXE=$(CURDIR)/$(BUILD_WIN)/verbos.exe
	cmake --build $(BUILD) -j $(JOBS) --target verbos wine_tests winkeys_tests
	ctest --test-dir $(BUILD) --output-on-failure -R '^Win'

deps-windows:
	@./tools/install-deps $(WIN_PKGS)
