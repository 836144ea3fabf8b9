// One run of the program after another, and the key queue between them and
// the page. No DOM here: the page (page.js) and node's tests drive it alike.
//
// Each run is a fresh instance of the WebAssembly module, so nothing of an
// ended run (its globals, its suspended stack) reaches the next one. Keys
// typed before an instance is ready wait in the queue like any other.
(function (exports) {
  'use strict';

  const KeyQueue = typeof module === 'object' ? require('./keys.js').KeyQueue : exports.KeyQueue;
  const { ROWS, COLS } = typeof module === 'object' ? require('./size.js') : exports;

  // What the program last handed over: the cells, the mode, the cursor.
  function newModel() {
    return {
      ch: new Uint8Array(ROWS * COLS),
      attr: new Uint8Array(ROWS * COLS),
      mode: 3, cols: COLS, x: 1, y: 1,
      version: 0, // counts hand-overs, so a painter knows when to look
    };
  }

  class Session {
    // `createProgram` is the emitted module factory; `hooks` has onShow(model,
    // bells), onEnd(status) and onError(error), each optional.
    constructor(createProgram, hooks) {
      this.createProgram = createProgram;
      this.hooks = hooks || {};
      this.queue = new KeyQueue();
      this.model = newModel();
      this.tables = null; // palette, characters and timing, read once from the program
      this.wakeUp = null; // set while the program waits for a key
      this.running = false;
      this.program = null; // the running instance
      this.status = null; // of the last run that ended
      this.runs = 0;
      this.lastKey = -1; // the key event the program took last, -1 for none yet
    }

    // The PC code of the key the program took last (-1 for none): what the
    // screen it shows now answers.
    get lastCode() {
      return this.lastKey < 0 || !this.program ? -1 : this.program._verbos_key_codes(this.lastKey);
    }

    start() {
      const run = ++this.runs;
      this.running = true;
      this.status = null;
      this.wakeUp = null;
      this.lastKey = -1;
      const live = () => run === this.runs;
      const host = {
        show: (heap, ch, attr, mode, cols, x, y, bells) => {
          if (live()) this.show(heap, ch, attr, mode, cols, x, y, bells);
        },
        take: () => {
          const e = live() ? this.takeKey() : undefined;
          return e === undefined ? -1 : e;
        },
        wait: (wakeUp) => { if (live()) this.wakeUp = wakeUp; },
        end: (status) => { if (live()) this.end(status); },
      };
      const options = {
        verbosHost: host,
        print: () => {},
        printErr: () => {},
        onAbort: (what) => this.fail(new Error('the program stopped: ' + what)),
      };
      // The options become the instance: its exports are there as soon as
      // its runtime starts, before main() hands over the first screen.
      options.onRuntimeInitialized = () => {
        if (!this.tables) this.tables = readTables(options);
      };
      this.program = options;
      return this.createProgram(options).then(
        () => {},
        (error) => this.fail(error));
    }

    // Queues key events and, if the program waits, resumes it: it then runs
    // here, within the caller's event, until it waits again or ends.
    keys(events) {
      if (!this.running || events.length === 0) return;
      this.queue.push(events);
      const wakeUp = this.wakeUp;
      if (!wakeUp) return;
      this.wakeUp = null;
      try {
        wakeUp(this.takeKey());
      } catch (error) {
        this.fail(error);
      }
    }

    // The next key for the program, noted as the one it took last.
    takeKey() {
      const e = this.queue.take();
      if (e !== undefined) this.lastKey = e;
      return e;
    }

    show(heap, ch, attr, mode, cols, x, y, bells) {
      const m = this.model;
      m.ch.set(heap.subarray(ch, ch + ROWS * COLS));
      m.attr.set(heap.subarray(attr, attr + ROWS * COLS));
      m.mode = mode;
      m.cols = cols;
      m.x = x;
      m.y = y;
      m.version++;
      if (this.hooks.onShow) this.hooks.onShow(m, bells);
    }

    // Keys typed after the end were meant for the program that ended.
    end(status) {
      this.running = false;
      this.wakeUp = null;
      this.status = status;
      this.program = null;
      this.queue.clear();
      if (this.hooks.onEnd) this.hooks.onEnd(status);
    }

    fail(error) {
      this.running = false;
      this.wakeUp = null;
      if (this.hooks.onError) this.hooks.onError(error);
    }
  }

  function readTables(program) {
    const palette = [];
    for (let i = 0; i < 16; i++) palette.push(program._verbos_palette(i) >>> 0);
    const chars = [];
    for (let b = 0; b < 256; b++) chars.push(String.fromCodePoint(program._verbos_unicode_of(b) >>> 0));
    return {
      palette,
      chars,
      blinkPhaseMs: program._verbos_blink_phase_ms(),
      cursorPhaseMs: program._verbos_cursor_phase_ms(),
      namedKeys: program._verbos_named_keys(),
    };
  }

  Object.assign(exports, { Session });
})(typeof module === 'object' ? module.exports : (globalThis.Verbos = globalThis.Verbos || {}));
