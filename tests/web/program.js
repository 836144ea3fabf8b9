// Where the tests find the built page and the app's folder: build-web/
// unless VERBOS_WEB_BUILD says.
'use strict';
const path = require('path');

const ROOT = path.join(__dirname, '..', '..');
const BUILD = path.resolve(ROOT, process.env.VERBOS_WEB_BUILD || 'build-web');
const WEB = path.join(ROOT, 'console', 'web');

module.exports = {
  BUILD,
  ROOT,
  WEB,
  PAGE: path.join(BUILD, 'verbos.html'),
  APP: path.join(BUILD, 'app'),
  PROGRAM: path.join(BUILD, 'verbos.js'),
  keys: require(path.join(WEB, 'keys.js')),
  session: require(path.join(WEB, 'session.js')),
  render: require(path.join(WEB, 'render.js')),
  size: require(path.join(WEB, 'size.js')),
  narrate: require(path.join(WEB, 'narrate.js')),
  createProgram: () => require(path.join(BUILD, 'verbos.js')),
};
