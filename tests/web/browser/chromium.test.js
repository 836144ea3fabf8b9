// The page in Debian's Chromium, from disk and from a local server: the
// checks of every engine, then what only Chromium's protocol can drive
// (composition, touch) and the rest of the page's promises.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const { pathToFileURL } = require('url');
const { PAGE, BUILD } = require('../program.js');
const { puppeteerTab, browserAndServer } = require('../browsers.js');
const { golden } = require('../golden.js');
const drill = require('../drill.js');
const narration = require('../narration.js');
const C = require('../checks.js');
const S = require('../platform_checks.js');

const chromium = browserAndServer(test, 'chromium');
const FILE_URL = pathToFileURL(PAGE).href;

async function newTab(options = {}) {
  const context = await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: options.width || 800, height: options.height || 460 });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  const tab = puppeteerTab(page);
  tab.errors = errors;
  tab.close = () => context.close();
  return tab;
}

// Each check in a fresh context, so that nothing of one reaches the next.
function check(name, body, options) {
  test(name, async () => {
    const tab = await newTab(options);
    try {
      await body(tab);
      assert.deepEqual(tab.errors, [], 'errors in the page');
    } finally {
      await tab.close();
    }
  });
}

C.runCore({
  async tab() {
    const tab = await newTab();
    tab.done = tab.close;
    return tab;
  },
  url: (where) => (where === 'file' ? FILE_URL : chromium.server.url('verbos.html')),
}, test);

// Inside a learning platform's player; what the runtime held after the
// first drill and at the end is kept for a person to read.
const runtimeHeld = {};
S.runPlatform({
  async tab() {
    const tab = await newTab();
    tab.done = tab.close;
    return tab;
  },
  // Another tab brought to the front, as a pupil switching apps.
  async hide(tab) {
    const other = await tab.page.browserContext().newPage();
    await other.bringToFront();
  },
  // The renderer ended as a phone's system ends it: no event reaches the page.
  async crash(tab) {
    const crashed = new Promise((resolve) => tab.page.once('error', resolve));
    const session = await tab.page.createCDPSession();
    session.send('Page.crash').catch(() => {});
    await crashed;
    await tab.close();
  },
}, test, (when, held) => {
  runtimeHeld[when] = held;
  require('fs').writeFileSync(path.join(BUILD, 'scorm-runtime.json'), JSON.stringify(runtimeHeld, null, 2));
});

check('the SCORM package\'s manifest reads as a platform reads it', (tab) => S.manifest(tab));

check('reduced motion shows blinking characters steadily', async (tab) => {
  await tab.page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await C.CORE.blink(tab, FILE_URL, true);
});

// The field's text goes through the browser's own input pipeline.
async function cdp(tab) { return tab.page.createCDPSession(); }

async function toFirstAnswer(tab) {
  await tab.open(FILE_URL);
  await C.settle(tab);
  await C.fixClock(tab);
  await tab.type(drill.steps()[0]);
  await C.settle(tab);
}

// The bytes of row `row` (1-based) from column `col`, as drawn.
const drawnBytes = (tab, row, col, n) => tab.run((r, c, count) => {
  const looks = Verbos.page.renderer.looks;
  return Array.from({ length: count }, (_, i) => looks[(r - 1) * Verbos.facts.cols + c - 1 + i] & 255);
}, row, col, n);

check('ñ and é typed through dead-key composition', async (tab) => {
  await toFirstAnswer(tab);
  const session = await cdp(tab);
  for (const [dead, text] of [['~', 'ñ'], ['´', 'é'], ['´', 'á']]) {
    await session.send('Input.imeSetComposition', { text: dead, selectionStart: 1, selectionEnd: 1 });
    await session.send('Input.insertText', { text });
  }
  await C.settle(tab);
  // Question 1 shows its past participle; the infinitive is asked first.
  assert.deepEqual(await drawnBytes(tab, 2, 1, 4), [0xa4, 0x82, 0xa0, 0x20]);
});

