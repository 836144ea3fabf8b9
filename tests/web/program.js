// Where the tests find the built page and the app's folder: build-web/
// unless VERBOS_WEB_BUILD says; and the project's identity as configuring
// wrote it there.
'use strict';
const fs = require('fs');
const path = require('path');

const ROOT = path.join(__dirname, '..', '..');
const BUILD = path.resolve(ROOT, process.env.VERBOS_WEB_BUILD || 'build-web');
const WEB = path.join(ROOT, 'console', 'web');

// identity.sh's assignments (cmake/identity.cmake), by name.
function identity() {
  const text = fs.readFileSync(path.join(BUILD, 'identity.sh'), 'utf8');
  return Object.fromEntries([...text.matchAll(/^(VERBOS_\w+)='?([^'\n]*)'?$/gm)].map((m) => [m[1], m[2]]));
}

module.exports = {
  BUILD,
  ROOT,
  WEB,
  PAGE: path.join(BUILD, 'verbos.html'),
  APP: path.join(BUILD, 'app'),
  PROGRAM: path.join(BUILD, 'verbos.js'),
  // The manifest with the app's name put in, as the build gives it to make_app.js.
  MANIFEST: path.join(BUILD, 'console', 'web', 'manifest.webmanifest'),
  identity,
  keys: require(path.join(WEB, 'keys.js')),
  session: require(path.join(WEB, 'session.js')),
  render: require(path.join(WEB, 'render.js')),
  size: require(path.join(WEB, 'size.js')),
  narrate: require(path.join(WEB, 'narrate.js')),
  createProgram: () => require(path.join(BUILD, 'verbos.js')),
};
