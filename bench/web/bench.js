// The page's figures in headless Chromium, each beside a floor measured in
// the same run: an empty page with one canvas, and a page that paints one
// character on a key. Prints a table; asserts nothing (the targets are
// reported beside the figures).
//
//   node bench/web/bench.js     (make web-bench; VERBOS_WEB_BUILD names the build)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { pathToFileURL } = require('url');
const { PAGE, APP, BUILD, V, facts, identity } = require('../../tests/web/program.js');
// The budgets and the SCORM zip's options, as CMake wrote them (cmake/identity.cmake).
const ID = identity();
const { launchPuppeteer } = require('../../tests/web/browsers.js');
const { settle, fixClock, typePieces } = require('../../tests/web/checks.js');
const drill = require('../../tests/web/drill.js');
const { WINDOWS } = require('../../tests/web/sizes.js');
const { fourThirds } = V;

const EMPTY = path.join(__dirname, 'empty.html');
const BLINK = path.join(__dirname, 'blink.html');
// The floor that blinks one bar: a cell wide, two scan lines tall (the
// underline cursor's), at the cursor's rate, as the program's facts say.
const blinkUrl = () => `${pathToFileURL(BLINK).href}?frames=${facts.cursorFrames}&rate=${facts.framesPerSecond}` +
  `&width=${V.CELL_WIDTH}&height=2`;
const ECHO = path.join(__dirname, 'echo.html');
const SCORM = path.join(BUILD, 'scorm');
const LOADS = 15;
const ECHOES = 200;
const IDLE_MS = 5000;
// As DevTools' CPU throttling slows it: a cheap Chromebook or phone.
const SLOW_CPU = 4;
// One window where the screen is sharp (drawn at whole factors and reduced),
// one where it is crisp, and a phone's band, each with nothing happening
// but the blink: at the menu, and on a finished drill's blinking corrections.
const IDLE_WINDOWS = [
  { name: 'sharp, 1080x800 @1', css: [1080, 800], ratio: 1 },
  { name: 'crisp, 1080x800 @2', css: [1080, 800], ratio: 2 },
  { name: 'band, 844x160 @3', css: [844, 160], ratio: 3 },
];
const CPU_MS = 10000;

// Installed before any script of the page: counts every timer and frame
// callback, and notes when a canvas was last drawn on and when keys came.
function instrument() {
  const w = window;
  const probe = (w.__bench = { wakeups: 0, draws: [], keys: [] });
  const wrapTimer = (name) => {
    const real = w[name];
    w[name] = function (fn, ...rest) {
      return real.call(this, typeof fn === 'function' ? function (...a) { probe.wakeups++; return fn.apply(this, a); } : fn, ...rest);
    };
  };
  wrapTimer('setTimeout');
  wrapTimer('setInterval');
  const raf = w.requestAnimationFrame;
  w.requestAnimationFrame = (fn) => raf.call(w, (t) => { probe.wakeups++; fn(t); });
  const C = w.CanvasRenderingContext2D.prototype;
  for (const name of ['drawImage', 'putImageData', 'fillText']) {
    const real = C[name];
    C[name] = function (...a) { probe.draws.push(performance.now()); return real.apply(this, a); };
  }
  w.addEventListener('keydown', (e) => probe.keys.push(e.timeStamp), true);
}

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};
const median = (xs) => quantile(xs, 0.5);
const ms = (x) => (x === undefined ? '-' : `${x.toFixed(1)} ms`);

// The window of most figures, and a phone's across with its keyboard up,
// where the page shows a band of rows.
const WINDOW = { width: 800, height: 460 };
const BAND = { width: 844, height: 160, deviceScaleFactor: 3 };

async function newPage(browser, cpuSlowdown = 1, viewport = WINDOW) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(instrument);
  if (cpuSlowdown !== 1) await page.emulateCPUThrottling(cpuSlowdown);
  return page;
}

