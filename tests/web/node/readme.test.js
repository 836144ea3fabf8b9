// The README against the tree it describes: the files and folders it
// names, the make targets, the release files and their version, the
// page's and the program's messages it quotes, the figures a build fixes,
// its links, and a Spanish half that says what the English half says.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { ROOT, BUILD, PAGE, identity, facts } = require('../program.js');

const README = fs.readFileSync(path.join(ROOT, 'README.md'), 'utf8');
const ES_AT = README.indexOf('\n## Español');
const DEV_AT = README.indexOf('\n## For developers');
const ENGLISH = README.slice(0, ES_AT);
const SPANISH = README.slice(ES_AT, DEV_AT);
const ID = identity();
const read = (file) => fs.readFileSync(path.join(ROOT, file), 'utf8');
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

// What the make files define, and what they declare phony: the targets a
// reader may run.
function makeTargets() {
  const files = ['Makefile', ...fs.readdirSync(path.join(ROOT, 'mk')).map((f) => `mk/${f}`)];
  const defined = new Set();
  const phony = new Set();
  for (const file of files) {
    const text = read(file).replace(/\\\n/g, ' ');
    for (const [, names] of text.matchAll(/^([a-z][\w -]*?)\s*:(?!=)/gm)) names.split(/\s+/).forEach((n) => defined.add(n));
    for (const [, names] of text.matchAll(/^\.PHONY:(.*)$/gm)) names.trim().split(/\s+/).forEach((n) => phony.add(n));
  }
  return { defined, phony };
}

// A path as the README writes it, with * for any name, against the tree.
function exists(written) {
  const parts = written.replace(/\/$/, '').split('/');
  let dirs = [ROOT];
  for (const part of parts) {
    const pattern = new RegExp(`^${part.replace(/[.+?^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '[^/]*')}$`);
    dirs = dirs.flatMap((dir) => {
      if (!fs.existsSync(dir) || !fs.statSync(dir).isDirectory()) return [];
      return fs.readdirSync(dir).filter((n) => pattern.test(n)).map((n) => path.join(dir, n));
    });
  }
  return dirs.length > 0;
}

// Every path the README names: in backquotes, and the first column of the
// layout's table. What the builds make (build*/) is not in a clean tree.
function namedPaths() {
  const named = new Set();
  for (const [, code] of README.matchAll(/`([^`\n]+)`/g)) {
    // The app's folder inside its zip is named for the project, not in the tree.
    if (/^\.?[\w.-]+\/[\w.*/-]*$/.test(code) && !/^build[\w-]*\//.test(code) && code !== `${ID.VERBOS_NAME}/`) named.add(code);
  }
  const layout = README.slice(README.indexOf('### How the code is laid out'), README.indexOf('### What happened'));
  for (const [, first] of layout.matchAll(/^ {4}([^\s,]+(?:, [^\s,]+)*)/gm)) {
    const [lead, ...rest] = first.split(', ');
    named.add(lead);
    // "console/palette.h, blink.h": the second is in the first's folder.
    for (const other of rest) named.add(other.includes('/') ? other : path.posix.join(path.posix.dirname(lead), other));
  }
  return [...named];
}

test('every file and folder the README names is in the tree', () => {
  const paths = namedPaths();
  assert.ok(paths.length > 50, 'the layout was read');
  const missing = paths.filter((p) => !exists(p));
  assert.deepEqual(missing, []);
});

test('every make target the README names exists, and every target is named', () => {
  const { defined, phony } = makeTargets();
  const named = new Set([...README.matchAll(/`make ([a-z][\w-]*)/g)].map((m) => m[1]));
  assert.deepEqual([...named].filter((t) => !defined.has(t)), [], 'named in the README, defined nowhere');
  // A target that only installs what another needs is no reader's.
  const unnamed = [...phony].filter((t) => !t.startsWith('deps-') && !named.has(t));
  assert.deepEqual(unnamed, [], 'phony targets the README does not name');
});

