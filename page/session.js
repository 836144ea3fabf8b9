// The program as the page runs it: one run after another, the key queue
// between them and the page, and what each run shows and reports. No DOM
// here: the page (page.js) and node's tests drive it alike.
//
// Each run is a fresh instance of the WebAssembly module, so nothing of an
// ended run (its globals, its suspended stack) reaches the next one. Keys
// typed before an instance is ready wait in the queue like any other.

import { facts } from '@program/facts.js';
import { firstScreen } from '@program/snapshot.js';
import { KeyQueue } from './keys.js';
import { startProgram } from './host.js';

const { rows: ROWS, cols: COLS } = facts;

// What the program last handed over: the cells and the cursor. Until it
// has, its first screen as the build took it from the program itself
// (make_snapshot.js), so that the page can show it before the program runs.
function newModel(first) {
  const model = {
    ch: new Uint8Array(ROWS * COLS),
    attr: new Uint8Array(ROWS * COLS),
    cols: COLS, x: 1, y: 1,
    version: 0, // counts hand-overs, so a painter knows when to look
  };
  if (!first) return model;
  const { chars, attrs, shift, cols } = first;
  const code = (text, i) => text.charCodeAt(i) - shift;
  for (let i = 0, cell = 0; i < attrs.length; i += 2) {
    for (let k = code(attrs, i); k > 0; k--, cell++) {
      const at = Math.floor(cell / cols) * COLS + (cell % cols);
      model.ch[at] = chars.charCodeAt(cell);
      model.attr[at] = code(attrs, i + 1);
    }
  }
  return Object.assign(model, { cols, x: first.x, y: first.y });
}

// A listener of the program's events that throws must not stop the
// program: its fault goes to `log` once for each listener and kind of
// event, and the program goes on.
function guarded(name, listener, log) {
  const told = new Set();
  return (event) => {
    try {
      listener(event);
    } catch (error) {
      const about = `${name}, ${event.kind}`;
      if (told.has(about)) return;
      told.add(about);
      log(`verbos: ${about}:`, error);
    }
  };
}

class Session {
  // `createProgram` is the emitted module factory; `restarts`: whether a
  // key or click after the end starts a fresh run (not inside a learning
  // platform: one session per launch there, and its own navigation goes
  // on). What the session tells comes with listen().
  constructor(createProgram, { restarts = true } = {}) {
    this.createProgram = createProgram;
    this.restarts = restarts;
    this.listen({});
    this.queue = new KeyQueue();
    this.model = newModel(firstScreen);
    this.wakeUp = null; // set while the program waits for a key
    this.ended = false; // the last run ended, and no new one has begun
    this.failed = false;
    this.runs = 0;
  }

  // `hooks` has onShow(model, bells), listeners (each event of the screens
  // to each of them, by name), log(...) for what a listener threw,
  // onEnd(status) and onError(error), each optional.
  listen(hooks) {
    this.hooks = hooks;
    const log = hooks.log || console.error;
    this.listeners = Object.entries(hooks.listeners || {}).map(([name, f]) => guarded(name, f, log));
  }

  start() {
    const run = ++this.runs;
    this.ended = false;
    this.wakeUp = null;
    // What an ended run still calls reaches nothing.
    const live = () => run === this.runs;
    return startProgram(this.createProgram, {
      show: (heap, ch, attr, cols, x, y, bells) => {
        if (live()) this.show(heap, ch, attr, cols, x, y, bells);
      },
      event: (json) => {
        if (!live()) return;
        const event = JSON.parse(json);
        for (const listener of this.listeners) listener(event);
      },
      take: () => {
        const e = live() ? this.queue.take() : undefined;
        return e === undefined ? -1 : e;
      },
      wait: (wakeUp) => { if (live()) this.wakeUp = wakeUp; },
      end: (status) => { if (live()) this.end(status); },
      abort: (what) => this.fail(new Error('the program stopped: ' + what)),
    }).then(
      () => {},
      (error) => this.fail(error));
  }

  // A fresh run after the end: keys typed since were meant for the one
  // that ended.
  restart() {
    if (!this.ended) return Promise.resolve();
    this.queue.clear();
    return this.start();
  }

  // The pupil's key or click after the end: where the session restarts,
  // a fresh run, and true (the key is used up by it).
  wake() {
    if (!this.ended || !this.restarts) return false;
    this.restart();
    return true;
  }

  // Queues key events and, if the program waits, resumes it: it then runs
  // here, within the caller's event, until it waits again or ends. Keys
  // typed before the first run has started wait for it.
  keys(events) {
    if (this.ended || this.failed || events.length === 0) return;
    this.queue.push(events);
    const wakeUp = this.wakeUp;
    if (!wakeUp) return;
    this.wakeUp = null;
    try {
      wakeUp(this.queue.take());
    } catch (error) {
      this.fail(error);
    }
  }

  // Nothing more to do until the next key: every key taken, and the
  // program waiting for one (or ended).
  get idle() {
    return !this.failed && this.queue.length === 0 && (this.ended || this.wakeUp !== null);
  }

  show(heap, ch, attr, cols, x, y, bells) {
    const m = this.model;
    m.ch.set(heap.subarray(ch, ch + ROWS * COLS));
    m.attr.set(heap.subarray(attr, attr + ROWS * COLS));
    m.cols = cols;
    m.x = x;
    m.y = y;
    m.version++;
    if (this.hooks.onShow) this.hooks.onShow(m, bells);
  }

  end(status) {
    this.ended = true;
    this.wakeUp = null;
    this.queue.clear();
    if (this.hooks.onEnd) this.hooks.onEnd(status);
  }

  fail(error) {
    this.failed = true;
    this.wakeUp = null;
    if (this.hooks.onError) this.hooks.onError(error);
  }
}

export { Session };
