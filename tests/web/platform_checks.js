// The SCORM package as a learning platform runs it, for every engine: a
// site with the package's folder and a player page (player.html) that puts
// a real SCORM 1.2 runtime (scorm-again) on window.API and shows the
// launch page in a frame. The page's own checks run in the frame, through
// `inFrame`; what the platform recorded is read from the runtime.
'use strict';
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { BUILD, size, identity, facts } = require('./program.js');
const { serve } = require('./server.js');
const drill = require('./drill.js');
const C = require('./checks.js');
const { collectErrors, reportedErrors } = require('./webdriver.js');

const RUNTIME = require.resolve('scorm-again/scorm12/min');
const SENT = 'Fin del programa. Resultados enviados a la plataforma.';
const TROUBLE = 'No se ha podido guardar el resultado en la plataforma.';
const CLICK = 'Haga clic en la pantalla para escribir.';
const ALONE_ENDING = 'Fin del programa. Pulse una tecla o toque la pantalla para empezar de nuevo.';
const UNSENT = 'Fin del programa. No se ha podido guardar el resultado en la plataforma.';
const REVIEW = 'Intento terminado: lo que haga ahora no se guarda.';
const REVIEWED = 'Fin del programa. Este intento ya estaba terminado: no se ha guardado nada.';

// The known drill of drill.js as the platform should record it: question,
// field, what was typed (with the edits done), the stored form, right.
const ANSWERS = [
  [1, 'infinitive', 'ring', 'ring', true], [1, 'past', 'Rang', 'rang', false], [1, 'meaning', 'llamar', 'llamar', true],
  [2, 'infinitive', ' send', 'send', false], [2, 'past', 'sent ', 'sent', false], [2, 'participle', '', 'sent', false],
  [3, 'infinitive', 'show', 'teach', false], [3, 'past', 'showed', 'taught', false], [3, 'participle', 'shown', 'taught', false],
  [4, 'infinitive', 'teach', 'teach', true], [4, 'past', 'taught', 'taught', true], [4, 'meaning', 'enseñar', 'enseñar', true],
  [5, 'past', 'won', 'won', true], [5, 'participle', 'won', 'won', true], [5, 'meaning', 'ganar', 'ganar', true],
  [6, 'infinitive', 'burn', 'burn', true], [6, 'participle', 'burned', 'burnt', false], [6, 'meaning', 'quemar', 'quemar', true],
  [7, 'infinitive', 'fell', 'feel', false], [7, 'past', 'felt', 'felt', true],
  [7, 'meaning', 'sentirsentirsentirsentirsen', 'sentir', false],
  [8, 'past', 'stole', 'stole', true], [8, 'participle', 'stolen', 'stolen', true], [8, 'meaning', 'robar', 'robar', true],
  [9, 'infinitive', 'throw', 'throw', true], [9, 'past', 'threw', 'threw', true], [9, 'participle', 'thrown', 'thrown', true],
  [10, 'past', 'stood', 'stood', true], [10, 'participle', 'stod', 'stood', false], [10, 'meaning', 'levantarse', 'levantarse', true],
];
// 19 of 30 right, as the screen's "Fallos = 11" says.
const SCORE = '63.33';

// A site of two origins over one folder: the player and the package on
// the first; the second serves the same files as another school's would.
async function startSite() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'verbos-platform-'));
  fs.cpSync(path.join(BUILD, 'scorm'), path.join(root, 'scorm'), { recursive: true });
  fs.mkdirSync(path.join(root, 'player'));
  // The frame named as the package is, as a platform names it.
  const player = fs.readFileSync(path.join(__dirname, 'player.html'), 'utf8');
  fs.writeFileSync(path.join(root, 'player', 'index.html'), player.replace(/@VERBOS_DISPLAY_NAME@/g, identity().VERBOS_DISPLAY_NAME));
  fs.copyFileSync(RUNTIME, path.join(root, 'player', 'scorm12.min.js'));
  const store = {};
  const server = await serve(root, 0, store);
  const other = await serve(root);
  return {
    player: (query = '') => server.url(`player/${query ? '?' + query : ''}`),
    foreign: () => other.url('scorm/verbos.html'),
    // The attempt `name` as the platform's server last stored it.
    stored: (name) => (store[name] ? store[name].cmi : null),
    close: async () => {
      await server.close();
      await other.close();
      fs.rmSync(root, { recursive: true, force: true });
    },
  };
}