// Navigation start to the first paint (the floor) or to the menu drawn,
// and where the page's milliseconds went on the way (medians): the file
// read, its scripts parsed and run, the first frame, the program's own
// first screen.
async function loadTimes(browser, url, isPage, cpuSlowdown = 1, viewport = WINDOW) {
  const seen = [];
  for (let i = 0; i < LOADS; i++) {
    const page = await newPage(browser, cpuSlowdown, viewport);
    await page.goto(url, { waitUntil: 'load' });
    if (isPage) await settle({ run: (fn, ...a) => page.evaluate(fn, ...a) });
    await new Promise((r) => setTimeout(r, 100));
    seen.push(await page.evaluate(() => {
      const at = (name) => performance.getEntriesByName(name)[0]?.startTime;
      const nav = performance.getEntriesByType('navigation')[0];
      return {
        read: nav.responseEnd, scripts: nav.domInteractive, fp: at('first-paint'), fcp: at('first-contentful-paint'),
        menu: at('verbos-first-screen'), program: at('verbos-program-screen'),
      };
    }));
    await page.close();
  }
  const of = (name) => {
    const xs = seen.map((t) => t[name]).filter((x) => x !== undefined);
    return xs.length ? median(xs) : undefined;
  };
  return { drawn: of(isPage ? 'menu' : 'fp'), contentful: of('fcp'), read: of('read'), scripts: of('scripts'), program: of('program') };
}

// Key to the first canvas drawing after it, alternating a letter and
// Backspace in the drill's first answer so that every key changes the screen.
async function echoTimes(browser, url, isPage) {
  const page = await newPage(browser);
  await page.goto(url, { waitUntil: 'load' });
  const tab = { run: (fn, ...a) => page.evaluate(fn, ...a) };
  if (isPage) {
    await settle(tab);
    await page.keyboard.type('2');
    await settle(tab);
  }
  const delays = [];
  for (let i = 0; i < ECHOES; i++) {
    await page.evaluate(() => { window.__bench.draws.length = 0; window.__bench.keys.length = 0; });
    await page.keyboard.press(i % 2 ? 'Backspace' : 'a');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const { keys, draws } = await page.evaluate(() => ({ keys: window.__bench.keys, draws: window.__bench.draws }));
    const after = draws.filter((d) => d >= keys[0]);
    if (keys.length && after.length) delays.push(after[0] - keys[0]);
  }
  await page.close();
  return { p50: median(delays), p99: quantile(delays, 0.99), n: delays.length };
}

// `url` loaded in `page` and, for the page, settled at the menu or, with
// `corrections`, on a finished drill.
async function open(page, url, isPage, corrections) {
  await page.goto(url, { waitUntil: 'load' });
  if (!isPage) return;
  const tab = { run: (fn, ...a) => page.evaluate(fn, ...a), type: (text) => page.keyboard.type(text), press: (key) => page.keyboard.press(key) };
  await settle(tab);
  if (!corrections) return;
  await fixClock(tab);
  await typePieces(tab, drill.steps());
  await settle(tab);
}

// Timer and frame callbacks per second while nothing happens, in front
// and in a tab that another has hidden; at the menu, or with
// `corrections` on a finished drill, whose corrections blink by a timer.
async function wakeups(browser, url, isPage, corrections = false) {
  const page = await newPage(browser);
  await open(page, url, isPage, corrections);
  const count = () => page.evaluate(() => window.__bench.wakeups);
  const idle = async () => {
    const before = await count();
    await new Promise((r) => setTimeout(r, IDLE_MS));
    return ((await count()) - before) / (IDLE_MS / 1000);
  };
  const shown = await idle();
  const other = await browser.newPage();
  await other.bringToFront();
  const state = await page.evaluate(() => document.visibilityState);
  const hidden = await idle();
  await other.close();
  await page.close();
  return { shown, hidden, state };
}

// The browser's processes: the CPU time of each (ms), by kind.
async function processes(browser) {
  const cdp = await browser.target().createCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  return processInfo;
}
const cpuMs = (list, kind) => list.filter((p) => !kind || p.type === kind).reduce((sum, p) => sum + p.cpuTime * 1000, 0);

// A process's proportional set size (MiB): its pages, shared ones split
// among those that share them.
function pssMiB(pid) {
  try {
    const m = /^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return m ? Number(m[1]) / 1024 : 0;
  } catch (e) {
    return 0;
  }
}

