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
  const TURN = 'Gire el tel\u00e9fono para ver la pantalla m\u00e1s grande.';
  const TAP = 'Toque la pantalla para escribir.';
  // A side margin narrower than this (CSS pixels) would wrap the line to a word a row.
  const SIDE_NOTICE_CSS = 200;
  // One character stays in the field, so that an on-screen keyboard's
  // Backspace has something to delete and reports it.
  const SENTINEL = ' ';

  if (typeof WebAssembly !== 'object' || typeof createVerbos !== 'function') {
    window.verbosFailure('wasm');
    return;
  }

  const font = V.decodeFont(V.font);
  const media = (query) => (window.matchMedia ? window.matchMedia(query) : { matches: false });
  const reducedMotion = media('(prefers-reduced-motion: reduce)');
  const coarsePointer = media('(pointer: coarse)');
  let renderer = null;
  let frameRequested = false;
  let timer = 0;
  let ended = false;
  let failed = false;
  let mirrored = -1; // model version the screen-reader text shows
  let painted = -1; // model version last drawn
  let firstFrame = true;
  let audio = null;
  let resized = true; // the window has changed since the screen was placed
  let placed = null; // where the screen is, as the last sizing decided
  let screenTop = 0; // of the screen in the window, in device pixels
  let noticePlace = ''; // what the line said, and where, when last placed
  let keyArrived = false;

  const session = new V.Session(createVerbos, {
    onShow: (model, bells) => {
      if (bells > 0) beep();
      narrate(model);
      requestFrame();
    },
    onEnd: () => {
      ended = true;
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
    requestFrame();
    session.start();
  }

  // ---- Size and place ---------------------------------------------------
  //
  // Sizing decides where the screen goes and asks for a frame; the frame
  // puts it there and draws. The screen is not seen until its first frame
  // has placed it, so nothing on the page moves once it is shown.

  // The window: the visual viewport, what an on-screen keyboard and the
  // zoom leave, in CSS pixels of the page.
  function view() {
    const vv = window.visualViewport;
    const ratio = window.devicePixelRatio || 1;
    if (!vv) return { left: window.scrollX, top: window.scrollY, width: window.innerWidth, height: window.innerHeight, ratio, dpr: ratio };
    return { left: vv.pageLeft, top: vv.pageTop, width: vv.width, height: vv.height, ratio: ratio * (vv.scale || 1), dpr: ratio };
  }

  // The window is read in the frame, where the browser has laid the page
  // out already: read in an event, or while the page loads, it would make
  // the browser lay it out once more.
  function layout() {
    resized = true;
    requestFrame();
  }

  function sameView(a, b) {
    return a.left === b.left && a.top === b.top && a.width === b.width && a.height === b.height && a.ratio === b.ratio;
  }

  const css = (devicePixels) => devicePixels / placed.ratio + 'px';

  function setStyle(element, name, value) {
    if (element.style[name] !== value) element.style[name] = value;
  }

  // Puts the screen where the last sizing decided, and the band, if one is
  // shown, around the cursor.
  function place() {
    const v = resized ? view() : placed.view;
    resized = false;
    if (!placed || !sameView(v, placed.view)) {
      placed = Object.assign(V.screenGeometry(v.width, v.height, v.ratio), { view: v });
      setStyle(screenBox, 'transform', `translate(${v.left}px, ${v.top}px)`);
      setStyle(screenBox, 'width', v.width + 'px');
      setStyle(screenBox, 'height', v.height + 'px');
      setStyle(canvas, 'width', css(placed.scale.width));
      setStyle(canvas, 'height', css(placed.scale.height));
      if (renderer) {
        renderer.resize(placed.scale);
      } else {
        canvas.width = placed.scale.width;
        canvas.height = placed.scale.height;
      }
      screenTop = placed.top;
      if (!screenBox.classList.contains('colocada')) {
        screenBox.classList.add('colocada');
        // Only now can it be focused: an unseen field takes no focus.
        field.focus({ preventScroll: true });
      }
    }
    if (placed.band) screenTop = V.bandTop(placed, session.model.y, screenTop);
    setStyle(canvas, 'transform', `translate(${css(placed.left)}, ${css(screenTop)})`);
    placeNotice();
  }

  // The line of text: in the black margin where it fits there, otherwise
  // over the bottom of the screen as far as it is in view.
  function placeNotice() {
    const lines = [];
    if (placed.upright) lines.push(TURN);
    if (coarsePointer.matches && !keyArrived) lines.push(TAP);
    if (ended) lines.push(ENDING);
    const wanted = lines.join('\n');
    const key = [wanted, placed.width, placed.height, placed.left, screenTop, placed.scale.width].join();
    if (key === noticePlace) return;
    noticePlace = key;
    if (notice.textContent !== wanted) notice.textContent = wanted;
    notice.classList.remove('encima');
    if (wanted === '') return;
    const v = placed.view;
    const left = placed.left / placed.ratio;
    const width = placed.scale.width / placed.ratio;
    const top = screenTop / placed.ratio;
    const bottom = Math.min(v.height, top + placed.scale.height / placed.ratio);
    notice.style.width = v.width + 'px';
    let height = notice.offsetHeight;
    const below = v.height - bottom;
    let x = 0;
    let y = bottom + (below - height) / 2;
    if (below < height) {
      if (left >= SIDE_NOTICE_CSS) {
        notice.style.width = left + 'px';
        height = notice.offsetHeight;
        x = left + width;
      } else {
        notice.style.width = width + 'px';
        notice.classList.add('encima');
        height = notice.offsetHeight;
        x = left;
      }
      y = bottom - height;
    }
    notice.style.transform = `translate(${x}px, ${Math.max(0, y)}px)`;
  }

  // A change of the device pixel ratio (zoom, or a window moved to another
  // monitor) fires no resize in every browser; a media query on it does,
  // and where even that stays silent, the next blink of the cursor sees it.
  function watchRatio() {
    if (!window.matchMedia) return;
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    const changed = () => {
      query.removeEventListener('change', changed);
      layout();
      watchRatio();
    };
    if (query.addEventListener) query.addEventListener('change', changed);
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
      place();
      paint();
    });
  }

  // Draws the cells that changed, then sleeps until the cursor or a
  // blinking character next changes: no other wake-up while a key is awaited.
  function paint() {
    clearTimeout(timer);
    timer = 0;
    if (placed && placed.view.dpr !== (window.devicePixelRatio || 1)) layout();
    if (failed || !placed || !session.tables || session.model.version === 0) return;
    if (!renderer) {
      renderer = new V.Renderer(canvas, session.tables, font);
      renderer.resize(placed.scale);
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
    if (!keyArrived) {
      keyArrived = true;
      requestFrame();
    }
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
    if (e.inputType === 'insertFromPaste' && pasted) {
      pasted = false;
      resetField();
      return;
    }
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

  // The paste is typed from its own event, which every browser gives the
  // text; the browser then puts it in the field as well, and that input is
  // this paste's. Cancelling the paste would read as refusing it.
  let pasted = false;
  field.addEventListener('paste', (e) => {
    const data = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    if (!data) return; // then the field's input event carries it
    pasted = true;
    setTimeout(() => { pasted = false; }, 0);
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
      requestFrame();
    }
  });
  window.addEventListener('resize', layout);
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', layout);
    window.visualViewport.addEventListener('scroll', layout);
  }
  watchRatio();
  if (reducedMotion.addEventListener) reducedMotion.addEventListener('change', () => paint());
  if (coarsePointer.addEventListener) coarsePointer.addEventListener('change', requestFrame);

  // For the page's tests: the session, what the renderer last drew, and a
  // frame drawn at a given time, for the blink and the cursor.
  V.page = {
    session,
    get renderer() { return renderer; },
    get ended() { return ended; },
    // Nothing more to do until the next key: all keys taken, all drawn.
    get settled() {
      return !failed && session.queue.length === 0 && !frameRequested && painted === session.model.version &&
        !resized && unsaid.length === 0 && (ended || session.wakeUp !== null);
    },
    // Where the screen is: the sizing's decision and the band's top.
    get geometry() { return placed; },
    get screenTop() { return screenTop; },
    paintAt(now) { return renderer.paint(session.model, now, reducedMotion.matches, true); },
  };

  layout();
  resetField();
  session.start();
})();
