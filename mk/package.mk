# ---- Release packages -------------------------------------------------------
# `make package` leaves in build-package/:
#   verbos_<version>_amd64.deb        /usr/bin/verbos linked dynamically
#   verbos_<version>_arm64.deb        the same for 64-bit ARM (cross-built)
#   verbos-<version>-linux-x86_64     the static program, one file for any PC
#   verbos-<version>-linux-aarch64    the same for 64-bit ARM Linux
#   verbos.exe                        for Windows, with its icon and version
#   verbos.html                       the web page, one file that needs nothing
#   verbos-<version>-web.zip          the page as an installable app: the folder
#                                     verbos/ to publish on a web space
#   verbos-<version>-scorm12.zip      the page as a SCORM 1.2 package, for a
#                                     school's learning platform
# each from a build directory of its own (build-package-*). `make
# package-check` then checks them all (tools/check-package), with lintian,
# appstreamcli and desktop-file-validate, runs the ARM program under qemu
# (to F, and through whole drills: `make package-arm-e2e`), and tries
# `make install` and `make uninstall` (packaging/check-install).
#
# `make package-files` prints the release files' paths, one a line, and
# `make package-tag` the git tag of their release, once `make package` has
# run: the release workflow (.github/workflows/release.yml) attaches what
# the one names to the release of the other.
#
# `make install` and `make uninstall` put the program, its manual pages,
# desktop entry, icon and metadata under PREFIX (/usr/local unless given),
# below DESTDIR when that is set.
#
# `make screenshots` runs the real program in xterm on a virtual X display and
# writes docs/screenshots/*.png; `make icons` makes the PNG and .ico icons
# from packaging/icons/verbos.svg, at the sizes cmake/identity.cmake names.
# Both results are committed.
PKG_BUILD       ?= build-package
PKG_BUILD_DEB   := $(PKG_BUILD)-deb
PKG_BUILD_STAT  := $(PKG_BUILD)-static
PKG_BUILD_WIN   := $(PKG_BUILD)-windows
PKG_BUILD_ARM   := $(PKG_BUILD)-arm64
PKG_BUILD_ARMST := $(PKG_BUILD)-arm64-static
PKG_BUILD_INST  := $(PKG_BUILD)-install
PKG_BUILD_SHOT  := $(PKG_BUILD)-screenshots
PKG_BUILD_E2E   := $(PKG_BUILD)-arm-e2e
PKG_BUILD_DIRS  := $(PKG_BUILD) $(PKG_BUILD_DEB) $(PKG_BUILD_STAT) $(PKG_BUILD_WIN) \
                   $(PKG_BUILD_ARM) $(PKG_BUILD_ARMST) $(PKG_BUILD_INST) $(PKG_BUILD_SHOT) \
                   $(PKG_BUILD_E2E)
PREFIX          ?= /usr/local
DESTDIR         ?=

PKG_PKGS        := cmake g++ make dpkg dpkg-dev binutils
PKG_WIN_PKGS    := cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
PKG_ARM_PKGS    := cmake make g++-aarch64-linux-gnu binutils-aarch64-linux-gnu dpkg-dev
# Debian's dpkg-shlibdeps reads the arm64 package's needs from the arm64
# libraries as dpkg knows them, so these come from the arm64 architecture.
PKG_ARM_LIBS    := libc6:arm64 libstdc++6:arm64 libgcc-s1:arm64
# The test build's configure step needs all that the tests here need.
PKG_E2E_PKGS    := $(TEST_PKGS) qemu-user
PKG_CHECK_PKGS  := desktop-file-utils groff-base man-db lintian appstream icoutils \
                   binutils-mingw-w64-x86-64 qemu-user util-linux file unzip libxml2-utils
SHOT_PKGS       := cmake g++ make xvfb xauth xterm xdotool imagemagick fonts-dejavu-core
ICON_PKGS       := librsvg2-bin icoutils
PKG_WEB_PKGS    := zip

