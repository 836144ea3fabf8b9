// The checks every engine runs on the page, written once over the calls of
// browsers.js: the menu and a whole drill against the model's golden
// screens, the pixels, the ending with its fresh start, and what a screen
// reader is told.
'use strict';
const assert = require('node:assert/strict');
const { golden, picture } = require('./golden.js');
const drill = require('./drill.js');
const { WINDOWS } = require('./sizes.js');
const { identity, facts, size } = require('./program.js');
const narration = require('./narration.js');
const AXE = require('fs').readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// The sixteen VGA colours, written out here as the monitor shows them, so
// that the page's own table is checked against them.
const VGA = ['000000', '0000AA', '00AA00', '00AAAA', 'AA0000', 'AA00AA', 'AA5500', 'AAAAAA',
  '555555', '5555FF', '55FF55', '55FFFF', 'FF5555', 'FF55FF', 'FFFF55', 'FFFFFF'];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits (a wait, not a time limit on the page's speed) until the page has
// taken every key and drawn the result.
async function settle(tab, what = 'the page to settle') {
  for (let i = 0; i < 1000; i++) {
    if (await tab.run(() => !!(globalThis.Verbos && Verbos.page && Verbos.page.settled))) return;
    await sleep(20);
  }
  throw new Error(`gave up waiting for ${what}`);
}

// The cells as the renderer last drew them, in the golden files' layout.
async function drawnPicture(tab) {
  const { cells, chars } = await tab.run(() => {
    const p = Verbos.page;
    // Each cell's character and attribute as last drawn: its look's low bytes.
    const looks = Array.from(p.renderer.looks);
    return { cells: { ch: looks.map((l) => l & 255), attr: looks.map((l) => (l >> 8) & 255), cols: p.session.model.cols }, chars: Verbos.facts.chars };
  });
  return picture(cells, chars);
}

async function expectScreen(tab, name) {
  await settle(tab, name);
  assert.equal(await drawnPicture(tab), golden(name), `the page's cells differ from ${name}`);
}

async function typePieces(tab, pieces) {
  for (const p of pieces) {
    if (typeof p === 'string') await tab.type(p);
    else await tab.press(p.key);
  }
}

// The drill's chance is seeded from time(), which reads Date.now() when the
// drill starts; fixing it then is all a test needs.
const fixClock = (tab) => tab.run((ms) => { Date.now = () => ms; }, drill.CLOCK_MS);

// Puts into the page the tests' own functions: __screenshot(data), a
// screenshot decoded; __shownAt(now), the screen's pixels (device pixels,
// RGBA) as the page shows them at `now` ms: the canvas, and over it, in
// the order the page stacks them, each layer of what blinks whose
// animation shows it then, read back from both;
// __whole(model, phase), a renderer's whole frame of a model in a phase,
// and __wholeAt(now), of the page's model at `now`, in the rows that the
// canvas holds (in a band, those around the rows in view).
const installHelpers = (tab) => tab.run(() => {
  window.__screenshot = async (data) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.naturalWidth;
    c.height = image.naturalHeight;
    const context = c.getContext('2d');
    context.drawImage(image, 0, 0);
    return context;
  };
  window.__shownAt = (now) => {
    const p = Verbos.page;
    const canvas = p.renderer.canvas;
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const { cursorFrames, blinkFrames, framesPerSecond } = Verbos.facts;
    const quarter = Math.floor((now * framesPerSecond) / (1000 * cursorFrames)) % ((2 * blinkFrames) / cursorFrames);
    for (const { shown: on, animation, quarters, box, pieces } of p.blinker.layers) {
      if (!on) continue;
      let opacity;
      if (animation) {
        animation.pause();
        animation.currentTime = now;
        opacity = getComputedStyle(box).opacity;
        animation.play();
        animation.startTime = 0;
      } else {
        // The timer's blink, where the browser animates no element.
        opacity = quarters.includes(quarter) ? '1' : '0';
      }
      if (opacity !== '1') continue;
      for (const { canvas: c, x, y } of pieces) {
        const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        for (let row = 0; row < c.height; row++) {
          shown.set(data.subarray(row * c.width * 4, (row + 1) * c.width * 4), ((y - p.renderer.top + row) * canvas.width + x) * 4);
        }
      }
    }
    return shown;
  };
  window.__whole = (model, phase) => {
    const r = Verbos.page.renderer;
    const whole = document.createElement('canvas');
    const fresh = new Verbos.Renderer(whole, r.font);
    fresh.resize(r.scale);
    fresh.paint(model, phase);
    return whole.getContext('2d').getImageData(0, 0, whole.width, whole.height).data;
  };
  window.__wholeAt = (now) => {
    const { top, canvas } = Verbos.page.renderer;
    const whole = window.__whole(Verbos.page.session.model, Verbos.phaseAt(now, matchMedia('(prefers-reduced-motion: reduce)').matches));
    return whole.slice(top * canvas.width * 4, (top + canvas.height) * canvas.width * 4);
  };
});

