// The page's scripts hold none of the program's facts themselves: its rows
// and columns, its key codes and key events, its blink rule and timing all
// come from the facts the build read off the program. A number of those
// spelled again in a script would drift from the C++ the day it changes.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { ROOT, PAGE_SCRIPTS, facts } = require('../program.js');

// Our scripts that run in the browser: the page's (the build's list, less
// what it generates), the app's, and the program's glue.
const OURS = [...PAGE_SCRIPTS.filter((f) => f.startsWith(path.join(ROOT, 'page') + path.sep)),
  ...['page/app/install.js', 'page/app/worker.js', 'hosts/web/web_library.js', 'hosts/web/instantiate.js']
    .map((f) => path.join(ROOT, f))];

// The code alone: comments, strings and regular expressions say nothing
// the program computes with.
function codeOf(text) {
  return text
    .replace(/\/\*[\s\S]*?\*\//g, '')
    .replace(/\/\/.*$/gm, '')
    .replace(/'(?:[^'\\\n]|\\.)*'|"(?:[^"\\\n]|\\.)*"|`(?:[^`\\]|\\.)*`/g, "''")
    .replace(/\/(?:[^/\\\n]|\\.)+\/[gimsuy]*/g, '/x/');
}

// The facts' numbers that could be mistaken for nothing else; small ones
// (Backspace is 8, Tab 9) are too common to tell apart from a glyph's bits,
// and the modifier bits (256...) from a count of bytes, unless in hex.
function factNumbers() {
  const k = facts.keys;
  const numbers = [facts.rows, facts.cols, facts.menuCols, facts.attribute.blink, facts.framesPerSecond,
    k.text, k.named, k.control, k.alt, k.enter, k.escape];
  return new Set(numbers.filter((n) => n >= 10));
}

// Numbers of the VGA's that happen to equal one of the program's.
const VGA_NUMBERS = {
  'render.js': [13], // the first scan line of the VGA's underline cursor
};

test('no page script spells a number of the program again', () => {
  const numbers = factNumbers();
  for (const file of OURS) {
    const code = codeOf(fs.readFileSync(file, 'utf8'));
    const own = VGA_NUMBERS[path.basename(file)] || [];
    for (const m of code.matchAll(/\b(0x[0-9a-f]+|\d+)\b/gi)) {
      const value = Number(m[1]);
      if (own.includes(value)) continue;
      assert.ok(!numbers.has(value), `${file} spells ${m[1]}, which the program's facts hold`);
    }
    // The key events' modifiers are bits 8 to 10: those bits in hex are
    // the encoding again.
    assert.doesNotMatch(code, /\b0x[124]00\b/i, `${file} encodes key events itself`);
    // Attribute bytes of the screens (the drill's header 0x74, a correction's 0xca...).
    assert.doesNotMatch(code, /\b0x(74|ca|5f|17)\b/i, `${file} reads a screen's colours`);
  }
});

test('the facts are the program\'s, as the page needs them', () => {
  assert.equal(Array.from(facts.chars).length, 256);
  assert.equal(facts.palette.length, 16);
  assert.deepEqual(facts.blanks, [0, 0x20, 0xff]);
  assert.ok(facts.keys.names.includes('ShiftTab'));
});
