// A whole drill of level 2 with the clock's low 16 bits at 77, typed as the
// C++ test KnownDrillAsAPicture types it: the screen it ends on is
// tests/data/drill-level2.golden. Each answer is its pieces in order: text,
// or a key by its browser name; Enter follows every answer.
'use strict';

const CLOCK_MS = 77 * 1000; // Date.now() that makes time() 77
const LEVEL = '2';
const ANSWERS = [
  ['ring', 'Rang', 'llamar'], // wrong case
  [' send', 'sent ', ''], // blanks, empty
  ['show', 'showed', 'shown'], // the other verb of "enseñar"
  ['teach', 'taught', 'enseñar'],
  [['wox', { key: 'Backspace' }, 'n'], ['wox', { key: 'ArrowLeft' }, 'n'], ['ganaz', { key: 'ArrowLeft' }, 'r']],
  ['burn', 'burned', 'quemar'],
  ['fell', 'felt', 'sentirsentirsentirsentirsent'], // overflow onto its own row
  ['stole', 'stolen', 'robar'],
  ['throw', 'threw', 'thrown'],
  ['stood', 'stod', 'levantarse'],
];

// The drill as one list of pieces, the level's key first.
function steps() {
  const out = [LEVEL];
  for (const question of ANSWERS) {
    for (const answer of question) {
      for (const piece of Array.isArray(answer) ? answer : [answer]) out.push(piece);
      out.push({ key: 'Enter' });
    }
  }
  return out;
}

// The same drill as text to paste: the Left arrow erases in an answer as
// Backspace does, and a line break is Enter.
function asText() {
  return steps()
    .map((p) => (typeof p === 'string' ? p : p.key === 'Enter' ? '\n' : '\b'))
    .join('');
}

// Runs `body` with Date.now() fixed at the drill's clock, for tests that
// drive the program under node rather than in a page.
async function withClock(body) {
  const real = Date.now;
  Date.now = () => CLOCK_MS;
  try {
    return await body();
  } finally {
    Date.now = real;
  }
}

module.exports = { CLOCK_MS, steps, asText, withClock };