CLEAN_DIRS      += $(PKG_BUILD_DIRS)

# The release files are named for the project's name and version, which
# CMake writes into every build directory it configures (identity.sh): a
# recipe line reads them there with $(call identity,DIR) before it names a
# file, once DIR is configured.
identity         = . ./$(1)/identity.sh &&
RELEASE         := $$VERBOS_NAME-$$VERBOS_VERSION
DEB_FILE        := $${VERBOS_NAME}_$${VERBOS_VERSION}
DEB_AMD64       := $(PKG_BUILD)/$(DEB_FILE)_amd64.deb
DEB_ARM64       := $(PKG_BUILD)/$(DEB_FILE)_arm64.deb
LINUX_BIN       := $(PKG_BUILD)/$(RELEASE)-linux-x86_64
ARM_BIN         := $(PKG_BUILD)/$(RELEASE)-linux-aarch64
WIN_EXE         := $(PKG_BUILD)/verbos.exe
WEB_PAGE        := $(PKG_BUILD)/verbos.html
WEB_ZIP         := $(PKG_BUILD)/$(RELEASE)-web.zip
SCORM_ZIP       := $(PKG_BUILD)/$(RELEASE)-scorm12.zip
# All that `make package` leaves in $(PKG_BUILD), and so all that a release
# attaches; package-check fails on a file there that is not listed.
RELEASE_FILES   := $(DEB_AMD64) $(DEB_ARM64) $(LINUX_BIN) $(ARM_BIN) $(WIN_EXE) $(WEB_PAGE) \
                   $(WEB_ZIP) $(SCORM_ZIP)
PKG_CMAKE       := -DVERBOS_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
# The .deb programs get Debian's own hardening flags, which lintian expects.
deb_flags        = $(shell DEB_HOST_ARCH=$(1) DEB_BUILD_MAINT_OPTIONS=hardening=+all \
                     dpkg-buildflags --get $(2) 2>/dev/null)
DEB_FLAGS        = -DCMAKE_CXX_FLAGS="$(call deb_flags,$(1),CPPFLAGS) $(call deb_flags,$(1),CXXFLAGS)" \
                   -DCMAKE_EXE_LINKER_FLAGS="$(call deb_flags,$(1),LDFLAGS)"

.PHONY: package package-files package-tag package-web package-deb package-linux package-windows package-arm64 package-arm64-deb \
        package-check package-arm-e2e deps-package-arm-e2e install uninstall install-build screenshots icons clean-package \
        deps-package deps-package-windows deps-package-arm64 deps-package-arm64-deb \
        deps-package-check deps-package-web deps-screenshots deps-icons

package: package-deb package-linux package-windows package-arm64 package-arm64-deb package-web

# The web page, one file that needs nothing beside it; the app's folder
# zipped under a name a teacher can publish it by, verbos/; and the SCORM
# package, whose imsmanifest.xml a platform looks for at the zip's root.
package-web: web deps-package-web | $(PKG_BUILD)
	cp $(BUILD_WEB)/verbos.html $(WEB_PAGE)
	$(call identity,$(BUILD_WEB)) rm -f $(WEB_ZIP) $(SCORM_ZIP)
	$(call identity,$(BUILD_WEB)) zip=$$(pwd)/$(WEB_ZIP) && tmp=$$(mktemp -d) && trap 'rm -rf "$$tmp"' EXIT && \
	cp -r $(BUILD_WEB)/app "$$tmp/verbos" && cd "$$tmp" && zip -q -X -r "$$zip" verbos
	$(call identity,$(BUILD_WEB)) zip=$$(pwd)/$(SCORM_ZIP) && cd $(BUILD_WEB)/scorm && zip $$VERBOS_SCORM_ZIP_OPTIONS "$$zip" .

$(PKG_BUILD):
	mkdir -p $@

