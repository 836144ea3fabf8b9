// The platform's side of the page under node: the events of drills handed
// to the SCORM 1.2 adapter, with a recording platform that checks every
// value against the data model.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { V } = require('../program.js');
const { createScorm, findApi, connectPlatform, timespan, timeOfDay, percent, interactionId } = V;
const { FakePlatform, TYPES } = require('../platform.js');

const FIELDS = ['infinitive', 'past', 'participle', 'meaning'];
const HEADINGS = ['INFINITIVE', 'SIMPLE PAST', 'PAST PARTICIPLE', 'MEANING'];
const VERBS = [['teach', 'taught', 'taught', 'enseñar'], ['ring', 'rang', 'rung', 'llamar'],
  ['dream', 'dreamt', 'dreamt', 'soñar'], ['steal', 'stole', 'stolen', 'robar']];
// 10:20:30 local time on a school day; each event a second after the last.
const START = new Date(2026, 0, 12, 10, 20, 30).getTime();

// The events of one drill on `level`, with `right` of its answers right
// (the first ones) and each wrong one typed as "x" plus the form.
function drillEvents(level, right, typed = (form) => form) {
  const events = [];
  let answered = 0;
  for (let q = 1; q <= 10; q++) {
    const verb = VERBS[q % VERBS.length];
    const column = q % 4;
    events.push({ kind: 'question', level, question: q, column, field: FIELDS[column], heading: HEADINGS[column], form: verb[column] });
    for (let c = 0; c < 4; c++) {
      if (c === column) continue;
      const where = { level, question: q, column: c, field: FIELDS[c], heading: HEADINGS[c] };
      events.push({ kind: 'awaiting', ...where });
      const ok = answered++ < right;
      events.push({ kind: 'answer', ...where, typed: ok ? typed(verb[c]) : 'x' + verb[c], stored: verb[c], right: ok });
    }
  }
  const errors = 30 - right;
  events.push({ kind: 'finished', level, errors, count: `Fallos = ${errors}`, hints: ['M = Menú'] });
  return events;
}

const MENU = { kind: 'menu', texts: ['1 = Primer ciclo'], prompt: 'Elige una opción' };

// A platform, the adapter on it with clocks that tick a second a reading,
// and what the adapter told the page and the console.
function sitting(held, options = {}) {
  const platform = new FakePlatform(held);
  const told = { trouble: [], warnings: [] };
  let clock = START;
  let uptime = 5000;
  const scorm = createScorm(platform, {
    now: () => (clock += 1000) - 1000,
    uptime: () => (uptime += 1000) - 1000,
    warn: (text) => told.warnings.push(text),
    onTrouble: () => told.trouble.push(scorm.trouble),
    ...options,
  });
  const play = (...events) => events.flat().forEach((e) => scorm.report(e));
  return { platform, scorm, told, play };
}

test('a drill: thirty interactions as the events told them, the score, the status, a commit', () => {
  const { platform, scorm, told, play } = sitting();
  assert.equal(scorm.start(), true);
  assert.equal(platform.values['cmi.core.lesson_status'], 'incomplete');
  const events = drillEvents(2, 26, (form) => form);
  play(MENU, { kind: 'level', level: 2, label: '2' }, events);
  const got = platform.interactions();
  const answers = events.filter((e) => e.kind === 'answer');
  assert.equal(got.length, 30);
  assert.deepEqual(got.map((i) => i.id), answers.map((a) => `n2-d1-q${String(a.question).padStart(2, '0')}-${a.field}`));
  assert.equal(new Set(got.map((i) => i.id)).size, 30, 'ids unique');
  for (const [i, a] of answers.entries()) {
    assert.deepEqual({ ...got[i], id: undefined, time: undefined },
      { id: undefined, type: 'fill-in', typed: a.typed, pattern: a.stored, result: a.right ? 'correct' : 'wrong', time: undefined, weighting: '1' });
    assert.ok(TYPES.identifier(got[i].id) && TYPES.time(got[i].time), got[i].id);
  }
  assert.deepEqual([got[0].time, got[29].time], ['10:20:30', '10:20:59']);
  assert.equal(platform.values['cmi.core.score.raw'], '86.67');
  assert.deepEqual([platform.values['cmi.core.score.min'], platform.values['cmi.core.score.max']], ['0', '100']);
  assert.equal(platform.values['cmi.core.lesson_status'], 'completed');
  assert.deepEqual(platform.objectives(), { 'nivel-2': { raw: '86.67', min: '0', max: '100', status: 'completed' } });
  assert.equal(platform.commits, 1);
  assert.equal(platform.calls.at(-1)[0], 'LMSCommit', 'committed after the drill, not before');
  assert.deepEqual([platform.errors, told.warnings, told.trouble], [[], [], []]);
});

