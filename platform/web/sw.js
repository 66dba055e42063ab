// The service worker: keeps this build's files under its version, so that a second start reads nothing
// of the game from the network and a start without a connection still reaches the sign-in screen.
// The backend's requests always go to the network. The build fills in the version and the file list.
"use strict";
const version = "knifecase-@VERSION@";
const files = @FILES@;

self.addEventListener("install", event => {
  event.waitUntil(caches.open(version).then(cache => cache.addAll(files)).then(() => self.skipWaiting()));
});

// Older builds' files go once this one is in charge.
self.addEventListener("activate", event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith("knifecase-") && name !== version)
      .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", event => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const path = url.pathname.replace(/^\//, "") || "./";
  // The page itself with any query: the kept index.html, else the network.
  const name = request.mode === "navigate" ? "./" : path;
  if (!files.includes(name)) return;
  event.respondWith(caches.open(version)
    .then(cache => cache.match(name))
    .then(kept => kept || fetch(request)));
});
