// The platform's side of the page under node: the events of drills handed
// to the SCORM 1.2 adapter, with a recording platform that checks every
// value against the data model; the sittings of one attempt, the modes
// that record nothing, and platforms that refuse.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { V, facts } = require('../program.js');
const { createScorm, findApi, connectPlatform, timespan, timeOfDay, percent, interactionId } = V;
const { FakePlatform, TYPES } = require('../fake_platform.js');

const FIELDS = ['infinitive', 'past', 'participle', 'meaning'];
const HEADINGS = ['INFINITIVE', 'SIMPLE PAST', 'PAST PARTICIPLE', 'MEANING'];
const LANGS = ['en', 'en', 'en', 'es'];
const VERBS = [['teach', 'taught', 'taught', 'enseñar'], ['ring', 'rang', 'rung', 'llamar'],
  ['dream', 'dreamt', 'dreamt', 'soñar'], ['steal', 'stole', 'stolen', 'robar']];
// 10:20:30 local time on a school day; each event a second after the last.
const START = new Date(2026, 0, 12, 10, 20, 30).getTime();
const TROUBLE = 'No se ha podido guardar el resultado en la plataforma.';
const SENT = 'Fin del programa. Resultados enviados a la plataforma.';
const UNSENT = 'Fin del programa. No se ha podido guardar el resultado en la plataforma.';
const REVIEW = 'Intento terminado: lo que haga ahora no se guarda.';
const REVIEWED = 'Fin del programa. Este intento ya estaba terminado: no se ha guardado nada.';

// The events of one drill on `level`, with `right` of its answers right
// (the first ones) and each wrong one typed as "x" plus the form.
function drillEvents(level, right, typed = (form) => form) {
  const events = [{ kind: 'started', level }];
  let answered = 0;
  for (let q = 1; q <= 10; q++) {
    const verb = VERBS[q % VERBS.length];
    const column = q % 4;
    events.push({ kind: 'question', question: q, column, field: FIELDS[column], heading: HEADINGS[column], lang: LANGS[column], form: verb[column] });
    for (let c = 0; c < 4; c++) {
      if (c === column) continue;
      const where = { question: q, column: c, field: FIELDS[c], heading: HEADINGS[c], lang: LANGS[c] };
      events.push({ kind: 'awaiting', ...where });
      const ok = answered++ < right;
      events.push({ kind: 'answer', ...where, typed: ok ? typed(verb[c]) : 'x' + verb[c], stored: verb[c], right: ok });
    }
  }
  const errors = 30 - right;
  events.push({ kind: 'finished', errors, count: `Fallos = ${errors}`, hints: ['M = Menú'] });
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
    levels: facts.levels,
    now: () => (clock += 1000) - 1000,
    uptime: () => (uptime += 1000) - 1000,
    warn: (text) => told.warnings.push(text),
    onTrouble: () => told.trouble.push(scorm.trouble),
    ...options,
  });
  const play = (...events) => events.flat().forEach((e) => (e.kind === 'end' ? scorm.end() : scorm.hear(e)));
  return { platform, scorm, told, play };
}

const setValues = (platform) => platform.calls.filter((c) => c[0] === 'LMSSetValue');
// What an attempt holds after `n` answers of earlier sittings: their ids.
const journal = (n) => Object.fromEntries(Array.from({ length: n }, (_, i) => [`cmi.interactions.${i}.id`, `old-${i}`]));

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
  // What a later sitting needs to go on: the drills so far, by level.
  assert.equal(platform.values['cmi.suspend_data'], '{"drills":[0,1,0,0]}');
  // Once as the drill began, with its number; once after it.
  assert.equal(platform.commits, 2);
  assert.equal(platform.calls.at(-1)[0], 'LMSCommit', 'committed after the drill');
  assert.deepEqual([platform.errors, told.warnings, told.trouble], [[], [], []]);
  assert.equal(scorm.line, '');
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
  assert.equal(platform.values['cmi.suspend_data'], '{"drills":[0,3,1,0]}');
  assert.equal(platform.commits, 8);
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

