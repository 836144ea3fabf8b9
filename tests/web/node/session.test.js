// The program and the page's session together under node: the menu, a
// whole drill, the key queue across the program's waits, the end and a
// fresh start.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { keys, facts, session: { Session }, createProgram } = require('../program.js');
const { golden, picture } = require('../golden.js');
const drill = require('../drill.js');

const NAMED = { Enter: keys.CONTROL | facts.keys.enter, Backspace: keys.CONTROL | facts.keys.backspace };
for (const [i, name] of facts.keys.names.entries()) NAMED[name] = keys.NAMED | i;
const eventsOf = (pieces) => pieces.flatMap((p) => (typeof p === 'string' ? keys.fromText(p) : [NAMED[p.key]]));

// A session with a record of what the page would be told.
function newSession() {
  const seen = { shows: 0, ends: [], errors: [] };
  const s = new Session(createProgram());
  s.listen({
    onShow: () => seen.shows++,
    onEnd: (status) => seen.ends.push(status),
    onError: (e) => seen.errors.push(e),
  });
  return { s, seen, screen: () => picture(s.model, facts.chars) };
}

test('the page starts at the menu', async () => {
  const { s, seen, screen } = newSession();
  await s.start();
  assert.equal(screen(), golden('menu.golden'));
  assert.equal(s.model.cols, facts.menuCols);
  assert.deepEqual([seen.ends, seen.errors], [[], []]);
});

test('a whole drill typed key by key ends on its golden screen', async () => {
  const { s, seen, screen } = newSession();
  await s.start();
  await drill.withClock(() => {
    for (const e of eventsOf(drill.steps())) s.keys([e]);
  });
  assert.equal(screen(), golden('drill-level2.golden'));
  assert.deepEqual(seen.errors, []);
});

test('before the program runs, the session holds its first screen as the build took it from the program', async () => {
  const { s, screen } = newSession();
  assert.equal(s.model.version, 0);
  // The screen's own columns and the cursor: what the page draws.
  const shown = () => ({ cells: screen(), at: [s.model.cols, s.model.x, s.model.y] });
  const first = shown();
  await s.start();
  assert.equal(screen(), golden('menu.golden'));
  assert.ok(s.model.version > 0, 'the program has shown its own');
  assert.deepEqual(shown(), first,
    'the first screen the page shows is not the program\'s: the build took it from another program');
});

test('keys typed before the program is ready are kept, in order', async () => {
  // Before the program has started (the page starts it after its first
  // frame), and while it starts.
  for (const before of [true, false]) {
    const { s, screen } = newSession();
    const steps = eventsOf(drill.steps());
    const half = Math.floor(steps.length / 2);
    await drill.withClock(() => {
      if (before) s.keys(steps.slice(0, half));
      const started = s.start();
      s.keys(before ? steps.slice(half) : steps);
      assert.ok(s.queue.length > 0, 'the keys came before the program');
      return started;
    });
    assert.equal(screen(), golden('drill-level2.golden'), before ? 'typed before the start' : 'typed while it starts');
  }
});

test('a 10 kB paste is typed in order', async () => {
  const { s, screen } = newSession();
  await s.start();
  // Each answer is typed over 100 typed and erased pairs first: a key lost,
  // doubled or out of order leaves a wrong answer on the screen.
  const noise = 'ab\b\b'.repeat(100);
  const text = drill.asText().replace(/(^|\n)(?=.)/g, (m, start, offset) => (offset === 0 ? m : m + noise));
  assert.ok(text.length >= 10000, `paste of ${text.length} characters`);
  await drill.withClock(() => s.keys(keys.fromText(text)));
  assert.equal(screen(), golden('drill-level2.golden'));
  assert.equal(s.queue.length, 0);
});

test('F ends the program: the screen it leaves, the status, the keys after it dropped', async () => {
  const { s, seen } = newSession();
  await s.start();
  s.keys(keys.fromText('F123'));
  assert.deepEqual(seen.ends, [0]);
  assert.equal(s.ended, true);
  assert.equal(s.queue.length, 0);
  const m = s.model;
  assert.equal(m.cols, facts.cols);
  assert.deepEqual([m.x, m.y], [1, 1]);
  assert.ok(m.ch.every((b) => b === 32), 'cleared');
  assert.ok(m.attr.every((a) => a === facts.normal), 'light grey on black');
  s.keys(keys.fromText('2')); // to no program at all
  assert.deepEqual(seen.ends, [0]);
});

test('after the end, a fresh program starts at the menu and plays a drill', async () => {
  const { s, seen, screen } = newSession();
  await s.start();
  // End from the drill's last prompt, so that the next run's state would
  // show if it were not fresh.
  await drill.withClock(() => s.keys(eventsOf(drill.steps())));
  s.keys(keys.fromText('f'));
  assert.deepEqual(seen.ends, [0]);
  await s.start();
  assert.equal(screen(), golden('menu.golden'));
  await drill.withClock(() => s.keys(eventsOf(drill.steps())));
  assert.equal(screen(), golden('drill-level2.golden'));
  assert.deepEqual(seen.errors, []);
});

test('characters outside the code page and unknown events type nothing', async () => {
  const { s, screen } = newSession();
  await s.start();
  s.keys(keys.fromText('€😀♪'));
  s.keys([keys.NAMED | 200, 9 << 24]);
  assert.equal(screen(), golden('menu.golden'));
  assert.deepEqual([s.ended, s.failed], [false, false]);
});

test('a listener of the events that throws stops neither the others nor the drill, and is told once a kind', async () => {
  const kinds = [];
  const logged = [];
  const s = new Session(createProgram());
  s.listen({
    listeners: {
      broken: (event) => { throw new Error(`no ${event.kind}`); },
      counting: (event) => kinds.push(event.kind),
    },
    log: (...what) => logged.push(what[0]),
    onError: (e) => assert.fail(e),
  });
  await s.start();
  await drill.withClock(() => {
    for (const e of eventsOf(drill.steps())) s.keys([e]);
  });
  assert.equal(picture(s.model, facts.chars), golden('drill-level2.golden'));
  assert.equal(kinds.filter((k) => k === 'answer').length, 30);
  assert.deepEqual(logged, ['menu', 'level', 'started', 'question', 'awaiting', 'answer', 'finished']
    .map((kind) => `verbos: broken, ${kind}:`));
  assert.equal(s.failed, false);
});

test('after the end, the pupil\'s next key starts again, but not inside a learning platform', async () => {
  for (const restarts of [true, false]) {
    const s = new Session(createProgram(), { restarts });
    await s.start();
    assert.equal(s.wake(), false, 'nothing to wake while the program runs');
    await drill.withClock(() => s.keys(eventsOf(drill.steps())));
    s.keys(keys.fromText('F'));
    assert.equal(s.ended, true);
    assert.equal(s.wake(), restarts);
    for (let i = 0; i < 200 && restarts && s.model.cols !== facts.menuCols; i++) await new Promise((r) => setTimeout(r, 5));
    assert.equal(s.model.cols, restarts ? facts.menuCols : facts.cols, restarts ? 'a fresh run at the menu' : 'the last screen stays');
    assert.equal(s.ended, !restarts);
  }
});
