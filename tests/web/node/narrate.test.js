// The phrases for screen readers, on the real program under node: the
// whole script of narration.js key by key, the same keys in one paste, and
// the keys whose screen alone would not tell what they did.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { keys, facts, session: { Session }, narrate: { Narrator }, createProgram } = require('../program.js');
const drill = require('../drill.js');
const { MENU, ENDING, script, written } = require('../narration.js');

const NAMED = { Enter: keys.CONTROL | facts.keys.enter, Backspace: keys.CONTROL | facts.keys.backspace };
for (const [i, name] of facts.keys.names.entries()) NAMED[name] = keys.NAMED | i;
const eventsOf = (piece) => (typeof piece === 'string' ? keys.fromText(piece) : [NAMED[piece.key]]);

// A session whose every screen goes through a narrator, as on the page;
// `said` collects the phrases, `ended` tells when the program has ended.
function narrated() {
  const t = { said: [], narrator: new Narrator() };
  const speak = () => {
    const parts = t.narrator.take();
    if (parts) t.said.push(written(parts));
  };
  t.session = new Session(createProgram());
  t.session.listen({
    listeners: { narration: (event) => t.narrator.hear(event) },
    onShow: speak,
    onEnd: () => {
      t.narrator.end(ENDING);
      speak();
    },
  });
  // What typing `events` made the narrator say.
  t.type = async (events) => {
    t.said = [];
    if (t.session.ended) {
      // The page starts the program again on any key, and types none of it.
      await t.session.restart();
    } else {
      for (const e of events) t.session.keys([e]);
    }
    return t.said;
  };
  return t;
}

test('the whole script, key by key: each piece says its phrases and nothing else', async () => {
  const t = narrated();
  const [load, ...rest] = script();
  await t.session.start();
  assert.deepEqual(t.said, load.said, 'the page as loaded');
  await drill.withClock(async () => {
    for (const [i, { piece, said }] of rest.entries()) {
      assert.deepEqual(await t.type(eventsOf(piece)), said, `piece ${i + 1}: ${JSON.stringify(piece)}`);
    }
  });
});

test('the key field is named after what is being typed', async () => {
  const t = narrated();
  await t.session.start();
  const names = [t.narrator.label];
  await drill.withClock(async () => {
    for (const piece of ['2', 'ring', { key: 'Enter' }, 'Rang', { key: 'Enter' }]) {
      await t.type(eventsOf(piece));
      names.push(t.narrator.label);
    }
    for (const piece of drill.steps().slice(5)) await t.type(eventsOf(piece));
    names.push(t.narrator.label);
    await t.type(eventsOf('f'));
    names.push(t.narrator.label);
  });
  assert.deepEqual(names, ['Opción del menú', 'INFINITIVE', 'INFINITIVE', 'SIMPLE PAST', 'SIMPLE PAST', 'MEANING',
    'M = Menú, C = Continuar con el mismo nivel, F = Fin', ENDING]);
});

test('keys the program takes without waiting (a paste) say what each did, in order', async () => {
  const t = narrated();
  await t.session.start();
  const drillSaid = script().slice(1).flatMap((s) => s.said).slice(0, 31);
  await drill.withClock(() => t.type(keys.fromText(drill.asText())));
  assert.deepEqual(t.said, drillSaid);
});

// Typing the infinitive field of the first question up to the next
// field's start: the cursor stands where Enter would put it, so only the
// key tells an ignored key from the answer's end.
test('a key ignored at the next field\'s start says nothing; Enter there marks the answer', async () => {
  const t = narrated();
  await t.session.start();
  await drill.withClock(async () => {
    await t.type(eventsOf('2'));
    const cases = [
      ['x'.repeat(20), []],
      [{ key: 'F1' }, []],
      [{ key: 'ArrowUp' }, []],
      [{ key: 'Enter' }, ['Mal: {ring. SIMPLE PAST.}']],
      // Backspace and Left arrow with nothing typed erase nothing.
      [{ key: 'Backspace' }, []],
      [{ key: 'ArrowLeft' }, []],
      ['rang', []],
      [{ key: 'Enter' }, ['Bien. {MEANING.}']],
    ];
    for (const [piece, said] of cases) assert.deepEqual(await t.type(eventsOf(piece)), said, JSON.stringify(piece));
    assert.equal(t.session.model.x, 61);
  });
});

test('the menu is said once, not again for the keys it ignores', async () => {
  const t = narrated();
  await t.session.start();
  assert.deepEqual(t.said, [MENU]);
  for (const piece of ['x', '5', { key: 'Enter' }, { key: 'F1' }, ' ']) assert.deepEqual(await t.type(eventsOf(piece)), []);
});