test('review, browse and no credit: the drill as always, nothing written at all, not even the time', () => {
  for (const mode of [
    { 'cmi.core.lesson_mode': 'review', 'cmi.core.credit': 'no-credit' },
    { 'cmi.core.lesson_mode': 'browse', 'cmi.core.credit': 'no-credit' },
    { 'cmi.core.lesson_mode': 'normal', 'cmi.core.credit': 'no-credit' },
    { 'cmi.core.lesson_mode': 'review', 'cmi.core.credit': 'credit' },
  ]) {
    const held = { ...mode, 'cmi.core.lesson_status': 'passed', 'cmi.core.score.raw': '90', 'cmi.core.entry': '', ...journal(30) };
    const { platform, scorm, told, play } = sitting(held);
    const before = { ...platform.values };
    scorm.start();
    assert.equal(scorm.line, REVIEW, 'said at the start');
    play(MENU, drillEvents(1, 3));
    assert.equal(scorm.line, '', 'once the pupil is under way, no more');
    play(drillEvents(2, 30), { kind: 'end' });
    // The platform adds a session's time to the attempt's total whatever
    // the mode: a finished attempt looked at again must not grow longer.
    assert.deepEqual(setValues(platform), [], JSON.stringify(mode));
    assert.deepEqual(platform.values, before);
    assert.deepEqual([platform.commits, platform.finishes, platform.errors, told.warnings, told.trouble], [0, 1, [], [], []]);
    assert.equal(scorm.ending, REVIEWED);
  }
});

test('a resumed attempt: the stored score and each level\'s best are floors, the journal and the drills go on', () => {
  for (const entry of ['resume', '']) {
    const { platform, play } = sitting({
      'cmi.core.entry': entry, 'cmi.core.lesson_status': 'incomplete', 'cmi.core.score.raw': '90',
      'cmi.objectives.0.id': 'nivel-1', 'cmi.objectives.0.score.raw': '90', 'cmi.objectives.0.status': 'completed',
      'cmi.suspend_data': '{"drills":[2,0,0,0]}', ...journal(60),
    });
    // A worse drill on the level already done, then a first one on another.
    play(drillEvents(1, 20), drillEvents(3, 15));
    assert.equal(platform.values['cmi.core.score.raw'], '90', `entry '${entry}'`);
    assert.deepEqual(platform.objectives(), {
      'nivel-1': { raw: '90', min: '0', max: '100', status: 'completed' },
      'nivel-3': { raw: '50', min: '0', max: '100', status: 'completed' },
    });
    assert.equal(platform.values['cmi.core.lesson_status'], 'completed');
    const ids = platform.interactions().map((i) => i.id);
    assert.deepEqual([ids.length, ids[59], ids[60], ids[90]], [120, 'old-59', 'n1-d3-q01-infinitive', 'n3-d4-q01-infinitive']);
    assert.equal(platform.values['cmi.suspend_data'], '{"drills":[3,0,1,0]}');
    assert.deepEqual(platform.errors, []);
  }
});

test('a resumed attempt never lowers the status the platform holds', () => {
  for (const [stored, mastery, right, want] of [
    ['passed', '80', 3, 'passed'], ['completed', '80', 3, 'completed'], ['failed', '80', 27, 'passed'],
    ['incomplete', '80', 3, 'failed'], ['passed', '', 3, 'passed'],
  ]) {
    const { platform, play } = sitting({ 'cmi.core.entry': 'resume', 'cmi.core.lesson_status': stored, 'cmi.student_data.mastery_score': mastery });
    play(drillEvents(2, right));
    assert.equal(platform.values['cmi.core.lesson_status'], want, `${stored}, mastery ${mastery}, ${right} right`);
  }
});

test('a new attempt starts from nothing, whatever the platform left in it', () => {
  const { platform, play } = sitting({
    'cmi.core.entry': 'ab-initio', 'cmi.core.score.raw': '90', 'cmi.suspend_data': '{"drills":[5,5,5,5]}',
  });
  play(drillEvents(1, 20));
  assert.equal(platform.values['cmi.core.score.raw'], '66.67');
  assert.equal(platform.interactions()[0].id, 'n1-d1-q01-infinitive');
  assert.equal(platform.values['cmi.suspend_data'], '{"drills":[1,0,0,0]}');
});

