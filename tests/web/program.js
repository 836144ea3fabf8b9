// Where the tests find the built page and the app's folder (build-web/
// unless VERBOS_WEB_BUILD says), the project's identity and the page's
// scripts as configuring wrote them there, and the page's DOM-free scripts
// loaded as the page loads them: in its order, into one Verbos, the
// program's facts first.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const ROOT = path.join(__dirname, '..', '..');
const BUILD = path.resolve(ROOT, process.env.VERBOS_WEB_BUILD || 'build-web');
// What runs in the browser, and its generators and app files.
const PAGE_DIR = path.join(ROOT, 'page');
// Every script of the page, in its order, as the build put them in.
const PAGE_SCRIPTS = JSON.parse(fs.readFileSync(path.join(BUILD, 'page-scripts.json'), 'utf8'));
const PROGRAM = path.join(BUILD, 'verbos.js');
// Those that need no document: all but the program, which node's tests
// start themselves, and the wiring, which is the document's.
const SCRIPTS = PAGE_SCRIPTS.filter((f) => f !== PROGRAM && f !== path.join(PAGE_DIR, 'page.js'));

function loadScripts() {
  if (!globalThis.Verbos) {
    for (const file of SCRIPTS) vm.runInThisContext(fs.readFileSync(file, 'utf8'), { filename: file });
  }
  return globalThis.Verbos;
}
const V = loadScripts();

// identity.sh's assignments (cmake/identity.cmake), by name.
function identity() {
  const text = fs.readFileSync(path.join(BUILD, 'identity.sh'), 'utf8');
  return Object.fromEntries([...text.matchAll(/^(VERBOS_\w+)='?([^'\n]*)'?$/gm)].map((m) => [m[1], m[2]]));
}

module.exports = {
  BUILD,
  ROOT,
  PAGE_DIR,
  PAGE_SCRIPTS,
  SCRIPTS,
  PAGE: path.join(BUILD, 'verbos.html'),
  APP: path.join(BUILD, 'app'),
  PROGRAM,
  // The manifest with the app's name put in, as the build gives it to make_app.js.
  MANIFEST: path.join(BUILD, 'page', 'manifest.webmanifest'),
  identity,
  V,
  facts: V.facts,
  keys: V,
  session: V,
  render: V,
  size: V,
  narrate: V,
  createProgram: () => require(PROGRAM),
  // The facts program (hosts/web/facts.cpp), which also tells the tests
  // the PC codes of a key event.
  createFacts: () => require(path.join(BUILD, 'verbos_facts.js')),
};
