// Pictures of the page as pupils see it, on the windows they have: the
// menu and a drill half done, in Debian's Chromium with each device's
// window, pixel ratio and touch, blinking texts shown steadily. All go to
// build-web/screenshots/; the phone's and the Chromebook's are also the
// README's (docs/screenshots/).
//
//   node tools/web-screenshots.js     (make web-screenshots)
'use strict';
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { PAGE, BUILD } = require('../tests/web/program.js');
const { launchPuppeteer } = require('../tests/web/browsers.js');
const { settle, fixClock, typePieces } = require('../tests/web/checks.js');
const drill = require('../tests/web/drill.js');

const DOCS = path.join(__dirname, '..', 'docs', 'screenshots');
const OUT = path.join(BUILD, 'screenshots');

// [file name, window in CSS px, ratio, touch, the README's picture]
const DEVICES = [
  ['laptop', 1366, 657, 1, false, false],
  ['chromebook', 1366, 657, 1.25, false, 'menu'],
  ['tablet-keyboard', 1024, 400, 2, true, false],
  ['phone-keyboard', 844, 160, 3, true, false],
  ['phone-across', 844, 390, 3, true, 'drill'],
  ['phone-upright', 390, 750, 3, true, false],
];

async function main() {
  fs.mkdirSync(OUT, { recursive: true });
  const { browser, close } = await launchPuppeteer('chromium');
  try {
    for (const [name, width, height, ratio, touch, docs] of DEVICES) {
      const page = await browser.newPage();
      await page.emulate({
        viewport: { width, height, deviceScaleFactor: ratio, hasTouch: touch, isMobile: touch },
        userAgent: await browser.userAgent(),
      });
      // The blinking corrections shown, whatever the moment of the picture.
      await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
      const tab = { run: (fn, ...a) => page.evaluate(fn, ...a), type: (t) => page.keyboard.type(t), press: (k) => page.keyboard.press(k) };
      await page.goto(pathToFileURL(PAGE).href, { waitUntil: 'load' });
      await settle(tab);
      const shots = [['menu', () => {}], ['drill', async () => {
        await fixClock(tab);
        const steps = drill.steps();
        await typePieces(tab, steps.slice(0, Math.floor(steps.length / 2)));
      }]];
      for (const [what, before] of shots) {
        const file = `${name}-${what}.png`;
        await before();
        await settle(tab);
        await page.screenshot({ path: path.join(OUT, file) });
        if (docs === what) fs.copyFileSync(path.join(OUT, file), path.join(DOCS, `web-${file}`));
        console.log(path.join(OUT, file));
      }
      await page.close();
    }
  } finally {
    await close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