// The same calls as `tab`, with `run` in the launch page inside the frame.
function inFrame(tab) {
  return {
    ...tab,
    run: (fn, ...args) => tab.run((source, list) => {
      const w = document.getElementById('lms').contentWindow;
      return w.Function('args', `return (${source}).apply(null, args);`)(list);
    }, fn.toString(), args),
  };
}

// The player's record of the platform's side.
const platform = (tab) => tab.run(() => ({
  calls: player.calls, commits: player.commits, finishes: player.finishes, callsAfterFinish: player.callsAfterFinish,
  held: player.held ? player.held() : null,
}));

// The errors of the page in the frame last opened, where the driver tells
// none (WebKit's), so that the page keeps them itself; none elsewhere.
async function frameErrors(tab) {
  const frame = tab.platformFrame;
  tab.platformFrame = null;
  if (!frame || typeof tab.errors !== 'function') return [];
  return (await frame.run(reportedErrors)) || [];
}

// Opens the player and waits for the page in its frame; a click on the
// screen gives the page the keys, as a pupil's first click does.
async function open(tab, url, { click = true } = {}) {
  assert.deepEqual(await frameErrors(tab), [], 'errors in the page in the frame');
  await tab.open(url);
  const frame = inFrame(tab);
  for (let i = 0; i < 500; i++) {
    if (await tab.run(() => !!document.getElementById('lms').contentWindow.Verbos?.page)) break;
    await C.sleep(20);
  }
  if (typeof tab.errors === 'function') await frame.run(collectErrors);
  tab.platformFrame = frame;
  await C.settle(frame, 'the page in the frame');
  if (click) await clickScreen(tab);
  return frame;
}

async function clickScreen(tab) {
  const [x, y] = await tab.run(() => {
    const r = document.getElementById('lms').getBoundingClientRect();
    return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
  });
  await tab.click(x, y);
}

async function typeDrill(tab, frame, pieces = drill.steps()) {
  await C.fixClock(frame);
  await C.typePieces(tab, pieces);
  await C.settle(frame, 'the drill');
}

const line = (frame) => frame.run(() => document.getElementById('line').textContent);

const interactions = (held) => Object.values(held.interactions).map((i) => [i.id, i.type, i.student_response,
  i.correct_responses['0'].pattern, i.result, i.weighting]);

function expectedInteractions(level, drillNumber) {
  return ANSWERS.map(([q, field, typed, stored, right]) => [`n${level}-d${drillNumber}-q${String(q).padStart(2, '0')}-${field}`,
    'fill-in', typed, stored, right ? 'correct' : 'wrong', '1']);
}

// ---- The checks -----------------------------------------------------------

