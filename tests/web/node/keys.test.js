// Browser events to PC key codes: the page's mapping (keys.js) and the
// program's shared table (hosts/web/keys.cpp) together, as the page uses
// them; the codes are read through the facts program, which the page
// does not carry.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { keys, facts, createFacts } = require('../program.js');

let program;
test.before(async () => {
  program = await createFacts()({ noInitialRun: true, print() {}, printErr() {} });
});

// The PC codes that key events become, in order.
function codes(events) {
  const out = [];
  for (const e of events) {
    const r = program._verbos_key_codes(e);
    if (r < 0) continue;
    if (r < facts.keys.extendedBase) out.push(r);
    else out.push(0, r - facts.keys.extendedBase);
  }
  return out;
}

const down = (key, extra) => ({ type: 'keydown', key, code: '', keyCode: 0, ...extra });
const input = (inputType, data, extra) => ({ type: 'input', inputType, data, ...extra });

function eventsOf(e) {
  switch (e.type) {
    case 'keydown': return keys.fromKeyDown(e);
    case 'input': return keys.fromInput(e, e.field || '');
    case 'compositionend':
    case 'paste': return keys.fromText(e.data);
  }
  throw new Error('no such event ' + e.type);
}

// [what, browser event, PC codes; null: not a key, its text comes by input]
const CASES = [
  ['Enter', down('Enter', { keyCode: 13 }), [13]],
  ['Backspace', down('Backspace', { keyCode: 8 }), [8]],
  ['Tab', down('Tab'), [9]],
  ['Shift+Tab', down('Tab', { shiftKey: true }), [0, 15]],
  ['Escape', down('Escape'), [27]],
  ['Ctrl+C is 3, not a copy', down('c', { code: 'KeyC', ctrlKey: true }), [3]],
  ['Ctrl+Shift+A', down('A', { code: 'KeyA', ctrlKey: true, shiftKey: true }), [1]],
  ['Ctrl+Z', down('z', { code: 'KeyZ', ctrlKey: true }), [26]],
  ['Ctrl with a Cyrillic layout takes the Latin place', down('с', { code: 'KeyC', ctrlKey: true }), [3]],
  ['F1', down('F1'), [0, 59]],
  ['F10', down('F10'), [0, 68]],
  ['F12', down('F12'), [0, 134]],
  ['Shift+F1', down('F1', { shiftKey: true }), [0, 84]],
  ['Ctrl+F9', down('F9', { ctrlKey: true }), [0, 102]],
  ['Alt+F6', down('F6', { altKey: true }), [0, 109]],
  ['Shift+F11', down('F11', { shiftKey: true }), [0, 135]],
  ['Up', down('ArrowUp'), [0, 72]],
  ['Down', down('ArrowDown'), [0, 80]],
  ['Left', down('ArrowLeft'), [0, 75]],
  ['Right', down('ArrowRight'), [0, 77]],
  ['old name Left', down('Left'), [0, 75]],
  ['Ctrl+Right', down('ArrowRight', { ctrlKey: true }), [0, 116]],
  ['Alt+Up', down('ArrowUp', { altKey: true }), [0, 152]],
  ['Home', down('Home'), [0, 71]],
  ['End', down('End'), [0, 79]],
  ['Page Up', down('PageUp'), [0, 73]],
  ['Ctrl+Page Down', down('PageDown', { ctrlKey: true }), [0, 118]],
  ['Insert', down('Insert'), [0, 82]],
  ['Delete', down('Delete'), [0, 83]],
  ['Ctrl+Delete', down('Delete', { ctrlKey: true }), [0, 147]],
  ['Alt+A', down('a', { code: 'KeyA', altKey: true }), [0, 30]],
  ['Alt+M', down('m', { code: 'KeyM', altKey: true }), [0, 50]],
  ['Alt+F on a French keyboard, by its place', down('f', { code: 'KeyF', altKey: true }), [0, 33]],
  ['Alt+1', down('1', { code: 'Digit1', altKey: true }), [0, 120]],
  ['Alt+0', down('0', { code: 'Digit0', altKey: true }), [0, 129]],
  // Text keys are left to the input event that follows them.
  ['a plain letter', down('a', { code: 'KeyA' }), null],
  ['a dead key', down('Dead', { code: 'Quote' }), null],
  ['key code 229 (an input method)', down('a', { keyCode: 229 }), null],
  ['a key during composition', down('Enter', { isComposing: true }), null],
  ['AltGr (Ctrl+Alt) makes text', down('@', { code: 'Digit2', ctrlKey: true, altKey: true }), null],
  ["a Mac's Option makes text", down('å', { code: 'KeyA', altKey: true }), null],
  ['Command shortcuts stay the system\'s', down('q', { code: 'KeyQ', metaKey: true }), null],
  ['a letter typed', input('insertText', 'a'), [0x61]],
  ['ñ typed', input('insertText', 'ñ'), [0xa4]],
  ['Ñ typed', input('insertText', 'Ñ'), [0xa5]],
  ['é typed', input('insertText', 'é'), [0x82]],
  ['¿ and ¡', input('insertText', '¿¡'), [0xa8, 0xad]],
  ['º', input('insertText', 'º'), [0xa7]],
  ['a character outside the code page is dropped whole', input('insertText', '€'), []],
  ['an emoji (two UTF-16 units) is dropped whole', input('insertText', 'a😀b'), [0x61, 0x62]],
  ['a code page glyph of a control byte is not Enter', input('insertText', '♪'), []],
  ['Android: key code 229, the text in the input event', input('insertText', 'x'), [0x78]],
  ['an on-screen Backspace', input('deleteContentBackward', null), [8]],
  ['an on-screen Delete', input('deleteContentForward', null), [0, 83]],
  ['an on-screen Enter', input('insertLineBreak', null), [13]],
  ['an insert without data reads the field', input('insertReplacementText', null, { field: 'hé' }), [0x68, 0x82]],
  ['composition text while composing is not typed', input('insertCompositionText', '´', { isComposing: true }), []],
  ["Firefox's input after compositionend is not typed again", input('insertCompositionText', 'é'), []],
  ['a dead key then e: the composition gives é', { type: 'compositionend', data: 'é' }, [0x82]],
  ['a dead key then n: ñ', { type: 'compositionend', data: 'ñ' }, [0xa4]],
  ['an input method word', { type: 'compositionend', data: 'año' }, [0x61, 0xa4, 0x6f]],
  ['a paste with line breaks of every kind', { type: 'paste', data: 'a\r\nb\nc\rd' }, [0x61, 13, 0x62, 13, 0x63, 13, 0x64]],
];

