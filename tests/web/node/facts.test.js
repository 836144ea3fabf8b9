// The page's scripts hold none of the program's facts themselves: its rows
// and columns, its key codes and key events, its blink rule and timing all
// come from the facts the build read off the program. A number of those
// spelled again in a script would drift from the C++ the day it changes.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { ROOT, PAGE_MODULES, facts } = require('../program.js');
const { codeOf } = require('../source.js');

// Our scripts that run in the browser: the page's (the build's list, less
// what it generates), the app's, and the program's glue.
const OURS = [...PAGE_MODULES.filter((f) => f.startsWith(path.join(ROOT, 'page') + path.sep)),
  ...['page/app/install.js', 'page/app/worker.js', 'hosts/web/web_library.js', 'hosts/web/instantiate.js']
    .map((f) => path.join(ROOT, f))];

// The facts' numbers, small ones too, and the timings they make (a blink
// phase is 228.57 ms): a script that copies one spells the number itself
// or a decimal of it.
function factNumbers() {
  const k = facts.keys;
  const a = facts.attribute;
  const numbers = [facts.rows, facts.cols, facts.menuCols, facts.normal, facts.framesPerSecond,
    facts.blinkFrames, facts.cursorFrames, a.foreground, a.backgroundShift, a.background, a.blink,
    k.text, k.named, k.control, k.alt, k.shift, k.ctrl, k.altHeld, k.extendedBase,
    k.enter, k.backspace, k.tab, k.escape, facts.levels];
  const timings = [1, facts.blinkFrames, facts.cursorFrames].map((frames) => (1000 * frames) / facts.framesPerSecond);
  // 0 to 2 are everyone's: a first index, a half, a pair.
  return { whole: new Set(numbers.filter((n) => n > 2)), timings };
}

// The same numbers with another meaning in a script: each named for what
// it is there, so that nothing else can pass as it.
const OWN_NUMBERS = {
  'render.js': {
    256: 'the bytes of the code page',
    8: 'the width of a glyph in the font, before the ninth column of the VGA',
    9: 'the cell width of the VGA, nine dots',
    13: 'the first scan line of the underline cursor of the VGA',
    14: 'the last scan line of the cursor',
    16: 'the rows of a glyph',
    255: 'the byte mask of a look',
  },
  'size.js': { 9: 'the cell width of the VGA', 16: 'the cell height of the VGA', 4: 'the 4 of 4:3' },
  'keys.js': {
    229: 'the key code browsers give a key an input method takes',
    4096: 'how many taken keys the queue keeps before it moves the rest',
  },
  'record.js': { 4: 'the digits of a timespan\'s hours (CMITimespan)' },
};

test('no page script spells a number of the program again', () => {
  const { whole, timings } = factNumbers();
  for (const file of OURS) {
    const code = codeOf(fs.readFileSync(file, 'utf8'));
    const own = OWN_NUMBERS[path.basename(file)] || {};
    for (const m of code.matchAll(/(?<![\w.])(0x[0-9a-f]+|\d+\.\d+|\d+)(?![\w.])/gi)) {
      const value = Number(m[1]);
      if (m[1].includes('.')) {
        assert.ok(!timings.some((t) => Math.abs(t - value) < 1), `${file} spells ${m[1]}, a timing of the program's facts`);
        continue;
      }
      if (String(value) in own) continue;
      assert.ok(!whole.has(value), `${file} spells ${m[1]}, which the program's facts hold`);
      assert.ok(!timings.some((t) => Math.round(t) === value), `${file} spells ${m[1]}, a timing of the program's facts`);
    }
    // The key events' modifiers are bits 8 to 10: those bits in hex are
    // the encoding again.
    assert.doesNotMatch(code, /\b0x[124]00\b/i, `${file} encodes key events itself`);
    // Attribute bytes of the screens (the drill's header 0x74, a correction's 0xca...).
    assert.doesNotMatch(code, /\b0x(74|ca|5f|17)\b/i, `${file} reads a screen's colours`);
  }
});

test('the guard sees small numbers and decimals a script would copy', () => {
  const { whole, timings } = factNumbers();
  for (const copied of [facts.normal, facts.cursorFrames, facts.attribute.backgroundShift, facts.keys.tab]) {
    assert.ok(whole.has(copied), `${copied}`);
  }
  assert.ok(timings.some((t) => Math.abs(t - 228.57) < 1) && timings.some((t) => Math.round(t) === 114));
});

test('the facts are the program\'s, as the page needs them', () => {
  assert.equal(Array.from(facts.chars).length, 256);
  assert.equal(facts.palette.length, 16);
  assert.deepEqual(facts.blanks, [0, 0x20, 0xff]);
  assert.ok(facts.keys.names.includes('ShiftTab'));
});

// The screen's colours in the page's styles and the app's manifest are put
// in by the build from the program's palette, never written there.
test('the shell and the app\'s manifest spell none of the program\'s colours', () => {
  const forms = facts.palette.flatMap((rgb) => {
    const hex = rgb.toString(16).padStart(6, '0');
    return /^(.)\1(.)\2(.)\3$/.test(hex) ? [hex, hex[0] + hex[2] + hex[4]] : [hex];
  });
  for (const file of ['page/shell.html', 'page/app/manifest.webmanifest']) {
    const text = fs.readFileSync(path.join(ROOT, file), 'utf8');
    for (const [, colour] of text.matchAll(/#([0-9a-f]{3}(?:[0-9a-f]{3})?)\b/gi)) {
      assert.ok(!forms.includes(colour.toLowerCase()), `${file} spells #${colour}, a colour of the program's palette`);
    }
  }
});