async function wholeDrill(tab, site, record) {
  const frame = await open(tab, site.player());
  await typeDrill(tab, frame);
  await C.expectScreen(frame, 'drill-level2.golden');
  const p = await platform(tab);
  assert.deepEqual(interactions(p.held), expectedInteractions(2, 1));
  for (const i of Object.values(p.held.interactions)) assert.match(i.time, /^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$/);
  assert.deepEqual(p.held.core.score, { raw: SCORE, min: '0', max: '100' });
  assert.equal(p.held.core.lesson_status, 'completed');
  assert.deepEqual(Object.values(p.held.objectives).map((o) => [o.id, o.score.raw, o.status]), [['nivel-2', SCORE, 'completed']]);
  // As the drill began, with its number, and after it.
  assert.equal(p.commits, 2);
  assert.equal(p.finishes, 0);
  assert.equal(await line(frame), '');
  if (record) record('after one drill', p.held);
  // C, and a second drill with every answer left empty: sixty answers, the
  // better score kept. Then F.
  await tab.type('c');
  await C.settle(frame);
  const empty = Array.from({ length: 30 }, () => ({ key: 'Enter' }));
  await typeDrill(tab, frame, empty);
  const second = await platform(tab);
  const ids = Object.values(second.held.interactions).map((i) => i.id);
  assert.equal(ids.length, 60);
  assert.equal(new Set(ids).size, 60);
  assert.ok(ids.slice(30).every((id) => id.startsWith('n2-d2-')), ids[30]);
  assert.equal(second.held.core.score.raw, SCORE);
  assert.equal(second.commits, 4);
  await tab.type('f');
  await C.settle(frame, 'the end');
  const end = await platform(tab);
  assert.equal(end.finishes, 1);
  assert.match(end.held.core.session_time, /^[0-9]{2,4}:[0-9]{2}:[0-9]{2}(\.[0-9]{1,2})?$/);
  assert.notEqual(end.held.core.session_time.replace(/[0:.]/g, ''), '', 'some time was spent');
  assert.equal(await line(frame), SENT);
  // One session per launch: a key and a click start nothing again.
  await tab.type('1');
  await clickScreen(tab);
  await C.settle(frame);
  assert.equal(await frame.run(() => Verbos.page.ended), true);
  assert.equal(await line(frame), SENT);
  const after = await platform(tab);
  assert.deepEqual([after.finishes, after.callsAfterFinish], [1, 0]);
  if (record) record('after F', end.held);
}

async function mastery(tab, site) {
  for (const [mark, status] of [['80', 'failed'], ['60', 'passed']]) {
    const frame = await open(tab, site.player(`mastery=${mark}`));
    await typeDrill(tab, frame);
    assert.equal((await platform(tab)).held.core.lesson_status, status, `mastery ${mark}`);
  }
}

async function navigatedAway(tab, site) {
  const frame = await open(tab, site.player());
  const steps = drill.steps();
  let enters = 0;
  const half = steps.findIndex((p) => p.key === 'Enter' && ++enters === 15) + 1;
  await typeDrill(tab, frame, steps.slice(0, half));
  await tab.run(() => { document.getElementById('lms').src = 'about:blank'; });
  for (let i = 0; i < 250 && (await platform(tab)).finishes === 0; i++) await C.sleep(20);
  const p = await platform(tab);
  assert.equal(p.finishes, 1);
  assert.equal(Object.keys(p.held.interactions).length, 15);
  assert.equal(p.held.core.lesson_status, 'incomplete');
  assert.match(p.held.core.session_time, /^[0-9]{2,4}:[0-9]{2}:[0-9]{2}/);
}

async function refused(tab, site) {
  const frame = await open(tab, site.player());
  const steps = drill.steps();
  await tab.run(() => { player.refusing = true; });
  await typeDrill(tab, frame, steps.slice(0, 3));
  assert.equal(await line(frame), TROUBLE);
  await typeDrill(tab, frame, steps.slice(3, -1));
  assert.equal(await line(frame), TROUBLE);
  await tab.run(() => { player.refusing = false; });
  await typeDrill(tab, frame, steps.slice(-1));
  // The drill went on as if nothing had happened; the platform took its
  // last answer, the score and the commit, but the answers it refused are
  // lost, and the pupil is still told so, to the end.
  await C.expectScreen(frame, 'drill-level2.golden');
  assert.equal(await line(frame), TROUBLE);
  const p = await platform(tab);
  assert.equal(Object.keys(p.held.interactions).length, 1);
  assert.equal(p.held.core.score.raw, SCORE);
  assert.equal(p.commits, 1);
  await tab.type('f');
  await C.settle(frame, 'the end');
  assert.equal(await line(frame), UNSENT);
}

