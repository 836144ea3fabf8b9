# A thin layer over CMake: `make run` builds and starts the program, `make test`
# builds and passes every test (once normally, once under AddressSanitizer and
# UndefinedBehaviorSanitizer), `make bench` prints the program's bytes, speed
# and size against the least a program could do. All first install what a
# fresh Debian lacks.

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
	cmake -S . -B $(BUILD) -DVERBOS_TESTS=ON -DVERBOS_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(BUILD_SAN) -DVERBOS_TESTS=ON -DVERBOS_WERROR=ON -DVERBOS_SANITIZE=ON
	cmake --build $(BUILD_SAN) -j $(JOBS)
	ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS)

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
	rm -rf $(BUILD) $(BUILD_SAN)

# Installs only what is missing, as root or through sudo.
deps-run:
	@./tools/install-deps $(RUN_PKGS)
deps-test:
	@./tools/install-deps $(TEST_PKGS)
deps-bench:
	@./tools/install-deps $(TEST_PKGS) valgrind
