// Where the tests find the built page and the app's folder (build-web/
// unless VERBOS_WEB_BUILD says), the project's identity as configuring
// wrote it there, and the page's DOM-free scripts loaded as the page
// loads them: in its order, into one Verbos, the program's facts first.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const ROOT = path.join(__dirname, '..', '..');
const BUILD = path.resolve(ROOT, process.env.VERBOS_WEB_BUILD || 'build-web');
const WEB = path.join(ROOT, 'console', 'web');
// The page's scripts that need no document, in the page's order.
const SCRIPTS = [path.join(BUILD, 'facts.js'), path.join(BUILD, 'font.js'),
  ...['size.js', 'keys.js', 'session.js', 'narrate.js', 'hints.js', 'record.js', 'scorm.js', 'render.js'].map((f) => path.join(WEB, f))];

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
  WEB,
  SCRIPTS,
  PAGE: path.join(BUILD, 'verbos.html'),
  APP: path.join(BUILD, 'app'),
  PROGRAM: path.join(BUILD, 'verbos.js'),
  // The manifest with the app's name put in, as the build gives it to make_app.js.
  MANIFEST: path.join(BUILD, 'console', 'web', 'manifest.webmanifest'),
  identity,
  V,
  facts: V.facts,
  keys: V,
  session: V,
  render: V,
  size: V,
  narrate: V,
  createProgram: () => require(path.join(BUILD, 'verbos.js')),
};