test('the release files are named as the build names them, in both halves', () => {
  const files = [
    `${ID.VERBOS_NAME}.html`, `${ID.VERBOS_NAME}.exe`,
    `${ID.VERBOS_NAME}-${ID.VERBOS_VERSION}-scorm12.zip`, `${ID.VERBOS_NAME}-${ID.VERBOS_VERSION}-web.zip`,
    `${ID.VERBOS_NAME}_${ID.VERBOS_VERSION}_amd64.deb`, `${ID.VERBOS_NAME}_${ID.VERBOS_VERSION}_arm64.deb`,
    `${ID.VERBOS_NAME}-${ID.VERBOS_VERSION}-linux-x86_64`, `${ID.VERBOS_NAME}-${ID.VERBOS_VERSION}-linux-aarch64`,
  ];
  const listed = (half) => [...half.matchAll(/^\| `([^`]+)` \|/gm)].map((m) => m[1]);
  for (const [name, half] of [['English', ENGLISH], ['Spanish', SPANISH]]) {
    assert.deepEqual(listed(half).sort(), [...files].sort(), `the ${name} half's table of files`);
  }
  // No other version is named anywhere.
  const versions = new Set([...README.matchAll(/verbos[-_](\d+\.\d+\.\d+)/g)].map((m) => m[1]));
  assert.deepEqual([...versions], [ID.VERBOS_VERSION]);
});

// The texts a pupil or a teacher may see, as the sources write them.
function shownTexts() {
  const sources = ['page/line.js', 'page/page.js', 'page/lms/scorm.js', 'page/shell.html'].map(read).join('\n');
  const unescaped = sources.replace(/\\u([0-9a-fA-F]{4})/g, (_, h) => String.fromCharCode(parseInt(h, 16)));
  // The program's notice is code page 437 bytes in C string literals.
  const notice = [...read('console/notice.cpp').matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => m[1]).join('')
    .replace(/\\x([0-9A-Fa-f]{2})/g, (_, h) => facts.chars[parseInt(h, 16)]);
  return unescaped + '\n' + notice;
}

