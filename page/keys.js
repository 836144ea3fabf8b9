// Browser events to the page's key events, and the queue that keeps them.
//
// Pure functions of plain event objects, so that node's tests drive them
// without a DOM. A key event is one number, its kind and its payload, as
// the program encodes them (its facts' `keys`). The PC codes are not here:
// the program works them out from the table all hosts share.

import { facts } from '@program/facts.js';

const K = facts.keys;
const TEXT = K.text; // a Unicode code point, typed
const NAMED = K.named; // a key that the PC reports as 0 and a second code
const CONTROL = K.control; // a control code (Enter, Backspace, Tab, Escape), or Ctrl's letter
const ALT = K.alt; // Alt with the letter or digit of that key's place
const SHIFT = K.shift;
const CTRL = K.ctrl;
const ALT_HELD = K.altHeld;
const ENTER = CONTROL | K.enter;
const BACKSPACE = CONTROL | K.backspace;

// The program's names of the keys the PC reports as 0 and a second code,
// each at its index: the browser's names, and ShiftTab, which is no
// browser's (there, Tab with Shift held).
const NAMED_INDEX = new Map(K.names.map((name, i) => [name, i]));
const SHIFT_TAB = NAMED_INDEX.get('ShiftTab');
const DELETE = NAMED_INDEX.get('Delete');
// Names older browsers (Edge before Chromium, old Firefox) still send.
for (const [old, name] of [['Up', 'ArrowUp'], ['Down', 'ArrowDown'], ['Left', 'ArrowLeft'],
  ['Right', 'ArrowRight'], ['Del', 'Delete']]) NAMED_INDEX.set(old, NAMED_INDEX.get(name));

// The letter on the key's place when the layout's own letter is not
// Latin, so that Ctrl+C is 3 on a Greek or Russian keyboard too.
function ctrlLetter(e) {
  if (/^[a-zA-Z]$/.test(e.key)) return e.key.toUpperCase();
  const m = /^Key([A-Z])$/.exec(e.code || '');
  return m && !/^[\x20-\x7e]$/.test(e.key) ? m[1] : null;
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
    case 'Enter': return [ENTER];
    case 'Backspace': return [BACKSPACE];
    case 'Tab': return [e.shiftKey ? NAMED | SHIFT_TAB : CONTROL | K.tab];
    case 'Escape': case 'Esc': return [CONTROL | K.escape];
  }
  // Ctrl with Alt is AltGr on Windows: the character it makes is text.
  if (e.ctrlKey && !e.altKey) {
    const letter = ctrlLetter(e);
    return letter ? [CONTROL | letter.charCodeAt(0)] : null;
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
  for (const ch of chars) events.push(ch === '\n' ? ENTER : TEXT | ch.codePointAt(0));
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
      return [ENTER];
    // What on-screen keyboards send for their Backspace and Delete keys.
    case 'deleteContentBackward':
      return [BACKSPACE];
    case 'deleteContentForward':
      return [NAMED | DELETE];
  }
  if (e.isComposing) return [];
  if (typeof e.inputType === 'string' && !e.inputType.startsWith('insert')) return [];
  return fromText(e.data != null ? e.data : fieldText);
}

// The key field's input events as key events. One character stays in the
// field, so that an on-screen keyboard's Backspace has something to
// delete and reports it; a paste is typed from its own event, and the
// input that then puts it in the field is that paste's.
const SENTINEL = ' ';
class FieldReader {
  constructor() { this.pasting = false; }
  pasted() { this.pasting = true; }
  settle() { this.pasting = false; }

  // The key events of an input event that left `value` in the field, and
  // whether the field is to be emptied after it.
  input(e, value) {
    if (e.inputType === 'insertFromPaste' && this.pasting) {
      this.pasting = false;
      return { events: [], reset: true };
    }
    if (e.isComposing) return { events: [], reset: false };
    const text = value.startsWith(SENTINEL) ? value.slice(SENTINEL.length) : value;
    return { events: fromInput(e, text), reset: e.inputType !== 'insertCompositionText' };
  }
}
FieldReader.SENTINEL = SENTINEL;

// Keys that only change another key: after the end they start nothing.
const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock', 'Fn']);
const isModifier = (e) => MODIFIERS.has(e.key) || !!e.metaKey;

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

export { NAMED, CONTROL, fromKeyDown, fromText, fromInput, KeyQueue, FieldReader, isModifier };