test('stored values the page cannot read are none, never an error', () => {
  for (const [suspend, score] of [
    ['', ''], ['garbage', 'abc'], ['{"drills":[1,2]}', '101'], ['{"drills":[-1,0,0,0]}', '-5'], ['null', '1e2'],
    ['{"drills":"abcd"}', ' 90'], ['{"drills":[1.5,0,0,0]}', '50%'], ['{"drills":[1,0,0,0]', '9999'],
  ]) {
    const { platform, told, play } = sitting({ 'cmi.core.entry': 'resume', 'cmi.suspend_data': suspend, 'cmi.core.score.raw': score });
    play(drillEvents(4, 3));
    assert.equal(platform.interactions()[0].id, 'n4-d1-q01-infinitive', suspend);
    assert.equal(platform.values['cmi.core.score.raw'], '10', score);
    assert.deepEqual([platform.errors, told.warnings, told.trouble], [[], [], []]);
  }
});

test('an attempt taken up again: the journal kept, our objectives found', () => {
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
  assert.equal(scorm.ending, SENT);
  // The page going away afterwards, and any event: no call at all.
  const after = platform.calls.length;
  assert.equal(scorm.end(), true);
  play(drillEvents(1, 3), { kind: 'end' });
  assert.equal(platform.calls.length, after);
  assert.deepEqual(platform.errors, []);
});

test('the page going away mid-drill finishes with what was answered, and keeps the drill\'s number', () => {
  const { platform, scorm, play } = sitting();
  play(drillEvents(3, 30), drillEvents(3, 30).slice(0, 13));
  assert.equal(scorm.end(), true);
  assert.equal(platform.finishes, 1);
  assert.equal(platform.interactions().length, 35);
  assert.equal(platform.values['cmi.core.lesson_status'], 'completed');
  // The next sitting's first drill is the third: the second's ids are taken.
  assert.equal(platform.values['cmi.suspend_data'], '{"drills":[0,0,2,0]}');
  assert.equal(scorm.end(), true);
  assert.equal(platform.finishes, 1);
});

test('a platform that refuses or throws for a while: the drill goes on, the line stays until a commit takes everything', () => {
  for (const how of ['refuse', 'fail']) {
    const { platform, scorm, told, play } = sitting();
    let broken = false;
    platform[how] = (name) => broken && name !== 'LMSGetLastError';
    const [first, second] = [drillEvents(1, 30), drillEvents(1, 30)];
    play(first.slice(0, 6));
    broken = true;
    assert.doesNotThrow(() => play(first.slice(6, 12)));
    assert.deepEqual(told.trouble, [true]);
    assert.equal(scorm.line, TROUBLE);
    const code = how === 'refuse' ? '101 General exception' : '0 No error';
    assert.deepEqual(told.warnings, [`SCORM LMSSetValue(cmi.interactions.n.id, n1-d1-q01-meaning): ${code}`]);
    broken = false;
    play(first.slice(12));
    // The drill's commit worked, but the answers refused before it are lost.
    assert.equal(platform.commits, 2);
    assert.deepEqual(told.trouble, [true]);
    assert.equal(scorm.line, TROUBLE);
    play(second);
    assert.deepEqual(told.trouble, [true, false], 'a drill saved whole clears it');
    assert.equal(platform.interactions().length, 58);
    assert.equal(platform.values['cmi.core.score.raw'], '100');
    assert.equal(scorm.end(), true);
    assert.equal(scorm.ending, SENT);
    assert.deepEqual(platform.errors.filter(([, , , code]) => code !== '101'), []);
  }
});

