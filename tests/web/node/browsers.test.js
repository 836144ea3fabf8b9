// The page against the oldest browsers it runs in (the project's
// VERBOS_BROWSERS, which the bundler lowers its script to): its script
// parses as they parse, its regular expressions are of their syntax, every
// API and event it names and every CSS property it sets is theirs by the
// browsers' published support data (MDN's browser-compat-data), and its
// WebAssembly module needs nothing past the first version. What is newer
// is used only behind a test for it, with a fallback, each listed here
// with where; the tests of every engine run the page without them
// (older.js).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const acorn = require('acorn');
const walk = require('acorn-walk');
const bcd = require('@mdn/browser-compat-data');
const { PAGE, BUILD, ROOT, identity } = require('../program.js');

// The bundler's names of the browsers as MDN's data names them. Safari's
// are the iPads' that stay on it: the iOS release of the same engine.
function browserOf(target) {
  const [, name, version] = /^([a-z]+)([\d.]+)$/.exec(target);
  if (name !== 'safari') return { name, version };
  const engine = bcd.browsers.safari.releases[version].engine_version;
  const ios = Object.entries(bcd.browsers.safari_ios.releases).find(([, r]) => r.engine_version === engine);
  return { name: 'safari_ios', version: ios[0] };
}
const BROWSERS = identity().VERBOS_BROWSERS.split(' ').map(browserOf);
// The newest syntax all of them parse: optional catch binding, but no
// optional chaining or ?? (Safari 13.1).
const ECMA_VERSION = 2019;

// Newer than the oldest browsers, and where the page tests for it.
const BEHIND_A_TEST = {
  animate: 'render.js: the blink by a timer where elements cannot be animated',
  replaceChildren: 'dom/voice.js: the live region emptied and filled',
  PointerEvent: 'page.js: touches and mouse buttons where there are no pointer events',
  visualViewport: 'dom/place.js: the window\'s inner size where there is none',
  pageLeft: 'dom/place.js: read only where there is a visualViewport',
  pageTop: 'dom/place.js: read only where there is a visualViewport',
  contextrestored: 'render.js: only listened to; a browser without it never drops a canvas\'s contents',
  freeze: 'lms/scorm.js: only listened to; the page is also committed when hidden',
  AudioContext: 'dom/bell.js: its older name webkitAudioContext, or no bell',
};

// CSS properties some of them lack, and why that costs nothing there.
const CSS_HARMLESS = {
  resize: 'the key field\'s: where a browser has no resizing, there is no handle to hide',
};

// "≤12.1", "12.1", true: a version to compare; false, null: none.
function versionOf(added) {
  if (added === true) return [0];
  if (typeof added !== 'string' || added === 'preview') return null;
  return added.replace(/^≤/, '').split('.').map(Number);
}
const notAfter = (a, b) => {
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    if ((a[i] || 0) !== (b[i] || 0)) return (a[i] || 0) < (b[i] || 0);
  }
  return true;
};

// Whether a feature's support data has it, unprefixed and unflagged, in
// `browser` at `version` (a prefix given: with that prefix). A partial
// implementation is one: the page meets its gaps in the engines' tests.
function supports(compat, { name, version }, prefix = undefined) {
  const want = version.split('.').map(Number);
  const statements = [].concat(compat.support[name] || []);
  return statements.some((s) => {
    if (s.flags || s.alternative_name) return false;
    if ((s.prefix || undefined) !== prefix) return false;
    const added = versionOf(s.version_added);
    if (!added || !notAfter(added, want)) return false;
    const removed = versionOf(s.version_removed);
    return !removed || !notAfter(removed, want);
  });
}
const everywhere = (compat, prefix) => BROWSERS.every((b) => supports(compat, b, prefix));

// MDN's features by the name a script uses: interfaces and globals by
// theirs, members by theirs, events by theirs.
function featureIndex() {
  const globals = new Map(), members = new Map(), events = new Map();
  const add = (map, key, compat) => { if (!map.has(key)) map.set(key, []); map.get(key).push(compat); };
  for (const [name, feature] of Object.entries(bcd.api)) {
    if (feature.__compat) add(globals, name, feature.__compat);
    for (const [member, sub] of Object.entries(feature)) {
      if (!sub.__compat) continue;
      const event = /^(\w+)_event$/.exec(member);
      add(event ? events : members, event ? event[1] : member, sub.__compat);
    }
  }
  for (const [name, feature] of Object.entries(bcd.javascript.builtins)) {
    if (feature.__compat) add(globals, name, feature.__compat);
    for (const [member, sub] of Object.entries(feature)) if (sub.__compat) add(members, member, sub.__compat);
  }
  return { globals, members, events };
}

// The page's scripts and styles.
const html = fs.readFileSync(PAGE, 'utf8');
const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
const styles = [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)].map((m) => m[1]).join('\n');

// A member's name as written: `a.b`, or `a['b']`.
const memberName = (node) => (!node.computed ? node.property.name
  : node.property.type === 'Literal' && typeof node.property.value === 'string' ? node.property.value : null);

