// Keeps every file of the page, so that after one visit it starts with no
// network. The build names the cache after the files' contents: a new
// version's files replace the old ones when its worker takes over.
"use strict";

const Cache = "@CACHE_NAME@";
const Files = [@FILES@];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(Cache).then((cache) => cache.addAll(Files)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name !== Cache).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// The page's own files from the cache, the folder as its index.html; anything
// else (there is nothing else) from the network.
self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const request = url.pathname === scope.pathname ? "index.html" : event.request;
  event.respondWith(caches.open(Cache).then((cache) => cache.match(request, { ignoreSearch: true }))
                      .then((hit) => hit || fetch(event.request)));
});
