// The page around the program: the wiring alone. Each adapter (dom/) has
// one job, placing the screen, painting it, taking keys, saying what
// happened, showing the line, ringing the bell; what needs no DOM is in
// the rules beside this file, where node's tests run it.
import createVerbos from '@program/verbos.js';
import { facts } from '@program/facts.js';
import { Session } from './session.js';
import { isModifier } from './keys.js';
import { lineTexts } from './line.js';
import { connectPlatform } from './lms/scorm.js';
import { Renderer, phaseOf, phaseAt } from './render.js';
import { createPlacement } from './dom/place.js';
import { createPainter } from './dom/paint.js';
import { createLine } from './dom/line.js';
import { createVoice } from './dom/voice.js';
import { createKeys, focusKeys } from './dom/keys.js';
import { createBell } from './dom/bell.js';

const ENDING = 'Fin del programa. Pulse una tecla o toque la pantalla para empezar de nuevo.';

// A media query's changes: as an event target where it is one, by its
// own older call before (Safari before 14). Returns how to stop.
function onChange(query, listener) {
  if (query.addEventListener) {
    query.addEventListener('change', listener);
    return () => query.removeEventListener('change', listener);
  }
  if (query.addListener) {
    query.addListener(listener);
    return () => query.removeListener(listener);
  }
  return () => {};
}

function main() {
  const dom = {
    box: document.getElementById('screen'),
    picture: document.getElementById('picture'),
    canvas: document.querySelector('#picture canvas'),
    field: document.getElementById('keys'),
    text: document.getElementById('text'),
    line: document.getElementById('line'),
    voice: document.getElementById('voice'),
  };
  const media = (query) => (window.matchMedia ? window.matchMedia(query) : { matches: false });
  const reducedMotion = media('(prefers-reduced-motion: reduce)');
  const coarsePointer = media('(pointer: coarse)');
  const focus = () => focusKeys(dom.field);

  // Each piece is made after what it uses: the platform, the session, the
  // adapters, then the session's hooks and the page's events wired to them.

  // A learning platform's, where one offers its object (scorm.js): the
  // drill reported to it, its line, its ending; one session per launch
  // there, as its own navigation goes on.
  const platform = connectPlatform(window, { levels: facts.levels });
  const session = new Session(createVerbos, { restarts: !platform });
  // Whether the page holds the keys, as far as its window's focus, keys
  // and clicks tell: inside a platform's frame they may be its page's.
  const state = { keyArrived: false, holdsKeys: document.hasFocus() };
  const inFrame = window.parent !== window;
  const ending = () => (platform ? platform.ending : ENDING);
  const placement = createPlacement(dom, focus);
  const texts = () => lineTexts({
    upright: placement.placed.upright,
    touch: coarsePointer.matches,
    keyArrived: state.keyArrived,
    unfocused: inFrame && !state.holdsKeys,
    platform: platform && !session.ended ? platform.line : '',
    ending: session.ended ? ending() : '',
  });
  const line = createLine(dom.line);
  const voice = createVoice(dom);
  const bell = createBell();
  // The program starts once the first frame has shown its first screen.
  const startProgram = () => {
    if (session.runs === 0) session.start();
  };
  const painter = createPainter(session, dom, placement, line, texts, () => reducedMotion.matches,
    () => setTimeout(startProgram, 0));

  session.listen({
    onShow: (model, bells) => {
      if (bells > 0) bell();
      voice.speak();
      painter.request();
    },
    // Each on its own: one that fails stops neither the other nor the drill.
    listeners: {
      narration: (event) => voice.hear(event),
      platform: (event) => platform && platform.hear(event),
    },
    onEnd: () => {
      if (platform) platform.end();
      voice.end(ending());
      voice.speak();
      painter.request();
    },
    onError: () => {
      painter.stop();
      window.verbosFailure('error');
    },
  });

  function holdKeys(now) {
    state.holdsKeys = now;
    painter.request();
  }
  // The pupil's key or click after the end starts the program again, where
  // the session does (session.js); the screen then loses the ending at once.
  function wake() {
    if (!session.wake()) return false;
    painter.request();
    return true;
  }
  createKeys(dom.field, (events) => {
    if (events.length === 0) return;
    if (!state.keyArrived || !state.holdsKeys) {
      state.keyArrived = true;
      holdKeys(true);
    }
    if (!wake()) session.keys(events);
  }, (e) => !isModifier(e) && wake());

  // A click or tap anywhere focuses the field, which brings up an on-screen
  // keyboard; after the end it starts the program again.
  // Where there are no pointer events (Safari before 13), a touch or a
  // mouse button does the same.
  const press = (e) => {
    if (e.target !== dom.field) e.preventDefault();
    focus();
    holdKeys(true);
    wake();
  };
  for (const type of window.PointerEvent ? ['pointerdown'] : ['touchstart', 'mousedown']) {
    document.addEventListener(type, press, { passive: false });
  }

  // A change of the device pixel ratio fires no resize in every browser; a
  // media query on it does.
  function watchRatio(changed) {
    if (!window.matchMedia) return;
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    const stop = onChange(query, () => {
      stop();
      changed();
      watchRatio(changed);
    });
  }

  const relayout = () => {
    placement.changed = true;
    painter.request();
  };
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) painter.pause();
    else painter.request();
  });
  window.addEventListener('focus', () => holdKeys(true));
  window.addEventListener('blur', () => holdKeys(false));
  window.addEventListener('resize', relayout);
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', relayout);
    window.visualViewport.addEventListener('scroll', relayout);
  }
  watchRatio(relayout);
  if (window.matchMedia) {
    onChange(reducedMotion, () => painter.paint());
    onChange(coarsePointer, painter.request);
  }

  // For the page's tests, the one name the page puts in its window: the
  // session, what the renderer last drew, the first frame, what blinks,
  // and the parts they draw with.
  window.Verbos = {
    facts, Renderer, Session, phaseOf, phaseAt,
    page: {
      session,
      get renderer() { return painter.renderer; },
      get ended() { return session.ended; },
      // Nothing more to do until the next key: all keys taken, all drawn, all said.
      get settled() {
        return session.idle && !painter.requested && painter.painted === session.model.version &&
          !placement.changed && voice.unsaid.length === 0;
      },
      // Where the screen is: the sizing's decision and the band's top.
      get geometry() { return placement.placed; },
      get screenTop() { return placement.screenTop; },
      get firstFrame() { return painter.firstFrame; },
      get blinker() { return painter.blinker; },
    },
  };

  painter.request();
  // A page loaded hidden draws no frame until it is shown: its program starts at once.
  if (document.hidden) startProgram();
}

if (typeof WebAssembly !== 'object') window.verbosFailure('wasm');
else main();
