# ---- The web page -------------------------------------------------------------
# `make web` builds the program with Debian's emscripten into one
# self-contained page, build-web/verbos.html, the same page as an
# installable app that works offline, the folder build-web/app/ (its icons
# drawn with librsvg), and the same page in a SCORM 1.2 package's folder,
# build-web/scorm/. `make web-test` passes the page's tests: its script and
# the WebAssembly under node's test runner, then the page and the app in
# Debian's Chromium, Firefox and WebKit, from disk and from a local server,
# with axe-core in each and Lighthouse's audits in Chromium (their reports
# kept in build-web/). `make web-bench` measures the page in headless
# Chromium against the least a page could do; `make web-screenshots` takes
# its pictures on pupils' devices. Each first installs what is missing.
BUILD_WEB      ?= build-web
WEB_PKGS       := cmake make emscripten nodejs node-terser esbuild unifont librsvg2-bin
WEB_TEST_PKGS  := $(WEB_PKGS) chromium firefox-esr webkit2gtk-driver xvfb xauth zip wabt
# Debian's em++ links through node, which needs Debian's node modules.
WEB_ENV        := NODE_PATH=/usr/share/nodejs
# puppeteer-core drives the browsers installed here; nothing downloads one.
WEB_NPM_ENV    := PUPPETEER_SKIP_DOWNLOAD=1 PUPPETEER_SKIP_CHROME_DOWNLOAD=1
CLEAN_DIRS     += $(BUILD_WEB)

.PHONY: web web-test web-bench web-screenshots web-node-test web-browser-test web-npm deps-web deps-web-test

# Built for size: every byte of the program is downloaded with the page.
web: deps-web
	$(WEB_ENV) emcmake cmake -S . -B $(BUILD_WEB) -DVERBOS_TESTS=OFF -DCMAKE_BUILD_TYPE=MinSizeRel
	$(WEB_ENV) cmake --build $(BUILD_WEB) -j $(JOBS)
	@ls -l $(BUILD_WEB)/verbos.html
	@echo "$(BUILD_WEB)/app/: $$(cat $(BUILD_WEB)/app/* | wc -c) bytes"
	@echo "$(BUILD_WEB)/scorm/: $$(cat $(BUILD_WEB)/scorm/* | wc -c) bytes"

web-test: deps-web-test web
	$(MAKE) web-node-test web-browser-test

web-node-test: web-npm
	VERBOS_WEB_BUILD=$(CURDIR)/$(BUILD_WEB) node --test tests/web/node/

web-browser-test: web-npm
	VERBOS_WEB_BUILD=$(CURDIR)/$(BUILD_WEB) node --test --test-concurrency=1 tests/web/browser/

web-bench: deps-web-test web web-npm
	VERBOS_WEB_BUILD=$(CURDIR)/$(BUILD_WEB) node bench/web/bench.js

# Pictures of the page on a laptop, a Chromebook, a tablet and phones, in
# build-web/screenshots/; the README's are written again in docs/screenshots/.
web-screenshots: deps-web-test web web-npm
	VERBOS_WEB_BUILD=$(CURDIR)/$(BUILD_WEB) node tools/web-screenshots.js

# The lock file pins every package; `npm ci` installs exactly those.
web-npm:
	cd tests/web && $(WEB_NPM_ENV) npm ci --no-audit --no-fund --ignore-scripts --prefer-offline

deps-web:
	@./tools/install-deps $(WEB_PKGS)
# Debian's npm only where no npm came with node: some node packages carry
# their own and conflict with Debian's.
deps-web-test:
	@./tools/install-deps $(WEB_TEST_PKGS)
	@command -v npm >/dev/null 2>&1 || ./tools/install-deps npm