// What a script names: globals, members, events listened to, regular
// expressions; and the names it gives its own objects' members (keys,
// methods, what it assigns to), which no browser's data can tell apart
// from an API's of the same name.
function namesOf(source) {
  const tree = acorn.parse(source, { ecmaVersion: ECMA_VERSION, sourceType: 'script' });
  const found = { globals: new Set(), members: new Set(), events: new Set(), patterns: [], own: new Set() };
  walk.full(tree, (node) => {
    if (node.type === 'Identifier') found.globals.add(node.name);
    if (node.type === 'MemberExpression' && memberName(node)) found.members.add(memberName(node));
    if ((node.type === 'Property' || node.type === 'MethodDefinition') && !node.computed) {
      found.own.add(node.key.type === 'Identifier' ? node.key.name : String(node.key.value));
    }
    if (node.type === 'AssignmentExpression' && node.left.type === 'MemberExpression' && memberName(node.left)) {
      found.own.add(memberName(node.left));
    }
    if (node.type === 'CallExpression' && node.callee.type === 'MemberExpression' && !node.callee.computed &&
      node.callee.property.name === 'addEventListener' && node.arguments[0] && node.arguments[0].type === 'Literal') {
      found.events.add(node.arguments[0].value);
    }
    if (node.type === 'Literal' && node.regex) found.patterns.push(node.regex);
  });
  return found;
}

test('the README names the oldest browsers, in both its halves', () => {
  const readme = fs.readFileSync(path.join(ROOT, 'README.md'), 'utf8');
  const half = readme.indexOf('\n## Español');
  for (const target of identity().VERBOS_BROWSERS.split(' ')) {
    const [, name, version] = /^([a-z]+)([\d.]+)$/.exec(target);
    const named = `${name[0].toUpperCase()}${name.slice(1)} ${version}`;
    assert.ok(readme.slice(0, half).includes(named), `the English half names ${named}`);
    assert.ok(readme.slice(half).includes(named), `the Spanish half names ${named}`);
  }
});

test('the page\'s scripts parse as the oldest browsers parse them', () => {
  assert.ok(scripts.length >= 2, 'the failure screen\'s script and the page\'s');
  for (const source of scripts) assert.doesNotThrow(() => acorn.parse(source, { ecmaVersion: ECMA_VERSION, sourceType: 'script' }));
  // A syntax they lack is refused here: the check sees it.
  for (const newer of ['a?.b', 'a ?? b', 'a ||= b', 'class A { #x = 1 }']) {
    assert.throws(() => acorn.parse(newer, { ecmaVersion: ECMA_VERSION }), newer);
  }
});

test('the page\'s regular expressions are of the oldest browsers\' syntax', () => {
  const patterns = scripts.flatMap((s) => namesOf(s).patterns);
  assert.ok(patterns.length > 10);
  for (const { pattern, flags } of patterns) {
    // Lookbehind came with Safari 16.4; the d and v flags later still.
    assert.doesNotMatch(pattern, /\(\?<[=!]/, `/${pattern}/${flags}`);
    assert.doesNotMatch(flags, /[dv]/, `/${pattern}/${flags}`);
  }
});

test('every API, event and CSS property the page uses is the oldest browsers\', or behind a test', () => {
  const index = featureIndex();
  const newer = new Set();
  const used = new Set();
  for (const source of scripts) {
    const { globals, members, events, own } = namesOf(source);
    for (const [names, map] of [[globals, index.globals], [members, index.members], [events, index.events]]) {
      for (const name of names) {
        if (names === members && own.has(name)) continue;
        const compat = map.get(name);
        if (!compat) continue;
        used.add(name);
        // A member's name is many interfaces' own: newer only where no
        // feature of that name is there in every browser.
        if (!compat.some((c) => everywhere(c))) newer.add(name);
      }
    }
  }
  const unlisted = [...newer].filter((n) => !(n in BEHIND_A_TEST));
  assert.deepEqual(unlisted, [], `newer than ${identity().VERBOS_BROWSERS}, and not listed as behind a test`);
  for (const name of Object.keys(BEHIND_A_TEST)) assert.ok(used.has(name), `${name} is listed but the page no longer uses it`);

  const properties = [...styles.matchAll(/(?:^|[{;])\s*([-a-z]+)\s*:/g)].map((m) => m[1]);
  assert.ok(properties.includes('position'));
  for (const property of new Set(properties)) {
    if (property in CSS_HARMLESS) continue;
    const base = property.replace(/^-webkit-/, '');
    const compat = bcd.css.properties[base] && bcd.css.properties[base].__compat;
    assert.ok(compat, `${property} is no CSS property`);
    // Where the unprefixed property came later, the prefixed one beside it serves.
    const covered = BROWSERS.every((b) => supports(compat, b) ||
      (properties.includes('-webkit-' + base) && supports(compat, b, '-webkit-')));
    assert.ok(covered, `the CSS property ${property} is newer than ${identity().VERBOS_BROWSERS}`);
  }
});

test('the check knows a newer API when it sees one', () => {
  const compat = (...path) => path.reduce((o, k) => o[k], bcd).__compat;
  assert.equal(everywhere(compat('api', 'Element', 'replaceChildren')), false);
  assert.equal(everywhere(compat('api', 'ResizeObserver')), false);
  assert.equal(everywhere(compat('api', 'Element', 'getBoundingClientRect')), true);
  assert.equal(everywhere(compat('css', 'properties', 'aspect-ratio')), false);
  assert.equal(everywhere(compat('css', 'properties', 'user-select')), false);
  assert.equal(BROWSERS.every((b) => supports(compat('css', 'properties', 'user-select'), b, '-webkit-')), true);
});

test('the program\'s WebAssembly needs nothing past the first version', () => {
  const off = ['mutable-globals', 'saturating-float-to-int', 'sign-extension', 'simd', 'multi-value', 'bulk-memory',
    'reference-types'].map((f) => `--disable-${f}`);
  assert.doesNotThrow(() => execFileSync('wasm-validate', [...off, path.join(BUILD, 'verbos-linked.wasm')], { stdio: 'pipe' }));
});