test('the messages the README quotes are the page\'s and the program\'s own', () => {
  const texts = shownTexts();
  // Each row of the messages' table quotes first what is shown; a row
  // that names another program ("Moodle:", "Windows:") quotes its words.
  const rows = (half) => half.slice(half.search(/\n### (If something goes wrong|Si algo falla)/))
    .split('\n### ')[1].split('\n').filter((l) => /^\| "/.test(l));
  for (const [name, half] of [['English', ENGLISH], ['Spanish', SPANISH]]) {
    const quoted = rows(half).map((l) => /^\| "([^"]+)"/.exec(l)[1].replace(/ …$/, ''));
    assert.ok(quoted.length >= 9, `the ${name} half's table of messages`);
    for (const q of quoted) {
      // The notice names the size the screen needs: the menu's, or the drill's.
      const size = / (\d+) x (\d+)$/.exec(q);
      if (size) assert.ok([facts.menuCols, facts.cols].includes(Number(size[1])) && Number(size[2]) === facts.rows, q);
      assert.ok(texts.includes(size ? q.slice(0, size.index + 1) : q), `${name}: "${q}" is shown by nothing`);
    }
  }
});

test('the figures a build fixes are the build\'s', () => {
  const page = fs.readFileSync(PAGE);
  const html = page.toString('utf8');
  const script = Buffer.byteLength(html.slice(html.lastIndexOf('<script>') + '<script>'.length, html.lastIndexOf('</script>')));
  const wasm = fs.statSync(path.join(BUILD, 'verbos-linked.wasm')).size;
  for (const [figure, bytes] of [
    ['page size  ', page.length],
    ['page size, gzip -9', zlib.gzipSync(page, { level: 9 }).length],
  ]) {
    const row = README.split('\n').find((l) => l.trimStart().startsWith(figure.trim() + ' '));
    assert.ok(row && row.includes(`| ${kb(bytes)} `), `the benchmark's row "${figure.trim()}" says ${kb(bytes)}`);
  }
  assert.ok(README.includes(`The page is ${kb(page.length - script)} of HTML`), `the HTML is ${kb(page.length - script)}`);
  assert.ok(README.includes(`one script of ${kb(script)}`), `the script is ${kb(script)}`);
  assert.ok(README.includes(`its ${kb(wasm)} of\nWebAssembly`), `the WebAssembly is ${kb(wasm)}`);
});

// GitHub's anchor for a heading: lower case, no punctuation, blanks as hyphens.
const anchor = (heading) => heading.toLowerCase().replace(/[^\p{L}\p{N} _-]/gu, '').replace(/ /g, '-');

test('the README\'s links lead somewhere', () => {
  const anchors = new Set([...README.matchAll(/^#+ (.+)$/gm)].map((m) => anchor(m[1])));
  for (const [, target] of README.matchAll(/\]\(([^)]+)\)/g)) {
    if (target.startsWith('#')) assert.ok(anchors.has(target.slice(1)), `no heading for ${target}`);
    else if (!/^https?:/.test(target)) assert.ok(fs.existsSync(path.join(ROOT, target)), `no file ${target}`);
  }
  // Where to get the files and where to report a fault: the project's own address.
  const home = ID.VERBOS_HOMEPAGE;
  for (const half of [ENGLISH, SPANISH]) {
    assert.ok(half.includes(`](${home}/releases)`), 'the releases page');
    assert.ok(half.includes(`](${home}/issues)`), 'the issues page');
  }
});

test('the Spanish half says what the English half says', () => {
  const headings = (half) => [...half.matchAll(/^#{3,4} /gm)].length;
  assert.equal(headings(SPANISH), headings(ENGLISH), 'as many sections');
  // What a reader types, opens or looks for is written the same in both.
  // (The example addresses are each language's own.)
  const literal = (half) => new Set([...half.matchAll(/`([^`\n]+)`/g)].map((m) => m[1]).filter((l) => !l.includes('.example/')));
  assert.deepEqual([...literal(SPANISH)].sort(), [...literal(ENGLISH)].sort());
  const tableRows = (half) => half.split('\n').filter((l) => l.startsWith('|')).length;
  assert.equal(tableRows(SPANISH), tableRows(ENGLISH), 'as many table rows');
  const quotedSpanish = (half) => [...half.matchAll(/"([^"]*[a-záéíóúñ][^"]*)"/g)]
    .map((m) => m[1]).filter((q) => shownTexts().includes(q.replace(/ …$/, '')));
  assert.deepEqual(quotedSpanish(SPANISH).sort(), quotedSpanish(ENGLISH).sort(), 'the same messages quoted');
});

test('what pupils must type is what the verbs\' list holds', () => {
  const list = read('docs/verbs.md');
  const held = (form) => list.includes(`| ${form} |`);
  for (const [name, whole] of [['English', ENGLISH], ['Spanish', SPANISH]]) {
    const half = whole.slice(whole.search(/\*\*(Only the stored form|Solo vale la forma)/), whole.search(/\[(The verbs|Los verbos) of|\[Los verbos de/));
    // The forms a pupil would not guess: the British -t, "awokened", "oir".
    const british = [...half.split('\n- ').find((b) => b.includes(' -t')).matchAll(/\*(\w+t)\*/g)].map((m) => m[1]);
    assert.deepEqual(british, ['learnt', 'dreamt', 'burnt', 'spelt', 'spoilt'], name);
    for (const form of [...british, 'awokened', 'oir']) assert.ok(held(form), `${name}: ${form}`);
    for (const form of ['awokened', 'oir']) assert.ok(half.includes(`"${form}"`), `${name}: "${form}"`);
    // Every meaning shared by two verbs of a level, and no other.
    const pairs = [...half.matchAll(/\*([\p{L}]+)\*:\s+\*(\w+)\*\s+(?:and|y)\s+\*(\w+)\*/gu)].map((m) => `«${m[1]}»: ${m[2]}, ${m[3]}`);
    const shared = [...list.matchAll(/Significado («[^»]+»: .+)$/gm)].map((m) => m[1]);
    assert.deepEqual(pairs.sort(), shared.sort(), `${name}: the meanings of two verbs`);
  }
});
