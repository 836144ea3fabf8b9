# A thin layer over CMake. `make run` builds and starts the program. `make
# test` builds and passes every test, the quickest first: the unit tests, the
# Windows build and its tests under Wine, the end-to-end tests on a
# pseudo-terminal, everything again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets for a minute each, the
# packages built, installed and run, and the web page in real browsers.
# `make check` runs the unit tests alone. `make bench` prints the program's
# bytes, speed and size against the least a program could do. `make
# verbs-doc` writes docs/verbs.md again from the verb lists. All first
# install what a fresh Debian lacks.
#
# Each set of build options has a folder of its own, so no target
# reconfigures another's build. Each area has a file of its own in mk/:
#
#   mk/test.mk     check, e2e, sanitize, bench    the tests and the benchmark here
#   mk/windows.mk  windows, windows-e2e           verbos.exe, cross-built, under Wine
#   mk/fuzz.mk     fuzz                           the libFuzzer targets
#   mk/package.mk  package, package-check,        the release files and their checks,
#                  install, uninstall,            installing from source, the
#                  screenshots, icons             pictures
#   mk/web.mk      web, web-test, web-bench,      the page and the app's folder,
#                  web-screenshots                their tests and pictures

BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
RUN_PKGS := cmake g++ make

.PHONY: run test format verbs-doc clean deps-run

run: deps-run
	cmake -S . -B $(BUILD) -DVERBOS_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)
	./$(BUILD)/verbos

test: check
	$(MAKE) windows-e2e
	$(MAKE) e2e
	$(MAKE) sanitize
	$(MAKE) fuzz
	$(MAKE) package-check
	$(MAKE) web-test

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# docs/verbs.md, the teachers' list of each level's verbs and of what a
# pupil must type, written from the program's own lists (tools/verbs-doc.cpp)
# and committed; `make check` fails while it is out of date.
verbs-doc: deps-run
	cmake -S . -B $(BUILD) -DVERBOS_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target verbs-doc
	./$(BUILD)/verbs-doc >docs/verbs.md.new && mv docs/verbs.md.new docs/verbs.md

# Every area adds its build folders to CLEAN_DIRS.
CLEAN_DIRS := $(BUILD)
clean:
	rm -rf $(CLEAN_DIRS)

# Installs only what is missing, as root or through sudo.
deps-run:
	@./tools/install-deps $(RUN_PKGS)

include mk/test.mk
include mk/windows.mk
include mk/fuzz.mk
include mk/package.mk
include mk/web.mk
