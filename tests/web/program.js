// Where the tests find the built page and the app's folder (build-web/
// unless VERBOS_WEB_BUILD says), the project's identity, the modules that
// went into the page's bundle as the build wrote them down, and the
// page's rules (what needs no document), bundled by the build for node.
'use strict';
const fs = require('fs');
const path = require('path');

const ROOT = path.join(__dirname, '..', '..');
const BUILD = path.resolve(ROOT, process.env.VERBOS_WEB_BUILD || 'build-web');
// What runs in the browser, and its generators and app files.
const PAGE_DIR = path.join(ROOT, 'page');
// Every module the page's bundle holds, as absolute paths.
const META = JSON.parse(fs.readFileSync(path.join(BUILD, 'page.meta.json'), 'utf8'));
const PAGE_MODULES = Object.keys(META.inputs).map((f) => path.resolve(BUILD, 'page', f));
const PROGRAM = path.join(BUILD, 'verbos.js');
const V = require(path.join(BUILD, 'page-rules.cjs'));
// All the program tells of itself; the page ships only what it uses.
const FACTS = JSON.parse(fs.readFileSync(path.join(BUILD, 'facts.json'), 'utf8'));

// identity.sh's assignments (cmake/identity.cmake), by name.
function identity() {
  const text = fs.readFileSync(path.join(BUILD, 'identity.sh'), 'utf8');
  return Object.fromEntries([...text.matchAll(/^(VERBOS_\w+)='?([^'\n]*)'?$/gm)].map((m) => [m[1], m[2]]));
}

module.exports = {
  BUILD,
  ROOT,
  PAGE_DIR,
  PAGE_MODULES,
  PAGE: path.join(BUILD, 'verbos.html'),
  APP: path.join(BUILD, 'app'),
  PROGRAM,
  // The manifest with the app's name put in, as the build gives it to make_app.js.
  MANIFEST: path.join(BUILD, 'page', 'manifest.webmanifest'),
  identity,
  V,
  facts: FACTS,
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
