// The page in Debian's Firefox ESR through WebDriver BiDi: the checks
// every engine runs, from disk and from a local server.
'use strict';
const test = require('node:test');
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

C.runCore({
  async tab() {
    const page = await firefox.browser.newPage();
    const tab = puppeteerTab(page);
    tab.errors = [];
    page.on('pageerror', (e) => tab.errors.push(e.message));
    tab.done = () => page.close();
    return tab;
  },
  url: (where) => (where === 'file' ? pathToFileURL(PAGE).href : server.url('verbos.html')),
}, test);