// Colours of the picture's pixels (720x400 space) in rectangles, as the
// page shows them at time `at` (now when not given); `palette` first
// draws a test card of every attribute without the blink instead.
async function probe(tab, request) {
  await installHelpers(tab);
  return tab.run((req) => {
    const p = Verbos.page;
    const r = p.renderer;
    const canvas = r.canvas;
    let data;
    if (req.palette) {
      const { rows, cols, attribute } = Verbos.facts;
      const m = { ch: new Uint8Array(rows * cols), attr: new Uint8Array(rows * cols), cols, x: 0, y: 0 };
      // Every attribute below the blink's bit.
      for (let a = 0; a < attribute.blink; a++) {
        m.ch[2 * a] = 0xdb; // full block: the foreground on all nine columns
        m.attr[2 * a] = a;
        m.ch[2 * a + 1] = 0x20;
        m.attr[2 * a + 1] = a;
      }
      r.paint(m, Verbos.phaseOf(0, true));
      data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    } else {
      data = window.__shownAt(req.at === undefined ? performance.now() : req.at);
    }
    const s = r.scale;
    const hex = (v) => v.toString(16).toUpperCase().padStart(2, '0');
    return req.rects.map(([x, y, w, h]) => {
      const rows = [];
      for (let py = y; py < y + h; py++) {
        const row = [];
        for (let px = x; px < x + w; px++) {
          const dx = Math.floor(px * s.sx + s.sx / 2);
          const dy = Math.floor(py * s.sy + s.sy / 2) - r.top;
          const i = (dy * canvas.width + dx) * 4;
          row.push(hex(data[i]) + hex(data[i + 1]) + hex(data[i + 2]));
        }
        rows.push(row);
      }
      return rows;
    });
  }, request);
}

// A cell of the menu's mode, which spreads its columns over the model's width.
const CELL_W = (size.CELL_WIDTH * facts.cols) / facts.menuCols;
const CELL_H = size.CELL_HEIGHT;
const cellRect = (row, col) => [col * CELL_W, row * CELL_H, CELL_W, CELL_H];

// The checks that read the picture's pixels run where it is crisp: twice
// 720x600 where the engine can be given a device pixel ratio, else
// 1440x1200, both drawn at 2x3 device pixels a font pixel.
async function start(tab, url) {
  if (tab.canScale) await tab.size(720, 600, 2);
  else await tab.size(1440, 1200);
  await tab.open(url);
  await settle(tab);
}

// ---- The checks ---------------------------------------------------------

async function menu(tab, url) {
  await start(tab, url);
  await expectScreen(tab, 'menu.golden');
  const text = await tab.run(() => document.getElementById('text').textContent);
  assert.match(text, /VERBOS IRREGULARES INGLESES/);
  assert.equal(text.split('\n').length, facts.rows);
  assert.equal(await tab.run(() => document.title), identity().VERBOS_DISPLAY_NAME);
  assert.equal(await tab.run(() => document.documentElement.lang), 'es');
}

async function wholeDrill(tab, url) {
  await start(tab, url);
  await fixClock(tab);
  await typePieces(tab, drill.steps());
  await expectScreen(tab, 'drill-level2.golden');
}

async function palette(tab, url) {
  await start(tab, url);
  const rects = [];
  const [w, h] = [size.CELL_WIDTH, size.CELL_HEIGHT];
  const { blink, foreground, backgroundShift } = facts.attribute;
  for (let i = 0; i < 2 * blink; i++) rects.push([(i % facts.cols) * w, Math.floor(i / facts.cols) * h, w, h]);
  const cells = await probe(tab, { palette: true, rects });
  for (let a = 0; a < blink; a++) {
    const all = (cell) => [...new Set(cell.flat())];
    assert.deepEqual(all(cells[2 * a]), [VGA[a & foreground]], `foreground of attribute ${a.toString(16)}`);
    assert.deepEqual(all(cells[2 * a + 1]), [VGA[a >> backgroundShift]], `background of attribute ${a.toString(16)}`);
  }
}

async function menuPixels(tab, url) {
  await start(tab, url);
  const yellow = VGA[14];
  // The top of the outer frame: one line of ═ from the second cell to the
  // corner, with no gap in the ninth column of any cell.
  const [top] = await probe(tab, { rects: [[0, 0, 720, 16]] });
  const lineRows = top.filter((row) => row[CELL_W + 4] === yellow);
  assert.ok(lineRows.length > 0, 'a line in the top row');
  for (const row of lineRows) {
    const run = row.slice(CELL_W, 39 * CELL_W);
    assert.deepEqual([...new Set(run)], [yellow], 'the frame line is unbroken');
  }
  // The frame's right side, ║ in the 40th column: drawn in 18 pixels from
  // 702, each font pixel two pixels wide.
  const [side] = await probe(tab, { rects: [[39 * CELL_W, 2 * CELL_H + 8, CELL_W, 1]] });
  assert.ok(side[0].includes(yellow), 'the last column is drawn at 702-719');
  const runs = side[0].map((c) => (c === yellow ? 'y' : '.')).join('').match(/y+/g);
  for (const run of runs) assert.equal(run.length % 2, 0, `font pixels two wide: ${side[0]}`);
  // Colours of the menu as the program chose them.
  const [grupo] = await probe(tab, { rects: [cellRect(1, 1)] });
  assert.deepEqual(new Set(grupo.flat()), new Set([VGA[6], VGA[2]]), 'green on brown, not dark yellow');
  const [blue] = await probe(tab, { rects: [cellRect(24, 5)] });
  assert.deepEqual(new Set(blue.flat()), new Set([VGA[1]]));
}