package-deb: deps-package | $(PKG_BUILD)
	cmake -S . -B $(PKG_BUILD_DEB) $(PKG_CMAKE) -DVERBOS_STATIC=OFF $(call DEB_FLAGS,amd64)
	cmake --build $(PKG_BUILD_DEB) -j $(JOBS) --target verbos verbos_gzipped
	cd $(PKG_BUILD_DEB) && cpack -G DEB
	$(call identity,$(PKG_BUILD_DEB)) cp $(PKG_BUILD_DEB)/$(DEB_FILE)_*.deb $(PKG_BUILD)/

package-linux: deps-package | $(PKG_BUILD)
	cmake -S . -B $(PKG_BUILD_STAT) $(PKG_CMAKE) -DVERBOS_STATIC=ON
	cmake --build $(PKG_BUILD_STAT) -j $(JOBS) --target verbos
	$(call identity,$(PKG_BUILD_STAT)) strip -o $(LINUX_BIN) $(PKG_BUILD_STAT)/verbos

package-windows: deps-package-windows | $(PKG_BUILD)
	cmake -S . -B $(PKG_BUILD_WIN) $(PKG_CMAKE) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	cmake --build $(PKG_BUILD_WIN) -j $(JOBS) --target verbos
	x86_64-w64-mingw32-strip -o $(WIN_EXE) $(PKG_BUILD_WIN)/verbos.exe

package-arm64: deps-package-arm64 | $(PKG_BUILD)
	cmake -S . -B $(PKG_BUILD_ARMST) $(PKG_CMAKE) -DVERBOS_STATIC=ON \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
	cmake --build $(PKG_BUILD_ARMST) -j $(JOBS) --target verbos
	$(call identity,$(PKG_BUILD_ARMST)) aarch64-linux-gnu-strip -o $(ARM_BIN) $(PKG_BUILD_ARMST)/verbos

package-arm64-deb: deps-package-arm64-deb | $(PKG_BUILD)
	cmake -S . -B $(PKG_BUILD_ARM) $(PKG_CMAKE) -DVERBOS_STATIC=OFF \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake $(call DEB_FLAGS,arm64)
	cmake --build $(PKG_BUILD_ARM) -j $(JOBS) --target verbos verbos_gzipped
	cd $(PKG_BUILD_ARM) && DEB_HOST_ARCH=arm64 cpack -G DEB
	$(call identity,$(PKG_BUILD_ARM)) cp $(PKG_BUILD_ARM)/$(DEB_FILE)_arm64.deb $(DEB_ARM64)

package-check: package deps-package-check
	@$(call identity,$(PKG_BUILD_DEB)) if unlisted=$$(find $(PKG_BUILD) -maxdepth 1 -type f | \
	  grep -vxF "$$(printf '%s\n' $(RELEASE_FILES))"); then \
	  echo "In $(PKG_BUILD)/ but not in RELEASE_FILES (mk/package.mk), so no release attaches it:" >&2; \
	  echo "$$unlisted" >&2; echo "name it there, or remove it if an earlier build left it" >&2; exit 1; fi
	./tools/check-package $(PKG_BUILD) $(PKG_BUILD_DEB)/identity.sh
	./packaging/check-install $(PKG_BUILD_DEB)/identity.sh
	$(MAKE) package-arm-e2e

# The aarch64 program under qemu-aarch64 on a pseudo-terminal, with the test
# kit: the menu, a whole drill on each level, F and status 0
# (tests/arm_e2e_test.cpp).
package-arm-e2e: package-arm64 deps-package-arm-e2e
	$(call identity,$(PKG_BUILD_ARMST)) \
	  cmake -S . -B $(PKG_BUILD_E2E) -DVERBOS_TESTS=ON -DVERBOS_ARM_BINARY=$(CURDIR)/$(ARM_BIN)
	cmake --build $(PKG_BUILD_E2E) -j $(JOBS) --target arm_tests
	ctest --test-dir $(PKG_BUILD_E2E) --output-on-failure --no-tests=error -L '^arm$$'

package-files:
	@$(call identity,$(PKG_BUILD_DEB)) printf '%s\n' $(RELEASE_FILES)

