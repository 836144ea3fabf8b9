// The page as an installable app: build-web/app/ published in a folder of a
// site served over http://127.0.0.1, as a school's web space serves it. In
// Chromium, through its protocol: installable, its manifest without error;
// its worker keeps it for use with no network; a new build published over
// it takes over at the next visit and the old cache goes; it asks for and
// stores nothing else. In Firefox: it opens with no network. From disk, and
// as the single file, nothing is registered.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { pathToFileURL } = require('url');
const { PAGE, APP, ROOT, PAGE_DIR, MANIFEST, BUILD, identity } = require('../program.js');
const { launchPuppeteer, puppeteerTab } = require('../browsers.js');
const { serve } = require('../server.js');
const drill = require('../drill.js');
const C = require('../checks.js');

const FOLDER = 'verbos/';
// What the rebuilt page has that the built one has not.
const NEXT_MARK = '<meta name="verbos-build" content="next">';
const NEXT = 'meta[name="verbos-build"]';

// A school's site: the app in a folder of its own, the single file beside it.
async function startSite() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'verbos-site-'));
  fs.copyFileSync(PAGE, path.join(root, 'verbos.html'));
  const site = {
    root,
    // As a teacher publishes: the folder's files copied over the old ones.
    publish: (app) => fs.cpSync(app, path.join(root, FOLDER), { recursive: true }),
    down: () => site.server.close(),
    close: async () => {
      await site.server.close();
      fs.rmSync(root, { recursive: true, force: true });
    },
  };
  site.publish(APP);
  site.server = await serve(root);
  site.url = site.server.url(FOLDER);
  return site;
}

// Another build of the app, through the build's own step: the same page
// with one line more, so that the folder has a hash of its own.
const rebuilds = [];
function rebuiltApp() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'verbos-rebuilt-'));
  rebuilds.push(dir);
  const page = path.join(dir, 'verbos.html');
  fs.writeFileSync(page, fs.readFileSync(PAGE, 'utf8').replace('<head>', `<head>\n${NEXT_MARK}`));
  const app = path.join(dir, 'app');
  execFileSync(process.execPath, [path.join(PAGE_DIR, 'build', 'make_app.js'), 'rsvg-convert',
    path.join(ROOT, 'packaging', 'icons', 'verbos.svg'), page, MANIFEST,
    path.join(PAGE_DIR, 'app', 'install.js'), path.join(PAGE_DIR, 'app', 'worker.js'), app, path.join(BUILD, 'facts.json')]);
  return app;
}
test.after(() => { for (const dir of rebuilds) fs.rmSync(dir, { recursive: true, force: true }); });

// The hash a build's worker names its cache by.
const hashOf = (app) => JSON.parse(fs.readFileSync(path.join(app, 'worker.js'), 'utf8').match(/const APP = (\{.*\});/)[1]).hash;

// Waits (a wait, not a time limit) until `fn` in the page is true; a page
// that is reloading has no answer yet.
async function until(tab, what, fn, ...args) {
  for (let i = 0; i < 1000; i++) {
    if (await tab.run(fn, ...args).catch(() => false)) return;
    await C.sleep(20);
  }
  throw new Error(`gave up waiting for ${what}`);
}

const underWorker = (tab) => until(tab, 'the worker', () => navigator.serviceWorker.controller?.state === 'activated');
const cacheNames = (tab) => tab.run(() => caches.keys());
const shows = (selector) => document.querySelector(selector) !== null;
const isNextBuild = (tab) => tab.run(shows, NEXT);
// Registrations the page's origin holds; where workers cannot be (from
// disk) there are none.
const registered = (tab) => tab.run(async () => {
  if (!navigator.serviceWorker) return 0;
  return navigator.serviceWorker.getRegistrations().then((r) => r.length, () => 0);
});

