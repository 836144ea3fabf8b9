// The page around the program: small adapters between the session and the
// document, each with one job: place the screen, paint it, take keys, say
// what happened, show the line of hints. What needs no DOM is in the other
// scripts, where node's tests run it. Runs last, when the other scripts
// have defined Verbos and the program's factory.
(function () {
  'use strict';

  const V = globalThis.Verbos;
  const dom = {
    box: document.getElementById('screen'),
    picture: document.getElementById('picture'),
    canvas: document.querySelector('#picture canvas'),
    field: document.getElementById('keys'),
    text: document.getElementById('text'),
    notice: document.getElementById('notice'),
    voice: document.getElementById('voice'),
  };
  const ENDING = 'Fin del programa. Pulse una tecla o toque la pantalla para empezar de nuevo.';

  if (typeof WebAssembly !== 'object' || typeof createVerbos !== 'function') {
    window.verbosFailure('wasm');
    return;
  }

  const media = (query) => (window.matchMedia ? window.matchMedia(query) : { matches: false });
  const reducedMotion = media('(prefers-reduced-motion: reduce)');
  const coarsePointer = media('(pointer: coarse)');
  const setStyle = (element, name, value) => {
    if (element.style[name] !== value) element.style[name] = value;
  };
  // The hidden field takes the keys; focused, it brings up an on-screen keyboard.
  const focusKeys = () => dom.field.focus({ preventScroll: true });

  // ---- Place: size.js's rule applied to the window --------------------------
  //
  // The window is read in the frame, where the browser has laid the page
  // out already: read in an event, or while the page loads, it would make
  // the browser lay it out once more. The screen is not seen until its
  // first frame has placed it, so nothing on the page moves once it is shown.
  function createPlacement(onFirst) {
    const p = { placed: null, screenTop: 0, changed: true };

    // The window: the visual viewport, what an on-screen keyboard and the
    // zoom leave, in CSS pixels of the page.
    function view() {
      const vv = window.visualViewport;
      const dpr = window.devicePixelRatio || 1;
      if (!vv) return { left: window.scrollX, top: window.scrollY, width: window.innerWidth, height: window.innerHeight, ratio: dpr, dpr };
      return { left: vv.pageLeft, top: vv.pageTop, width: vv.width, height: vv.height, ratio: dpr * (vv.scale || 1), dpr };
    }

    // Puts the screen where the window asks, and the band, if one is
    // shown, around the cursor's row; returns whether the canvas was sized.
    p.place = (cursorRow) => {
      const v = p.changed || !p.placed ? view() : p.placed.view;
      p.changed = false;
      let sized = false;
      if (!p.placed || !V.sameView(v, p.placed.view)) {
        p.placed = Object.assign(V.screenGeometry(v.width, v.height, v.ratio), { view: v });
        const css = (devicePixels) => devicePixels / p.placed.ratio + 'px';
        setStyle(dom.box, 'transform', `translate(${v.left}px, ${v.top}px)`);
        setStyle(dom.box, 'width', v.width + 'px');
        setStyle(dom.box, 'height', v.height + 'px');
        setStyle(dom.canvas, 'width', css(p.placed.scale.width));
        setStyle(dom.canvas, 'height', css(p.placed.scale.height));
        p.screenTop = p.placed.top;
        sized = true;
        if (!dom.box.classList.contains('placed')) {
          dom.box.classList.add('placed');
          onFirst();
        }
      }
      if (p.placed.band) p.screenTop = V.bandTop(p.placed, cursorRow, p.screenTop);
      const g = p.placed;
      setStyle(dom.picture, 'transform', `translate(${g.left / g.ratio}px, ${p.screenTop / g.ratio}px)`);
      return sized;
    };

    // A change of the device pixel ratio alone (zoom, or a window moved to
    // another monitor) fires no resize in every browser: the painter asks.
    p.ratioChanged = () => !!p.placed && p.placed.view.dpr !== (window.devicePixelRatio || 1);
    return p;
  }

  // ---- Hints: the line of text, in the margin or over the screen ------------
  function createHints() {
    let shownAt = ''; // what the line said, and where, when last placed
    return {
      place(lines, g, screenTop) {
        const wanted = lines.join('\n');
        const key = [wanted, g.width, g.height, g.left, screenTop, g.scale.width].join();
        if (key === shownAt) return;
        shownAt = key;
        if (dom.notice.textContent !== wanted) dom.notice.textContent = wanted;
        dom.notice.classList.remove('over');
        if (wanted === '') return;
        const measure = (width, over) => {
          dom.notice.style.width = width + 'px';
          dom.notice.classList.toggle('over', over);
          return dom.notice.offsetHeight;
        };
        const spot = V.noticeSpot(g, screenTop, measure);
        dom.notice.style.transform = `translate(${spot.x}px, ${spot.y}px)`;
      },
    };
  }

  // For the benchmark: when the first frame, and the program's own first
  // screen, were drawn.
  const mark = (name) => performance.mark && performance.mark(name);

  // ---- Paint: a frame when the model changed --------------------------------
  //
  // The first frame shows the program's first screen as the build took it;
  // `onFirst` is called once it has been drawn. Nothing wakes the page while
  // a key is awaited: what blinks, the browser blinks (render.js).
  function createPainter(session, placement, hints, hintLines, onFirst) {
    const font = V.decodeFont(V.font);
    const painter = { renderer: null, blinker: null, requested: false, painted: -1, firstFrame: null };
    let mirrored = '';

    painter.request = () => {
      if (painter.requested || document.hidden || session.failed) return;
      painter.requested = true;
      requestAnimationFrame(() => {
        painter.requested = false;
        const sized = placement.place(session.model.y);
        if (sized) painter.resize();
        hints.place(hintLines(), placement.placed, placement.screenTop);
        painter.paint();
      });
    };

    painter.resize = () => {
      const g = placement.placed;
      if (!painter.renderer) {
        painter.renderer = new V.Renderer(dom.canvas, font);
        painter.blinker = new V.Blinker(painter.renderer, dom.picture);
        // Drawn whole again, the layers too, at the same size.
        painter.renderer.onRestored = () => {
          painter.resize();
          painter.request();
        };
      }
      painter.renderer.resize(g.scale);
      painter.blinker.resize(g.ratio);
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
      const model = session.model;
      const held = reducedMotion.matches;
      if (painter.firstFrame) {
        painter.blinker.update(model, held);
      } else {
        const [first, last] = V.rowsInView(placement.placed, placement.screenTop);
        painter.renderer.paint(model, V.phaseAt(performance.now(), held), first, last);
        // Whether the program had shown its own screen yet.
        painter.firstFrame = { version: model.version };
        mark('verbos-first-screen');
        onFirst();
        painter.request();
      }
      if (model.version > 0 && painter.painted <= 0) mark('verbos-program-screen');
      const text = V.screenText(model);
      if (text !== mirrored) dom.text.textContent = mirrored = text;
      painter.painted = model.version;
    };
    // The layers' animations end with the program's failure.
    painter.stop = () => painter.blinker && painter.blinker.stop();
    return painter;
  }

  // ---- Voice: the phrases in the live region, the key field's name ----------
  //
  // What the keys changed is said once the program waits again, all of it
  // at once where keys came faster than the program took them.
  function createVoice() {
    const narrator = new V.Narrator();
    const voice = { unsaid: [] };

    voice.hear = (event) => narrator.hear(event);
    voice.end = (line) => narrator.end(line);

    // Called when the program waits, or has ended.
    voice.speak = () => {
      const parts = narrator.take();
      if (!parts) return;
      if (voice.unsaid.length === 0) queueMicrotask(say);
      voice.unsaid.push(...parts);
    };

    function say() {
      const spans = voice.unsaid.map(({ lang, text }) => {
        const span = document.createElement('span');
        span.lang = lang;
        span.textContent = text;
        return span;
      });
      voice.unsaid = [];
      dom.voice.replaceChildren(...spans.flatMap((span, i) => (i > 0 ? [' ', span] : [span])));
      if (narrator.label && dom.field.getAttribute('aria-label') !== narrator.label) {
        dom.field.setAttribute('aria-label', narrator.label);
      }
    }
    return voice;
  }

  // ---- Sound: the bell ----------------------------------------------------
  function createBell() {
    let audio = null;
    return () => {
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
    };
  }

  // ---- Keys in: the hidden field's events as key events -------------------
  //
  // `deliver(events)` takes what the field's events typed; `anyKey(e)` is
  // told of every key press first, and answers whether it used the key up.
  function createKeys(deliver, anyKey) {
    const field = dom.field;
    const reader = new V.FieldReader();

    const reset = () => {
      field.value = V.FieldReader.SENTINEL;
      field.setSelectionRange(1, 1);
    };

    function onKeyDown(e) {
      if (anyKey(e)) {
        e.preventDefault();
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
      focusKeys();
      onKeyDown(e);
    });

    field.addEventListener('input', (e) => {
      const { events, reset: emptied } = reader.input(e, field.value);
      if (emptied) reset();
      deliver(events);
    });
    field.addEventListener('compositionend', (e) => {
      // The field is emptied once the input method has let go of it.
      setTimeout(reset, 0);
      deliver(V.fromText(e.data));
    });
    // The paste is typed from its own event, which every browser gives the
    // text; cancelling it would read as refusing it.
    field.addEventListener('paste', (e) => {
      const data = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
      if (!data) return; // then the field's input event carries it
      reader.pasted();
      setTimeout(() => reader.settle(), 0);
      deliver(V.fromText(data));
    });
    field.addEventListener('drop', (e) => e.preventDefault());
    window.addEventListener('focus', focusKeys);
    reset();
  }

  // ---- The wiring ---------------------------------------------------------
  //
  // Each piece is made after what it uses: the platform, the session, the
  // adapters, then the session's hooks and the page's events wired to them.

  // A learning platform's, where one offers its object (scorm.js): the
  // drill reported to it, its line of hints, its ending; one session per
  // launch there, as its own navigation goes on.
  const platform = V.connectPlatform(window);
  const session = new V.Session(createVerbos, { restarts: !platform });
  // Whether the page holds the keys, as far as its window's focus, keys
  // and clicks tell: inside a platform's frame they may be its page's.
  const state = { keyArrived: false, holdsKeys: document.hasFocus() };
  const inFrame = window.parent !== window;
  const ending = () => (platform ? platform.ending : ENDING);
  const placement = createPlacement(focusKeys);
  const hintLines = () => V.hintLines({
    upright: placement.placed.upright,
    touch: coarsePointer.matches,
    keyArrived: state.keyArrived,
    unfocused: inFrame && !state.holdsKeys,
    platform: platform && !session.ended ? platform.line : '',
    ending: session.ended ? ending() : '',
  });
  const hints = createHints();
  const voice = createVoice();
  const bell = createBell();
  // The program starts once the first frame has shown its first screen.
  const startProgram = () => {
    if (session.runs === 0) session.start();
  };
  const painter = createPainter(session, placement, hints, hintLines, () => setTimeout(startProgram, 0));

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
  createKeys((events) => {
    if (events.length === 0) return;
    if (!state.keyArrived || !state.holdsKeys) {
      state.keyArrived = true;
      holdKeys(true);
    }
    if (!wake()) session.keys(events);
  }, (e) => !V.isModifier(e) && wake());

  // A click or tap anywhere focuses the field, which brings up an on-screen
  // keyboard; after the end it starts the program again.
  document.addEventListener('pointerdown', (e) => {
    if (e.target !== dom.field) e.preventDefault();
    focusKeys();
    holdKeys(true);
    wake();
  });

  // A change of the device pixel ratio fires no resize in every browser; a
  // media query on it does.
  function watchRatio(changed) {
    if (!window.matchMedia) return;
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    const once = () => {
      query.removeEventListener('change', once);
      changed();
      watchRatio(changed);
    };
    if (query.addEventListener) query.addEventListener('change', once);
  }

  const relayout = () => {
    placement.changed = true;
    painter.request();
  };
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) painter.request();
  });
  window.addEventListener('focus', () => holdKeys(true));
  window.addEventListener('blur', () => holdKeys(false));
  window.addEventListener('resize', relayout);
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', relayout);
    window.visualViewport.addEventListener('scroll', relayout);
  }
  watchRatio(relayout);
  if (reducedMotion.addEventListener) reducedMotion.addEventListener('change', () => painter.paint());
  if (coarsePointer.addEventListener) coarsePointer.addEventListener('change', painter.request);

  // For the page's tests: the session, what the renderer last drew, the
  // first frame, and what blinks held as it shows at a given time.
  V.page = {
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
  };

  painter.request();
  // A page loaded hidden draws no frame until it is shown: its program starts at once.
  if (document.hidden) startProgram();
})();