test('the score is the best drill of the sitting; each level its own best', () => {
  const { platform, play } = sitting();
  const after = [];
  for (const [level, right] of [[2, 20], [2, 27], [3, 10], [2, 15]]) {
    play(drillEvents(level, right));
    after.push(platform.values['cmi.core.score.raw']);
  }
  assert.deepEqual(after, ['66.67', '90', '90', '90']);
  assert.deepEqual(platform.objectives(), {
    'nivel-2': { raw: '90', min: '0', max: '100', status: 'completed' },
    'nivel-3': { raw: '33.33', min: '0', max: '100', status: 'completed' },
  });
  const ids = platform.interactions().map((i) => i.id);
  assert.equal(ids.length, 120);
  assert.equal(new Set(ids).size, 120);
  assert.deepEqual([ids[0], ids[30], ids[60], ids[119]], ['n2-d1-q01-infinitive', 'n2-d2-q01-infinitive', 'n3-d3-q01-infinitive', 'n2-d4-q10-meaning']);
  assert.equal(platform.commits, 4);
  assert.deepEqual(platform.errors, []);
});

test('a pass mark set by the platform: passed or failed against the best drill', () => {
  for (const [mastery, rights, status] of [
    ['80', [27], 'passed'], ['80', [24], 'passed'], ['80', [23], 'failed'], ['80', [20, 25], 'passed'],
    ['', [3], 'completed'], ['100', [30], 'passed'],
  ]) {
    const { platform, play } = sitting({ 'cmi.student_data.mastery_score': mastery });
    for (const right of rights) play(drillEvents(1, right));
    assert.equal(platform.values['cmi.core.lesson_status'], status, `mastery ${mastery}, ${rights}`);
    assert.deepEqual(platform.errors, []);
  }
});

test('an attempt taken up again: the status and the journal kept, our objectives found', () => {
  const { platform, play } = sitting({
    'cmi.core.lesson_status': 'completed',
    'cmi.interactions.0.id': 'n1-d1-q01-past',
    'cmi.interactions.1.id': 'n1-d1-q01-participle',
    'cmi.objectives.0.id': 'nivel-4', 'cmi.objectives.0.score.raw': '50',
  });
  play(drillEvents(4, 30), drillEvents(1, 15));
  assert.equal(platform.values['cmi.interactions.2.id'], 'n4-d1-q01-infinitive');
  assert.equal(platform.values['cmi.interactions.1.id'], 'n1-d1-q01-participle');
  assert.deepEqual(Object.keys(platform.objectives()), ['nivel-4', 'nivel-1']);
  assert.equal(platform.objectives()['nivel-4'].raw, '100');
  assert.deepEqual(platform.errors, []);
});

