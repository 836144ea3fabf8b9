// The cell model drawn as the VGA draws its text modes: 9x16 pixels a cell
// (18x16 in 40 columns), the 16 colours, blinking characters and the
// underline cursor, into a 720x400 picture that is then put on the page's
// canvas at the scale that size.js chose. What blinks is shown by the
// browser itself (Blinker), as the PC's display blinked by itself.

import { facts } from '@program/facts.js';
import { ROWS, COLS, WIDTH, HEIGHT, CELL_WIDTH, CELL_HEIGHT as GLYPH_ROWS } from './size.js';

const { palette, attribute, blanks, framesPerSecond, blinkFrames, cursorFrames } = facts;
// The PC's blink cycle, counted in its display's frames: two blink
// phases, a whole number of the cursor's, called the cycle's quarters
// here. Each shows blinking characters and the cursor as the PC's frame
// counter has them: in a phase of an even count.
if (blinkFrames % cursorFrames !== 0) throw new Error('a blink phase is not whole cursor phases');
const QUARTERS = (2 * blinkFrames) / cursorFrames;
const quarterMs = (1000 * cursorFrames) / framesPerSecond;
const even = (phase) => phase % 2 === 0;
// The canvas shows the last quarter, with nothing blinking shown and no
// cursor; `held`: blinking characters held still, shown (reduced motion).
const LAST = QUARTERS - 1;
const phaseOf = (quarter, held) => ({ blink: held || even(Math.floor((quarter * cursorFrames) / blinkFrames)), cursor: even(quarter) });
// The quarter at `now` (ms on the page's clock), as the PC's frame counter has it.
const quarterAt = (now) => Math.floor(now / quarterMs) % QUARTERS;
const phaseAt = (now, held) => phaseOf(quarterAt(now), held);
const CURSOR_FIRST = 13; // scan lines 13 and 14 of the PC's underline cursor
const CURSOR_LAST = 14;
const CHARS = Array.from(facts.chars);
const BLANK = new Uint8Array(256);
for (const b of blanks) BLANK[b] = 1;

// Whether a cell looks different in the two blink phases: it blinks and
// shows a character; a blank shows only its background.
const blinks = (ch, attr) => (attr & attribute.blink) !== 0 && !BLANK[ch];
const foreground = (attr) => attr & attribute.foreground;
const background = (attr) => (attr >> attribute.backgroundShift) & attribute.background;

// A cell as drawn, in one number: its character and attribute, whether
// the blink hides the character, whether the cursor is on it.
const HIDDEN = 1 << 16;
const CURSOR = 1 << 17;
const cursorCell = (model) => (model.x >= 1 && model.x <= model.cols && model.y >= 1 && model.y <= ROWS
  ? (model.y - 1) * COLS + (model.x - 1) : -1);
function lookOf(model, i, phase, cursor) {
  const ch = model.ch[i], a = model.attr[i];
  return ch | (a << 8) | (!phase.blink && blinks(ch, a) ? HIDDEN : 0) | (i === cursor ? CURSOR : 0);
}

// How far (device pixels) a change can reach through the smooth
// reduction: a filter that reduces to no less than half reads at most two
// source pixels either side of a device pixel, each at most one device
// pixel wide, and one more for rounding the part out to whole pixels. In
// source pixels, the same reach keeps a band's source rows around all that
// its device rows read.
const SMOOTHING_REACH = 3;
// Columns of the noise strip that tells whether a band rounds its rows as
// the whole screen does (Renderer.exact).
const STRIP = 6;

