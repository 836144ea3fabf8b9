// Place: size.js's rule applied to the window.
//
// The window is read in the frame, where the browser has laid the page
// out already: read in an event, or while the page loads, it would make
// the browser lay it out once more. The screen is not seen until its
// first frame has placed it, so nothing on the page moves once it is shown.
import { screenGeometry, sameView, bandTop } from '../size.js';

const setStyle = (element, name, value) => {
  if (element.style[name] !== value) element.style[name] = value;
};

// The window: the visual viewport, what an on-screen keyboard and the
// zoom leave, in CSS pixels of the page.
function view() {
  const vv = window.visualViewport;
  const dpr = window.devicePixelRatio || 1;
  if (!vv) return { left: window.scrollX, top: window.scrollY, width: window.innerWidth, height: window.innerHeight, ratio: dpr, dpr };
  return { left: vv.pageLeft, top: vv.pageTop, width: vv.width, height: vv.height, ratio: dpr * (vv.scale || 1), dpr };
}

// `box` holds the screen, `picture` (the screen's size) the canvas and
// what blinks over it; `onFirst()` is told when the screen is first placed.
//
// The picture is laid out in device pixels, a CSS pixel each, and scaled
// down to CSS pixels as a whole: a browser lays a box out to a 64th of a
// CSS pixel, and draws a canvas laid out a fraction off its size, or at a
// fraction of a device pixel, blended.
export function createPlacement({ box, picture }, onFirst) {
  const p = { placed: null, screenTop: 0, changed: true };

  // Puts the screen where the window asks, and the band, if one is
  // shown, around the cursor's row; returns whether the canvas was sized.
  p.place = (cursorRow) => {
    const v = p.changed || !p.placed ? view() : p.placed.view;
    p.changed = false;
    let sized = false;
    if (!p.placed || !sameView(v, p.placed.view)) {
      p.placed = Object.assign(screenGeometry(v.width, v.height, v.ratio), { view: v });
      setStyle(box, 'transform', `translate(${v.left}px, ${v.top}px)`);
      setStyle(box, 'width', v.width + 'px');
      setStyle(box, 'height', v.height + 'px');
      setStyle(picture, 'width', p.placed.scale.width + 'px');
      setStyle(picture, 'height', p.placed.scale.height + 'px');
      p.screenTop = p.placed.top;
      sized = true;
      if (!box.classList.contains('placed')) {
        box.classList.add('placed');
        onFirst();
      }
    }
    if (p.placed.band) p.screenTop = bandTop(p.placed, cursorRow, p.screenTop);
    const g = p.placed;
    setStyle(picture, 'transform', `translate(${g.left / g.ratio}px, ${p.screenTop / g.ratio}px) scale(${1 / g.ratio})`);
    return sized;
  };

  // A change of the device pixel ratio alone (zoom, or a window moved to
  // another monitor) fires no resize in every browser: the painter asks.
  p.ratioChanged = () => !!p.placed && p.placed.view.dpr !== (window.devicePixelRatio || 1);
  return p;
}