function watched(page) {
  const tab = puppeteerTab(page);
  tab.errors = [];
  page.on('pageerror', (e) => tab.errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') tab.errors.push(m.text()); });
  return tab;
}

// Each check with a browser and a site of its own, so that no worker or
// cache of one reaches the next. The default context: an incognito one is
// never installable.
function check(kind, name, body) {
  test(`${kind}: ${name}`, async () => {
    const browser = await launchPuppeteer(kind);
    const site = await startSite();
    try {
      const page = await browser.browser.newPage();
      await page.setViewport({ width: 800, height: 460 });
      const tab = watched(page);
      await body(tab, site);
      assert.deepEqual(tab.errors, [], 'errors in the page');
    } finally {
      await browser.close();
      await site.close();
    }
  });
}

// ---- Chromium ------------------------------------------------------------

check('chromium', 'the manifest has no error, the app is installable, the worker activates', async (tab, site) => {
  await tab.open(site.url);
  await underWorker(tab);
  const cdp = await tab.page.createCDPSession();
  const { errors, manifest } = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
  // What Chromium understood of it.
  const url = (name) => new URL(name, site.url).href;
  assert.deepEqual(
    [manifest.name, manifest.startUrl, manifest.scope, manifest.display, manifest.orientation,
      manifest.backgroundColor, manifest.themeColor],
    [identity().VERBOS_DISPLAY_NAME, site.url, site.url, 'kFullscreen', 'LANDSCAPE', 'rgba(0,0,0,1)', 'rgba(0,0,0,1)']);
  assert.deepEqual(manifest.icons.map((i) => [i.url, i.sizes]), [
    [url('verbos-192.png'), '192x192'], [url('verbos-512.png'), '512x512'], [url('verbos-maskable-512.png'), '512x512']]);
});

check('chromium', "the maskable icon keeps the whole icon inside the mask's safe circle, on black", async (tab, site) => {
  await tab.open(site.url);
  const [outside, inside] = await tab.run(() => new Promise((done) => {
    const icon = new Image();
    icon.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 512;
      const g = canvas.getContext('2d');
      g.drawImage(icon, 0, 0);
      const data = g.getImageData(0, 0, 512, 512).data;
      const colours = [new Set(), new Set()];
      for (let y = 0; y < 512; y++) {
        for (let x = 0; x < 512; x++) {
          const i = (y * 512 + x) * 4;
          const inCircle = Math.hypot(x + 0.5 - 256, y + 0.5 - 256) <= 0.4 * 512;
          colours[inCircle ? 1 : 0].add(`${data[i]},${data[i + 1]},${data[i + 2]}`);
        }
      }
      done(colours.map((s) => [...s]));
    };
    icon.src = 'verbos-maskable-512.png';
  }));
  assert.deepEqual(outside, ['0,0,0']);
  // The icon's own colours, red frame to white V, all inside.
  for (const colour of ['170,0,0', '255,255,85', '0,0,170', '255,255,255']) assert.ok(inside.includes(colour), colour);
});

check('chromium', 'with the network cut, a reload shows the menu and a whole drill works', async (tab, site) => {
  await tab.open(site.url);
  await underWorker(tab);
  const cdp = await tab.page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await site.down();
  await C.CORE.menu(tab, site.url);
  await C.CORE.wholeDrill(tab, site.url);
});

check('chromium', 'a new build published over the old runs after one reload, and the old cache is gone', async (tab, site) => {
  await tab.open(site.url);
  await underWorker(tab);
  const old = hashOf(APP);
  const before = await cacheNames(tab);
  assert.equal(before.length, 1);
  assert.ok(before[0].endsWith(old), before[0]);
  const next = rebuiltApp();
  assert.notEqual(hashOf(next), old);
  site.publish(next);
  await tab.page.reload({ waitUntil: 'load' });
  await until(tab, 'the new build', shows, NEXT);
  await underWorker(tab);
  const after = await cacheNames(tab);
  assert.equal(after.length, 1);
  assert.ok(after[0].endsWith(hashOf(next)), after[0]);
  await C.expectScreen(tab, 'menu.golden');
});