test('a needed element always refused: the line from the first refusal to the end, one warning', () => {
  const { platform, scorm, told, play } = sitting();
  platform.refuse = (name, [element]) => name === 'LMSSetValue' && /\.result$/.test(element);
  play(drillEvents(1, 20).slice(0, 4));
  assert.deepEqual(told.trouble, [true]);
  play(drillEvents(1, 20).slice(4), drillEvents(2, 10));
  assert.deepEqual(told.trouble, [true], 'never cleared, never repainted again');
  assert.deepEqual(told.warnings, ['SCORM LMSSetValue(cmi.interactions.n.result, correct): 101 General exception']);
  assert.equal(platform.commits, 4);
  assert.equal(scorm.end(), false);
  assert.equal(scorm.ending, UNSENT);
});

test('an element the record can do without, always refused: no line, one warning, not sent again', () => {
  for (const optional of ['time', 'weighting']) {
    const { platform, scorm, told, play } = sitting();
    platform.refuse = (name, [element]) => name === 'LMSSetValue' && element.endsWith('.' + optional);
    play(drillEvents(1, 20), drillEvents(1, 30));
    assert.deepEqual(told.trouble, []);
    assert.equal(told.warnings.length, 1);
    assert.match(told.warnings[0], new RegExp(`^SCORM LMSSetValue\\(cmi\\.interactions\\.n\\.${optional}, .*\\): 101 General exception$`));
    assert.equal(setValues(platform).filter((c) => c[1].endsWith('.' + optional)).length, 1);
    assert.equal(platform.interactions().length, 60);
    assert.equal(scorm.end(), true);
    assert.equal(scorm.ending, SENT);
  }
});

test('an objective id refused: taken as written only once the platform accepts it', () => {
  const { platform, told, play } = sitting();
  let refusals = 1;
  platform.refuse = (name, [element]) => name === 'LMSSetValue' && element === 'cmi.objectives.0.id' && refusals-- > 0;
  play(drillEvents(3, 15), drillEvents(1, 30));
  // The first drill's objective was refused; the next one went where it should.
  assert.deepEqual(platform.objectives(), { 'nivel-1': { raw: '100', min: '0', max: '100', status: 'completed' } });
  play(drillEvents(3, 21));
  assert.equal(platform.objectives()['nivel-3'].raw, '70');
  assert.deepEqual(platform.errors.map((e) => e.slice(0, 2)), [['LMSSetValue', 'cmi.objectives.0.id']]);
  assert.deepEqual(told.trouble, []);
  assert.equal(told.warnings.length, 1);
});

test('counts from the platform that make no sense: bounded, or none', () => {
  const { platform, told, play } = sitting({ 'cmi.objectives._count': '1000000000', 'cmi.interactions._count': 'many' });
  play(drillEvents(2, 30));
  const asked = platform.calls.filter((c) => c[0] === 'LMSGetValue' && c[1].startsWith('cmi.objectives.'));
  assert.ok(asked.length < 50, `${asked.length} objectives read`);
  assert.equal(platform.interactions().length, 30);
  assert.equal(platform.values['cmi.core.score.raw'], '100');
  // The objective cannot go where the count says; that costs a warning, not the line.
  assert.deepEqual(told.trouble, []);
  assert.equal(told.warnings.length, 1);
});

test('a finish the platform refuses: the end says so, once', () => {
  const { platform, scorm, told } = sitting();
  scorm.start();
  platform.refuse = (name) => name === 'LMSFinish';
  assert.equal(scorm.end(), false);
  assert.equal(scorm.end(), false);
  assert.equal(platform.calls.filter((c) => c[0] === 'LMSFinish').length, 1);
  assert.deepEqual(told.trouble, [true]);
  assert.equal(scorm.ending, UNSENT);
});

test('LMSInitialize refused: tried again once a drill, not before every report', () => {
  const { platform, scorm, told, play } = sitting();
  let refusals = 2;
  platform.refuse = (name) => name === 'LMSInitialize' && refusals-- > 0;
  assert.equal(scorm.start(), false);
  assert.equal(scorm.line, TROUBLE);
  play(MENU, drillEvents(2, 30));
  assert.equal(platform.calls.filter((c) => c[0] === 'LMSInitialize').length, 2, 'at the start and at the drill');
  assert.equal(platform.interactions().length, 0);
  play(drillEvents(2, 15));
  assert.deepEqual(told.trouble, [true, false]);
  assert.equal(platform.interactions().length, 30);
  assert.equal(platform.interactions()[0].id, 'n2-d1-q01-infinitive');
  assert.equal(platform.values['cmi.core.lesson_status'], 'completed');
  assert.equal(told.warnings.length, 1);
});