// "Elige una opción" blinks: shown for 16 frames of 70 Hz (about 229 ms),
// then drawn in its background colour for as long, every blinking cell at once.
async function blink(tab, url, reduced = false) {
  await start(tab, url);
  const letters = [cellRect(21, 13), cellRect(21, 14), cellRect(21, 20)]; // "Elige": l, i, and "una"'s n
  const magentaIn = async (at) => (await probe(tab, { at, rects: letters })).map((c) => c.flat().includes(VGA[5]));
  for (const [at, shown] of [[0, true], [228, true], [229, false], [457, false], [458, true], [687, false]]) {
    const want = reduced || shown;
    assert.deepEqual(await magentaIn(at), [want, want, want], `blinking letters at ${at} ms`);
  }
}

// The cursor under the 20th cell of row 23: scan lines 13 and 14 in the
// cell's foreground, 8 frames of 70 Hz on (about 114 ms) and 8 off.
async function cursor(tab, url) {
  await start(tab, url);
  assert.deepEqual(await tab.run(() => [Verbos.page.session.model.x, Verbos.page.session.model.y]), [20, 23]);
  const cell = cellRect(22, 19);
  for (const [at, on] of [[0, true], [114, true], [115, false], [228, false], [229, true]]) {
    const [rows] = await probe(tab, { at, rects: [cell] });
    const lines = rows.map((row) => [...new Set(row)].join());
    assert.deepEqual(lines.slice(12, 16), [VGA[1], on ? VGA[7] : VGA[1], on ? VGA[7] : VGA[1], VGA[1]],
      `cursor at ${at} ms`);
  }
}

// Where the screen is reduced smoothly, a frame reduces only where its
// changed cells reach; what shows, the canvas and the layers of what
// blinks over it, must be what a whole reduction of the same screen would
// be, pixel for pixel: in every phase of the blink at the menu, then after
// typed and erased letters in a drill.
// What shows at `at` ms against the renderer's whole frame then: how
// many pixels differ, and whether the screen is crisp.
async function shownAgainstWhole(tab, at) {
  await installHelpers(tab);
  return tab.run((when) => {
    const a = new Uint32Array(window.__shownAt(when).buffer);
    const b = new Uint32Array(window.__wholeAt(when).buffer);
    let differ = 0;
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) differ++;
    return { crisp: Verbos.page.renderer.scale.crisp, differ };
  }, at);
}

async function sharpFrames(tab, url) {
  const sameAsWhole = (at) => shownAgainstWhole(tab, at);
  for (const [width, height] of [[1080, 800], [500, 300]]) {
    await tab.size(width, height);
    await tab.open(url);
    await settle(tab);
    for (const at of [0, 114, 229, 343, 458, 572, 686]) {
      const { crisp, differ } = await sameAsWhole(at);
      assert.equal(crisp, false, `${width}x${height} is a sharp size`);
      assert.equal(differ, 0, `${width}x${height}, the menu at ${at} ms: pixels unlike a whole reduction`);
    }
  }
  await tab.type('2');
  await settle(tab);
  for (const key of ['w', 'e', { key: 'Backspace' }, 'n']) {
    await typePieces(tab, [key]);
    await settle(tab);
    for (const at of [0, 114]) {
      assert.equal((await sameAsWhole(at)).differ, 0, `after ${key.key || key}, at ${at} ms: pixels unlike a whole reduction`);
    }
  }
}

// A device that slept may drop what its canvases held and give them back
// empty (their 2D contexts lost, then restored): the page draws the
// screen whole again, and what blinks over it, in every quarter.
async function contextRestored(tab, url) {
  // A sharp window: the picture goes through all the renderer's canvases.
  await tab.size(1080, 800);
  await tab.open(url);
  await settle(tab);
  await fixClock(tab);
  await typePieces(tab, drill.steps());
  await settle(tab);
  const quarter = (1000 * facts.cursorFrames) / facts.framesPerSecond;
  const quarters = (2 * facts.blinkFrames) / facts.cursorFrames;
  await tab.run(() => {
    const r = Verbos.page.renderer;
    const pieces = Verbos.page.blinker.layers.flatMap((l) => l.pieces.map((piece) => piece.canvas));
    const canvases = [r.canvas, r.picture, r.large, ...pieces];
    for (const c of canvases.filter(Boolean)) {
      c.dispatchEvent(new Event('contextlost'));
      // Emptied as a lost context leaves it: a canvas given its size again.
      c.width = c.width;
      c.dispatchEvent(new Event('contextrestored'));
    }
  });
  await settle(tab, 'the screen drawn again');
  for (let q = 0; q < quarters; q++) {
    const { differ } = await shownAgainstWhole(tab, (q + 0.5) * quarter);
    assert.equal(differ, 0, `quarter ${q}: pixels unlike the whole frame after the canvases came back`);
  }
}