check('chromium', 'a new build never interrupts a pupil who has begun; it opens at the next visit', async (tab, site) => {
  await tab.open(site.url);
  await underWorker(tab);
  await tab.open(site.url); // a visit the worker shows, as every visit after the first
  await C.settle(tab);
  await C.fixClock(tab);
  const steps = drill.steps();
  await C.typePieces(tab, steps.slice(0, 5));
  await tab.run(() => navigator.serviceWorker.addEventListener('controllerchange', () => { window.changed = true; }));
  site.publish(rebuiltApp());
  await tab.run(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  await until(tab, 'the new build to take over', () => window.changed === true);
  // Had the page reloaded, the rest of the drill would be typed into a menu.
  await C.typePieces(tab, steps.slice(5));
  await C.expectScreen(tab, 'drill-level2.golden');
  assert.equal(await isNextBuild(tab), false);
  await tab.open(site.url);
  assert.equal(await isNextBuild(tab), true);
});

check('chromium', 'after load the app asks only for its own files, and stores nothing but its cache', async (tab, site) => {
  const requests = [];
  tab.page.on('request', (r) => requests.push(r.url()));
  await tab.open(site.url);
  await underWorker(tab);
  await C.settle(tab);
  // Chromium fetches the manifest's icon itself, to judge the app
  // installable, when it gets to it: on a busy machine after the drill
  // has begun. Judged now, it is fetched before what follows is counted.
  await (await tab.page.createCDPSession()).send('Page.getInstallabilityErrors');
  const served = site.server.requests.length;
  const asked = requests.length;
  await C.fixClock(tab);
  await C.typePieces(tab, drill.steps());
  for (const key of ['f', 'f', 'f']) { // the end, a fresh start, the end
    await tab.type(key);
    await C.settle(tab);
  }
  assert.deepEqual(requests.slice(asked).filter((u) => !u.startsWith('data:')), []);
  assert.deepEqual(site.server.requests.slice(served), []);
  const own = new Set(['', ...fs.readdirSync(APP)].map((name) => `/${FOLDER}${name}`));
  assert.deepEqual(site.server.requests.filter((u) => !own.has(u)), []);
  const cdp = await tab.page.createCDPSession();
  assert.deepEqual((await cdp.send('Storage.getCookies')).cookies, []);
  assert.deepEqual(await tab.run(async () => [document.cookie, localStorage.length, sessionStorage.length,
    (await indexedDB.databases()).length]), ['', 0, 0, 0]);
  const names = await cacheNames(tab);
  assert.equal(names.length, 1);
  assert.ok(names[0].endsWith(hashOf(APP)), names[0]);
});

// Each attempt either is refused by the policy's directive named, or is
// something the app needs (null) and works.
const REACHES = [
  ['a fetch of its own manifest', 'connect-src'],
  ['an image from another site', 'img-src'],
  ['a frame of its own folder', 'frame-src'],
  ['a style sheet of its own folder', 'style-src-elem'],
  ['its own icon', null],
];
check('chromium', "the app page's policy lets it reach its manifest, worker and icons, and nothing else", async (tab, site) => {
  await tab.open(site.url);
  await underWorker(tab);
  const other = site.url.replace('127.0.0.1', 'localhost');
  const results = await tab.run(async (otherSite, names) => {
    const loads = (el, attr, url) => new Promise((done) => {
      el.onload = () => done(true);
      el.onerror = () => done(false);
      el[attr] = url;
      if (el.tagName !== 'IMG') document.head.append(el);
    });
    const attempts = {
      'a fetch of its own manifest': () => fetch('manifest.webmanifest').then(() => true, () => false),
      'an image from another site': () => loads(new Image(), 'src', `${otherSite}verbos-192.png`),
      'a frame of its own folder': () => loads(document.createElement('iframe'), 'src', './'),
      'a style sheet of its own folder': () => loads(Object.assign(document.createElement('link'), { rel: 'stylesheet' }), 'href', 'style.css'),
      'its own icon': () => loads(new Image(), 'src', 'verbos-192.png'),
    };
    const out = [];
    for (const name of names) {
      const refused = [];
      const note = (e) => refused.push(e.effectiveDirective);
      document.addEventListener('securitypolicyviolation', note);
      const worked = await attempts[name]();
      await new Promise((r) => setTimeout(r, 50)); // violations are reported a task later
      document.removeEventListener('securitypolicyviolation', note);
      out.push([worked, refused]);
    }
    return out;
  }, other, REACHES.map(([name]) => name));
  // A refused frame still fires its load, of an error page: only the
  // refusal tells.
  REACHES.forEach(([name, directive], i) => {
    const [worked, refused] = results[i];
    assert.deepEqual(directive ? refused : [worked, refused], directive ? [directive] : [true, []], name);
  });
  tab.errors.length = 0; // the refusals are reported in the console: they were the point
});

// Where no worker may be, the pages work as the single file always has.
for (const [name, url] of [
  ["the app's page from disk", () => pathToFileURL(path.join(APP, 'index.html')).href],
  ['the single file from disk', () => pathToFileURL(PAGE).href],
]) {
  check('chromium', `${name} registers nothing and shows no error`, async (tab) => {
    await C.CORE.menu(tab, url());
    assert.equal(await registered(tab), 0);
    assert.equal(await tab.run(() => document.getElementById('failure').hidden), true);
  });
}

check('chromium', 'the single file over http registers nothing and keeps no cache', async (tab, site) => {
  await C.CORE.menu(tab, site.server.url('verbos.html'));
  assert.equal(await registered(tab), 0);
  assert.deepEqual(await cacheNames(tab), []);
});

// ---- Firefox -------------------------------------------------------------

check('firefox', 'with the server gone, a reload shows the menu and a whole drill works', async (tab, site) => {
  await tab.open(site.url);
  await underWorker(tab);
  await site.down();
  await C.CORE.menu(tab, site.url);
  await C.CORE.wholeDrill(tab, site.url);
});

check('firefox', "the app's page from disk registers nothing and shows no error", async (tab) => {
  await C.CORE.menu(tab, pathToFileURL(path.join(APP, 'index.html')).href);
  assert.equal(await registered(tab), 0);
  assert.equal(await tab.run(() => document.getElementById('failure').hidden), true);
});
