// Lighthouse on the page as a school's web server serves it, in Debian's
// Chromium, with its desktop and its mobile settings: every audit of
// accessibility, best practices and search engines passed, and the layout
// shift in Lighthouse's green. The paint timings move with the machine's
// load, so they are reported, not judged (make web-bench measures the
// page's speed). Its reports are kept in the build folder
// (lighthouse-desktop.html, ...) for a person to read.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { BUILD } = require('../program.js');
const { browserAndServer } = require('../browsers.js');

// Lighthouse colours a figure green from this score up. A canvas is never a
// largest contentful paint, so neither it nor the blocking time it ends
// gets a figure.
const GREEN = 0.9;
const FIGURES = ['cumulative-layout-shift'];
const TIMINGS = ['first-contentful-paint', 'speed-index'];
// Lighthouse reads robots.txt with a fetch from inside the page, which the
// page's own policy (nothing from the network) forbids.
const robotsUnfetchable = (a) => a.id === 'robots-txt' && /unable to download a robots\.txt/.test(a.explanation);

const chromium = browserAndServer(test, 'chromium');

async function lighthouse(preset) {
  const { default: run } = await import('lighthouse');
  const config = preset === 'desktop' ? (await import('lighthouse/core/config/desktop-config.js')).default : undefined;
  const port = Number(new URL(chromium.browser.wsEndpoint()).port);
  const result = await run(chromium.server.url('verbos.html'), { port, output: ['json', 'html'], logLevel: 'error' }, config);
  const [json, html] = result.report;
  fs.writeFileSync(path.join(BUILD, `lighthouse-${preset}.json`), json);
  fs.writeFileSync(path.join(BUILD, `lighthouse-${preset}.html`), html);
  return result.lhr;
}

// The audits that count in a category and did not pass (or could not run).
function failing(lhr, category, excused = () => false) {
  return lhr.categories[category].auditRefs
    .filter((ref) => ref.weight > 0)
    .map((ref) => lhr.audits[ref.id])
    .filter((a) => (a.scoreDisplayMode === 'error' || (a.score !== null && a.score < 1)) && !excused(a))
    .map((a) => `${a.id} (${a.score}): ${a.title}${a.explanation ? ' - ' + a.explanation : ''}`);
}

for (const preset of ['desktop', 'mobile']) {
  test(`Lighthouse, ${preset}: accessibility, best practices and search engines pass; layout shift green`, async (t) => {
    const lhr = await lighthouse(preset);
    assert.equal(lhr.runtimeError, undefined, lhr.runtimeError?.message);
    for (const id of TIMINGS) {
      const a = lhr.audits[id];
      t.diagnostic(`${preset} ${id}: ${a.displayValue} (score ${a.score})`);
    }
    const figures = FIGURES.map((id) => {
      const a = lhr.audits[id];
      return `${id}: ${a.score >= GREEN ? 'green' : `${a.displayValue} (score ${a.score})`}`;
    });
    // All in one comparison, so that a failure shows every fault at once.
    assert.deepEqual({
      accessibility: failing(lhr, 'accessibility'),
      bestPractices: failing(lhr, 'best-practices'),
      seo: failing(lhr, 'seo', robotsUnfetchable),
      scores: [lhr.categories.accessibility.score, lhr.categories['best-practices'].score],
      figures,
    }, {
      accessibility: [],
      bestPractices: [],
      seo: [],
      scores: [1, 1],
      figures: FIGURES.map((id) => `${id}: green`),
    });
  });
}