// The renderers' PSS as it stands now, of those among `list`.
const renderersPss = (list) => list.filter((p) => p.type === 'renderer').reduce((sum, p) => sum + pssMiB(p.id), 0);

// While the page sits at the menu (or, with `corrections`, on a finished
// drill), in each window of IDLE_WINDOWS: the share of a core the
// renderer takes and the whole browser takes (every process: the GPU's
// and the browser's too), and the renderers' memory at the end, once
// more after a garbage collection (what the page holds, without what it
// left for the collector), and then with another tab in front of it (a
// tab put away, the one a phone short of memory discards first).
async function idleCost(browser, url, isPage, corrections = false) {
  const out = [];
  for (const w of IDLE_WINDOWS) {
    const page = await browser.newPage();
    await page.setViewport({ width: w.css[0], height: w.css[1], deviceScaleFactor: w.ratio });
    await open(page, url, isPage, corrections);
    await new Promise((r) => setTimeout(r, 500));
    const before = await processes(browser);
    await new Promise((r) => setTimeout(r, CPU_MS));
    const after = await processes(browser);
    const figures = {
      renderer: (cpuMs(after, 'renderer') - cpuMs(before, 'renderer')) / CPU_MS,
      browser: (cpuMs(after) - cpuMs(before)) / CPU_MS,
      pss: renderersPss(after),
    };
    const cdp = await page.target().createCDPSession();
    await cdp.send('HeapProfiler.collectGarbage');
    await new Promise((r) => setTimeout(r, 500));
    const collected = renderersPss(after);
    await cdp.detach();
    const other = await browser.newPage();
    await other.bringToFront();
    await new Promise((r) => setTimeout(r, 1000));
    out.push({ ...figures, collected, hidden: renderersPss(after) });
    await other.close();
    await page.close();
  }
  return out;
}

// For each window of the table: the screen's share of the largest 4:3
// rectangle in it, and the animation frames and time from the window's
// resize event to the frame that shows the screen at its new size.
async function windowFigures(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 460 });
  await page.goto(url, { waitUntil: 'load' });
  const tab = { run: (fn, ...a) => page.evaluate(fn, ...a) };
  await settle(tab);
  const out = [];
  for (const w of WINDOWS) {
    // From a window of another size, so that the browser fires its resize.
    await page.setViewport({ width: 640, height: 480 });
    await settle(tab);
    await page.evaluate(() => {
      window.__resized = new Promise((resolve) => {
        window.addEventListener('resize', function seen() {
          window.removeEventListener('resize', seen);
          const start = performance.now();
          let frames = 0;
          const look = () => {
            frames++;
            const v = Verbos.page.geometry.view;
            if (v.width === innerWidth && v.height === innerHeight && v.dpr === devicePixelRatio) {
              resolve({ frames, ms: performance.now() - start });
            } else if (frames < 60) requestAnimationFrame(look);
            else resolve({ frames: Infinity, ms: performance.now() - start });
          };
          requestAnimationFrame(look);
        });
      });
    });
    await page.setViewport({ width: w.css[0], height: w.css[1], deviceScaleFactor: w.ratio });
    const resize = await page.evaluate(() => window.__resized);
    await settle(tab);
    const shown = await page.evaluate(() => {
      const g = Verbos.page.geometry;
      return { width: g.scale.width, height: g.scale.height, band: g.band, windowWidth: g.width, windowHeight: g.height };
    });
    const fit = fourThirds(shown.windowWidth, shown.windowHeight);
    out.push({ w, resize, share: shown.band ? undefined : Math.min(shown.width / fit.width, shown.height / fit.height) });
  }
  await page.close();
  return out;
}

function sizes(file) {
  const data = fs.readFileSync(file);
  return { plain: data.length, gzip: zlib.gzipSync(data, { level: 9 }).length };
}

