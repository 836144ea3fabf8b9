# ---- Fuzzing ------------------------------------------------------------------
# `make fuzz` builds the libFuzzer targets of fuzz/ with clang in build-fuzz/
# and runs each for FUZZ_SECONDS, side by side (tools/fuzz-run), from its
# seed corpus and every input that once failed (fuzz/regressions/); it fails
# on any finding and keeps the input in build-fuzz/fuzz-findings/.
BUILD_FUZZ   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PKGS    := cmake make clang libclang-rt-14-dev libvterm-dev libgtest-dev pkg-config
CLEAN_DIRS   += $(BUILD_FUZZ)

.PHONY: fuzz deps-fuzz

fuzz: deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DVERBOS_FUZZ=ON -DVERBOS_TESTS=OFF -DVERBOS_WERROR=ON
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	./tools/fuzz-run $(FUZZ_SECONDS) $(BUILD_FUZZ)

deps-fuzz:
	@./tools/install-deps $(FUZZ_PKGS)
