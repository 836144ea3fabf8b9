// The whole drill of tests/data/drill-level2.keys, typed as the C++ test
// KnownDrillAsAPicture types it: the screen it ends on is
// tests/data/drill-level2.golden. Each answer is its pieces in order: text,
// or a key by its browser name; Enter follows every answer.
'use strict';
const fs = require('fs');
const path = require('path');

// The file's names of keys, as the browser names them.
const KEYS = { '<Backspace>': 'Backspace', '<Left>': 'ArrowLeft' };

function read(name) {
  const drill = { answers: [] };
  for (const line of fs.readFileSync(path.join(__dirname, '..', 'data', name), 'utf8').split('\n')) {
    const setting = /^(level|clock) (\d+)$/.exec(line);
    if (setting) drill[setting[1]] = setting[2];
    // Three quoted answers; the comment after them may quote too.
    else if (line.startsWith('"')) drill.answers.push([...line.matchAll(/"([^"]*)"/g)].slice(0, 3).map((m) => m[1]));
  }
  return drill;
}

const DRILL = read('drill-level2.keys');
const CLOCK_MS = Number(DRILL.clock) * 1000; // Date.now() that makes time() the drill's clock
const LEVEL = DRILL.level;

// An answer's pieces: its texts, and the keys named in it; an empty answer
// is one empty text.
function pieces(answer) {
  const parts = answer.split(/(<[A-Za-z]+>)/).filter((p) => p);
  return (parts.length ? parts : [answer]).map((p) => (KEYS[p] ? { key: KEYS[p] } : p));
}

// The drill as one list of pieces, the level's key first.
function steps() {
  const out = [LEVEL];
  for (const question of DRILL.answers) {
    for (const answer of question) {
      out.push(...pieces(answer));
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