// An attempt the platform holds from an earlier sitting: a drill of the
// level before (30 answers, its best 90), as the page itself left it.
const EARLIER = {
  core: { lesson_status: 'incomplete', score: { raw: '90', min: '0', max: '100' } },
  suspend_data: '{"drills":[0,1,0,0]}',
  objectives: [{ id: 'nivel-2', score: { raw: '90', min: '0', max: '100' }, status: 'completed' }],
  interactions: Array.from({ length: 30 }, (_, i) => ({ id: `n2-d1-q${String(1 + Math.floor(i / 3)).padStart(2, '0')}-${i % 3}` })),
};
const holding = (extra) => `held=${encodeURIComponent(JSON.stringify({ ...EARLIER, core: { ...EARLIER.core, ...extra } }))}`;

// The attempt resumed: a worse drill leaves the best where it was, and
// its answers go on after the stored ones, as the attempt's second drill.
async function resumed(tab, site) {
  const frame = await open(tab, site.player(holding({ entry: 'resume' })));
  await C.settle(frame);
  assert.equal(await line(frame), '');
  await typeDrill(tab, frame);
  await C.expectScreen(frame, 'drill-level2.golden');
  const p = await platform(tab);
  assert.equal(p.held.core.score.raw, '90');
  assert.equal(p.held.core.lesson_status, 'completed');
  assert.deepEqual(Object.values(p.held.objectives).map((o) => [o.id, o.score.raw]), [['nivel-2', '90']]);
  const ids = Object.values(p.held.interactions).map((i) => i.id);
  assert.equal(ids.length, 60);
  assert.equal(new Set(ids).size, 60);
  assert.deepEqual(ids.slice(30), expectedInteractions(2, 2).map((i) => i[0]));
  assert.equal(p.held.suspend_data, '{"drills":[0,2,0,0]}');
  assert.equal(await line(frame), '');
}

// A finished attempt opened again to be looked at: the drill works, the
// pupil is told that nothing is kept, and nothing is.
async function review(tab, site) {
  const frame = await open(tab, site.player(holding({ lesson_status: 'passed', lesson_mode: 'review', credit: 'no-credit' })));
  const before = (await platform(tab)).held;
  await C.settle(frame);
  assert.equal(await line(frame), REVIEW);
  await typeDrill(tab, frame);
  await C.expectScreen(frame, 'drill-level2.golden');
  await tab.type('f');
  await C.settle(frame, 'the end');
  assert.equal(await line(frame), REVIEWED);
  const after = await platform(tab);
  assert.equal(after.finishes, 1);
  const kept = (held) => [held.core.lesson_status, held.core.score, held.objectives, held.interactions, held.suspend_data];
  assert.deepEqual(kept(after.held), kept(before));
}

// No platform: the page alone, ending and starting again as it does.
// A platform of another origin cannot be reached: the page is alone then
// too, and asks the player's object nothing.
async function noPlatform(tab, site) {
  const frame = await open(tab, site.player('api=none'));
  await typeDrill(tab, frame);
  await C.expectScreen(frame, 'drill-level2.golden');
  await tab.type('f');
  await C.settle(frame, 'the end');
  assert.equal(await line(frame), ALONE_ENDING);
  await tab.type('2');
  await C.expectScreen(frame, 'menu.golden');
  assert.deepEqual(await frameErrors(tab), [], 'errors in the page in the frame');

  await tab.open(site.player(`src=${encodeURIComponent(site.foreign())}`));
  await tab.run(() => new Promise((resolve) => {
    const f = document.getElementById('lms');
    if (f.contentDocument === null) resolve();
    else f.addEventListener('load', resolve, { once: true });
  }));
  // Where the engine's driver reaches into a frame of another origin, the
  // page there is waited for before the key, and the drill is seen to
  // have begun after it.
  let foreign = null;
  for (let i = 0; i < 250 && tab.page && !foreign; i++) {
    foreign = tab.page.frames().find((f) => f.url() === site.foreign());
    if (!foreign) await C.sleep(20);
  }
  const settled = async () => {
    for (let i = 0; i < 250 && !(await foreign.evaluate(() => Verbos.page?.settled)); i++) await C.sleep(20);
  };
  if (foreign) await settled();
  await clickScreen(tab);
  await tab.type('1');
  if (foreign) {
    for (let i = 0; i < 250 && (await foreign.evaluate(() => Verbos.page.session.model.cols)) !== facts.cols; i++) await C.sleep(20);
    await settled();
    assert.equal(await foreign.evaluate(() => Verbos.page.session.model.cols), facts.cols);
  }
  assert.equal(await tab.run(() => player.calls), 0, 'the platform was asked nothing');
}

