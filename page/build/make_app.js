// The app's folder, to publish as it is: the page as index.html with what an
// installed app needs (its icons; install.js, which names the manifest and
// registers the worker; room for them in the page's policy), the manifest,
// the icons drawn from the project's own, and the worker that keeps them all
// in a cache named by the hash of the folder's files. The folder is made
// afresh each time.
//
// The manifest's colours, behind the app while it starts and its icons, are
// the screen's background, the program's (colours.js).
//
//   node make_app.js <rsvg-convert> <icon.svg> <verbos.html> <manifest> <install.js> <worker.js> <folder> <facts.json>
'use strict';
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const { execFileSync } = require('child_process');
const { screenColours } = require('./colours.js');

const [rsvg, svgPath, pagePath, manifestPath, installPath, workerPath, folder, factsPath] = process.argv.slice(2);
// Published under their own names, by which install.js asks for them.
const MANIFEST = path.basename(manifestPath);
const WORKER = path.basename(workerPath);

// Each change to the page at its one place, which must be there.
function replaceOnce(text, pattern, replace, what) {
  if (!pattern.test(text)) throw new Error(`${pagePath} has no ${what}`);
  return text.replace(pattern, replace);
}

// A maskable icon may lose everything outside the circle of 80% of its
// width: the icon goes whole inside that circle, on the background colour,
// at a size that keeps the source's 8-unit grid (1/32 of it) on whole pixels.
function drawingArgs(icon, background) {
  const size = Number(icon.sizes.split('x')[0]);
  if (!(icon.purpose || '').split(' ').includes('maskable')) return ['-w', size, '-h', size];
  const side = 32 * Math.floor((0.8 * size) / Math.SQRT2 / 32);
  const margin = (size - side) / 2;
  return ['-w', side, '-h', side, '--page-width', size, '--page-height', size,
    '--left', margin, '--top', margin, '-b', background];
}

function drawIcon(icon, background) {
  const args = drawingArgs(icon, background).map(String);
  execFileSync(rsvg, [...args, svgPath, '-o', path.join(folder, icon.src)]);
}

// The single file's policy lets it reach nothing outside itself; the app's
// page may also reach its own manifest, worker and icons, on its own site.
function allowApp(policy) {
  const directives = policy.split(';').map((d) => d.trim().split(/\s+/)).filter((d) => d[0]);
  for (const [name, source] of [['img-src', "'self'"], ['manifest-src', "'self'"], ['worker-src', "'self'"]]) {
    let directive = directives.find((d) => d[0] === name);
    if (!directive) {
      directive = [name];
      directives.push(directive);
    }
    directive.push(source);
  }
  return directives.map((d) => d.join(' ')).join('; ');
}

function appPage(page, manifest, install) {
  if (/<\/script|<!--/i.test(install)) throw new Error(`${installPath} contains </script or <!--`);
  const icon = manifest.icons.find((i) => !i.purpose).src;
  let html = page;
  html = replaceOnce(html, /(<meta http-equiv="Content-Security-Policy" content=")([^"]*)"/,
    (_, start, policy) => `${start}${allowApp(policy)}"`, 'policy');
  html = replaceOnce(html, /<link rel="icon" href="data:,">/, () =>
    `<link rel="icon" href="${icon}">\n<link rel="apple-touch-icon" href="${icon}">`, 'icon link');
  return replaceOnce(html, /<\/body>/, () => `<script>\n${install}</script>\n</body>`, '</body>');
}

const sri = (data) => `sha256-${crypto.createHash('sha256').update(data).digest('base64')}`;

const { background } = screenColours(JSON.parse(fs.readFileSync(factsPath, 'utf8')));
const manifest = { ...JSON.parse(fs.readFileSync(manifestPath, 'utf8')), background_color: background, theme_color: background };
const manifestText = JSON.stringify(manifest, null, 2) + '\n';
const workerSource = fs.readFileSync(workerPath, 'utf8');
const MARK = /\/\*@APP@\*\/[^;]*;/;
if (!MARK.test(workerSource)) throw new Error(`${workerPath} has no /*@APP@*/`);

fs.rmSync(folder, { recursive: true, force: true });
fs.mkdirSync(folder, { recursive: true });
const page = appPage(fs.readFileSync(pagePath, 'utf8'), manifest, fs.readFileSync(installPath, 'utf8'));
fs.writeFileSync(path.join(folder, 'index.html'), page);
fs.writeFileSync(path.join(folder, MANIFEST), manifestText);
for (const icon of manifest.icons) drawIcon(icon, manifest.background_color);

// The page under the address it is opened by, the manifest's start: the folder's.
const files = { [manifest.start_url]: sri(page), [MANIFEST]: sri(manifestText) };
for (const icon of manifest.icons) files[icon.src] = sri(fs.readFileSync(path.join(folder, icon.src)));
const hash = crypto.createHash('sha256').update(JSON.stringify(files)).update(workerSource).digest('hex').slice(0, 16);
const app = { hash, page: manifest.start_url, files };
fs.writeFileSync(path.join(folder, WORKER), workerSource.replace(MARK, () => `${JSON.stringify(app)};`));