check('a word from an input method arrives whole, once', async (tab) => {
  await toFirstAnswer(tab);
  const session = await cdp(tab);
  for (const partial of ['r', 'ra', 'ran']) {
    await session.send('Input.imeSetComposition', { text: partial, selectionStart: partial.length, selectionEnd: partial.length });
  }
  await session.send('Input.insertText', { text: 'rang' });
  await C.settle(tab);
  assert.deepEqual(await drawnBytes(tab, 2, 1, 5), [...Buffer.from('rang'), 0x20]);
});

check('a 10 kB paste is typed in order', async (tab) => {
  await tab.open(FILE_URL);
  await C.settle(tab);
  await C.fixClock(tab);
  // Each answer after 100 typed and erased pairs: a key lost, doubled or
  // out of order leaves a wrong answer on the screen.
  const noise = 'ab\b\b'.repeat(100);
  const text = drill.asText().replace(/\n(?=.)/g, '\n' + noise);
  assert.ok(text.length >= 10000);
  // The paste as a browser makes it: the paste event, which the page must
  // not cancel, then the text in the field and its input event.
  const refused = await tab.run((t) => {
    const field = document.getElementById('keys');
    const data = new DataTransfer();
    data.setData('text/plain', t);
    const paste = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
    field.dispatchEvent(paste);
    field.value += t;
    field.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste', bubbles: true }));
    return paste.defaultPrevented;
  }, text);
  assert.equal(refused, false, 'the paste was refused');
  await C.expectScreen(tab, 'drill-level2.golden');
});

check('focus lost and regained loses no key', async (tab) => {
  await tab.open(FILE_URL);
  await C.settle(tab);
  await C.fixClock(tab);
  const steps = drill.steps();
  const third = Math.floor(steps.length / 3);
  await C.typePieces(tab, steps.slice(0, third));
  // Keys while the field has no focus, then after a click on the screen.
  await tab.run(() => document.getElementById('keys').blur());
  assert.equal(await tab.run(() => document.activeElement.id), '');
  await C.typePieces(tab, steps.slice(third, 2 * third));
  await tab.run(() => { document.getElementById('keys').blur(); window.dispatchEvent(new Event('blur')); });
  await tab.click(400, 200);
  assert.equal(await tab.run(() => document.activeElement.id), 'keys');
  await C.typePieces(tab, steps.slice(2 * third));
  await C.expectScreen(tab, 'drill-level2.golden');
});

check('Ctrl+C is key code 3, typed into the answer', async (tab) => {
  await toFirstAnswer(tab);
  await tab.page.keyboard.down('Control');
  await tab.press('c');
  await tab.page.keyboard.up('Control');
  await tab.type('x');
  await C.settle(tab);
  assert.deepEqual(await drawnBytes(tab, 2, 1, 2), [3, 0x78]);
});

check('extended keys with modifiers reach the program as 0 and a code', async (tab) => {
  await toFirstAnswer(tab);
  // Left erases in an answer; F1 and Ctrl+Home are not characters.
  await tab.type('abc');
  await tab.press('ArrowLeft');
  await tab.press('F1');
  await tab.page.keyboard.down('Control');
  await tab.press('Home');
  await tab.page.keyboard.up('Control');
  await tab.type('d');
  await C.settle(tab);
  assert.deepEqual(await drawnBytes(tab, 2, 1, 3), [0x61, 0x62, 0x64]);
});

check('a tap after the end starts again; the screen stays visible', async (tab) => {
  await tab.page.emulate({ viewport: { width: 400, height: 700, hasTouch: true, isMobile: true }, userAgent: await tab.page.browser().userAgent() });
  await tab.open(FILE_URL);
  await C.settle(tab);
  await tab.type('F');
  await C.settle(tab, 'the end');
  await tab.page.touchscreen.tap(200, 100);
  await C.expectScreen(tab, 'menu.golden');
  assert.equal(await tab.run(() => document.activeElement.id), 'keys');
  // Narrower than 720 device pixels: a smooth reduction that fills the width.
  const s = await C.shown(tab);
  assert.equal(s.crisp, false);
  assert.equal(s.rect[2], 400);
});