// The SCORM package's folder zipped as make package zips it.
function scormZipSize() {
  const out = path.join(require('os').tmpdir(), `verbos-scorm-${process.pid}.zip`);
  fs.rmSync(out, { force: true });
  require('child_process').execFileSync('zip', [...ID.VERBOS_SCORM_ZIP_OPTIONS.split(' '), out, '.'], { cwd: SCORM });
  const bytes = fs.statSync(out).size;
  fs.rmSync(out);
  return bytes;
}

async function main() {
  const { browser, close } = await launchPuppeteer('chromium');
  try {
    const page = pathToFileURL(PAGE).href;
    const size = sizes(PAGE);
    const app = fs.readdirSync(APP).reduce((sum, f) => sum + fs.statSync(path.join(APP, f)).size, 0);
    const scorm = scormZipSize();
    const floorSize = sizes(EMPTY);
    const floorLoad = await loadTimes(browser, pathToFileURL(EMPTY).href, false);
    const load = await loadTimes(browser, page, true);
    const floorSlow = await loadTimes(browser, pathToFileURL(EMPTY).href, false, SLOW_CPU);
    const slow = await loadTimes(browser, page, true, SLOW_CPU);
    const floorEcho = await echoTimes(browser, pathToFileURL(ECHO).href, false);
    const echo = await echoTimes(browser, page, true);
    const floorWake = await wakeups(browser, pathToFileURL(EMPTY).href, false);
    const wake = await wakeups(browser, page, true);
    const drillWake = await wakeups(browser, page, true, true);
    const floorBand = await loadTimes(browser, pathToFileURL(EMPTY).href, false, 1, BAND);
    const band = await loadTimes(browser, page, true, 1, BAND);
    const floorIdle = await idleCost(browser, pathToFileURL(EMPTY).href, false);
    const floorBlink = await idleCost(browser, blinkUrl(), false);
    const idle = await idleCost(browser, page, true);
    const blinking = await idleCost(browser, page, true, true);
    const windows = await windowFigures(browser, page);
    const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
    const times = (x, floor) => `${ms(x)} (${(x / floor).toFixed(2)}x)`;
    const share = (x) => `${(x * 100).toFixed(1)}%`;
    const ratioTo = (x, floor) => `${share(x)} (${(x / floor).toFixed(2)}x)`;
    const mib = (x) => `${x.toFixed(1)} MiB`;
    const rows = [
      ['page size', kb(size.plain), kb(floorSize.plain), '<= ' + kb(ID.VERBOS_PAGE_BUDGET)],
      ['page size, gzip -9', kb(size.gzip), kb(floorSize.gzip), '<= ' + kb(ID.VERBOS_PAGE_GZIP_BUDGET)],
      ['app folder', kb(app), '-', '<= ' + kb(ID.VERBOS_APP_BUDGET)],
      ['SCORM package, zipped as make package does', kb(scorm), '-', '<= ' + kb(ID.VERBOS_SCORM_BUDGET)],
      ['navigation start to menu drawn (median)', times(load.drawn, floorLoad.drawn), ms(floorLoad.drawn) + ' (first paint)', '<= 1.10x floor'],
      ['  file read', ms(load.read), ms(floorLoad.read), ''],
      ['  scripts parsed and run', ms(load.scripts), ms(floorLoad.scripts), ''],
      ['  first contentful paint', ms(load.contentful), ms(floorLoad.contentful), ''],
      ['  the program\'s own first screen', ms(load.program), '-', ''],
      [`  the same, CPU slowed ${SLOW_CPU}x`, times(slow.drawn, floorSlow.drawn), ms(floorSlow.drawn) + ' (first paint)', '<= 1.25x floor'],
      [`  the same, ${BAND.width}x${BAND.height} @${BAND.deviceScaleFactor} (a band)`, times(band.drawn, floorBand.drawn), ms(floorBand.drawn) + ' (first paint)', '<= 1.10x floor'],
      [`key to painted echo p50 (${echo.n} keys)`, ms(echo.p50), ms(floorEcho.p50), ''],
      ['key to painted echo p99', ms(echo.p99), ms(floorEcho.p99), '<= floor + 2 ms'],
      ['wake-ups per second at the menu', wake.shown.toFixed(1), floorWake.shown.toFixed(1), '0'],
      [`wake-ups per second, hidden tab (${wake.state})`, wake.hidden.toFixed(1), floorWake.hidden.toFixed(1), '0'],
      ['wake-ups per second, blinking corrections', drillWake.shown.toFixed(1), floorWake.shown.toFixed(1), '-'],
      [`wake-ups per second, blinking corrections, hidden tab (${drillWake.state})`, drillWake.hidden.toFixed(1), floorWake.hidden.toFixed(1), '0'],
      ...IDLE_WINDOWS.map((w, i) => [`renderer CPU at the menu, ${w.name}`, share(idle[i].renderer), share(floorIdle[i].renderer), '<= 1% of a core']),
      ...IDLE_WINDOWS.map((w, i) => [`renderer CPU, blinking corrections, ${w.name}`, share(blinking[i].renderer), share(floorIdle[i].renderer), '<= 1% of a core']),
      // Beside a page that blinks one bar by a timer, and an empty page.
      ...IDLE_WINDOWS.map((w, i) => [`whole browser CPU at the menu, ${w.name}`, ratioTo(idle[i].browser, floorBlink[i].browser),
        `${share(floorBlink[i].browser)} (empty ${share(floorIdle[i].browser)})`, '<= 1.0x floor']),
      ...IDLE_WINDOWS.map((w, i) => [`whole browser CPU, blinking corrections, ${w.name}`, ratioTo(blinking[i].browser, floorBlink[i].browser),
        `${share(floorBlink[i].browser)} (empty ${share(floorIdle[i].browser)})`, '<= 1.1x floor']),
      ...IDLE_WINDOWS.map((w, i) => [`renderers' PSS at the menu, ${w.name}`, mib(idle[i].pss),
        `${mib(floorBlink[i].pss)} (empty ${mib(floorIdle[i].pss)})`, '<= floor + 20 MiB']),
      ...IDLE_WINDOWS.map((w, i) => [`what a finished drill adds to the PSS, ${w.name}`, mib(blinking[i].pss - idle[i].pss), '-', '<= 2 MiB']),
      ...IDLE_WINDOWS.map((w, i) => [`  the same after a garbage collection, ${w.name}`, mib(blinking[i].collected - idle[i].collected), '-', '']),
      ...IDLE_WINDOWS.map((w, i) => [`renderers' PSS, the tab put away at the menu, ${w.name}`, mib(idle[i].hidden),
        `${mib(floorBlink[i].hidden)} (empty ${mib(floorIdle[i].hidden)})`, '']),
      ...IDLE_WINDOWS.map((w, i) => [`  the same on a finished drill, ${w.name}`, mib(blinking[i].hidden), '-', '']),
    ];
    const widths = [0, 1, 2, 3].map((i) => Math.max(...rows.map((r) => r[i].length), ['figure', 'verbos.html', 'floor', 'target'][i].length));
    const line = (r) => '| ' + r.map((c, i) => c.padEnd(widths[i])).join(' | ') + ' |';
    console.log(line(['figure', 'verbos.html', 'floor', 'target']));
    console.log('|' + widths.map((w) => '-'.repeat(w + 2)).join('|') + '|');
    for (const r of rows) console.log(line(r));
    const ratio = load.drawn / floorLoad.drawn;
    console.log(`\nmenu / floor's first paint: ${ratio.toFixed(2)}x; Chromium ${await browser.version()}`);
    console.log('\nwindow (CSS px @ ratio)                  | screen (device px) | share of 4:3 fit | resize to frame');
    console.log('-----------------------------------------|--------------------|------------------|----------------');
    for (const { w, resize, share } of windows) {
      const where = `${w.css.join('x')} @${w.ratio} ${w.name}`;
      const fill = share === undefined ? 'band (width)' : share.toFixed(3);
      const frame = `${resize.frames} frame${resize.frames === 1 ? '' : 's'}, ${ms(resize.ms)}`;
      console.log(`${where.padEnd(41)}| ${w.screen.join('x').padEnd(19)}| ${fill.padEnd(17)}| ${frame}`);
    }
    console.log('(goal: a share of at least 0.9 wherever the whole screen shows; the next animation frame)');
  } finally {
    await close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
