// The line of text a pupil needs to be told something by (how to start
// again after the end, to tap or click the screen, to turn the phone, that
// the platform did not save or saves nothing), and where it
// goes: in the black margin where it fits there, otherwise over the bottom
// of the screen as far as it is in view. No DOM here: the page measures
// the line for it, and node's tests check the rule.

const TURN = 'Gire el tel\u00e9fono para ver la pantalla m\u00e1s grande.';
const TAP = 'Toque la pantalla para escribir.';
const CLICK = 'Haga clic en la pantalla para escribir.';
// A side margin narrower than this (CSS pixels) would wrap the line to a word a row.
const SIDE_NOTICE_CSS = 200;

// The lines to show now, in order: the phone to turn, the screen to tap
// (on touch, until the first key), the screen to click (in a platform's
// frame that holds the keys itself), `platform`, the learning
// platform's line, and `ending`, the line after the end.
function lineTexts({ upright, touch, keyArrived, unfocused, platform, ending }) {
  const lines = [];
  if (upright) lines.push(TURN);
  if (touch && !keyArrived) lines.push(TAP);
  if (unfocused) lines.push(CLICK);
  if (platform) lines.push(platform);
  if (ending) lines.push(ending);
  return lines;
}

// Where the line goes (x, y in CSS pixels of the window) for the screen
// of geometry `g` (size.js) at `screenTop`; `measure(width, over)` gives
// the line's height set that wide, `over` the screen.
function lineSpot(g, screenTop, measure) {
  const v = g.view;
  const left = g.left / g.ratio;
  const width = g.scale.width / g.ratio;
  const bottom = Math.min(v.height, (screenTop + g.scale.height) / g.ratio);
  const below = v.height - bottom;
  let height = measure(v.width, false);
  if (below >= height) return { x: 0, y: Math.max(0, bottom + (below - height) / 2) };
  if (left >= SIDE_NOTICE_CSS) {
    height = measure(left, false);
    return { x: left + width, y: Math.max(0, bottom - height) };
  }
  height = measure(width, true);
  return { x: left, y: Math.max(0, bottom - height) };
}

export { lineTexts, lineSpot };