async function focus(tab, site) {
  const frame = await open(tab, site.player(), { click: false });
  // The platform's page holds the keys, as after its own navigation.
  await tab.run(() => document.getElementById('platform').focus());
  await C.settle(frame);
  assert.equal(await line(frame), CLICK);
  await tab.type('1');
  await C.settle(frame);
  assert.equal(await frame.run(() => Verbos.page.session.model.cols), facts.menuCols, 'the key reached the page');
  await clickScreen(tab);
  await C.settle(frame);
  assert.equal(await line(frame), '');
  await tab.type('1');
  await C.settle(frame);
  assert.equal(await frame.run(() => Verbos.page.session.model.cols), facts.cols);
}

// A 900x500 frame: the screen as the size rule gives that window.
async function frameSize(tab, site) {
  const frame = await open(tab, site.player('width=900&height=500'));
  const want = size.screenGeometry(900, 500, 1);
  const s = await C.shown(frame);
  assert.deepEqual(s.view, [900, 500]);
  assert.deepEqual(s.picture, [want.scale.width, want.scale.height]);
  assert.deepEqual(s.rect.map(Math.round), [want.left, want.top, want.scale.width, want.scale.height]);
}

// The package's manifest read by a browser's XML parser, as a platform
// reads it: well-formed, SCORM 1.2's namespaces and schema, the default
// organization's item naming a SCO whose launch page is in the folder, and
// every file of the folder listed, none unlisted.
async function manifest(tab) {
  const folder = path.join(BUILD, 'scorm');
  const text = fs.readFileSync(path.join(folder, 'imsmanifest.xml'), 'utf8');
  const read = await tab.run((xml) => {
    const IMSCP = 'http://www.imsproject.org/xsd/imscp_rootv1p1p2';
    const ADLCP = 'http://www.adlnet.org/xsd/adlcp_rootv1p2';
    const doc = new DOMParser().parseFromString(xml, 'application/xml');
    if (doc.getElementsByTagName('parsererror').length > 0) return { error: doc.documentElement.textContent };
    const all = (name, within = doc) => [...within.getElementsByTagNameNS(IMSCP, name)];
    const organizations = all('organizations')[0];
    const organization = all('organization').find((o) => o.getAttribute('identifier') === organizations.getAttribute('default'));
    const item = organization && all('item', organization)[0];
    const resource = item && all('resource').find((r) => r.getAttribute('identifier') === item.getAttribute('identifierref'));
    const ids = [...doc.querySelectorAll('[identifier]')].map((e) => e.getAttribute('identifier'));
    return {
      root: [doc.documentElement.namespaceURI, doc.documentElement.localName],
      schema: [all('schema')[0]?.textContent, all('schemaversion')[0]?.textContent],
      title: organization && all('title', organization)[0].textContent,
      resource: resource && [resource.getAttribute('type'), resource.getAttributeNS(ADLCP, 'scormtype'), resource.getAttribute('href')],
      files: all('file').map((f) => f.getAttribute('href')),
      ids: ids.filter((id) => !/^[A-Za-z][A-Za-z0-9._-]*$/.test(id)),
    };
  }, text);
  assert.equal(read.error, undefined, 'well-formed');
  assert.deepEqual(read.root, ['http://www.imsproject.org/xsd/imscp_rootv1p1p2', 'manifest']);
  assert.deepEqual(read.schema, ['ADL SCORM', '1.2']);
  assert.equal(read.title, identity().VERBOS_DISPLAY_NAME);
  assert.deepEqual(read.resource, ['webcontent', 'sco', 'verbos.html']);
  assert.ok(fs.existsSync(path.join(folder, read.resource[2])), 'the launch page is there');
  assert.deepEqual(read.files.sort(), fs.readdirSync(folder).filter((f) => f !== 'imsmanifest.xml').sort());
  assert.deepEqual(read.ids, [], 'identifiers are XML IDs');
  assert.equal(fs.readFileSync(path.join(folder, 'verbos.html'), 'utf8'), fs.readFileSync(path.join(BUILD, 'verbos.html'), 'utf8'));
}

