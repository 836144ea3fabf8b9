// Where the tests find the built page: build-web/ unless VERBOS_WEB_BUILD says.
'use strict';
const path = require('path');

const ROOT = path.join(__dirname, '..', '..');
const BUILD = path.resolve(ROOT, process.env.VERBOS_WEB_BUILD || 'build-web');
const WEB = path.join(ROOT, 'console', 'web');

module.exports = {
  BUILD,
  PAGE: path.join(BUILD, 'verbos.html'),
  PROGRAM: path.join(BUILD, 'verbos.js'),
  keys: require(path.join(WEB, 'keys.js')),
  session: require(path.join(WEB, 'session.js')),
  render: require(path.join(WEB, 'render.js')),
  narrate: require(path.join(WEB, 'narrate.js')),
  createProgram: () => require(path.join(BUILD, 'verbos.js')),
};
