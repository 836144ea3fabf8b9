// The page in WebKit, the engine of iPads: Debian's WebKitGTK MiniBrowser
// through its WebDriver, the checks every engine runs, from disk and from a
// local server.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const { pathToFileURL } = require('url');
const { PAGE, BUILD } = require('../program.js');
const { startWebKit } = require('../webdriver.js');
const { serve } = require('../server.js');
const { golden } = require('../golden.js');
const drill = require('../drill.js');
const C = require('../checks.js');
const S = require('../platform_checks.js');

let webkit;
let server;

test.before(async () => {
  webkit = await startWebKit();
  server = await serve(BUILD);
});
test.after(async () => {
  await webkit?.close();
  await server?.close();
});

// One window for every check: WebDriver drives one.
C.runCore({
  tab: async () => webkit.tab,
  url: (where) => (where === 'file' ? pathToFileURL(PAGE).href : server.url('verbos.html')),
}, test);

// Inside a learning platform's player, in the same window.
S.runPlatform({ tab: async () => webkit.tab }, test);

test('the page looks right in WebKit (screenshots for a person to see)', async () => {
  const tab = webkit.tab;
  await C.start(tab, pathToFileURL(PAGE).href);
  await tab.screenshot(path.join(BUILD, 'webkit-menu.png'));
  await C.fixClock(tab);
  await C.typePieces(tab, drill.steps());
  await C.settle(tab);
  await tab.screenshot(path.join(BUILD, 'webkit-drill.png'));
  assert.equal(await C.drawnPicture(tab), golden('drill-level2.golden'));
});
