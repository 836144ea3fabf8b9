// The cell model drawn as the VGA draws its text modes: 9x16 pixels a cell
// (18x16 in 40 columns), the 16 colours, blinking characters and the
// underline cursor, into a 720x400 picture that is then put on the page's
// canvas at the scale that size.js chose.
(function (V) {
  'use strict';

  const { ROWS, COLS, WIDTH, HEIGHT, CELL_WIDTH, CELL_HEIGHT: GLYPH_ROWS } = V;
  const { palette, attribute, blanks, framesPerSecond, blinkFrames, cursorFrames } = V.facts;
  // The PC's phases, counted in its display's frames: a blink phase is two
  // of the cursor's exactly, so the page wakes once for both.
  const blinkPhaseMs = (1000 * blinkFrames) / framesPerSecond;
  const cursorPhaseMs = (1000 * cursorFrames) / framesPerSecond;
  const CURSOR_FIRST = 13; // scan lines 13 and 14 of the PC's underline cursor
  const CURSOR_LAST = 14;
  const CHARS = Array.from(V.facts.chars);
  const BLANK = new Uint8Array(256);
  for (const b of blanks) BLANK[b] = 1;

  // Whether a cell looks different in the two blink phases: it blinks and
  // shows a character; a blank shows only its background.
  const blinks = (ch, attr) => (attr & attribute.blink) !== 0 && !BLANK[ch];
  const foreground = (attr) => attr & attribute.foreground;
  const background = (attr) => (attr >> attribute.backgroundShift) & attribute.background;

  // How far (device pixels) a change can reach through the smooth
  // reduction: a filter that reduces to no less than half reads at most two
  // source pixels either side of a device pixel, each at most one device
  // pixel wide, and one more for rounding the part out to whole pixels.
  const SMOOTHING_REACH = 3;

  function decodeFont(base64) {
    if (typeof Buffer === 'function') return new Uint8Array(Buffer.from(base64, 'base64'));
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

  // Whether blinking characters, and the cursor, show at `now` (ms): the
  // phases follow the clock alone, as the PC's frame counter does.
  const phaseOn = (now, phaseMs) => Math.floor(now / phaseMs) % 2 === 0;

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
    }

    // Sizes the canvas for a scale of size.js; the next paint draws it all.
    resize(scale) {
      this.scale = scale;
      // Setting a canvas's size clears it and makes it anew, even to the
      // same size; the next paint draws every cell anyway.
      if (this.canvas.width !== scale.width) this.canvas.width = scale.width;
      if (this.canvas.height !== scale.height) this.canvas.height = scale.height;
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
      if (this.enlarged) {
        if (!this.large) {
          this.large = this.canvas.ownerDocument.createElement('canvas');
          this.largeContext = this.large.getContext('2d', { alpha: false });
        }
        this.large.width = WIDTH * scale.drawX;
        this.large.height = HEIGHT * scale.drawY;
        // A canvas given a size forgets its context's settings.
        this.largeContext.imageSmoothingEnabled = false;
      } else if (this.large) {
        this.large.width = this.large.height = 0; // its memory back while unused
      }
      this.looks.fill(-1);
    }

    // Draws what changed since the last frame at time `now`, once resize()
    // has given the canvas its size; returns whether any character on the
    // screen blinks, which needs its own timer.
    paint(model, now, reducedMotion) {
      const blinkOn = reducedMotion || phaseOn(now, blinkPhaseMs);
      const cursorOn = phaseOn(now, cursorPhaseMs);
      const cols = model.cols;
      if (cols !== this.cols) {
        this.cols = cols;
        this.looks.fill(-1);
      }
      const cursorCell = cursorOn && model.x >= 1 && model.x <= cols && model.y >= 1 && model.y <= ROWS
        ? (model.y - 1) * COLS + (model.x - 1) : -1;
      let anyBlink = false;
      let top = ROWS, bottom = -1, left = cols, right = -1;
      for (let r = 0; r < ROWS; r++) {
        for (let c = 0; c < cols; c++) {
          const i = r * COLS + c;
          const a = model.attr[i];
          const blinking = blinks(model.ch[i], a);
          if (blinking) anyBlink = true;
          const hidden = blinking && !blinkOn ? 1 : 0;
          const look = model.ch[i] | (a << 8) | (hidden << 16) | ((i === cursorCell ? 1 : 0) << 17);
          if (look === this.looks[i]) continue;
          this.looks[i] = look;
          this.drawCell(r, c, model.ch[i], a, hidden, i === cursorCell);
          if (r < top) top = r;
          if (r > bottom) bottom = r;
          if (c < left) left = c;
          if (c > right) right = c;
        }
      }
      if (bottom >= 0) this.present(left, top, right, bottom);
      return anyBlink && !reducedMotion;
    }

    // Each cell's character and attribute as last drawn, read back from
    // its look, for the page's tests.
    drawn() {
      return { ch: Array.from(this.looks, (l) => l & 255), attr: Array.from(this.looks, (l) => (l >> 8) & 255) };
    }

    drawCell(r, c, byte, a, hidden, cursor) {
      const wide = COLS / this.cols;
      const fg = this.colours[foreground(a)];
      const bg = this.colours[background(a)];
      const shown = hidden ? 0 : byte;
      const px = this.pixels;
      const width = CELL_WIDTH * wide;
      let at = r * GLYPH_ROWS * WIDTH + c * width;
      for (let row = 0; row < GLYPH_ROWS; row++, at += WIDTH) {
        const bits = cursor && row >= CURSOR_FIRST && row <= CURSOR_LAST ? 0x1ff : glyphRow9(this.font, shown, row);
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

    present(left, top, right, bottom) {
      const cw = WIDTH / this.cols;
      const x = left * cw, y = top * GLYPH_ROWS;
      const w = (right - left + 1) * cw, h = (bottom - top + 1) * GLYPH_ROWS;
      this.pictureContext.putImageData(this.image, 0, 0, x, y, w, h);
      const s = this.scale;
      if (s.crisp) {
        this.context.drawImage(this.picture, x, y, w, h, x * s.sx, y * s.sy, w * s.sx, h * s.sy);
      } else {
        // The whole picture reduced, but only in the rows of device pixels
        // that the changed cells reach: clipped there, each device pixel is
        // what a whole reduction makes of it, and every pixel outside keeps
        // what the last one made. Whole rows, because a browser steps across
        // a row from its first drawn pixel, in fixed point: a row begun
        // elsewhere rounds some pixels the other way. A part reduced alone
        // would blend its edges with what is around it.
        let source = this.picture;
        if (this.enlarged) {
          this.largeContext.drawImage(this.picture, x, y, w, h, x * s.drawX, y * s.drawY, w * s.drawX, h * s.drawY);
          source = this.large;
        }
        const from = Math.max(0, Math.floor(y * s.sy) - SMOOTHING_REACH);
        const to = Math.min(s.height, Math.ceil((y + h) * s.sy) + SMOOTHING_REACH);
        const c = this.context;
        c.save();
        c.beginPath();
        c.rect(0, from, s.width, to - from);
        c.clip();
        c.drawImage(source, 0, 0, s.width, s.height);
        c.restore();
      }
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

  // When the screen next changes by itself after `now`: the cursor's next
  // phase, or the blinking characters' where any blink.
  function nextChange(now, blinking) {
    const next = (phaseMs) => (Math.floor(now / phaseMs) + 1) * phaseMs;
    return blinking ? Math.min(next(cursorPhaseMs), next(blinkPhaseMs)) : next(cursorPhaseMs);
  }

  Object.assign(V, { Renderer, glyphRow9, decodeFont, nextChange, screenText });
})(globalThis.Verbos = globalThis.Verbos || {});
