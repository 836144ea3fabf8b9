// Debian's browsers for the page's tests, each behind the same few calls
// (open, run a script in the page, type, click, screenshot), so that one
// set of checks runs in every engine: Chromium and Firefox through
// puppeteer-core, WebKit through its WebDriver (webdriver.js).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const asRoot = process.getuid?.() === 0;

function profile(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `verbos-${name}-`));
}

async function launchPuppeteer(kind, options = {}) {
  process.env.PUPPETEER_SKIP_DOWNLOAD = '1';
  const puppeteer = require('puppeteer-core');
  const dir = profile(kind);
  const browser = kind === 'chromium'
    ? await puppeteer.launch({
      browser: 'chrome',
      executablePath: '/usr/bin/chromium',
      headless: true,
      userDataDir: dir,
      args: [
        ...(asRoot ? ['--no-sandbox'] : []),
        '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', `--user-data-dir=${dir}`,
        ...(options.args || []),
      ],
    })
    : await puppeteer.launch({
      browser: 'firefox',
      executablePath: '/usr/bin/firefox-esr',
      headless: true,
      userDataDir: dir,
      extraPrefsFirefox: {
        'network.proxy.type': 0,
        'browser.shell.checkDefaultBrowser': false,
        'datareporting.policy.dataSubmissionEnabled': false,
        'app.update.enabled': false,
      },
    });
  const close = async () => {
    await browser.close().catch(() => {});
    fs.rmSync(dir, { recursive: true, force: true });
  };
  return { browser, close };
}

// A page of a puppeteer browser as the common calls.
function puppeteerTab(page) {
  let other = null;
  return {
    page,
    open: (url) => page.goto(url, { waitUntil: 'load' }),
    run: (fn, ...args) => page.evaluate(fn, ...args),
    type: (text) => page.keyboard.type(text),
    press: (key) => page.keyboard.press(key),
    click: (x, y) => page.mouse.click(x, y),
    // The window in CSS pixels, at `ratio` device pixels a CSS pixel.
    size: (width, height, ratio = 1) => page.setViewport({ width, height, deviceScaleFactor: ratio }),
    canScale: true,
    screenshot: (file) => page.screenshot({ path: file }),
    shot: () => page.screenshot({ encoding: 'base64' }),
    // Another tab brought to the front, as a pupil switching apps; then
    // this one again.
    async putAway(away) {
      if (away) {
        other = await page.browserContext().newPage();
        await other.bringToFront();
        return;
      }
      await page.bringToFront();
      await other.close();
      other = null;
    },
  };
}

// For one test file: a browser of `kind` and the test server for the built
// page, started before its tests and stopped after them.
function browserAndServer(test, kind) {
  const { serve } = require('./server.js');
  const { BUILD } = require('./program.js');
  const both = {};
  test.before(async () => {
    both.launched = await launchPuppeteer(kind);
    both.browser = both.launched.browser;
    both.server = await serve(BUILD);
  });
  test.after(async () => {
    await both.launched?.close();
    await both.server?.close();
  });
  return both;
}

module.exports = { launchPuppeteer, puppeteerTab, browserAndServer };