test('the time formats and the shares fit the data model', () => {
  for (const [ms, want] of [[0, '0000:00:00.00'], [61234, '0000:01:01.23'], [(3 * 3600 + 5 * 60) * 1000, '0003:05:00.00'],
    [99.6 * 3600e3, '0099:36:00.00'], [1e12, '9999:59:59.99'], [-5, '0000:00:00.00']]) {
    assert.equal(timespan(ms), want, `${ms} ms`);
    assert.ok(TYPES.timespan(want));
  }
  for (const [h, m, s, want] of [[0, 0, 0, '00:00:00'], [9, 5, 7, '09:05:07'], [23, 59, 59, '23:59:59']]) {
    const at = new Date(2026, 5, 1, h, m, s, 999).getTime();
    assert.equal(timeOfDay(at), want);
    assert.ok(TYPES.time(want));
  }
  for (const [part, whole, want] of [[30, 30, '100'], [0, 30, '0'], [29, 30, '96.67'], [1, 30, '3.33'], [2, 3, '66.67'], [1, 0, '0']]) {
    assert.equal(String(percent(part, whole)), want);
    assert.ok(TYPES.score(want), want);
  }
  for (const [args, want] of [[[1, 1, 1, 'infinitive'], 'n1-d1-q01-infinitive'], [[4, 123, 10, 'meaning'], 'n4-d123-q10-meaning'],
    [[2, 1, 3, 'pa st\u00f1'], 'n2-d1-q03-past']]) {
    assert.equal(interactionId(...args), want);
    assert.ok(TYPES.identifier(want));
  }
});

test('what the pupil typed goes as typed, ñ and accents kept, cut at 255 characters', () => {
  const { platform, play } = sitting();
  const long = 'ñ'.repeat(300);
  play(drillEvents(2, 1, () => long), drillEvents(2, 1, () => ''));
  const got = platform.interactions();
  assert.equal(got[0].typed, 'ñ'.repeat(255));
  assert.equal(got[1].typed, 'xrung');
  assert.equal(got[30].typed, '');
  assert.equal(got.find((i) => i.pattern === 'soñar').pattern, 'soñar');
  assert.deepEqual(platform.errors, []);
});

test('F: the session time, exit, a commit and one finish; nothing after it', () => {
  const { platform, scorm, play } = sitting();
  play(drillEvents(2, 30));
  const calls = platform.calls.length;
  play({ kind: 'end' });
  assert.equal(platform.finishes, 1);
  // The session's clock was read at the start and at the end.
  assert.equal(platform.values['cmi.core.session_time'], '0000:00:01.00');
  assert.equal(platform.values['cmi.core.exit'], '');
  assert.deepEqual(platform.calls.slice(calls).map((c) => c.slice(0, 2)),
    [['LMSSetValue', 'cmi.core.session_time'], ['LMSSetValue', 'cmi.core.exit'], ['LMSCommit', ''], ['LMSFinish', '']]);
  // The page going away afterwards, and any event: no call at all.
  const after = platform.calls.length;
  assert.equal(scorm.end(), true);
  play(drillEvents(1, 3), { kind: 'end' });
  assert.equal(platform.calls.length, after);
  assert.deepEqual(platform.errors, []);
});

test('the page going away mid-drill finishes with what was answered', () => {
  const { platform, scorm, play } = sitting();
  play(drillEvents(3, 30).slice(0, 12));
  assert.equal(scorm.end(), true);
  assert.equal(platform.finishes, 1);
  assert.equal(platform.interactions().length, 5);
  assert.equal(platform.values['cmi.core.lesson_status'], 'incomplete');
  assert.equal(scorm.end(), true);
  assert.equal(platform.finishes, 1);
});

test('a platform that refuses or throws: the drill goes on, the page and the console are told, then it clears', () => {
  for (const how of ['refuse', 'fail']) {
    const { platform, scorm, told, play } = sitting();
    let broken = false;
    platform[how] = (name) => broken && name !== 'LMSGetLastError';
    play(drillEvents(1, 30).slice(0, 6));
    broken = true;
    assert.doesNotThrow(() => play(drillEvents(1, 30).slice(6, 10)));
    assert.deepEqual(told.trouble, [true]);
    assert.equal(scorm.trouble, true);
    if (how === 'refuse') assert.match(told.warnings[0], /^SCORM LMSSetValue\(cmi\.interactions\.2\.id, n1-d1-q01-meaning\): 101 General exception$/);
    else assert.match(told.warnings[0], /^SCORM LMSSetValue\(cmi\.interactions\.2\.id, n1-d1-q01-meaning\): 0 No error$/);
    broken = false;
    play(drillEvents(1, 30).slice(10));
    assert.deepEqual(told.trouble, [true, false]);
    // The refused answers are lost; the rest, and the score, went in order.
    assert.equal(platform.interactions().length, 28);
    assert.equal(platform.values['cmi.core.score.raw'], '100');
    assert.equal(scorm.end(), true);
    assert.deepEqual(platform.errors.filter(([, , , code]) => code !== '101'), []);
  }
});

