// The page around the program: the canvas, the hidden field that takes
// keys, the text for screen readers, the timers of the blink and the
// cursor, and the ending. Runs last, when the other scripts have defined
// Verbos and the program's factory.
(function () {
  'use strict';

  const V = globalThis.Verbos;
  const screenBox = document.getElementById('pantalla');
  const canvas = screenBox.querySelector('canvas');
  const field = document.getElementById('teclas');
  const text = document.getElementById('texto');
  const notice = document.getElementById('aviso');
  const ENDING = 'Fin del programa. Pulse una tecla o toque la pantalla para empezar de nuevo.';
  // One character stays in the field, so that an on-screen keyboard's
  // Backspace has something to delete and reports it.
  const SENTINEL = ' ';

  if (typeof WebAssembly !== 'object' || typeof createVerbos !== 'function') {
    window.verbosFailure('wasm');
    return;
  }

  const font = V.decodeFont(V.font);
  const reducedMotion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : { matches: false };
  let renderer = null;
  let frameRequested = false;
  let timer = 0;
  let ended = false;
  let failed = false;
  let mirrored = -1; // model version the screen-reader text shows
  let painted = -1; // model version last drawn
  let firstFrame = true;
  let audio = null;

  const session = new V.Session(createVerbos, {
    onShow: (model, bells) => {
      if (bells > 0) beep();
      narrate(model);
      requestFrame();
    },
    onEnd: () => {
      ended = true;
      notice.textContent = ENDING;
      narrateEnd(ENDING);
      requestFrame();
    },
    onError: () => fail(),
  });

  function fail() {
    failed = true;
    clearTimeout(timer);
    window.verbosFailure('error');
  }

  function restart() {
    ended = false;
    notice.textContent = '';
    session.start();
  }

  // ---- For screen readers ---------------------------------------------------
  // What the keys changed (narrate.js reads it from the screens) is said in
  // the live region once the program waits again, all of it at once where
  // keys came faster than the program took them; the key field is named
  // after what is being typed.

  const voice = document.getElementById('voz');
  let narrator = null;
  let unsaid = [];

  function narrate(model) {
    narrator = narrator || new V.Narrator(session.tables.chars);
    toSay(narrator.step(model, session.lastCode));
  }

  function narrateEnd(line) {
    if (narrator) toSay(narrator.end(line));
  }

  function toSay(parts) {
    if (!parts) return;
    if (unsaid.length === 0) queueMicrotask(say);
    unsaid.push(...parts);
  }

  function say() {
    const spans = unsaid.map(({ lang, text }) => {
      const span = document.createElement('span');
      span.lang = lang;
      span.textContent = text;
      return span;
    });
    unsaid = [];
    voice.replaceChildren(...spans.flatMap((span, i) => (i > 0 ? [' ', span] : [span])));
    if (narrator.field && field.getAttribute('aria-label') !== narrator.field) {
      field.setAttribute('aria-label', narrator.field);
    }
  }

  // ---- Drawing ----------------------------------------------------------

  function requestFrame() {
    if (frameRequested || document.hidden || failed) return;
    frameRequested = true;
    requestAnimationFrame(() => {
      frameRequested = false;
      paint();
    });
  }

  // Draws the cells that changed, then sleeps until the cursor or a
  // blinking character next changes: no other wake-up while a key is awaited.
  function paint() {
    clearTimeout(timer);
    timer = 0;
    if (failed || !session.tables || session.model.version === 0) return;
    if (!renderer) {
      renderer = new V.Renderer(canvas, session.tables, font);
      layout();
    }
    const now = performance.now();
    const blinking = renderer.paint(session.model, now, reducedMotion.matches, true);
    painted = session.model.version;
    if (painted !== mirrored) mirror();
    if (firstFrame) {
      firstFrame = false;
      if (performance.mark) performance.mark('verbos-first-screen');
    }
    if (document.hidden) return;
    const t = session.tables;
    let next = nextToggle(now, t.cursorPhaseMs);
    if (blinking) next = Math.min(next, nextToggle(now, t.blinkPhaseMs));
    // A millisecond past the change, so a timer that fires early still finds it.
    timer = setTimeout(paint, Math.ceil(next - now) + 1);
  }

  function nextToggle(now, phaseMs) { return (Math.floor(now / phaseMs) + 1) * phaseMs; }

  function mirror() {
    const m = session.model;
    const chars = session.tables.chars;
    const rows = [];
    for (let r = 0; r < V.ROWS; r++) {
      let row = '';
      for (let c = 0; c < m.cols; c++) row += chars[m.ch[r * V.COLS + c]];
      rows.push(row.replace(/\s+$/, ''));
    }
    text.textContent = rows.join('\n');
    mirrored = m.version;
  }

  // The picture as large as the window allows, in whole device pixels per
  // font pixel, centred; the line under it keeps its room.
  function layout() {
    if (!renderer) return;
    const vv = window.visualViewport;
    const cssWidth = vv ? vv.width : window.innerWidth;
    const cssHeight = (vv ? vv.height : window.innerHeight) - notice.offsetHeight;
    const ratio = window.devicePixelRatio || 1;
    const scale = renderer.resize(Math.floor(cssWidth * ratio), Math.floor(Math.max(1, cssHeight) * ratio));
    canvas.style.width = scale.width / ratio + 'px';
    canvas.style.height = scale.height / ratio + 'px';
    const left = Math.floor((cssWidth * ratio - scale.width) / 2) / ratio;
    const top = Math.max(0, Math.floor((cssHeight * ratio - scale.height) / 2) / ratio);
    const offsetLeft = vv ? vv.offsetLeft : 0;
    const offsetTop = vv ? vv.offsetTop : 0;
    screenBox.style.left = left + offsetLeft + 'px';
    screenBox.style.top = top + offsetTop + 'px';
    notice.style.top = top + offsetTop + scale.height / ratio + 'px';
    paint();
  }

  function beep() {
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      audio = audio || new Context();
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 800;
      gain.gain.value = 0.05;
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.1);
    } catch (e) {
      // No sound is better than no program.
    }
  }

  // ---- Keys ---------------------------------------------------------------

  function resetField() {
    field.value = SENTINEL;
    field.setSelectionRange(1, 1);
  }

  function fieldText() {
    const v = field.value;
    return v.startsWith(SENTINEL) ? v.slice(SENTINEL.length) : v;
  }

  function deliver(events) {
    if (events.length === 0) return;
    if (ended) restart();
    else session.keys(events);
  }

  const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock', 'Fn']);

  function onKeyDown(e) {
    if (ended && !MODIFIERS.has(e.key) && !e.metaKey) {
      e.preventDefault();
      restart();
      return;
    }
    const events = V.fromKeyDown(e);
    if (!events) return;
    e.preventDefault();
    deliver(events);
  }
  field.addEventListener('keydown', onKeyDown);
  // A key while the field has lost the focus still reaches the program:
  // the field takes the focus back first, so that the key's text, which
  // comes after the keydown, lands in it.
  document.addEventListener('keydown', (e) => {
    if (e.target === field) return;
    field.focus({ preventScroll: true });
    onKeyDown(e);
  });

  field.addEventListener('input', (e) => {
    if (e.isComposing) return;
    const events = V.fromInput(e, fieldText());
    if (e.inputType !== 'insertCompositionText') resetField();
    deliver(events);
  });

  field.addEventListener('compositionend', (e) => {
    const events = V.fromText(e.data);
    // The field is emptied once the input method has let go of it.
    setTimeout(resetField, 0);
    deliver(events);
  });

  field.addEventListener('paste', (e) => {
    e.preventDefault();
    const data = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    deliver(V.fromText(data));
  });

  field.addEventListener('drop', (e) => e.preventDefault());

  // A click or tap anywhere focuses the field, which brings up an on-screen
  // keyboard; after the end it starts the program again.
  document.addEventListener('pointerdown', (e) => {
    if (e.target !== field) e.preventDefault();
    field.focus({ preventScroll: true });
    if (ended) restart();
  });
  window.addEventListener('focus', () => field.focus({ preventScroll: true }));

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      clearTimeout(timer);
      timer = 0;
    } else {
      paint();
    }
  });
  window.addEventListener('resize', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  if (reducedMotion.addEventListener) reducedMotion.addEventListener('change', () => paint());

  // For the page's tests: the session, what the renderer last drew, and a
  // frame drawn at a given time, for the blink and the cursor.
  V.page = {
    session,
    get renderer() { return renderer; },
    get ended() { return ended; },
    // Nothing more to do until the next key: all keys taken, all drawn.
    get settled() {
      return !failed && session.queue.length === 0 && !frameRequested && painted === session.model.version &&
        (ended || session.wakeUp !== null);
    },
    paintAt(now) { return renderer.paint(session.model, now, reducedMotion.matches, true); },
  };

  resetField();
  field.focus({ preventScroll: true });
  session.start();
})();
