# ---- The tests and the benchmark on this machine ------------------------------
# `make check` runs the unit tests, on the model and in memory alone, in
# seconds; `make e2e` everything in the test build, the real programs on
# pseudo-terminals and in real terminals too; `make sanitize` all of it
# again under AddressSanitizer and UndefinedBehaviorSanitizer. The programs
# built for another machine run under their emulators in targets of their
# own (`make windows-e2e`, `make package-arm-e2e`), which fail without the
# emulator; here they are left out, not skipped as if passed. `make bench`
# prints the program's bytes, speed and size against the least a program
# could do.
BUILD_TEST ?= build-test
BUILD_SAN  ?= build-san
TEST_PKGS  := $(RUN_PKGS) libgtest-dev libvterm-dev libyaml-cpp-dev pkg-config
# The real terminals that the `terminals` tests start the program in: xterm
# on a virtual X server (with the fixed font both need), typed into with
# xdotool, and tmux.
TERMINAL_PKGS := xterm xvfb xfonts-base xdotool tmux
# The Wine tests run the Windows build's program (mk/windows.mk).
TEST_FLAGS  = -DVERBOS_TESTS=ON -DVERBOS_WERROR=ON \
              -DVERBOS_WINDOWS_EXE=$(CURDIR)/$(BUILD_WIN)/verbos.exe
CLEAN_DIRS += $(BUILD_TEST) $(BUILD_SAN)
# The labels of the tests that run a program built for another machine.
EMULATED    = '^(wine|arm)$$'

.PHONY: check build-test e2e sanitize bench deps-test deps-terminals deps-bench

build-test: deps-test
	cmake -S . -B $(BUILD_TEST) $(TEST_FLAGS)
	cmake --build $(BUILD_TEST) -j $(JOBS)

check: build-test
	ctest --test-dir $(BUILD_TEST) --output-on-failure -j $(JOBS) -L unit

e2e: build-test deps-terminals
	ctest --test-dir $(BUILD_TEST) --output-on-failure -j $(JOBS) -LE $(EMULATED)

sanitize: deps-test deps-terminals
	cmake -S . -B $(BUILD_SAN) -DVERBOS_TESTS=ON -DVERBOS_WERROR=ON -DVERBOS_SANITIZE=ON
	cmake --build $(BUILD_SAN) -j $(JOBS)
	ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS) -LE $(EMULATED)

bench: deps-bench build-test
	./$(BUILD_TEST)/bench/verbos_bench

deps-test:
	@./tools/install-deps $(TEST_PKGS)
deps-terminals:
	@./tools/install-deps $(TERMINAL_PKGS)
deps-bench:
	@./tools/install-deps $(TEST_PKGS) valgrind
