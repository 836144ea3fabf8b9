// The screen's size rule for the windows pupils have, without a browser:
// the same table runs in the browsers (tests/web/sizes.js).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { size } = require('../program.js');
const { WINDOWS } = require('../sizes.js');

for (const w of WINDOWS) {
  test(`${w.name}: ${w.css[0]}x${w.css[1]} CSS px at ${w.ratio}`, () => {
    const g = size.screenGeometry(w.css[0], w.css[1], w.ratio);
    const s = g.scale;
    assert.deepEqual([s.width, s.height], w.screen, 'size in device pixels');
    assert.equal(s.crisp, w.crisp, 'crisp');
    if (s.crisp) assert.deepEqual([s.sx, s.sy], w.factors, 'whole factors');
    assert.equal(g.band, !!w.band, 'band around the cursor');
    assert.equal(g.upright, !!w.upright, 'the hint to turn the phone');
    // Centred across always; down too, unless a band is shown.
    assert.ok(Math.abs(2 * g.left + s.width - g.width) <= 1, 'centred across');
    if (!g.band) assert.ok(Math.abs(2 * g.top + s.height - g.height) <= 1, 'centred down');
    // Never squashed nor stretched: 4:3 when sharp, within the bounds when crisp.
    const shape = s.width / s.height;
    if (s.crisp) assert.ok(shape >= 1.2 && shape <= 1.5, `shape ${shape}`);
    else assert.ok(Math.abs(shape - 4 / 3) < 0.01, `shape ${shape}`);
    // As large as the window allows: the whole 4:3 fit, or 90% of it when crisp.
    if (!g.band) {
      const fit = size.fourThirds(g.width, g.height);
      assert.ok(s.width >= 0.9 * fit.width && s.width <= g.width && s.height <= g.height, 'fills the window');
    } else {
      assert.equal(s.width >= 0.9 * g.width && s.width <= g.width, true, 'fills the width');
      assert.ok(s.height / size.ROWS / w.ratio >= 12, 'rows tall enough to read');
    }
  });
}

test('sharp screens are drawn at the whole factors at or above the fit', () => {
  for (const [w, h] of [[1280, 960], [1094, 821], [613, 460], [2532, 1899], [300, 225], [1440, 1080]]) {
    const s = size.scaleFor(w, h);
    assert.equal(s.crisp, false, `${w}x${h}`);
    assert.ok(720 * s.drawX >= s.width && 720 * (s.drawX - 1) < s.width, `across for ${w}x${h}`);
    assert.ok(400 * s.drawY >= s.height && 400 * (s.drawY - 1) < s.height, `down for ${w}x${h}`);
  }
});

test('the band keeps the cursor row and the one under it in view, moving as little as it can', () => {
  // 844x160 CSS at 3: rows of 76 device pixels, 480 in view.
  const g = size.screenGeometry(844, 160, 3);
  const row = g.scale.height / size.ROWS;
  const inView = (top, r) => (r - 1) * row >= -top - 0.5 && Math.min(size.ROWS, r + 1) * row <= -top + g.height + 0.5;
  let top = 0;
  const seen = [];
  for (const r of [1, 2, 3, 4, 5, 6, 7, 8, 12, 21, 22, 23, size.ROWS, 24, 2]) {
    const next = size.bandTop(g, r, top);
    assert.ok(inView(next, r), `row ${r} in view at ${next}`);
    assert.ok(next <= 0 && next >= g.height - g.scale.height, 'within the screen');
    if (inView(top, r)) assert.equal(next, top, `no move for row ${r} already in view`);
    seen.push(next);
    top = next;
  }
  // The rows the first frame draws: every row any part of which shows, and
  // the one either side, whatever the top.
  for (const t of [0, -1, -75, -76, -500, g.height - g.scale.height]) {
    const [first, last] = size.rowsInView(g, t);
    const shows = (r) => (r + 1) * row > -t && r * row < -t + g.height;
    for (let r = 0; r < size.ROWS; r++) {
      if (shows(r)) assert.ok(first < r || r === 0, `row ${r} and the one before drawn at ${t}`);
      if (shows(r)) assert.ok(last > r || r === size.ROWS - 1, `row ${r} and the one after drawn at ${t}`);
    }
    assert.ok(last - first <= Math.ceil(g.height / row) + 2, `no more at ${t}: ${first}-${last}`);
  }
  const whole = size.screenGeometry(1024, 768, 1);
  assert.deepEqual(size.rowsInView(whole, whole.top), [0, size.ROWS - 1]);
  // The last rows show the bottom of the screen; row 1 the top.
  assert.equal(size.bandTop(g, size.ROWS, 0), g.height - g.scale.height);
  assert.equal(size.bandTop(g, 1, -500), 0);
  // A window shorter than two rows keeps the cursor's row.
  const tiny = size.screenGeometry(800, 30, 1);
  assert.equal(tiny.band, true);
  const t = size.bandTop(tiny, 10, 0);
  assert.ok(-t <= 9 * tiny.scale.height / size.ROWS + 0.5);
});

test('a band holds the rows in view and a row either side, and the whole screen needs no band', () => {
  for (const [w, h, ratio, held] of [[844, 160, 3, 632], [800, 200, 1, 248], [667, 150, 2, 382], [915, 180, 2.625, 618]]) {
    const g = size.screenGeometry(w, h, ratio);
    const row = g.scale.height / size.ROWS;
    assert.equal(size.bandHeight(g), held, `${w}x${h}@${ratio}`);
    assert.ok(held >= g.height + 2 * row && held < g.scale.height, `${w}x${h}@${ratio}: the rows in view and one either side`);
  }
  assert.equal(size.bandHeight(size.screenGeometry(1024, 768, 1)), null, 'the whole screen in view');
  // A band that would hold as many rows as the screen has is the screen.
  const almost = size.screenGeometry(400, 290, 1);
  assert.equal(almost.band, true);
  assert.equal(size.bandHeight(almost), null);
});