// A tab put away (another in front, the phone on another app) holds no
// pixel of the screen, and shown again draws it all, what blinks too: on
// a finished drill's corrections, the whole screen sharp and a band.
// Put away by another tab where the driver can bring one to the front;
// elsewhere as the page is told, by its visibility.
async function seenOrNot(tab, hidden) {
  if (tab.putAway) {
    await tab.putAway(hidden);
    const want = hidden ? 'hidden' : 'visible';
    for (let i = 0; i < 100 && (await tab.run(() => document.visibilityState)) !== want; i++) await sleep(20);
    return;
  }
  await told(tab, hidden);
}
const told = (tab, hidden) => tab.run((away) => {
  if (away) {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
  } else {
    delete document.hidden;
    delete document.visibilityState;
  }
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

// What the page holds of the screen: the pixels of its canvases, and the
// canvases in the page (the screen's and the pieces of what blinks).
const screenHeld = (tab) => tab.run(() => {
  const r = Verbos.page.renderer;
  return {
    pixels: [r.canvas, r.picture, r.large].filter(Boolean).reduce((sum, c) => sum + c.width * c.height, 0),
    canvases: document.querySelectorAll('#picture canvas').length,
    timer: Verbos.page.blinker.timer !== null,
  };
});

async function putAway(tab, url) {
  const quarter = (1000 * facts.cursorFrames) / facts.framesPerSecond;
  const quarters = (2 * facts.blinkFrames) / facts.cursorFrames;
  for (const [width, height] of [[1080, 800], [800, 200]]) {
    const name = `${width}x${height}`;
    await tab.size(width, height);
    await tab.open(url);
    await settle(tab);
    await fixClock(tab);
    await typePieces(tab, drill.steps());
    await settle(tab);
    const before = await screenHeld(tab);
    assert.ok(before.pixels > 0 && before.canvases > 1, `${name}: the screen and what blinks drawn`);
    await seenOrNot(tab, true);
    assert.deepEqual(await screenHeld(tab), { pixels: 0, canvases: 1, timer: false }, `${name}, put away: what the page holds`);
    await seenOrNot(tab, false);
    await settle(tab, 'the screen drawn again');
    assert.deepEqual(await screenHeld(tab), before, `${name}, shown again: what the page holds`);
    for (let q = 0; q < quarters; q++) {
      const { differ } = await shownAgainstWhole(tab, (q + 0.5) * quarter);
      assert.equal(differ, 0, `${name}, shown again, quarter ${q}: pixels unlike the whole frame`);
    }
    // As the browser shows the whole screen, read from its screenshots
    // where blinkPhases reads them (bandPixels reads the band's).
    if (!tab.canScale || height < 400) continue;
    await installHelpers(tab);
    for (const q of [0, 2]) {
      const result = await heldShotAgainstWhole(tab, (q + 0.5) * quarter);
      assert.equal(result.differ, 0, `${name}, shown again, quarter ${q}, seen: pixels unlike the whole frame, first at ${result.at}`);
    }
  }
}

// What the browser shows of the canvas and the layers over it in each
// quarter of the blink, held still there and read from its own
// screenshots, is the renderer's whole frame of that quarter, pixel for
// pixel: at the menu and on a finished drill's blinking corrections, on a
// crisp screen and a sharp one.
async function blinkPhases(tab, url) {
  const quarter = (1000 * facts.cursorFrames) / facts.framesPerSecond;
  const quarters = (2 * facts.blinkFrames) / facts.cursorFrames;
  // WebKitGTK's driver answers no screenshot of some sharp windows (1080x800
  // among them) once the layers' animations are cancelled: a wider one there.
  // A phone's screens, upright at 3 and across at 2.625, are no whole
  // number of CSS pixels.
  const windows = tab.canScale ? [[1080, 800, 1], [720, 600, 2], [390, 750, 3], [915, 412, 2.625]] : [[1440, 1200, 1], [1350, 940, 1]];
  for (const [width, height, ratio] of windows) {
    await tab.size(width, height, ratio);
    await tab.open(url);
    await settle(tab);
    for (const screen of ['the menu', 'a finished drill']) {
      if (screen !== 'the menu') {
        await fixClock(tab);
        await typePieces(tab, drill.steps());
        await settle(tab);
        // One layer holds the blinking rows; the others, the cursor's cell.
        const held = await tab.run(() => {
          const { model } = Verbos.page.session;
          const { attribute, blanks } = Verbos.facts;
          let rows = 0;
          for (let r = 0; r < Verbos.facts.rows; r++) {
            const row = Array.from({ length: model.cols }, (_, c) => r * Verbos.facts.cols + c);
            if (row.some((i) => model.attr[i] & attribute.blink && !blanks.includes(model.ch[i]))) rows++;
          }
          const pieces = Verbos.page.blinker.layers.filter((l) => l.shown).map((l) => l.pieces.length);
          return { rows, pieces: pieces.sort((a, b) => a - b) };
        });
        assert.ok(held.rows >= 3, 'the corrections blink');
        assert.deepEqual(held.pieces, [1, 1, held.rows], `${width}x${height}@${ratio}: pieces of each layer`);
      }
      await installHelpers(tab);
      for (let q = 0; q < quarters; q++) {
        const result = await heldShotAgainstWhole(tab, (q + 0.5) * quarter);
        assert.equal(result.differ, 0,
          `${width}x${height}@${ratio}, ${screen}, quarter ${q}: pixels unlike the whole frame, first at ${result.at} (shown, wanted)`);
      }
    }
  }
}

// A screenshot against the whole frame at `at` (shotAgainstWhole), with
// the layers held still as they show then. The browser may show them held
// a frame or two later: a wait for it, as a fault stays in every shot.
async function heldShotAgainstWhole(tab, at) {
  await holdLayers(tab, at);
  let result;
  for (let shots = 0; shots < 10 && (!result || result.differ > 0); shots++) {
    await sleep(50);
    result = await shotAgainstWhole(tab, at);
  }
  await releaseLayers(tab);
  return result;
}

// The layers of what blinks held still as they show at `at` ms: their
// animations cancelled (an animation held any other way may go on showing
// its running value in Chromium for a while), each layer shown or not.
const holdLayers = (tab, at) => tab.run((t) => {
  const { cursorFrames, blinkFrames, framesPerSecond } = Verbos.facts;
  const quarter = Math.floor((t * framesPerSecond) / (1000 * cursorFrames)) % ((2 * blinkFrames) / cursorFrames);
  const blinker = Verbos.page.blinker;
  clearTimeout(blinker.timer);
  blinker.timer = null;
  for (const layer of blinker.layers) {
    if (!layer.shown) continue;
    if (layer.animation) layer.animation.cancel();
    layer.animation = null;
    layer.box.style.opacity = layer.quarters.includes(quarter) ? '' : '0';
  }
}, at);

// The held layers blinking again.
const releaseLayers = (tab) => tab.run(() => {
  const blinker = Verbos.page.blinker;
  for (const layer of blinker.layers) {
    if (!layer.shown) continue;
    layer.box.style.opacity = '';
    layer.shown = false;
    blinker.show(layer);
  }
  if (blinker.timed) blinker.tick();
});

// A screenshot's pixels of the canvas's box, as far as the window shows
// it, against the renderer's whole frame at `at`: how many differ, and the
// first.
async function shotAgainstWhole(tab, at) {
  const png = await tab.shot();
  return tab.run(async (data, t) => {
    const context = await window.__screenshot(data);
    const canvas = Verbos.page.renderer.canvas;
    const box = canvas.getBoundingClientRect();
    const [x, y] = [Math.round(box.left * devicePixelRatio), Math.round(box.top * devicePixelRatio)];
    const [from, to] = [Math.max(0, -y), Math.min(canvas.height, context.canvas.height - y)];
    const shot = new Uint32Array(context.getImageData(x, y + from, canvas.width, to - from).data.buffer);
    const want = new Uint32Array(window.__wholeAt(t).buffer).subarray(from * canvas.width, to * canvas.width);
    let differ = 0, first = -1;
    for (let i = 0; i < want.length; i++) {
      if (shot[i] === want[i]) continue;
      if (first < 0) first = i;
      differ++;
    }
    // RGBA in memory: a little-endian word is 0xAABBGGRR.
    const colour = (v) => [v & 255, (v >> 8) & 255, (v >> 16) & 255].map((b) => b.toString(16).padStart(2, '0')).join('');
    return { differ, at: first < 0 ? null : [first % canvas.width, Math.floor(first / canvas.width), colour(shot[first]), colour(want[first])] };
  }, png, at);
}

// The first frame shows the program's first screen before the program
// has run, pixel for pixel as the program's own.
async function firstFrame(tab, url) {
  await start(tab, url);
  await installHelpers(tab);
  const seen = await tab.run(() => {
    const p = Verbos.page;
    const drawn = (model) => new Uint32Array(window.__whole(model, Verbos.phaseOf(0, false)).buffer);
    const a = drawn(new Verbos.Session(() => Promise.resolve()).model);
    const b = drawn(p.session.model);
    return { first: p.firstFrame.version, differ: a.filter((v, i) => v !== b[i]).length, version: p.session.model.version };
  });
  assert.equal(seen.first, 0, 'the first frame waited for the program');
  assert.ok(seen.version > 0, 'the program has shown its first screen');
  assert.equal(seen.differ, 0, 'pixels of the first frame unlike the program\'s first screen');
}

async function endingAndRestart(tab, url) {
  await start(tab, url);
  await tab.type('f');
  await settle(tab, 'the end');
  assert.equal(await tab.run(() => Verbos.page.ended), true);
  assert.equal(await tab.run(() => document.getElementById('line').textContent),
    'Fin del programa. Pulse una tecla o toque la pantalla para empezar de nuevo.');
  // The console as the program leaves it: blank, in the normal attribute.
  const blank = ' '.repeat(facts.cols) + '\n';
  const normal = facts.normal.toString(16).padStart(2, '0').repeat(facts.cols) + '\n';
  assert.equal(await drawnPicture(tab), blank.repeat(facts.rows) + '\n' + normal.repeat(facts.rows));
  assert.deepEqual(await tab.run(() => [Verbos.page.session.model.x, Verbos.page.session.model.y]), [1, 1]);
  // A key starts the program again, fresh; that key is not typed into it.
  await tab.type('2');
  await expectScreen(tab, 'menu.golden');
  assert.equal(await tab.run(() => document.getElementById('line').textContent), '');
  // And the fresh program plays a whole drill.
  await fixClock(tab);
  await typePieces(tab, drill.steps());
  await expectScreen(tab, 'drill-level2.golden');
}

// Records every phrase the live region is given, as its spans' languages
// and texts, and checks that the region holds nothing but those spans.
function listen(tab) {
  return tab.run(() => {
    const voice = document.getElementById('voice');
    const log = [];
    window.verbosSaid = log;
    const spans = (nodes) => nodes.filter((n) => n.nodeType === 1).map((s) => ({ lang: s.lang, text: s.textContent }));
    new MutationObserver((records) => {
      for (const r of records) if (r.addedNodes.length > 0) log.push(spans([...r.addedNodes]));
    }).observe(voice, { childList: true });
    return spans([...voice.childNodes]);
  });
}

// The phrases said since the last call, and the region's text now.
const said = (tab) => tab.run(() => {
  const voice = document.getElementById('voice');
  const whole = [...voice.children].map((s) => s.textContent).join(' ');
  return { phrases: window.verbosSaid.splice(0), text: voice.textContent, whole };
});

// The script of narration.js, each piece's phrases as the live region said
// them, in their languages.
async function narrated(tab, url) {
  await tab.open(url);
  const [load, ...rest] = narration.script();
  const before = await listen(tab);
  await settle(tab);
  await fixClock(tab);
  const first = await said(tab);
  // The menu may have been said before the page could be listened to.
  const loaded = first.phrases.length > 0 ? first.phrases : [before].filter((p) => p.length > 0);
  assert.deepEqual(loaded.map(narration.written), load.said, 'as loaded');
  assert.equal(first.text, first.whole, 'nothing in the region but its phrases');
  for (const [i, { piece, said: want }] of rest.entries()) {
    await typePieces(tab, [piece]);
    await settle(tab, `piece ${i + 1}`);
    const got = await said(tab);
    assert.deepEqual(got.phrases.map(narration.written), want, `piece ${i + 1}: ${JSON.stringify(piece)}`);
    assert.equal(got.text, got.whole, 'nothing in the region but its phrases');
  }
}

// axe-core's rules on the page as it stands: the violations' rules and
// elements. Polled, as not every driver waits for a promise.
async function axeViolations(tab) {
  await tab.run((source) => {
    if (!window.axe) (0, eval)(source);
    window.verbosAxe = null;
    axe.run(document).then((r) => {
      window.verbosAxe = r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    }, (e) => { window.verbosAxe = [`axe failed: ${e}`]; });
  }, AXE);
  for (let i = 0; i < 500; i++) {
    const found = await tab.run(() => window.verbosAxe);
    if (found) return found;
    await sleep(20);
  }
  throw new Error('gave up waiting for axe-core');
}

// The menu, a drill half done, the finished drill and the end.
async function accessible(tab, url) {
  await tab.open(url);
  await settle(tab);
  await fixClock(tab);
  assert.deepEqual(await axeViolations(tab), [], 'the menu');
  const steps = drill.steps();
  let enters = 0;
  const half = steps.findIndex((p) => p.key === 'Enter' && ++enters === 15) + 1;
  await typePieces(tab, steps.slice(0, half));
  await settle(tab);
  assert.deepEqual(await axeViolations(tab), [], 'a drill half done');
  await typePieces(tab, steps.slice(half));
  await settle(tab);
  assert.deepEqual(await axeViolations(tab), [], 'the finished drill');
  await tab.type('f');
  await settle(tab, 'the end');
  assert.deepEqual(await axeViolations(tab), [], 'the end');
}

// ---- The screen's size ---------------------------------------------------

// After a resize: the page has seen the new window and drawn what follows.
// A ratio changed by the driver alone fires none of the events a browser
// fires for a zoom or another monitor (a resize, the ratio's media query):
// the resize is fired here.
async function settleResize(tab) {
  await tab.run(() => window.dispatchEvent(new Event('resize')));
  for (let i = 0; i < 100; i++) {
    await tab.run(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const seen = await tab.run(() => {
      const v = Verbos.page.geometry.view;
      return v.dpr === window.devicePixelRatio && v.width === window.innerWidth && v.height === window.innerHeight;
    });
    if (seen) break;
    await sleep(20);
  }
  await settle(tab, 'the page after a resize');
}

// The screen as the page shows it: its box in CSS pixels, its picture in
// device pixels, and the window.
const shown = (tab) => tab.run(() => {
  const p = Verbos.page;
  const r = document.getElementById('picture').getBoundingClientRect();
  const vv = window.visualViewport;
  return {
    ratio: window.devicePixelRatio,
    view: [vv ? vv.width : innerWidth, vv ? vv.height : innerHeight],
    rect: [r.left, r.top, r.width, r.height],
    picture: [p.renderer.scale.width, p.renderer.scale.height],
    crisp: p.renderer.scale.crisp,
    band: p.geometry.band,
    cols: p.session.model.cols,
    cursor: [p.session.model.x, p.session.model.y],
    line: document.getElementById('line').textContent,
  };
});

// The colours of a screenshot inside a rectangle of device pixels, decoded
// by the page itself, which every engine can do.
async function shotColours(tab, rect) {
  await installHelpers(tab);
  const png = await tab.shot();
  return tab.run(async (data, [x, y, w, h]) => {
    const px = (await window.__screenshot(data)).getImageData(x, y, w, h).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4) seen.add(((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]).toString(16).padStart(6, '0').toUpperCase());
    return [...seen];
  }, png, rect);
}

// Every window of the table that this engine can be given: the screen's
// size in device pixels, crisp or sharp, centred, filling the window.
async function sizes(tab, url) {
  await start(tab, url);
  for (const w of WINDOWS) {
    if (w.ratio !== 1 && !tab.canScale) continue;
    const name = `${w.name} (${w.css.join('x')} at ${w.ratio})`;
    await tab.size(w.css[0], w.css[1], w.ratio);
    await settleResize(tab);
    const s = await shown(tab);
    assert.deepEqual(s.view, w.css, `${name}: the window the engine gave`);
    assert.deepEqual(s.picture, w.screen, `${name}: the picture's size`);
    assert.equal(s.crisp, w.crisp, `${name}: crisp`);
    assert.equal(s.band, !!w.band, `${name}: the band`);
    const device = s.rect.map((v) => v * w.ratio);
    const window = w.css.map((v) => v * w.ratio);
    for (const i of [0, 1]) assert.ok(Math.abs(device[2 + i] - w.screen[i]) <= 1, `${name}: shown at its size: ${s.rect}`);
    assert.ok(Math.abs(2 * device[0] + device[2] - window[0]) <= 2, `${name}: centred across: ${s.rect}`);
    if (w.band) continue;
    assert.ok(Math.abs(2 * device[1] + device[3] - window[1]) <= 2, `${name}: centred down: ${s.rect}`);
    if (w.crisp) {
      const inside = [Math.ceil(device[0]), Math.ceil(device[1]), Math.floor(device[2]) - 1, Math.floor(device[3]) - 1];
      const colours = await shotColours(tab, inside);
      assert.deepEqual(colours.filter((c) => !VGA.includes(c)), [], `${name}: only palette colours`);
    } else {
      const edge = Math.min(window[0] - device[2], window[1] - device[3]);
      assert.ok(edge <= 2, `${name}: fills the window within two device pixels (${edge} left)`);
    }
  }
}

// A whole drill in a window an on-screen keyboard leaves: the row being
// typed and the one under it stay in view, rows readable; then the window
// grows and the whole screen is back.
async function shortWindow(tab, url) {
  await tab.size(800, 200);
  await tab.open(url);
  await settle(tab);
  await fixClock(tab);
  for (const piece of drill.steps()) {
    await typePieces(tab, [piece]);
    await settle(tab);
    const s = await shown(tab);
    if (s.cols !== facts.cols) continue; // the menu
    const row = s.rect[3] / facts.rows;
    assert.equal(s.band, true);
    assert.ok(row >= 12, `rows ${row} CSS px tall`);
    const top = s.rect[1] + (s.cursor[1] - 1) * row;
    const rows = s.cursor[1] < facts.rows ? 2 : 1;
    assert.ok(top >= -0.5 && top + rows * row <= s.view[1] + 0.5,
      `row ${s.cursor[1]} and the one under it in view (at ${top}, ${s.view[1]} tall)`);
  }
  await expectScreen(tab, 'drill-level2.golden');
  await tab.size(1280, 960);
  await settleResize(tab);
  const s = await shown(tab);
  assert.equal(s.band, false);
  assert.deepEqual(s.rect, [0, 0, 1280, 960]);
}

// Each way of blinking where it costs the whole browser less: the menu's
// one blinking row, and a band of rows, by the browser's animations; a
// finished drill's corrections on the whole screen by the timer; the timer
// alone where the browser animates no element.
async function blinkChoice(tab, url) {
  await start(tab, url);
  const how = () => tab.run(() => {
    const b = Verbos.page.blinker;
    const shown = b.layers.filter((l) => l.shown);
    return { animates: b.animates, timed: b.timed, timer: b.timer !== null, shown: shown.length,
      animated: shown.filter((l) => l.animation && l.animation.playState === 'running').length };
  });
  const byAnimations = (seen, what) => {
    assert.ok(seen.shown > 0, `${what} blinks`);
    const want = seen.animates ? { timed: false, timer: false, animated: seen.shown } : { timed: true, timer: true, animated: 0 };
    assert.deepEqual({ timed: seen.timed, timer: seen.timer, animated: seen.animated }, want, what);
  };
  byAnimations(await how(), 'the menu');
  await fixClock(tab);
  await typePieces(tab, drill.steps());
  await settle(tab);
  const finished = await how();
  assert.ok(finished.shown > 0, 'the corrections blink');
  assert.deepEqual({ timed: finished.timed, timer: finished.timer, animated: finished.animated },
    { timed: true, timer: true, animated: 0 }, 'a finished drill');
  await tab.size(800, 200);
  await settleResize(tab);
  assert.equal((await shown(tab)).band, true);
  byAnimations(await how(), 'a band of the finished drill');
  // The window as the checks that follow, in a platform's frame, expect it.
  await tab.size(800, 460);
  await settleResize(tab);
}

// In a band, the canvas holds the rows around those in view alone, and
// each of its pixels is what the whole screen's reduction makes of it, in
// every quarter of the blink: at the menu, wherever a drill's cursor moves
// the band, and at the finished drill's blinking corrections.
async function bandPixels(tab, url) {
  const quarter = (1000 * facts.cursorFrames) / facts.framesPerSecond;
  const quarters = (2 * facts.blinkFrames) / facts.cursorFrames;
  const held = () => tab.run(() => {
    const r = Verbos.page.renderer;
    const box = r.canvas.getBoundingClientRect();
    return { top: r.top, rows: r.canvas.height, screen: r.scale.height, inView: box.top <= 0.5 && box.bottom >= innerHeight - 0.5 };
  });
  // As the canvas and the layers hold them, and, `seen`, as the browser
  // shows them, read from its screenshots with the layers held still:
  // where the window can be scaled, since WebKitGTK's driver answers no
  // screenshot of a short window once the layers' animations are
  // cancelled.
  const sameAsWhole = async (what, seen = false) => {
    for (let q = 0; q < quarters; q++) {
      const at = (q + 0.5) * quarter;
      const { differ } = await shownAgainstWhole(tab, at);
      assert.equal(differ, 0, `${what}, quarter ${q}: pixels unlike the whole screen's`);
      if (!seen) continue;
      const result = await heldShotAgainstWhole(tab, at);
      assert.equal(result.differ, 0, `${what}, quarter ${q}, seen: pixels unlike the whole screen's, first at ${result.at}`);
    }
  };
  for (const [width, height, ratio] of tab.canScale ? [[844, 160, 3], [800, 200, 1]] : [[800, 200, 1]]) {
    const name = `${width}x${height}@${ratio}`;
    const seen = tab.canScale;
    await tab.size(width, height, ratio);
    await tab.open(url);
    await settle(tab);
    await fixClock(tab);
    await sameAsWhole(`${name}, the menu`);
    const tops = new Set();
    for (const piece of drill.steps()) {
      await typePieces(tab, [piece]);
      await settle(tab);
      const h = await held();
      assert.ok(h.rows < h.screen && h.inView, `${name}: the canvas holds ${h.rows} of ${h.screen} rows, the rows in view among them`);
      if (tops.has(h.top)) continue;
      tops.add(h.top);
      await sameAsWhole(`${name}, the band from row ${h.top}`, seen && tops.size === 2);
    }
    assert.ok(tops.size > 2, `${name}: the band moved with the cursor (${[...tops]})`);
    await sameAsWhole(`${name}, the finished drill`, seen);
  }
  // Where no top of a band rounds as the whole screen does, the canvas
  // holds the whole screen.
  await tab.run(() => {
    Verbos.page.renderer.exact = () => false;
  });
  await tab.size(800, 210);
  await settleResize(tab);
  const h = await held();
  assert.deepEqual([h.top, h.rows], [0, h.screen], 'the whole screen held');
  await sameAsWhole('the whole screen held in a band');
  // The window as the checks that follow, in a platform's frame, expect it.
  await tab.size(800, 460);
  await settleResize(tab);
}

// The end changes nothing but the screen's cells and the line of text.
async function endingMovesNothing(tab, url) {
  await start(tab, url);
  const before = await shown(tab);
  await tab.type('f');
  await settle(tab, 'the end');
  const after = await shown(tab);
  assert.deepEqual(after.rect, before.rect);
  assert.match(after.line, /^Fin del programa/);
}

// On an upright phone the line asks for it to be turned, until it is (460
// CSS pixels across: as narrow as every engine's window can be).
async function uprightPhone(tab, url) {
  await tab.size(460, 800);
  await tab.open(url);
  await settle(tab);
  assert.equal((await shown(tab)).line, 'Gire el teléfono para ver la pantalla más grande.');
  await tab.size(800, 460);
  await settleResize(tab);
  assert.equal((await shown(tab)).line, '');
}

const CORE = {
  menu, firstFrame, wholeDrill, palette, menuPixels, blink, cursor, sharpFrames, blinkPhases, contextRestored, putAway, endingAndRestart, narrated,
  accessible, sizes, shortWindow, endingMovesNothing, uprightPhone, blinkChoice, bandPixels,
};

async function pageErrors(tab) {
  if (typeof tab.errors === 'function') return tab.errors();
  assert.ok(Array.isArray(tab.errors), 'the tab collects no errors of the page');
  return tab.errors;
}

// Registers every check of CORE with node's test runner, for the page from
// disk and from a server. `engine.tab()` gives a fresh tab (with `done()`
// to let go of it, and `errors` the page reported: a list its driver fills,
// or a function that reads them from the page); `engine.urls()` the pairs
// of where and address, once the server is up.
//
// From the server, the same checks run once more as the oldest browsers
// the page runs in meet it ('older': older.js), through every fallback.
function runCore(engine, test) {
  for (const where of ['file', 'server', 'older']) {
    for (const [name, body] of Object.entries(CORE)) {
      test(`${where}: ${name}`, async () => {
        const tab = await engine.tab();
        try {
          await body(tab, where === 'older' ? `${engine.url('server')}?older` : engine.url(where));
          assert.deepEqual(await pageErrors(tab), [], 'errors in the page');
        } finally {
          await tab.done?.();
        }
      });
    }
  }
}

module.exports = {
  CORE, VGA, runCore, settle, settleResize, shown, shotColours, start, drawnPicture, expectScreen, typePieces,
  fixClock, probe, sleep, pageErrors,
};
