// The installed app's worker: keeps the app's files in a cache of this
// build's own, so that the app opens with no network, and gives way to the
// next build at the first visit that finds it published.
'use strict';

// Written in by the build (make_app.js): the hash of the folder's files,
// the page's address, and each file the app needs by its address with its
// own hash.
const APP = /*@APP@*/ { hash: '', page: './', files: {} };

// Caches belong to the whole site, which a school's web space shares with
// other pages and perhaps another copy of this app: ours carry our folder.
const PREFIX = `verbos ${self.registration.scope} `;
const CACHE = PREFIX + APP.hash;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past any HTTP cache, and each file exactly as this build made it: a
    // folder caught half replaced fails the install, and the browser tries
    // again at the next visit.
    await Promise.all(Object.entries(APP.files).map(async ([name, integrity]) => {
      const response = await fetch(name, { cache: 'no-cache', integrity });
      if (!response.ok) throw new Error(`${name}: ${response.status}`);
      await cache.put(name, response);
    }));
    // The page asks for nothing once loaded, so an open page loses nothing
    // when the new build takes over at once.
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The folder's address and index.html are both the page.
function cachedName(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length);
  if (name === '' || name === 'index.html') return APP.page;
  return Object.prototype.hasOwnProperty.call(APP.files, name) ? name : null;
}

// The app's files from the cache first; anything else is the network's (the
// page makes no other request).
self.addEventListener('fetch', (event) => {
  const name = event.request.method === 'GET' ? cachedName(new URL(event.request.url)) : null;
  if (name === null) return;
  event.respondWith((async () => {
    const cached = await caches.match(name, { cacheName: CACHE });
    return cached || fetch(event.request);
  })());
});
