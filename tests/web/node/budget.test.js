// What the page and the app's folder weigh, against the budgets written
// once (cmake/identity.cmake), and the README's figures held against the
// same budgets. The SCORM package's zip is tools/check-package's.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { PAGE, APP, ROOT, identity } = require('../program.js');

const ID = identity();
const budget = (name) => Number(ID[name]);
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

test('the page and the app\'s folder within their budgets', () => {
  const page = fs.readFileSync(PAGE);
  const gzipped = zlib.gzipSync(page, { level: 9 }).length;
  assert.ok(page.length <= budget('VERBOS_PAGE_BUDGET'), `the page is ${page.length} bytes`);
  assert.ok(gzipped <= budget('VERBOS_PAGE_GZIP_BUDGET'), `the page is ${gzipped} bytes gzipped`);
  const app = fs.readdirSync(APP).reduce((sum, f) => sum + fs.statSync(path.join(APP, f)).size, 0);
  assert.ok(app <= budget('VERBOS_APP_BUDGET'), `the app's folder is ${app} bytes`);
});

test('the README promises the budgets, in both languages, and its figures show them', () => {
  const readme = fs.readFileSync(path.join(ROOT, 'README.md'), 'utf8');
  for (const name of ['VERBOS_APP_BUDGET', 'VERBOS_SCORM_BUDGET']) {
    const whole = `${budget(name) / 1024} KB`;
    assert.ok(readme.includes(`under ${whole}`), `the README: under ${whole}`);
    assert.ok(readme.includes(`menos de ${whole}`), `the README: menos de ${whole}`);
  }
  for (const name of ['VERBOS_PAGE_BUDGET', 'VERBOS_PAGE_GZIP_BUDGET', 'VERBOS_APP_BUDGET', 'VERBOS_SCORM_BUDGET']) {
    assert.ok(readme.includes(`<= ${kb(budget(name))}`), `the README's benchmark table: <= ${kb(budget(name))}`);
  }
});