test('a finish the platform refuses: the end says so, once', () => {
  const { platform, scorm, told } = sitting();
  scorm.start();
  platform.refuse = (name) => name === 'LMSFinish';
  assert.equal(scorm.end(), false);
  assert.equal(scorm.end(), false);
  assert.equal(platform.calls.filter((c) => c[0] === 'LMSFinish').length, 1);
  assert.deepEqual(told.trouble, [true]);
  assert.equal(scorm.ending, 'Fin del programa. No se ha podido guardar el resultado en la plataforma.');
});

test('the page connected: started at once, finished when the page goes away, ending on the line it earned', () => {
  const listeners = {};
  const frame = (parent) => ({ parent, addEventListener: (name, f) => { (listeners[name] ||= []).push(f); } });
  assert.equal(connectPlatform(frame(null), {}), null);
  assert.deepEqual(listeners, {}, 'no platform: nothing listens');
  const platform = new FakePlatform();
  const top = { API: platform };
  top.parent = top;
  const scorm = connectPlatform(frame(top), { warn: () => {} });
  assert.equal(platform.state, 'running');
  scorm.report(drillEvents(1, 30)[0]);
  listeners.pagehide.forEach((f) => f());
  listeners.pagehide.forEach((f) => f());
  assert.equal(platform.finishes, 1);
  assert.equal(scorm.ending, 'Fin del programa. Resultados enviados a la plataforma.');
});

test('LMSInitialize refused: tried again at the next report', () => {
  const { platform, scorm, told, play } = sitting();
  platform.refuse = (name) => name === 'LMSInitialize' && platform.calls.length < 2;
  assert.equal(scorm.start(), false);
  assert.deepEqual(told.trouble, [true]);
  play(drillEvents(2, 30));
  assert.deepEqual(told.trouble, [true, false]);
  assert.equal(platform.interactions().length, 30);
  assert.equal(platform.values['cmi.core.lesson_status'], 'completed');
});

test('the platform is found in the parents, then the opener; another origin is none', () => {
  const api = { LMSInitialize() {} };
  const win = (props = {}) => { const w = { ...props }; if (!w.parent) w.parent = w; return w; };
  const foreign = new Proxy({}, { get() { throw new Error('SecurityError'); } });
  const top = win({ API: api });
  const cases = [
    ['alone', win(), null],
    ['in the parent', win({ parent: top }), api],
    ['two frames down', win({ parent: win({ parent: top }) }), api],
    ['in the opener', win({ opener: top }), api],
    ['in the opener\'s parent', win({ opener: win({ parent: top }) }), api],
    ['a parent of another origin', win({ parent: foreign }), null],
    ['another origin, then the opener', win({ parent: foreign, opener: top }), api],
    ['an API that is no platform', win({ parent: win({ API: { name: 'x' } }) }), null],
  ];
  for (const [name, w, want] of cases) assert.equal(findApi(w), want, name);
});

test('the lines of hints inside a platform: click to type, the refusal, the ending, in that order', () => {
  const CLICK = 'Haga clic en la pantalla para escribir.';
  const base = { upright: false, touch: false, keyArrived: true, unfocused: false, unsaved: '', ending: '' };
  for (const [given, want] of [
    [{}, []],
    [{ unfocused: true }, [CLICK]],
    [{ unsaved: V.SCORM_TROUBLE }, ['No se ha podido guardar el resultado en la plataforma.']],
    [{ unfocused: true, unsaved: V.SCORM_TROUBLE, ending: 'Fin.' }, [CLICK, V.SCORM_TROUBLE, 'Fin.']],
    [{ touch: true, keyArrived: false, unfocused: true }, ['Toque la pantalla para escribir.', CLICK]],
  ]) {
    assert.deepEqual(V.hintLines({ ...base, ...given }), want, JSON.stringify(given));
  }
});
