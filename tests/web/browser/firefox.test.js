// The page in Debian's Firefox ESR through WebDriver BiDi: the checks
// every engine runs, from disk and from a local server.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { pathToFileURL } = require('url');
const { PAGE, BUILD } = require('../program.js');
const { launchPuppeteer, puppeteerTab } = require('../browsers.js');
const { serve } = require('../server.js');
const C = require('../checks.js');

let firefox;
let server;

test.before(async () => {
  firefox = await launchPuppeteer('firefox');
  server = await serve(BUILD);
});
test.after(async () => {
  await firefox?.close();
  await server?.close();
});

for (const [where, url] of [['file', () => pathToFileURL(PAGE).href], ['server', () => server.url('verbos.html')]]) {
  for (const [name, body] of Object.entries(C.CORE)) {
    test(`${where}: ${name}`, async () => {
      const page = await firefox.browser.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      try {
        await page.setViewport({ width: 800, height: 460 });
        await body(puppeteerTab(page), url());
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }
}
