// The page in WebKit, the engine of iPads: Debian's WebKitGTK MiniBrowser
// through its WebDriver, the checks every engine runs, from disk and from a
// local server.
'use strict';
const test = require('node:test');
const path = require('path');
const { pathToFileURL } = require('url');
const { PAGE, BUILD } = require('../program.js');
const { startWebKit } = require('../webdriver.js');
const { serve } = require('../server.js');
const C = require('../checks.js');

let webkit;
let server;

test.before(async () => {
  webkit = await startWebKit();
  server = await serve(BUILD);
  await webkit.tab.size(900, 600);
});
test.after(async () => {
  await webkit?.close();
  await server?.close();
});

for (const [where, url] of [['file', () => pathToFileURL(PAGE).href], ['server', () => server.url('verbos.html')]]) {
  for (const [name, body] of Object.entries(C.CORE)) test(`${where}: ${name}`, () => body(webkit.tab, url()));
}

test('the page looks right in WebKit (a screenshot for a person to see)', async () => {
  await webkit.tab.open(pathToFileURL(PAGE).href);
  await C.settle(webkit.tab);
  await webkit.tab.screenshot(path.join(BUILD, 'webkit-menu.png'));
});
