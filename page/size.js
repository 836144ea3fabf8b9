// The screen's size and place in a window: the 720x400 picture of the
// VGA's text modes shown in the 4:3 shape of the PC's monitor, as large as
// the window allows. Pure functions of numbers, so that node's tests check
// the rule for any window without a browser.
//
// Every size here is in device pixels unless its name says CSS.

import { facts } from '@program/facts.js';

// Cells a row in the model, whatever the mode shows, and rows: the
// program's; the VGA's cells of 9x16 font pixels make the picture.
const { rows: ROWS, cols: COLS } = facts;
const CELL_WIDTH = 9;
const CELL_HEIGHT = 16;
const WIDTH = COLS * CELL_WIDTH;
const HEIGHT = ROWS * CELL_HEIGHT;
// Whole-number factors may bend the 4:3 shape this far, no further.
const NARROWEST = 1.2;
const WIDEST = 1.5;
// Whole factors win while they give at least this share of the 4:3 fit.
const CRISP_SHARE = 0.9;
// Rows shorter than this (CSS pixels) are too small to read an answer in.
const READABLE_ROW_CSS = 12;
// An 80-column cell narrower than this (CSS pixels) asks for a turned phone.
const NARROW_CELL_CSS = 6;
const EPSILON = 1e-9;

// The largest 4:3 rectangle inside `width` x `height` (height may be
// Infinity: a fit to the width alone).
function fourThirds(width, height) {
  const w = Math.max(1, Math.floor(Math.min(width, (height * 4) / 3) + EPSILON));
  return { width: w, height: Math.max(1, Math.min(height, Math.round((w * 3) / 4))) };
}

// Of the whole-number pairs that fit and keep the shape in bounds, the
// largest by area; of equal ones, the nearer to 4:3. Null if none fits.
function wholePair(width, height) {
  let best = null;
  for (let fx = 1; WIDTH * fx <= width; fx++) {
    for (let fy = 1; HEIGHT * fy <= height && fy <= 2 * fx; fy++) {
      const shape = (WIDTH * fx) / (HEIGHT * fy);
      if (shape < NARROWEST - EPSILON || shape > WIDEST + EPSILON) continue;
      const area = fx * fy;
      const off = Math.abs(Math.log((shape * 3) / 4));
      if (!best || area > best.area || (area === best.area && off < best.off)) best = { fx, fy, area, off };
    }
  }
  return best;
}

// How the picture is drawn for a window: crisp, at whole factors (sx, sy
// device pixels a font pixel); or sharp, drawn at the whole factors at or
// above the 4:3 fit (drawX, drawY) and reduced smoothly to it.
function scaleFor(width, height) {
  const fit = fourThirds(width, height);
  const pair = wholePair(width, height);
  if (pair && WIDTH * pair.fx >= CRISP_SHARE * fit.width - EPSILON) {
    return {
      crisp: true, sx: pair.fx, sy: pair.fy, drawX: pair.fx, drawY: pair.fy,
      width: WIDTH * pair.fx, height: HEIGHT * pair.fy,
    };
  }
  return {
    crisp: false, sx: fit.width / WIDTH, sy: fit.height / HEIGHT,
    drawX: Math.max(1, Math.ceil(fit.width / WIDTH - EPSILON)),
    drawY: Math.max(1, Math.ceil(fit.height / HEIGHT - EPSILON)),
    width: fit.width, height: fit.height,
  };
}

// The screen in a window of `cssWidth` x `cssHeight` CSS pixels at
// `ratio` device pixels a CSS pixel: its scale, its place (left, top in
// device pixels from the window's corner) and whether only a band of
// rows around the cursor is shown (`band`, the top then set by bandTop).
function screenGeometry(cssWidth, cssHeight, ratio) {
  const width = Math.max(1, Math.floor(cssWidth * ratio + EPSILON));
  const height = Math.max(1, Math.floor(cssHeight * ratio + EPSILON));
  const rowCss = (s) => s.height / ROWS / ratio;
  let scale = scaleFor(width, height);
  let band = false;
  if (rowCss(scale) < READABLE_ROW_CSS) {
    const wide = scaleFor(width, Infinity);
    if (rowCss(wide) > rowCss(scale) + EPSILON && wide.height > height) {
      scale = wide;
      band = true;
    }
  }
  const left = Math.floor((width - scale.width) / 2);
  const top = band ? 0 : Math.floor((height - scale.height) / 2);
  const upright = cssHeight > cssWidth && scale.width / ratio / COLS < NARROW_CELL_CSS;
  return { width, height, ratio, scale, band, left, top, upright };
}

// The screen's top in band mode (0 or less): where the cursor's row and
// the row under it are in view, moving as little as it can from `top`;
// where only one row fits, the cursor's.
function bandTop(geometry, cursorRow, top) {
  const rowHeight = geometry.scale.height / ROWS;
  const row = Math.min(Math.max(cursorRow, 1), ROWS);
  const first = (row - 1) * rowHeight;
  const last = Math.min(ROWS, row + 1) * rowHeight;
  let t = top;
  if (last > geometry.height - t) t = geometry.height - last;
  if (first < -t) t = -first;
  return Math.round(Math.min(0, Math.max(geometry.height - geometry.scale.height, t))) || 0; // never -0
}

// The first and last row (from 0) that show with the screen's top at
// `top`, and the row around each, which the smooth reduction reaches.
function rowsInView(geometry, top) {
  const rowHeight = geometry.scale.height / ROWS;
  const first = Math.floor(-top / rowHeight) - 1;
  const last = Math.ceil((geometry.height - top) / rowHeight);
  return [Math.max(0, first), Math.min(ROWS - 1, last)];
}

// In band mode, the device rows of the screen the page holds: the
// window's, and a row more above and below it, so that the cursor moving
// on a row moves the band within them; null where the whole screen shows,
// or where that is no less.
function bandHeight(geometry) {
  const height = geometry.band && geometry.height + 2 * Math.ceil(geometry.scale.height / ROWS);
  return height && height < geometry.scale.height ? height : null;
}

// Whether two readings of the window (place, size, ratio) are the same.
function sameView(a, b) {
  return a.left === b.left && a.top === b.top && a.width === b.width && a.height === b.height && a.ratio === b.ratio;
}

export { ROWS, COLS, CELL_WIDTH, CELL_HEIGHT, WIDTH, HEIGHT, fourThirds, scaleFor, screenGeometry, bandTop, rowsInView, bandHeight, sameView };
