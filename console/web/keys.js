// Browser events to the page's key events, and the queue that keeps them.
//
// Pure functions of plain event objects, so that node's tests drive them
// without a DOM. A key event is one number: its kind in bits 24 and up and
// its payload below. The PC codes are not here: the program works them out
// from the table all hosts share (host.cpp, key_codes).
(function (exports) {
  'use strict';

  const TEXT = 1 << 24; // a Unicode code point, typed
  const NAMED = 2 << 24; // a key that the PC reports as 0 and a second code
  const CONTROL = 3 << 24; // a control code: Enter, Backspace, Tab, Escape, Ctrl+letter
  const ALT = 4 << 24; // Alt with the letter or digit of that key's place
  const SHIFT = 0x100;
  const CTRL = 0x200;
  const ALT_HELD = 0x400;

  // The browser's names of the keys of pc::NamedKey, in that enum's order.
  const NAMED_KEYS = [
    'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12',
    'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
    'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete',
  ];
  const SHIFT_TAB = NAMED_KEYS.length;
  const DELETE = NAMED_KEYS.indexOf('Delete');
  const NAMED_INDEX = new Map(NAMED_KEYS.map((name, i) => [name, i]));
  // Names older browsers (Edge before Chromium, old Firefox) still send.
  for (const [old, name] of [['Up', 'ArrowUp'], ['Down', 'ArrowDown'], ['Left', 'ArrowLeft'],
    ['Right', 'ArrowRight'], ['Del', 'Delete']]) NAMED_INDEX.set(old, NAMED_INDEX.get(name));

  // The letter on the key's place when the layout's own letter is not
  // Latin, so that Ctrl+C is 3 on a Greek or Russian keyboard too.
  function ctrlLetter(e) {
    if (/^[a-zA-Z]$/.test(e.key)) return e.key.toLowerCase();
    const m = /^Key([A-Z])$/.exec(e.code || '');
    return m && !/^[\x20-\x7e]$/.test(e.key) ? m[1].toLowerCase() : null;
  }

  // A keydown's key events, or null where the key is text (or not a key at
  // all): that arrives as an input or composition event instead, after any
  // dead key, input method or on-screen keyboard has done its work.
  function fromKeyDown(e) {
    // Key code 229: an input method owns the key; its text follows.
    if (e.isComposing || e.keyCode === 229 || e.key === 'Dead' || e.key === 'Process') return null;
    if (e.metaKey) return null; // the system's and the browser's shortcuts
    const mods = (e.shiftKey ? SHIFT : 0) | (e.ctrlKey ? CTRL : 0) | (e.altKey ? ALT_HELD : 0);
    const named = NAMED_INDEX.get(e.key);
    if (named !== undefined) return [NAMED | named | mods];
    switch (e.key) {
      case 'Enter': return [CONTROL | 13];
      case 'Backspace': return [CONTROL | 8];
      case 'Tab': return [e.shiftKey ? NAMED | SHIFT_TAB : CONTROL | 9];
      case 'Escape': case 'Esc': return [CONTROL | 27];
    }
    // Ctrl with Alt is AltGr on Windows: the character it makes is text.
    if (e.ctrlKey && !e.altKey) {
      const letter = ctrlLetter(e);
      return letter ? [CONTROL | (letter.charCodeAt(0) - 96)] : null;
    }
    // The PC's Alt codes name the key's place, as e.code does; where Alt
    // changes the character (a Mac's Option), the character is what counts.
    if (e.altKey && !e.ctrlKey && /^[a-zA-Z0-9]$/.test(e.key)) {
      const m = /^(?:Key|Digit)([A-Z0-9])$/.exec(e.code || '');
      return [ALT | (m ? m[1] : e.key.toUpperCase()).charCodeAt(0)];
    }
    return null;
  }

  // Typed text, one key event a character; a line break is one Enter.
  function fromText(text) {
    const events = [];
    const chars = Array.from(String(text || '').replace(/\r\n?/g, '\n'));
    for (const ch of chars) events.push(ch === '\n' ? CONTROL | 13 : TEXT | ch.codePointAt(0));
    return events;
  }

  // An input event's key events. `fieldText` is what the event left in the
  // field, for the kinds whose text is not in `data` on every browser.
  function fromInput(e, fieldText) {
    switch (e.inputType) {
      // Committed by the compositionend event, on every engine, once.
      case 'insertCompositionText':
      case 'insertFromComposition':
      case 'deleteCompositionText':
        return [];
      case 'insertLineBreak':
      case 'insertParagraph':
        return [CONTROL | 13];
      // What on-screen keyboards send for their Backspace and Delete keys.
      case 'deleteContentBackward':
        return [CONTROL | 8];
      case 'deleteContentForward':
        return [NAMED | DELETE];
    }
    if (e.isComposing) return [];
    if (typeof e.inputType === 'string' && !e.inputType.startsWith('insert')) return [];
    return fromText(e.data != null ? e.data : fieldText);
  }

  // Keys in the order they came, however many: taking from the front moves
  // nothing, so a long paste costs the same per key as one key.
  class KeyQueue {
    constructor() { this.items = []; this.head = 0; }
    get length() { return this.items.length - this.head; }
    push(events) { for (const e of events) this.items.push(e); }
    take() {
      if (this.head >= this.items.length) return undefined;
      const e = this.items[this.head++];
      if (this.head > 4096 && this.head * 2 > this.items.length) {
        this.items = this.items.slice(this.head);
        this.head = 0;
      }
      return e;
    }
    clear() { this.items = []; this.head = 0; }
  }

  Object.assign(exports, {
    TEXT, NAMED, CONTROL, ALT, SHIFT, CTRL, ALT_HELD, NAMED_KEYS, SHIFT_TAB,
    fromKeyDown, fromText, fromInput, KeyQueue,
  });
})(typeof module === 'object' ? module.exports : (globalThis.Verbos = globalThis.Verbos || {}));
