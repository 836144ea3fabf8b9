// The page's rooms and the doors between them, read from the imports of
// every module the page's bundle holds. The rules touch no document or
// window, so node's tests run them as they are; each adapter of the DOM
// (dom/) uses the rules; only the wiring (page.js) puts them together;
// the learning platform's messenger (lms/) hears the program through its
// events alone, and knows nothing else of the page.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { PAGE_DIR, PAGE_MODULES } = require('../program.js');
const { codeOf, importsOf } = require('../source.js');

// What the build makes of the program, imported by name.
const PROGRAM = /^@program\//;

// Each room: the folder of its modules (from page/), and whether a module
// there may import `target` (a path from page/, or @program/...).
const ROOMS = [
  { name: 'the wiring', holds: (f) => f === 'page.js', may: () => true, dom: true },
  { name: 'the adapters', holds: (f) => f.startsWith('dom/'), dom: true,
    may: (t) => PROGRAM.test(t) || (!t.startsWith('dom/') && !t.startsWith('lms/') && t !== 'page.js') },
  { name: 'the platform\'s messenger', holds: (f) => f.startsWith('lms/'), dom: false, may: (t) => t.startsWith('lms/') },
  { name: 'the rules', holds: (f) => !f.includes('/'), dom: false,
    may: (t) => PROGRAM.test(t) || (!t.includes('/') && t !== 'page.js') },
];

// The modules of the page's own tree, by their path from page/.
const OURS = PAGE_MODULES.filter((f) => f.startsWith(PAGE_DIR + path.sep)).map((f) => path.relative(PAGE_DIR, f));
const roomOf = (file) => ROOMS.find((r) => r.holds(file));

// An import as a path from page/ (or as written, for the program's).
function target(file, written) {
  if (PROGRAM.test(written)) return written;
  return path.relative(PAGE_DIR, path.resolve(PAGE_DIR, path.dirname(file), written));
}

test('every module of the page is in a room, and each room is there', () => {
  for (const file of OURS) assert.ok(roomOf(file), `${file} is in no room`);
  for (const room of ROOMS) assert.ok(OURS.some((f) => room.holds(f)), `no module is ${room.name}`);
});

test('each module imports only what its room may use; the rules and the messenger touch no document', () => {
  for (const file of OURS) {
    const room = roomOf(file);
    const text = fs.readFileSync(path.join(PAGE_DIR, file), 'utf8');
    for (const written of importsOf(text)) {
      const t = target(file, written);
      assert.ok(room.may(t), `${file} (${room.name}) imports ${written}`);
    }
    if (!room.dom) {
      assert.doesNotMatch(codeOf(text), /(?<![\w.$])(document|window)(?![\w$])/, `${file} (${room.name}) touches the DOM`);
    }
  }
});

test('the check sees a crossing', () => {
  const rules = ROOMS.find((r) => r.name === 'the rules');
  assert.equal(rules.may(target('session.js', './dom/keys.js')), false);
  assert.equal(ROOMS.find((r) => r.holds('lms/scorm.js')).may(target('lms/scorm.js', '../session.js')), false);
  assert.deepEqual(importsOf("import { a } from './a.js';\nexport { b } from '../b.js';\nconst c = 'from x';"), ['./a.js', '../b.js']);
});