// A window and its document with the listeners they keep, and their
// events; `hide()` and `show()` as the browser puts the tab away and back.
function frame(parent) {
  const listeners = {};
  const listen = (name, f) => { (listeners[name] ||= []).push(f); };
  const document = { hidden: false, addEventListener: listen };
  const w = { parent, listeners, document, addEventListener: listen };
  w.fire = (name, event = {}) => (listeners[name] || []).forEach((f) => f(event));
  w.hide = () => {
    document.hidden = true;
    w.fire('visibilitychange');
  };
  w.show = () => {
    document.hidden = false;
    w.fire('visibilitychange');
  };
  return w;
}

// A platform holding `held` on the top window, and a page in a frame under
// it, connected.
function connected(held = {}) {
  const platform = new FakePlatform(held);
  const top = { API: platform };
  top.parent = top;
  const page = frame(top);
  const scorm = connectPlatform(page, { levels: facts.levels, warn: () => {} });
  return { platform, page, scorm };
}

test('the page connected: started at once, finished when the page goes away, ending on the line it earned', () => {
  const alone = frame(null);
  assert.equal(connectPlatform(alone, { levels: facts.levels }), null);
  assert.deepEqual(alone.listeners, {}, 'no platform: nothing listens');
  const { platform, page, scorm } = connected();
  assert.equal(platform.state, 'running');
  scorm.hear(drillEvents(1, 30)[0]);
  page.fire('pagehide', { persisted: false });
  page.fire('pagehide', { persisted: false });
  assert.equal(platform.finishes, 1);
  assert.equal(scorm.ending, SENT);
});

test('a page kept in the back and forward cache: committed, not finished, and it goes on when it comes back', () => {
  const { platform, page, scorm } = connected();
  const drill = drillEvents(2, 30);
  drill.slice(0, 8).forEach((e) => scorm.hear(e));
  page.fire('pagehide', { persisted: true });
  assert.deepEqual([platform.commits, platform.finishes], [2, 0]);
  assert.equal(platform.values['cmi.suspend_data'], '{"drills":[0,1,0,0]}', 'the drill under way is kept');
  page.fire('pageshow', { persisted: true });
  drill.slice(8).forEach((e) => scorm.hear(e));
  assert.equal(platform.interactions().length, 30);
  assert.equal(platform.values['cmi.core.score.raw'], '100');
  page.fire('pagehide', { persisted: false });
  assert.equal(platform.finishes, 1);
  assert.equal(scorm.ending, SENT);
  assert.deepEqual(platform.errors, []);
});

test('a tab put away: committed once as it hides, however it hides, and again each time it comes back and hides', () => {
  const { platform, page, scorm } = connected();
  const drill = drillEvents(2, 30);
  drill.slice(0, 8).forEach((e) => scorm.hear(e));
  const begun = platform.commits;
  page.hide();
  page.fire('freeze');
  page.fire('pagehide', { persisted: true });
  assert.equal(platform.commits, begun + 1, 'one commit for one hiding');
  assert.equal(platform.finishes, 0);
  // What the answers so far set is stored: a tab discarded now loses none.
  assert.equal(platform.nextSitting().interactions().length, 3);
  page.hide();
  assert.equal(platform.commits, begun + 1);
  page.show();
  drill.slice(8, 20).forEach((e) => scorm.hear(e));
  page.hide();
  assert.equal(platform.commits, begun + 2);
  assert.equal(platform.nextSitting().interactions().length, 8);
  page.show();
  drill.slice(20).forEach((e) => scorm.hear(e));
  assert.equal(platform.interactions().length, 30);
  assert.equal(platform.values['cmi.core.score.raw'], '100');
  assert.deepEqual(platform.errors, []);
});

