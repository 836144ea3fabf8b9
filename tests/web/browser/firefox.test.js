// The page in Debian's Firefox ESR through WebDriver BiDi: the checks
// every engine runs, from disk and from a local server.
'use strict';
const test = require('node:test');
const { pathToFileURL } = require('url');
const { PAGE } = require('../program.js');
const { puppeteerTab, browserAndServer } = require('../browsers.js');
const C = require('../checks.js');
const S = require('../platform_checks.js');

const firefox = browserAndServer(test, 'firefox');

async function tab() {
  const page = await firefox.browser.newPage();
  const t = puppeteerTab(page);
  t.errors = [];
  page.on('pageerror', (e) => t.errors.push(e.message));
  t.done = () => page.close();
  return t;
}

C.runCore({
  tab,
  url: (where) => (where === 'file' ? pathToFileURL(PAGE).href : firefox.server.url('verbos.html')),
}, test);

// Inside a learning platform's player.
S.runPlatform({ tab }, test);
