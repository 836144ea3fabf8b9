// A plain W3C WebDriver client, enough for the page's checks in WebKit:
// Debian's WebKitWebDriver with its MiniBrowser, on a virtual display
// (xvfb-run), as WebKitGTK has no headless mode. Every request has a time
// limit, because the driver hangs on creating a session without a display.
'use strict';
const http = require('http');
const net = require('net');
const { spawn } = require('child_process');

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
// W3C WebDriver's code points for the keys the checks press.
const KEYS = { Enter: '\uE007', Backspace: '\uE003', Tab: '\uE004', Escape: '\uE00C', ArrowLeft: '\uE012',
  ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Control: '\uE009', Shift: '\uE008' };

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

function request(port, method, path, body, timeoutMs = 30000) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? undefined : JSON.stringify(body);
    const req = http.request({
      host: '127.0.0.1', port, method, path, timeout: timeoutMs,
      headers: data ? { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(data) } : {},
    }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (c) => { text += c; });
      res.on('end', () => {
        let json;
        try { json = JSON.parse(text); } catch { json = { value: text }; }
        if (res.statusCode >= 400) reject(new Error(`WebDriver ${method} ${path}: ${JSON.stringify(json.value)}`));
        else resolve(json.value);
      });
    });
    req.on('timeout', () => req.destroy(new Error(`WebDriver ${method} ${path}: no answer in ${timeoutMs} ms`)));
    req.on('error', reject);
    if (data) req.write(data);
    req.end();
  });
}

// WebDriver tells nothing of a page's errors, so the page keeps them itself
// from the moment it has loaded: uncaught errors, rejections nobody
// handled, and console.error. One from before then shows as the page's own
// failure message, which its error hook puts up.
function collectErrors() {
  if (window.verbosErrors) return;
  const errors = window.verbosErrors = [];
  window.addEventListener('error', (e) => errors.push(String(e.message)));
  window.addEventListener('unhandledrejection', (e) => errors.push(`unhandled: ${(e.reason && e.reason.message) || e.reason}`));
  const consoleError = console.error;
  console.error = (...args) => {
    errors.push(args.join(' '));
    consoleError.apply(console, args);
  };
}
function reportedErrors() {
  const failure = document.getElementById('fallo');
  const shown = failure && !failure.hidden ? [`the page's failure message: ${failure.textContent}`] : [];
  return [...(window.verbosErrors || []), ...shown];
}

// The viewport once a window resize has reached the page.
async function waitForViewport(tab, outer) {
  let last = null;
  for (let i = 0; i < 50; i++) {
    const now = await tab.run(() => [window.innerWidth, window.innerHeight]);
    if (last && now[0] === last[0] && now[1] === last[1]) return now;
    last = now;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`no steady viewport for a ${outer.width}x${outer.height} window`);
}

// Starts the driver on a display of its own and opens one browser session.
async function startWebKit() {
  const port = await freePort();
  // Its own process group, so that the display and the browser go with it.
  // Without a GPU, Debian's WebKitGTK's threaded compositor now and then
  // stops on an assertion of its own, taking the session with it; the page
  // draws the same without compositing.
  const driver = spawn('xvfb-run', ['-a', '-s', '-screen 0 2560x1600x24', 'WebKitWebDriver', `--port=${port}`],
    { detached: true, stdio: 'ignore', env: { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: '1' } });
  const stop = () => { try { process.kill(-driver.pid, 'SIGTERM'); } catch { /* gone already */ } };
  try {
    for (let i = 0; ; i++) {
      try {
        await request(port, 'GET', '/status', undefined, 1000);
        break;
      } catch (e) {
        if (i > 150) throw new Error('WebKitWebDriver did not start: ' + e.message);
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    const session = await request(port, 'POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } } },
    }, 60000);
    const id = session.sessionId;
    const call = (method, path, body, t) => request(port, method, `/session/${id}${path}`, body, t);
    const tab = {
      open: async (url) => {
        await call('POST', '/url', { url });
        await tab.run(collectErrors);
      },
      // What the page reported since it was opened.
      errors: () => tab.run(reportedErrors),
      run: (fn, ...args) => call('POST', '/execute/sync', { script: `return (${fn}).apply(null, arguments);`, args }),
      type: (text) => call('POST', '/actions', {
        actions: [{ type: 'key', id: 'keyboard', actions: [...text].flatMap((c) => [{ type: 'keyDown', value: c }, { type: 'keyUp', value: c }]) }],
      }),
      press: (key) => {
        const value = KEYS[key] || key;
        return call('POST', '/actions', {
          actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
        });
      },
      click: (x, y) => call('POST', '/actions', {
        actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
          { type: 'pointerMove', x, y, origin: 'viewport' }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }],
      }),
      // The window's viewport in CSS pixels: the window's own size less
      // what the browser's frame takes, which is only known once it shows.
      size: async (width, height, ratio = 1) => {
        if (ratio !== 1) throw new Error('WebDriver sets no device pixel ratio');
        let outer = { width, height };
        for (let i = 0; i < 5; i++) {
          await call('POST', '/window/rect', outer);
          const inner = await waitForViewport(tab, outer);
          if (inner[0] === width && inner[1] === height) return;
          outer = { width: outer.width + width - inner[0], height: outer.height + height - inner[1] };
        }
        throw new Error(`WebKit gave no ${width}x${height} viewport`);
      },
      canScale: false,
      screenshot: async (file) => require('fs').writeFileSync(file, Buffer.from(await call('GET', '/screenshot'), 'base64')),
      shot: () => call('GET', '/screenshot'),
    };
    const close = async () => {
      await request(port, 'DELETE', `/session/${id}`, undefined, 10000).catch(() => {});
      stop();
    };
    return { tab, close };
  } catch (e) {
    stop();
    throw e;
  }
}

module.exports = { startWebKit, collectErrors, reportedErrors };