test('a tab put away in review, browse or without credit: nothing is committed', () => {
  for (const held of [{ 'cmi.core.lesson_mode': 'review', 'cmi.core.credit': 'no-credit' },
    { 'cmi.core.lesson_mode': 'browse' }, { 'cmi.core.credit': 'no-credit' }]) {
    const { platform, page, scorm } = connected({ 'cmi.core.lesson_status': 'passed', ...held });
    drillEvents(1, 30).slice(0, 8).forEach((e) => scorm.hear(e));
    page.hide();
    page.fire('freeze');
    assert.deepEqual([platform.commits, setValues(platform)], [0, []], JSON.stringify(held));
  }
});

test('a drill cut short by the browser after the platform stored part of it: the next sitting never numbers it again', () => {
  const first = sitting();
  const drill = drillEvents(2, 30);
  first.play(drill.slice(0, 20)); // eight answers
  // The platform's own auto-commit took the answers so far; then the
  // browser died: no finish, no pagehide.
  first.platform.store();
  const next = sitting(first.platform.nextSitting().values);
  next.play(drillEvents(2, 20), { kind: 'end' });
  const ids = next.platform.interactions().map((i) => i.id);
  assert.equal(ids.length, 38);
  assert.equal(new Set(ids).size, 38, 'no id twice');
  assert.deepEqual([ids[7], ids[8]], ['n2-d1-q03-past', 'n2-d2-q01-infinitive']);
  assert.equal(next.platform.values['cmi.suspend_data'], '{"drills":[0,2,0,0]}');
  assert.deepEqual(next.platform.errors, []);
});

test('a platform that keeps no interactions, or no objectives: no line, one note, the score and status go', () => {
  for (const [notKept, resumed] of [[['interactions'], false], [['interactions'], true], [['objectives'], false],
    [['interactions', 'objectives'], true]]) {
    const what = `${notKept}, ${resumed ? 'resumed' : 'new'}`;
    const { platform, scorm, told, play } = sitting({ 'cmi.core.entry': resumed ? 'resume' : 'ab-initio' }, {});
    platform.notKept = notKept;
    play(drillEvents(3, 21), drillEvents(3, 24), { kind: 'end' });
    assert.deepEqual(told.trouble, [], what);
    assert.equal(scorm.line, '', what);
    assert.equal(scorm.ending, SENT, what);
    assert.equal(told.warnings.length, notKept.length, what);
    for (const [i, array] of notKept.entries()) {
      assert.match(told.warnings[i], new RegExp(`^SCORM \\w+\\(cmi\\.${array}\\.\\S+\\): 401 Not implemented error$`), what);
    }
    // Not asked again: one refusal of each at most.
    const asked = (array) => setValues(platform).filter((c) => c[1].startsWith(`cmi.${array}.`)).length;
    for (const array of notKept) assert.ok(asked(array) <= 1, `${what}: ${asked(array)} writes of ${array}`);
    assert.equal(platform.values['cmi.core.score.raw'], '80', what);
    assert.equal(platform.values['cmi.core.lesson_status'], 'completed', what);
    assert.equal(platform.finishes, 1);
  }
});

test('a write the platform answers "not implemented" drops that kind for the sitting, without the line', () => {
  const { platform, scorm, told, play } = sitting();
  platform.refuse = (name, [element]) => name === 'LMSSetValue' && element.endsWith('.student_response');
  const answer = platform.answer.bind(platform);
  platform.answer = (name, args, code, value) => answer(name, args, code === '101' ? '401' : code, value);
  play(drillEvents(1, 30), drillEvents(2, 30), { kind: 'end' });
  assert.deepEqual([told.trouble, scorm.ending], [[], SENT]);
  assert.equal(told.warnings.length, 1);
  assert.equal(setValues(platform).filter((c) => c[1].endsWith('.student_response')).length, 1);
  assert.equal(platform.interactions().length, 60);
});

