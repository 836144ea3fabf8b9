// In the app's folder only (index.html): names the app's manifest and
// registers the worker that keeps the app for use with no network, where a
// browser can have them. Elsewhere (from disk, where a browser would report
// the manifest it may not read; over plain http but for this machine; in
// some private windows) the page works as the single file does, and says
// nothing.
(function () {
  'use strict';

  if (!window.isSecureContext || !/^https?:$/.test(location.protocol) || !('serviceWorker' in navigator)) return;
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.append(manifest);

  const workers = navigator.serviceWorker;
  // A page that an older build's worker showed reloads as soon as the new
  // build has taken over, so that one visit is enough to bring it; once the
  // pupil has begun, the new build waits for the next visit instead.
  const shownByOlder = !!workers.controller;
  let begun = false;
  for (const type of ['keydown', 'input', 'pointerdown']) {
    window.addEventListener(type, () => { begun = true; }, true);
  }
  workers.addEventListener('controllerchange', () => {
    if (shownByOlder && !begun) location.reload();
  });
  workers.register('worker.js').catch(() => {});
})();