// Layout shifts as the page's own observer sees them, from its start.
const shifts = (tab) => tab.run(() => new Promise((resolve) => {
  new PerformanceObserver((list, observer) => {
    observer.disconnect();
    resolve(list.getEntries().map((e) => e.value));
  }).observe({ type: 'layout-shift', buffered: true });
  // An observer with nothing buffered hears nothing: one frame says so.
  requestAnimationFrame(() => requestAnimationFrame(() => resolve([])));
}));

check('nothing moves on the page: at load, on the way to the end, after it', async (tab) => {
  for (const [w, h, ratio] of [[800, 460, 1], [1366, 657, 1.25], [844, 160, 3]]) {
    await tab.size(w, h, ratio);
    await tab.open(FILE_URL);
    await C.settle(tab);
    await C.fixClock(tab);
    await C.typePieces(tab, drill.steps());
    await tab.type('f');
    await C.settle(tab, 'the end');
    assert.deepEqual(await shifts(tab), [], `layout shifts at ${w}x${h}`);
  }
});

check('the hints on a touch phone: tap to type until a key, turn it while upright', async (tab) => {
  const TAP = 'Toque la pantalla para escribir.';
  const TURN = 'Gire el teléfono para ver la pantalla más grande.';
  const phone = (width, height) => tab.page.emulate({
    viewport: { width, height, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile',
  });
  await phone(390, 750);
  await tab.open(FILE_URL);
  await C.settle(tab);
  assert.equal((await C.shown(tab)).line, `${TURN}\n${TAP}`);
  // Both lines in the margin under the screen, in view.
  const box = await tab.run(() => {
    const r = document.getElementById('line').getBoundingClientRect();
    const c = document.querySelector('canvas').getBoundingClientRect();
    return [r.top >= c.bottom, r.bottom <= innerHeight];
  });
  assert.deepEqual(box, [true, true]);
  await tab.page.touchscreen.tap(200, 300);
  await tab.type('1');
  await C.settle(tab);
  assert.equal((await C.shown(tab)).line, TURN);
  await phone(750, 390);
  await C.settleResize(tab);
  assert.equal((await C.shown(tab)).line, '');
  // With no room beside or under the screen, the line goes over its bottom.
  await tab.open(FILE_URL);
  await C.settle(tab);
  const over = await tab.run(() => {
    const r = document.getElementById('line').getBoundingClientRect();
    const c = document.querySelector('canvas').getBoundingClientRect();
    return [document.getElementById('line').textContent, r.bottom <= Math.min(c.bottom, innerHeight) + 0.5, r.top >= c.top];
  });
  assert.deepEqual(over, [TAP, true, true]);
  // No touch, no hint.
  await tab.page.emulate({ viewport: { width: 800, height: 600 }, userAgent: await tab.page.browser().userAgent() });
  await tab.open(FILE_URL);
  await C.settle(tab);
  assert.equal((await C.shown(tab)).line, '');
});

// What a screen reader is given: the key field by its name, the live
// region by its text, and nothing of the canvas, not even an ignored node.
async function accessibilityTree(tab, session) {
  const { root } = await session.send('DOM.getDocument');
  const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector: 'canvas' });
  const { node: canvas } = await session.send('DOM.describeNode', { nodeId });
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const shown = nodes.filter((n) => !n.ignored);
  const textOf = (n) => (n.role?.value === 'StaticText' ? n.name.value
    : (n.childIds || []).map((id) => byId.get(id)).filter((c) => c && c.role?.value !== 'InlineTextBox').map(textOf).join(''));
  const fields = shown.filter((n) => n.role?.value === 'textbox');
  const live = shown.filter((n) => n.properties?.some((p) => p.name === 'live' && p.value.value === 'polite'));
  return {
    fields: fields.map((n) => n.name?.value),
    live: live.map((n) => [n.role.value, textOf(n)]),
    canvas: nodes.filter((n) => n.backendDOMNodeId === canvas.backendNodeId).length,
  };
}

