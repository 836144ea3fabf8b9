// What the page's glue (hosts/web/instantiate.js, web_library.js) takes
// from the compiler's runtime, which no interface promises: held against
// the runtime this compiler emitted, so that a new emscripten that changes
// one fails here, by name, rather than as a page that never starts.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { BUILD } = require('../program.js');

const runtime = fs.readFileSync(path.join(BUILD, 'verbos-linked.js'), 'utf8');
// The suspended stack's size and its block's room for a header, as the
// build set them (hosts/web/CMakeLists.txt).
const link = JSON.parse(fs.readFileSync(path.join(BUILD, 'link.json'), 'utf8'));

test('the runtime still has what the glue reaches into', () => {
  for (const [what, pattern] of [
    ['instantiateWasm, which instantiate.js provides, is asked for', /Module\["instantiateWasm"\]/],
    ['readyPromiseReject, where instantiate.js reports a failed start', /\breadyPromiseReject\s*=/],
    ['Asyncify.handleSleep, which suspends the program for a key', /\bhandleSleep\s*:\s*function/],
    ['HEAPU8, the memory the screen is read from', /\bHEAPU8\s*=/],
    ['UTF8ToString, which reads an event', /function UTF8ToString\b/],
    ['the mark make_program.js puts the module at', /["']@VERBOS_MODULE@["']/],
  ]) {
    assert.match(runtime, pattern, `the compiler's runtime has changed: ${what}`);
  }
});

test('the suspended stack fits the block host.cpp keeps for it', () => {
  const size = /StackSize\s*:\s*(\d+)/.exec(runtime);
  assert.ok(size, 'the compiler\'s runtime no longer says its suspended stack\'s size');
  assert.equal(Number(size[1]), link.suspendedStack, 'the link options set the suspended stack');
  const header = /_malloc\((\d+)\s*\+\s*Asyncify\.StackSize\)/.exec(runtime);
  assert.ok(header, 'the compiler\'s runtime no longer allocates its stack as a header and the stack');
  assert.ok(Number(header[1]) <= link.suspensionHeader,
    `the runtime's header of ${header[1]} bytes is more than host.cpp's room for it`);
});