// A finished attempt looked at again: its time as the platform adds it up
// at the finish is what it was; a session's time would lengthen it.
async function reviewTime(tab, site) {
  const query = holding({ lesson_status: 'passed', lesson_mode: 'review', credit: 'no-credit', total_time: '00:05:00' });
  const frame = await open(tab, site.player(`${query}&store=review`));
  await typeDrill(tab, frame);
  await tab.type('f');
  await C.settle(frame, 'the end');
  const stored = await waitFor(() => site.stored('review'), 'the finish stored');
  assert.equal(stored.core.total_time, '00:05:00');
  assert.equal(stored.core.lesson_status, 'passed');
}

// A platform that keeps no interactions, as SCORM 1.2 lets it: the pupil
// is never told of a fault, and the score and status reach the teacher.
async function withoutInteractions(tab, site) {
  const frame = await open(tab, site.player('without=interactions'));
  const steps = drill.steps();
  await typeDrill(tab, frame, steps.slice(0, 4));
  assert.equal(await line(frame), '');
  await typeDrill(tab, frame, steps.slice(4));
  assert.equal(await line(frame), '');
  const p = await platform(tab);
  assert.deepEqual(p.held.core.score, { raw: SCORE, min: '0', max: '100' });
  assert.equal(p.held.core.lesson_status, 'completed');
  assert.deepEqual(Object.keys(p.held.interactions), []);
  await tab.type('f');
  await C.settle(frame, 'the end');
  assert.equal(await line(frame), SENT);
}

// A resumed attempt whose counts the platform cannot tell: what it holds
// is not written over, and its best stays.
async function unreadableCounts(tab, site) {
  const frame = await open(tab, site.player(`${holding({ entry: 'resume' })}&unreadable=1`));
  const before = (await platform(tab)).held;
  await typeDrill(tab, frame);
  await C.expectScreen(frame, 'drill-level2.golden');
  const p = await platform(tab);
  assert.deepEqual(p.held.interactions, before.interactions);
  assert.deepEqual(p.held.objectives, before.objectives);
  assert.equal(p.held.core.score.raw, '90');
  assert.equal(p.held.core.lesson_status, 'completed');
  assert.equal(await line(frame), '');
}

// The whole drill and the click that gives the page the keys, as the
// oldest browsers the page runs in meet them (older.js).
async function older(tab, site) {
  const frame = await open(tab, site.player('older'), { click: false });
  assert.equal(await frame.run(() => typeof Element.prototype.animate), 'undefined', 'the lacks are there');
  await tab.run(() => document.getElementById('platform').focus());
  await C.settle(frame);
  assert.equal(await line(frame), CLICK);
  await clickScreen(tab);
  await C.settle(frame);
  assert.equal(await line(frame), '');
  await typeDrill(tab, frame);
  await C.expectScreen(frame, 'drill-level2.golden');
  const p = await platform(tab);
  assert.deepEqual(interactions(p.held), expectedInteractions(2, 1));
  await tab.type('f');
  await C.settle(frame, 'the end');
  assert.equal(await line(frame), SENT);
}

const CHECKS = {
  wholeDrill, mastery, navigatedAway, refused, resumed, review, reviewTime, withoutInteractions, unreadableCounts,
  noPlatform, focus, frameSize, older,
};

// Waits (not a time limit) until `read()` gives something.
async function waitFor(read, what) {
  for (let i = 0; i < 500; i++) {
    const got = await read();
    if (got) return got;
    await C.sleep(20);
  }
  throw new Error(`gave up waiting for ${what}`);
}

