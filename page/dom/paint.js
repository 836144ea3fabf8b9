// Paint: a frame when the model changed (render.js draws it).
//
// The first frame shows the program's first screen as the build took it;
// `onFirst` is called once it has been drawn. Nothing wakes the page while
// a key is awaited: what blinks, the browser blinks (render.js).
import { font } from '@program/font.js';
import { Renderer, Blinker, decodeFont, screenText, phaseAt } from '../render.js';
import { rowsInView, bandHeight } from '../size.js';

// For the benchmark: when the first frame, and the program's own first
// screen, were drawn.
const mark = (name) => performance.mark && performance.mark(name);

// `elements` has the canvas, the picture that holds it and the text that
// mirrors the screen; `placement` is place.js's, `line` line.js's with
// `lineTexts()` what it says; `held()` whether blinking is held still.
export function createPainter(session, { canvas, picture, text }, placement, line, lineTexts, held, onFirst) {
  const glyphs = decodeFont(font);
  const painter = { renderer: null, blinker: null, requested: false, painted: -1, firstFrame: null, dropped: false };
  let mirrored = '';

  painter.request = () => {
    if (painter.requested || document.hidden || session.failed) return;
    painter.requested = true;
    requestAnimationFrame(() => {
      painter.requested = false;
      if (painter.dropped && document.hidden) return;
      const sized = placement.place(session.model.y);
      if (sized || painter.dropped) painter.resize();
      painter.hold();
      line.place(lineTexts(), placement.placed, placement.screenTop);
      painter.paint();
    });
  };

  painter.resize = () => {
    const g = placement.placed;
    if (!painter.renderer) {
      painter.renderer = new Renderer(canvas, glyphs);
      painter.blinker = new Blinker(painter.renderer, picture);
      // Drawn whole again, the layers too, at the same size.
      painter.renderer.onRestored = () => {
        painter.resize();
        painter.request();
      };
    }
    painter.renderer.resize(g.scale, bandHeight(g));
    painter.blinker.resize(!g.band);
    painter.dropped = false;
  };

  // The rows in view held on the canvas, and the canvas where they are in
  // the picture; what blinks is copied again from rows that moved.
  painter.hold = () => {
    const g = placement.placed, r = painter.renderer;
    if (r.hold(-placement.screenTop, g.height - placement.screenTop)) painter.blinker.stale = true;
    const style = `width:${canvas.width}px;height:${canvas.height}px;transform:translateY(${r.top}px)`;
    if (style !== painter.style) canvas.style.cssText = painter.style = style;
  };

  // Draws the cells that changed, and what blinks over them. The first
  // frame draws only what it must: the rows in view, whole, as they look
  // now; the canvas without what blinks, the other rows and the layers
  // over it are the next frame's.
  painter.paint = () => {
    if (placement.ratioChanged()) {
      placement.changed = true;
      painter.request();
    }
    if (session.failed || !painter.renderer) return;
    // Drawn again once the page is seen, by the frame that sizes it anew.
    if (painter.dropped) {
      painter.request();
      return;
    }
    const model = session.model;
    if (painter.firstFrame) {
      painter.blinker.update(model, held());
    } else {
      const [first, last] = rowsInView(placement.placed, placement.screenTop);
      painter.renderer.paint(model, phaseAt(performance.now(), held()), first, last);
      // Whether the program had shown its own screen yet.
      painter.firstFrame = { version: model.version };
      mark('verbos-first-screen');
      onFirst();
      painter.request();
    }
    if (model.version > 0 && painter.painted <= 0) mark('verbos-program-screen');
    const shown = screenText(model);
    if (shown !== mirrored) text.textContent = mirrored = shown;
    painter.painted = model.version;
  };
  // The layers' animations end with the program's failure.
  painter.stop = () => painter.blinker && painter.blinker.stop();
  // Hidden, the page wakes for nothing and holds no pixel of the screen;
  // shown, its next frame draws it all again.
  painter.pause = () => {
    if (!painter.renderer || painter.dropped) return;
    painter.blinker.stop();
    painter.renderer.drop();
    painter.dropped = true;
  };
  return painter;
}