test('counts a resumed attempt cannot read: those arrays left alone, the score floor kept; a new attempt starts at 0', () => {
  const held = {
    'cmi.core.lesson_status': 'incomplete', 'cmi.core.score.raw': '90', 'cmi.suspend_data': '{"drills":[1,0,0,0]}',
    'cmi.objectives.0.id': 'nivel-1', 'cmi.objectives.0.score.raw': '90', 'cmi.objectives.0.status': 'completed',
    ...journal(30),
  };
  const unreadable = { 'cmi.interactions._count': '101', 'cmi.objectives._count': '201' };
  for (const entry of ['resume', '']) {
    const platform = new FakePlatform({ ...held, 'cmi.core.entry': entry }, { unreadable });
    const before = { ...platform.values };
    const scorm = createScorm(platform, { levels: facts.levels, warn: () => {} });
    drillEvents(1, 20).forEach((e) => scorm.hear(e));
    scorm.end();
    const changed = Object.keys(platform.values).filter((k) => platform.values[k] !== before[k]);
    assert.deepEqual(changed.filter((k) => /^cmi\.(interactions|objectives)\./.test(k)), [], `entry '${entry}'`);
    assert.equal(platform.values['cmi.core.score.raw'], '90');
    assert.equal(platform.values['cmi.core.lesson_status'], 'completed');
    assert.equal(scorm.ending, SENT);
  }
  const fresh = new FakePlatform({ 'cmi.core.entry': 'ab-initio' }, { unreadable });
  const scorm = createScorm(fresh, { levels: facts.levels, warn: () => {} });
  drillEvents(1, 20).forEach((e) => scorm.hear(e));
  assert.equal(fresh.interactions().length, 30);
  assert.deepEqual(Object.keys(fresh.objectives()), ['nivel-1']);
});

test('the platform is found in the page\'s own window, its parents, then the opener; another origin is none', () => {
  const api = { LMSInitialize() {} };
  const other = { LMSInitialize() {} };
  const win = (props = {}) => { const w = { ...props }; if (!w.parent) w.parent = w; return w; };
  const foreign = new Proxy({}, { get() { throw new Error('SecurityError'); } });
  const top = win({ API: api });
  const cases = [
    ['alone', win(), null],
    ['in its own window', win({ API: api }), api],
    ['its own before its parent\'s', win({ API: api, parent: win({ API: other }) }), api],
    ['in the parent', win({ parent: top }), api],
    ['two frames down', win({ parent: win({ parent: top }) }), api],
    ['in the opener', win({ opener: top }), api],
    ['in the opener\'s parent', win({ opener: win({ parent: top }) }), api],
    ['the parents before the opener', win({ parent: top, opener: win({ API: other }) }), api],
    ['a parent of another origin', win({ parent: foreign }), null],
    ['another origin, then the opener', win({ parent: foreign, opener: top }), api],
    ['an API that is no platform', win({ parent: win({ API: { name: 'x' } }) }), null],
  ];
  for (const [name, w, want] of cases) assert.equal(findApi(w), want, name);
  // A chain of frames deeper than any platform's: given up, not followed for ever.
  let deep = top;
  for (let i = 0; i < 50; i++) deep = win({ parent: deep });
  assert.equal(findApi(deep), null);
});

test('the lines of hints inside a platform: click to type, the platform\'s line, the ending, in that order', () => {
  const CLICK = 'Haga clic en la pantalla para escribir.';
  const base = { upright: false, touch: false, keyArrived: true, unfocused: false, platform: '', ending: '' };
  for (const [given, want] of [
    [{}, []],
    [{ unfocused: true }, [CLICK]],
    [{ platform: V.SCORM_TROUBLE }, [TROUBLE]],
    [{ platform: REVIEW }, [REVIEW]],
    [{ unfocused: true, platform: V.SCORM_TROUBLE, ending: 'Fin.' }, [CLICK, V.SCORM_TROUBLE, 'Fin.']],
    [{ touch: true, keyArrived: false, unfocused: true }, ['Toque la pantalla para escribir.', CLICK]],
  ]) {
    assert.deepEqual(V.lineTexts({ ...base, ...given }), want, JSON.stringify(given));
  }
});