// The attempt as a platform hands it to the next sitting, from what its
// server stored: resumed with credit, the interactions' ids alone.
function laterSitting(cmi) {
  const core = { lesson_status: cmi.core.lesson_status, score: cmi.core.score, entry: '' };
  return `held=${encodeURIComponent(JSON.stringify({
    core, suspend_data: cmi.suspend_data,
    objectives: Object.values(cmi.objectives || {}).map(({ id, score, status }) => ({ id, score, status })),
    interactions: Object.values(cmi.interactions || {}).map(({ id }) => ({ id })),
  }))}`;
}

const storedIds = (cmi) => Object.values(cmi.interactions || {}).map((i) => i.id);
// The steps of the known drill up to its `n`th answer.
const firstAnswers = (n) => {
  const steps = drill.steps();
  let enters = 0;
  return steps.slice(0, steps.findIndex((p) => p.key === 'Enter' && ++enters === n) + 1);
};

// The browser dies in the middle of a drill, with no pagehide: what the
// platform stored by itself (its auto-commit) is the attempt's, and the
// next sitting goes on after it, its drill numbered after the cut one.
async function crashAfterAutoCommit(engine, site) {
  const tab = await engine.tab();
  const frame = await open(tab, site.player('store=auto&autocommit=1'));
  await typeDrill(tab, frame, firstAnswers(8));
  await waitFor(() => { const s = site.stored('auto'); return s && storedIds(s).length === 8; }, 'the auto-commit');
  await engine.crash(tab);
  const next = await engine.tab();
  try {
    const again = await open(next, site.player(`${laterSitting(site.stored('auto'))}&store=auto`));
    await typeDrill(next, again);
    const ids = storedIds(site.stored('auto'));
    assert.equal(ids.length, 38);
    assert.equal(new Set(ids).size, 38, 'no id twice');
    assert.deepEqual(ids.slice(8), expectedInteractions(2, 2).map((i) => i[0]));
    assert.equal(site.stored('auto').suspend_data, '{"drills":[0,2,0,0]}');
  } finally {
    await next.done?.();
  }
}

// A drill, then part of the next, and the pupil switches to another app;
// the tab is then discarded with no further event: what was answered
// before it was hidden is stored.
async function hiddenThenCrashed(engine, site) {
  const tab = await engine.tab();
  const frame = await open(tab, site.player('store=hidden'));
  await typeDrill(tab, frame);
  await tab.type('c');
  await C.settle(frame);
  await typeDrill(tab, frame, firstAnswers(8));
  await engine.hide(tab);
  await waitFor(() => { const s = site.stored('hidden'); return s && storedIds(s).length === 38; }, 'the commit as the tab hid');
  await engine.crash(tab);
  const stored = site.stored('hidden');
  assert.deepEqual(storedIds(stored).slice(30), expectedInteractions(2, 2).slice(0, 8).map((i) => i[0]));
  assert.equal(stored.suspend_data, '{"drills":[0,2,0,0]}');
  assert.equal(stored.core.score.raw, SCORE);
}

const CRASHES = { crashAfterAutoCommit, hiddenThenCrashed };

// Registers every check with node's test runner, in a site started for
// them; `engine.tab()` as checks.js's runCore has it.
//
// Where the engine can also hide a tab (`engine.hide(tab)`) and crash its
// renderer (`engine.crash(tab)`, which lets go of it), the checks of a
// browser that dies run too.
function runPlatform(engine, test, record) {
  let site;
  test.before(async () => { site = await startSite(); });
  test.after(async () => { await site?.close(); });
  if (engine.crash) {
    for (const [name, body] of Object.entries(CRASHES)) test(`in a platform: ${name}`, () => body(engine, site));
  }
  for (const [name, body] of Object.entries(CHECKS)) {
    test(`in a platform: ${name}`, async () => {
      const tab = await engine.tab();
      try {
        await body(tab, site, record);
        assert.deepEqual(await frameErrors(tab), [], 'errors in the page in the frame');
        assert.deepEqual(await C.pageErrors(tab), [], 'errors in the page');
      } finally {
        await tab.done?.();
      }
    });
  }
}

module.exports = { runPlatform, manifest, startSite, inFrame, CHECKS, ANSWERS };