function decodeFont(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Nine columns of a glyph row as bits, the leftmost in bit 8. The VGA
// repeats the eighth column into the ninth for the line-drawing
// characters only, so that frames join and letters keep their gap.
function glyphRow9(font, byte, row) {
  const bits = font[byte * GLYPH_ROWS + row];
  return (bits << 1) | (byte >= 0xc0 && byte <= 0xdf ? bits & 1 : 0);
}

class Renderer {
  // `canvas` is the page's; `font` the glyphs, 16 bytes a character.
  constructor(canvas, font) {
    this.canvas = canvas;
    this.font = font;
    this.picture = canvas.ownerDocument.createElement('canvas');
    this.picture.width = WIDTH;
    this.picture.height = HEIGHT;
    this.pictureContext = this.picture.getContext('2d');
    this.image = this.pictureContext.createImageData(WIDTH, HEIGHT);
    this.pixels = new Uint32Array(this.image.data.buffer);
    // ImageData is RGBA in memory: a little-endian word is 0xAABBGGRR.
    const little = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
    this.colours = palette.map((rgb) => {
      const r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
      return (little ? (0xff000000 | (b << 16) | (g << 8) | r) : ((r << 24) | (g << 16) | (b << 8) | 0xff)) >>> 0;
    });
    this.looks = new Int32Array(ROWS * COLS).fill(-1); // of each cell as last drawn
    this.cols = 0;
    this.scale = null;
    this.large = null; // the picture at whole factors, for a smooth reduction
    this.enlarged = false; // whether the scale draws through it
    // In a band, the canvas holds `band` device rows of the screen from
    // `top` (-1 until placed), and the source the reduction reads holds
    // its rows from `sourceTop`; elsewhere the whole screen, from 0.
    this.band = null;
    this.top = 0;
    this.sourceTop = 0;
    this.onRestored = () => {}; // set by the page
    this.watch(canvas);
    this.watch(this.picture);
  }

  // A new canvas's context, smoothing bilinear; `read`, one whose pixels
  // are read back, kept off the GPU.
  canvas2d(width, height, read = false) {
    const canvas = this.canvas.ownerDocument.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', { alpha: false, willReadFrequently: read });
    context.imageSmoothingQuality = 'low';
    return context;
  }

  // A canvas whose contents the browser dropped (after a device's sleep,
  // say) comes back empty, its settings lost: whoever draws is told, to
  // draw all again.
  watch(canvas) {
    canvas.addEventListener('contextrestored', () => this.onRestored());
  }

  // Sizes the canvas for a scale of size.js, holding `band` device rows
  // of the screen (size.js's bandHeight) or, without, all of them; the
  // next paint draws it all, once hold() has placed a band.
  resize(scale, band = null) {
    this.scale = scale;
    this.band = band;
    this.top = band ? -1 : 0;
    this.sourceTop = 0;
    this.exactTops = new Map(); // exact() of each top tried
    this.strip = null;
    // Setting a canvas's size clears it and makes it anew, even to the
    // same size; the next paint draws every cell anyway.
    if (this.picture.width !== WIDTH) {
      this.picture.width = WIDTH;
      this.picture.height = HEIGHT;
    }
    if (this.canvas.width !== scale.width) this.canvas.width = scale.width;
    if (this.canvas.height !== (band || scale.height)) this.canvas.height = band || scale.height;
    this.context = this.canvas.getContext('2d', { alpha: false });
    this.context.imageSmoothingEnabled = !scale.crisp;
    // Bilinear: the reduction is never to less than half, where it loses
    // no line, and it is the cheapest to draw.
    this.context.imageSmoothingQuality = 'low';
    // One picture at whole factors for every sharp size, made once: a
    // canvas a resize would make anew holds its memory until it is
    // collected, and window sizes change many times a second while a
    // window is dragged.
    this.enlarged = !scale.crisp && (scale.drawX > 1 || scale.drawY > 1);
    // The height of the source the reduction reads: the picture, or the
    // enlarged picture.
    this.sourceHeight = HEIGHT * (this.enlarged ? scale.drawY : 1);
    if (this.enlarged) {
      if (!this.large) {
        this.largeContext = this.canvas2d(0, 0);
        this.large = this.largeContext.canvas;
        this.watch(this.large);
      }
      this.large.width = WIDTH * scale.drawX;
      // In a band, the source rows that its device rows read, and more.
      this.large.height = band ? Math.min(this.sourceHeight, Math.ceil((band / scale.sy) * scale.drawY) + 2 * SMOOTHING_REACH + 1) : this.sourceHeight;
      // A canvas given a size forgets its context's settings.
      this.largeContext.imageSmoothingEnabled = false;
    } else if (this.large) {
      this.large.width = this.large.height = 0; // its memory back while unused
    }
    this.looks.fill(-1);
  }

  // The memory of every canvas given back, while the page is not seen:
  // a tab put away is the one a phone short of memory discards first.
  // resize() makes them anew and forgets what they showed.
  drop() {
    for (const canvas of [this.canvas, this.picture, this.large]) {
      if (canvas) canvas.width = canvas.height = 0;
    }
  }

  // Draws the cells of rows `first` to `last` that look unlike what the
  // canvas shows, as they look in `phase`, once resize() has given the
  // canvas its size; returns how many it drew.
  paint(model, phase, first = 0, last = ROWS - 1) {
    const cols = model.cols;
    if (cols !== this.cols) {
      this.cols = cols;
      this.looks.fill(-1);
    }
    const cursor = phase.cursor ? cursorCell(model) : -1;
    let drawn = 0;
    let top = ROWS, bottom = -1, left = cols, right = -1;
    for (let r = first; r <= last; r++) {
      for (let c = 0; c < cols; c++) {
        const i = r * COLS + c;
        const look = lookOf(model, i, phase, cursor);
        if (look === this.looks[i]) continue;
        this.looks[i] = look;
        this.drawCell(r, c, look);
        drawn++;
        if (r < top) top = r;
        if (r > bottom) bottom = r;
        if (c < left) left = c;
        if (c > right) right = c;
      }
    }
    if (bottom >= 0) this.present(left, top, right, bottom);
    return drawn;
  }

  drawCell(r, c, look) {
    const a = (look >> 8) & 255;
    const wide = COLS / this.cols;
    const fg = this.colours[foreground(a)];
    const bg = this.colours[background(a)];
    const shown = look & HIDDEN ? 0 : look & 255;
    const px = this.pixels;
    const width = CELL_WIDTH * wide;
    let at = r * GLYPH_ROWS * WIDTH + c * width;
    for (let row = 0; row < GLYPH_ROWS; row++, at += WIDTH) {
      const underline = look & CURSOR && row >= CURSOR_FIRST && row <= CURSOR_LAST;
      const bits = underline ? 0x1ff : glyphRow9(this.font, shown, row);
      // Most rows of a screen are background: the first frame, drawn
      // before the page's code has been optimised, fills them at once.
      if (bits === 0) {
        px.fill(bg, at, at + width);
        continue;
      }
      let p = at;
      for (let col = 8; col >= 0; col--) {
        const colour = (bits >> col) & 1 ? fg : bg;
        px[p++] = colour;
        if (wide === 2) px[p++] = colour;
      }
    }
  }

  // In a band, makes the canvas hold device rows `from` to `to` of the
  // screen, drawn again from the picture where it held others; returns
  // whether the rows it holds moved. The band is centred on them, or
  // moved up, else down, to the nearest top that exact() finds; with
  // none, the canvas holds the whole screen.
  hold(from, to) {
    const s = this.scale, band = this.band;
    if (!band || (this.top >= 0 && from >= this.top && to <= this.top + band)) return false;
    const low = Math.max(0, to - band), high = Math.min(from, s.height - band);
    const want = Math.min(high, Math.max(low, Math.round((from + to - band) / 2)));
    let top = want;
    while (top >= low && !this.exact(top)) top--;
    if (top < low) for (top = want + 1; top <= high && !this.exact(top); ) top++;
    if (top > high) {
      this.resize(s);
      return true;
    }
    this.top = top;
    this.sourceTop = this.sourceTopFor(top);
    // Its cell rows and one more each side, whose source rows the
    // reduction of its edges reads; a canvas yet to be painted waits.
    if (this.looks.some((l) => l >= 0)) {
      const row = s.height / ROWS;
      this.present(0, Math.max(0, Math.floor(top / row) - 1), this.cols - 1, Math.min(ROWS - 1, Math.floor((top + band) / row) + 1), true);
    }
    return true;
  }

  // The first source row a band from device row `top` reads, less the
  // reach; the source's last rows where that would go past them.
  sourceTopFor(top) {
    const s = this.scale;
    if (!this.enlarged) return 0;
    return Math.max(0, Math.min(Math.floor((top / s.sy) * s.drawY) - SMOOTHING_REACH, this.sourceHeight - this.large.height));
  }

  // The reduction of `source` (whose first row is the source's row
  // `sourceTop`) onto `context`, whose first row is device row `top` of
  // the screen, `width` device pixels across.
  reduce(context, source, sourceTop, top, width) {
    const s = this.scale;
    context.setTransform(width / source.width, 0, 0, s.height / this.sourceHeight, 0, (sourceTop * s.height) / this.sourceHeight - top);
    context.drawImage(source, 0, 0);
  }

  // Whether a band from device row `top` gives each of its rows what the
  // whole screen's reduction gives it. A browser steps down the source in
  // fixed point from where it starts, so that some starts round a row the
  // other way: a strip of noise as tall as the source, reduced whole and
  // as the band would be, tells which.
  exact(top) {
    const s = this.scale, tops = this.exactTops;
    if (s.crisp) return true;
    if (!tops.has(top)) {
      const width = Math.max(1, Math.round((STRIP * s.width) / (WIDTH * (this.enlarged ? s.drawX : 1))));
      const words = (context, height) => new Uint32Array(context.getImageData(0, 0, width, height).data.buffer);
      if (!this.strip) {
        const noise = this.canvas2d(STRIP, this.sourceHeight, true);
        const image = noise.createImageData(STRIP, this.sourceHeight);
        // Random colours, opaque as black is.
        const pixels = new Uint32Array(image.data.buffer);
        for (let i = 0; i < pixels.length; i++) pixels[i] = (Math.random() * 0xffffffff) | this.colours[0];
        noise.putImageData(image, 0, 0);
        const whole = this.canvas2d(width, s.height, true);
        whole.drawImage(noise.canvas, 0, 0, width, s.height);
        this.strip = { noise: noise.canvas, whole: words(whole, s.height) };
      }
      const from = this.sourceTopFor(top);
      const source = this.canvas2d(STRIP, this.enlarged ? this.large.height : this.sourceHeight, true);
      source.drawImage(this.strip.noise, 0, -from);
      const band = this.canvas2d(width, this.band, true);
      this.reduce(band, source.canvas, from, top, width);
      tops.set(top, words(band, this.band).every((v, i) => v === this.strip.whole[top * width + i]));
    }
    return tops.get(top);
  }

  // The rows of device pixels that cell rows `top` to `bottom` reach on
  // the canvas: through the smooth reduction, a little more than their own.
  deviceRows(top, bottom) {
    const s = this.scale;
    const y = top * GLYPH_ROWS, h = (bottom - top + 1) * GLYPH_ROWS;
    if (s.crisp) return { from: y * s.sy, to: (y + h) * s.sy };
    return {
      from: Math.max(0, Math.floor(y * s.sy) - SMOOTHING_REACH),
      to: Math.min(s.height, Math.ceil((y + h) * s.sy) + SMOOTHING_REACH),
    };
  }

  // The columns of device pixels that cell columns `left` to `right` (of
  // `cols`) reach on the canvas, as deviceRows.
  deviceCols(left, right, cols) {
    const s = this.scale;
    const cw = WIDTH / cols;
    const x = left * cw, w = (right - left + 1) * cw;
    if (s.crisp) return { from: x * s.sx, to: (x + w) * s.sx };
    return {
      from: Math.max(0, Math.floor(x * s.sx) - SMOOTHING_REACH),
      to: Math.min(s.width, Math.ceil((x + w) * s.sx) + SMOOTHING_REACH),
    };
  }

  // Puts cells `left` to `right` of rows `top` to `bottom` on the
  // canvas, from the image or, `drawn`, from the picture as it is.
  present(left, top, right, bottom, drawn = false) {
    const cw = WIDTH / this.cols;
    const x = left * cw, y = top * GLYPH_ROWS;
    const w = (right - left + 1) * cw, h = (bottom - top + 1) * GLYPH_ROWS;
    if (!drawn) this.pictureContext.putImageData(this.image, 0, 0, x, y, w, h);
    const s = this.scale;
    const { from, to } = this.held(top, bottom);
    if (this.top < 0 || from >= to) return;
    if (s.crisp) {
      this.context.drawImage(this.picture, x, y, w, h, x * s.sx, y * s.sy - this.top, w * s.sx, h * s.sy);
    } else {
      // The whole picture reduced, but only in the rows of device pixels
      // that the changed cells reach: clipped there, each device pixel is
      // what a whole reduction makes of it, and every pixel outside keeps
      // what the last one made. Whole rows, because a browser steps across
      // a row from its first drawn pixel, in fixed point: a row begun
      // elsewhere rounds some pixels the other way. A part reduced alone
      // would blend its edges with what is around it.
      //
      // A band draws the same reduction from its own rows of the source,
      // from a top that exact() found to round as the whole screen does.
      let source = this.picture;
      if (this.enlarged) {
        const m = this.sourceTop;
        this.largeContext.drawImage(this.picture, x, y, w, h, x * s.drawX, y * s.drawY - m, w * s.drawX, h * s.drawY);
        source = this.large;
      }
      const c = this.context;
      c.save();
      c.beginPath();
      c.rect(0, from - this.top, s.width, to - from);
      c.clip();
      if (this.band) this.reduce(c, source, this.sourceTop, this.top, s.width);
      else c.drawImage(source, 0, 0, s.width, s.height);
      c.restore();
      // Drawn at once: until it is, the browser keeps the enlarged
      // picture as it was for it, a second copy of it, once the next
      // change is drawn there.
      if (this.enlarged) c.getImageData(0, 0, 1, 1);
    }
  }

  // Of the device rows of cell rows `top` to `bottom` (deviceRows), those
  // the canvas holds.
  held(top, bottom = top) {
    const { from, to } = this.deviceRows(top, bottom);
    return { from: Math.max(from, this.top), to: Math.min(to, this.top + this.canvas.height) };
  }
}

// The screen as text, a line a row without its trailing blanks: for
// screen readers that read it line by line, and for copying.
function screenText(model) {
  const rows = [];
  for (let r = 0; r < ROWS; r++) {
    let row = '';
    for (let c = 0; c < model.cols; c++) row += CHARS[model.ch[r * COLS + c]];
    rows.push(row.replace(/\s+$/, ''));
  }
  return rows.join('\n');
}

// What blinks, shown by the browser: over the canvas, a layer for each
// quarter of the cycle but the last, holding, row by row, the cells where
// that quarter looks unlike what shows under it, the canvas or another
// layer (and the pixels the reduction lets them reach), and shown by an
// animation of the browser's own in its quarters alone. While only the
// blink changes, no script runs and no canvas changes. Each piece of a
// layer is drawn on the canvas and copied from it, pixel for pixel, so it
// is what the canvas would show there in its quarter; a layer holds no
// pixel more, and none at all where nothing blinks.
//
// Where the whole screen is in view and many rows blink (a finished
// drill's corrections, up to ten rows, against the menu's one), a timer
// shows the layers instead: measured as the whole browser in headless
// Chromium, it costs from a fourteenth (at twice the pixels) to a quarter
// less there than the animations, which cost a third less in a band of
// rows and wake no script at the menu.
const TIMER_ROWS = 3;

class Blinker {
  // `renderer` draws the canvas; `holder` is the element it is in.
  constructor(renderer, holder) {
    this.renderer = renderer;
    this.document = holder.ownerDocument;
    // Bottom first. A quarter in the blink phase of the next, but for the
    // last, differs from it at the cursor alone: its layer holds only
    // that, over the next one's layer, which shows in both.
    this.layers = [];
    for (let quarter = LAST - 1; quarter >= 0; quarter--) {
      const box = this.document.createElement('div');
      box.style.cssText = 'position:absolute;left:0;top:0;display:none';
      holder.appendChild(box);
      const next = quarter + 1;
      const over = next < LAST && phaseOf(next).blink === phaseOf(quarter).blink ? next : LAST;
      const layer = { quarter, over, quarters: [quarter], box, pieces: [], looks: null, shown: false, animation: null };
      this.layers.forEach((under) => under.quarter === over && under.quarters.push(quarter));
      this.layers.push(layer);
    }
    this.whole = false;
    this.stale = true;
    // Where the browser cannot animate an element (Safari before 13.1), and
    // where that costs less, a timer shows each layer in its quarter, while
    // the page is seen.
    this.animates = typeof holder.animate === 'function';
    this.timed = !this.animates;
    this.timer = null;
  }

  // After the renderer's resize: `whole`, the whole screen in view (not
  // a band of its rows).
  resize(whole) {
    this.whole = whole;
    this.stale = true;
  }

  // Draws `model`: the canvas in the last quarter's look, and each layer
  // again where the screen looks different in its quarter now.
  update(model, held) {
    const r = this.renderer;
    const base = phaseOf(LAST, held);
    r.paint(model, base);
    const looksIn = [];
    for (let q = 0; q < QUARTERS; q++) looksIn.push(looksOf(model, phaseOf(q, held)));
    const quarters = this.layers.map((layer) => {
      const looks = looksIn[layer.quarter];
      const spans = differingSpans(looks, looksIn[layer.over], model.cols).filter(({ row }) => {
        const { from, to } = r.held(row);
        return from < to;
      });
      return { layer, phase: phaseOf(layer.quarter, held), looks, spans };
    });
    const rows = new Set(quarters.flatMap((q) => q.spans.map((span) => span.row))).size;
    this.choose(!this.animates || (this.whole && rows >= TIMER_ROWS));
    let drawn = false;
    for (const { layer, phase, looks, spans } of quarters) {
      if (spans.length === 0) {
        this.hide(layer);
        continue;
      }
      // Shown first: a canvas drawn while it is not displayed may be
      // displayed without what was drawn.
      this.show(layer);
      if (!this.stale && layer.looks && sameLooks(looks, layer.looks)) continue;
      // Pixels a row away reach a layer's pieces through the reduction:
      // the rows around them are drawn too, in this quarter's look (the
      // canvas's, unless an earlier layer left its own there).
      r.paint(model, phase, Math.max(0, spans[0].row - 1), Math.min(ROWS - 1, spans[spans.length - 1].row + 1));
      this.copy(layer, spans, model.cols);
      layer.looks = looks;
      drawn = true;
    }
    if (drawn) r.paint(model, base);
    this.stale = false;
    // Each layer shown in its quarter at once, and then by the timer.
    if (this.timed) this.tick();
  }

  // Each span's pixels, from the canvas into a piece of the layer; pieces
  // no longer needed give their memory back.
  copy(layer, spans, cols) {
    const r = this.renderer;
    spans.forEach(({ row, first, last }, i) => {
      if (!layer.pieces[i]) {
        const canvas = this.document.createElement('canvas');
        layer.box.appendChild(canvas);
        r.watch(canvas);
        layer.pieces.push({ canvas, x: 0, y: 0 });
      }
      const piece = layer.pieces[i];
      // In a band, the rows of it that the canvas holds.
      const { from: y, to: bottom } = r.held(row);
      const { from: x, to: right } = r.deviceCols(first, last, cols);
      const c = piece.canvas;
      const width = right - x, height = bottom - y;
      if (c.width !== width) c.width = width;
      if (c.height !== height) c.height = height;
      const context = c.getContext('2d', { alpha: false, willReadFrequently: true });
      context.imageSmoothingEnabled = false;
      context.drawImage(r.canvas, x, y - r.top, width, height, 0, 0, width, height);
      // Drawn at once: a piece that is not shown holds the canvas's pixels
      // as they were until it is, and the canvas, drawn again meanwhile,
      // would be copied whole.
      context.getImageData(0, 0, 1, 1);
      c.style.width = width + 'px';
      c.style.height = height + 'px';
      c.style.transform = `translate(${x}px, ${y}px)`;
      piece.x = x;
      piece.y = y;
    });
    for (const piece of layer.pieces.splice(spans.length)) release(piece.canvas);
  }

  show(layer) {
    if (layer.shown) return;
    layer.shown = true;
    layer.box.style.display = '';
    if (!this.timed) this.animateLayer(layer);
  }

  animateLayer(layer) {
    layer.animation = layer.box.animate(quarterFrames(layer.quarters), { duration: QUARTERS * quarterMs, iterations: Infinity });
    // In the PC's phase: the cycle counted from the page's time origin.
    layer.animation.startTime = 0;
  }

  // The shown layers blink by the timer, or by the browser's animations.
  choose(timed) {
    if (timed === this.timed) return;
    this.timed = timed;
    this.pause();
    for (const layer of this.layers) {
      if (!layer.shown) continue;
      if (layer.animation) layer.animation.cancel();
      layer.animation = null;
      layer.box.style.opacity = '';
      if (!timed) this.animateLayer(layer);
    }
  }

  hide(layer) {
    if (!layer.shown) return;
    layer.shown = false;
    if (layer.animation) layer.animation.cancel();
    layer.animation = null;
    layer.looks = null;
    layer.box.style.display = 'none';
    for (const piece of layer.pieces.splice(0)) release(piece.canvas);
  }

  // The timer's blink: each shown layer as the quarter now has it, until
  // the next quarter begins. It stops where nothing blinks or the page is
  // not seen; the next update, as the page shows again, starts it.
  tick() {
    this.pause();
    const now = performance.now();
    const quarter = quarterAt(now);
    const shown = this.layers.filter((layer) => layer.shown);
    for (const layer of shown) layer.box.style.opacity = layer.quarters.includes(quarter) ? '' : '0';
    if (shown.length > 0 && !this.document.hidden) {
      this.timer = setTimeout(() => this.tick(), (Math.floor(now / quarterMs) + 1) * quarterMs - now);
    }
  }

  // No tick waited for: the page is not seen, or the timer is set anew.
  pause() {
    clearTimeout(this.timer);
    this.timer = null;
  }

  stop() {
    this.pause();
    for (const layer of this.layers) this.hide(layer);
  }
}

// A canvas no longer shown: out of the page, its memory back at once
// rather than when it is collected.
function release(canvas) {
  canvas.width = canvas.height = 0;
  canvas.remove();
}

// A layer's animation: shown in its quarters of the cycle, hidden in the others.
function quarterFrames(quarters) {
  const frames = [];
  for (let q = 0; q < QUARTERS; q++) frames.push({ offset: q / QUARTERS, opacity: quarters.includes(q) ? 1 : 0, easing: 'step-end' });
  frames.push({ offset: 1, opacity: 0 });
  return frames;
}

// How every cell of the screen looks in `phase`, and its columns.
function looksOf(model, phase) {
  const cursor = phase.cursor ? cursorCell(model) : -1;
  const looks = new Int32Array(ROWS * COLS + 1);
  for (let i = 0; i < ROWS * COLS; i++) if (i % COLS < model.cols) looks[i] = lookOf(model, i, phase, cursor);
  looks[ROWS * COLS] = model.cols;
  return looks;
}

// Row by row, the first and last column where two screens' looks differ:
// [{ row, first, last }], top down.
function differingSpans(a, b, cols) {
  const spans = [];
  for (let row = 0; row < ROWS; row++) {
    let first = -1, last = -1;
    for (let c = 0; c < cols; c++) {
      const i = row * COLS + c;
      if (a[i] === b[i]) continue;
      if (first < 0) first = c;
      last = c;
    }
    if (first >= 0) spans.push({ row, first, last });
  }
  return spans;
}

const sameLooks = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);

export { Renderer, Blinker, glyphRow9, decodeFont, screenText, phaseOf, phaseAt };
