// The renderer's pure parts: the ninth column.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { render, BUILD } = require('../program.js');

test('the ninth column repeats the eighth for 0xC0-0xDF only', () => {
  const text = fs.readFileSync(path.join(BUILD, 'font.js'), 'utf8');
  const font = render.decodeFont(/'([^']+)'/.exec(text)[1]);
  assert.equal(font.length, 4096);
  for (let b = 0; b < 256; b++) {
    for (let row = 0; row < 16; row++) {
      const bits = render.glyphRow9(font, b, row);
      assert.equal(bits >> 1, font[b * 16 + row]);
      const eighth = font[b * 16 + row] & 1;
      assert.equal(bits & 1, b >= 0xc0 && b <= 0xdf ? eighth : 0, `byte ${b} row ${row}`);
    }
  }
  // A horizontal double line (0xCD) reaches both edges of its cell.
  const row = [...Array(16).keys()].find((r) => font[0xcd * 16 + r] !== 0);
  assert.equal(render.glyphRow9(font, 0xcd, row), 0x1ff);
});
