// The page in Debian's Firefox ESR through WebDriver BiDi: the checks
// every engine runs, from disk and from a local server.
'use strict';
const test = require('node:test');
const { pathToFileURL } = require('url');
const { PAGE } = require('../program.js');
const { puppeteerTab, browserAndServer } = require('../browsers.js');
const C = require('../checks.js');

const firefox = browserAndServer(test, 'firefox');

C.runCore({
  async tab() {
    const page = await firefox.browser.newPage();
    const tab = puppeteerTab(page);
    tab.errors = [];
    page.on('pageerror', (e) => tab.errors.push(e.message));
    tab.done = () => page.close();
    return tab;
  },
  url: (where) => (where === 'file' ? pathToFileURL(PAGE).href : firefox.server.url('verbos.html')),
}, test);