check('the accessibility tree names the key field after what is typed and holds what was said', async (tab) => {
  await tab.open(FILE_URL);
  await C.settle(tab);
  await C.fixClock(tab);
  const session = await cdp(tab);
  const plain = (phrase) => phrase.replace(/[{}]/g, '');
  const script = narration.script();
  // After the load, the level key, half the drill, the drill's last answer, F.
  const enters = script.map((s, i) => (s.piece?.key === 'Enter' ? i : -1)).filter((i) => i >= 0);
  const ending = script.findIndex((s) => s.piece === 'f');
  const stops = new Map([
    [0, 'Opción del menú'],
    [1, 'INFINITIVE'],
    [enters[14], 'INFINITIVE'],
    [enters[29], 'M = Menú, C = Continuar con el mismo nivel, F = Fin'],
    [ending, narration.ENDING],
  ]);
  let lastSaid = null;
  for (const [i, { piece, said }] of script.entries()) {
    if (i > ending) break;
    if (piece !== null) await C.typePieces(tab, [piece]);
    if (said.length > 0) lastSaid = said[said.length - 1];
    if (!stops.has(i)) continue;
    await C.settle(tab);
    assert.deepEqual(await accessibilityTree(tab, session),
      { fields: [stops.get(i)], live: [['status', plain(lastSaid)]], canvas: 0 }, `after piece ${i}`);
  }
});

check('no network request after load, no cookie, nothing stored', async (tab) => {
  const requests = [];
  await tab.page.setRequestInterception(false);
  tab.page.on('request', (r) => requests.push(r.url()));
  const served = chromium.server.requests.length;
  await tab.open(chromium.server.url('verbos.html'));
  const loaded = requests.length;
  await C.settle(tab);
  await C.fixClock(tab);
  await C.typePieces(tab, drill.steps());
  await tab.type('f');
  await C.settle(tab);
  await tab.type('f'); // the ending's key: a fresh start
  await C.settle(tab);
  await tab.type('f');
  await C.settle(tab);
  const after = requests.slice(loaded).filter((u) => !u.startsWith('data:'));
  assert.deepEqual(after, []);
  assert.deepEqual(requests.slice(0, loaded).filter((u) => !u.startsWith('data:')), [chromium.server.url('verbos.html')]);
  // What the server saw, the browser's own requests (an icon) included.
  assert.deepEqual(chromium.server.requests.slice(served), ['/verbos.html']);
  assert.deepEqual(await tab.run(() => [document.cookie, localStorage.length, sessionStorage.length]), ['', 0, 0]);
  const cookies = await tab.page.cookies();
  assert.deepEqual(cookies, []);
});

check('a browser without WebAssembly gets a plain message', async (tab) => {
  await tab.page.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
  await tab.open(FILE_URL);
  const shown = await tab.run(() => {
    const f = document.getElementById('failure');
    return [f.hidden, f.textContent, document.getElementById('screen').hidden];
  });
  assert.equal(shown[0], false);
  assert.match(shown[1], /WebAssembly/);
  assert.match(shown[1], /navegador/);
  assert.equal(shown[2], true);
});

check('a failing program shows a plain message, never a blank page', async (tab) => {
  await tab.page.evaluateOnNewDocument(() => {
    WebAssembly.instantiate = () => Promise.reject(new Error('broken'));
  });
  await tab.open(FILE_URL);
  for (let i = 0; i < 200 && (await tab.run(() => document.getElementById('failure').hidden)); i++) await C.sleep(20);
  assert.match(await tab.run(() => document.getElementById('failure').textContent), /error/);
  tab.errors.length = 0; // the failure itself was the point
});

check('the page looks right (screenshots for a person to see)', async (tab) => {
  await tab.open(FILE_URL);
  await C.settle(tab);
  await tab.screenshot(path.join(BUILD, 'chromium-menu.png'));
  await C.fixClock(tab);
  await C.typePieces(tab, drill.steps());
  await C.settle(tab);
  await tab.screenshot(path.join(BUILD, 'chromium-drill.png'));
  assert.equal(await C.drawnPicture(tab), golden('drill-level2.golden'));
});