package-tag:
	@$(call identity,$(PKG_BUILD_DEB)) echo "v$$VERBOS_VERSION"

# ---- Installing from source ---------------------------------------------------
install-build: deps-package
	cmake -S . -B $(PKG_BUILD_INST) $(PKG_CMAKE)
	cmake --build $(PKG_BUILD_INST) -j $(JOBS)

install: install-build
	DESTDIR='$(DESTDIR)' cmake --install $(PKG_BUILD_INST) --prefix '$(PREFIX)' --strip

# Removes what `make install` with the same PREFIX and DESTDIR put there: the
# list comes from installing into an empty directory first. Directories are
# shared with other programs and stay, except verbos's own.
uninstall: install-build
	@tmp=$$(mktemp -d) && trap 'rm -rf "$$tmp"' EXIT && \
	DESTDIR="$$tmp" cmake --install $(PKG_BUILD_INST) --prefix '$(PREFIX)' >/dev/null && \
	(cd "$$tmp" && find . ! -type d | sed 's|^\./|/|') | while read -r f; do \
	  if [ -e '$(DESTDIR)'"$$f" ] || [ -L '$(DESTDIR)'"$$f" ]; then \
	    echo "Removing $(DESTDIR)$$f"; rm -f '$(DESTDIR)'"$$f"; \
	  fi; \
	done; \
	rmdir '$(DESTDIR)$(PREFIX)/share/doc/verbos' 2>/dev/null || true

# ---- Pictures -----------------------------------------------------------------
screenshots: deps-screenshots
	cmake -S . -B $(PKG_BUILD_SHOT) $(PKG_CMAKE)
	cmake --build $(PKG_BUILD_SHOT) -j $(JOBS) --target verbos
	./packaging/screenshots/make-screenshots $(PKG_BUILD_SHOT)/verbos docs/screenshots

# The .ico holds every size, the largest as PNG data, as Windows expects.
icons: deps-icons deps-package
	cmake -S . -B $(PKG_BUILD_INST) $(PKG_CMAKE)
	$(call identity,$(PKG_BUILD_INST)) small="" && largest="" && for size in $$VERBOS_ICON_SIZES; do \
	  rsvg-convert -w $$size -h $$size packaging/icons/verbos.svg -o packaging/icons/verbos-$$size.png; \
	  if [ -n "$$largest" ]; then small="$$small packaging/icons/verbos-$$largest.png"; fi; largest=$$size; \
	done && \
	icotool -c -o packaging/icons/verbos.ico $$small --raw=packaging/icons/verbos-$$largest.png

# Its share of the top-level `clean`.
clean-package:
	rm -rf $(PKG_BUILD_DIRS)

deps-package:
	@./tools/install-deps $(PKG_PKGS)
deps-package-windows:
	@./tools/install-deps $(PKG_WIN_PKGS)
deps-package-arm64:
	@./tools/install-deps $(PKG_ARM_PKGS)
# The arm64 libraries need dpkg to know the arm64 architecture; adding it
# changes nothing else on the machine.
deps-package-arm64-deb: deps-package-arm64
	@dpkg --print-foreign-architectures | grep -qx arm64 || { \
	  echo "Adding the arm64 architecture to dpkg, for the arm64 libraries"; \
	  if [ "$$(id -u)" -eq 0 ]; then dpkg --add-architecture arm64; \
	  else sudo dpkg --add-architecture arm64; fi; }
	@./tools/install-deps $(PKG_ARM_LIBS)
deps-package-check:
	@./tools/install-deps $(PKG_CHECK_PKGS)
deps-package-web:
	@./tools/install-deps $(PKG_WEB_PKGS)
deps-package-arm-e2e:
	@./tools/install-deps $(PKG_E2E_PKGS)
deps-screenshots:
	@./tools/install-deps $(SHOT_PKGS)
deps-icons:
	@./tools/install-deps $(ICON_PKGS)
