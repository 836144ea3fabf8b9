// The renderer's pure parts: the scale pair for a window, the ninth column.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { render, BUILD } = require('../program.js');

// [window in device pixels, pixels per font pixel across and down]
const SCALES = [
  [[720, 400], [1, 1]],
  [[800, 600], [1, 1]],
  [[1280, 720], [1, 1]],
  [[1440, 1200], [2, 3]], // the 4:3 monitor's shape
  [[1920, 1080], [2, 2]],
  [[2200, 1650], [3, 4]],
  [[2560, 1440], [3, 3]],
  [[3840, 2160], [4, 5]], // as large as 5x5 in 4:3, and nearer it
];
for (const [[w, h], [sx, sy]] of SCALES) {
  test(`scale: a ${w}x${h} window gets ${sx}x${sy}`, () => {
    const s = render.pickScale(w, h);
    assert.deepEqual([s.sx, s.sy, s.smooth], [sx, sy, false]);
    assert.ok(s.width <= w && s.height <= h);
  });
}

test('a window smaller than 720x400 gets a smooth reduction that fits', () => {
  const s = render.pickScale(360, 640);
  assert.equal(s.smooth, true);
  assert.ok(s.width <= 360 && s.height <= 640 && s.width > 300);
});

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