for (const [what, event, want] of CASES) {
  test(`keys: ${what}`, () => {
    const events = eventsOf(event);
    if (want === null) assert.equal(events, null);
    else assert.deepEqual(codes(events), want);
  });
}

// The PC's second code of each named key pressed alone, by the browser's
// name: the page's list and the program's keys, key by key.
const PC_CODES = {
  F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68, F11: 133, F12: 134,
  ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77,
  Home: 71, End: 79, PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
};

test('the named keys are those of the program, in its order', () => {
  const named = facts.keys.names.map((name, i) => [name, codes([keys.NAMED | i])]);
  assert.deepEqual(named.filter(([name]) => name !== 'ShiftTab'),
    Object.entries(PC_CODES).map(([name, code]) => [name, [0, code]]));
  assert.deepEqual(named.find(([name]) => name === 'ShiftTab'), ['ShiftTab', [0, 15]]);
});

test('every code page character typed is its byte, every other is dropped', () => {
  for (let b = 128; b < 255; b++) {
    assert.deepEqual(codes(keys.fromText(Array.from(facts.chars)[b])), [b], `byte ${b}`);
  }
  assert.deepEqual(codes(keys.fromText('\u0100\u2603\u00a0')), []);
});

test('the queue keeps every key in order, however many', () => {
  const q = new keys.KeyQueue();
  const n = 20000;
  for (let i = 0; i < n; i += 7) q.push(Array.from({ length: Math.min(7, n - i) }, (_, k) => i + k));
  const got = [];
  for (let i = 0; i < n / 2; i++) got.push(q.take());
  q.push([n]);
  for (let e; (e = q.take()) !== undefined;) got.push(e);
  assert.deepEqual(got, Array.from({ length: n + 1 }, (_, i) => i));
  assert.equal(q.length, 0);
});
