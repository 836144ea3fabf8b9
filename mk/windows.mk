# ---- Windows --------------------------------------------------------------------
# `make windows` cross-builds verbos.exe and the console unit tests with
# MinGW-w64 in build-windows/ and runs the tests under Wine.
# `make windows-e2e` then runs the real verbos.exe under Wine on a
# pseudo-terminal, with the host's test kit (`make test` runs both). Each
# fails when Wine is missing, or when no test ran.
BUILD_WIN  ?= build-windows
WIN_PKGS   := cmake make g++-mingw-w64-x86-64-posix googletest wine wine64
CLEAN_DIRS += $(BUILD_WIN)

.PHONY: windows windows-e2e deps-windows

windows: deps-windows
	cmake -S . -B $(BUILD_WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVERBOS_WERROR=ON
	cmake --build $(BUILD_WIN) -j $(JOBS)
	ctest --test-dir $(BUILD_WIN) --output-on-failure --no-tests=error -j $(JOBS)

windows-e2e: windows build-test
	ctest --test-dir $(BUILD_TEST) --output-on-failure --no-tests=error -L '^wine$$'

deps-windows:
	@./tools/install-deps $(WIN_PKGS)
