// A static file server on the loopback interface, for the page served as a
// school's web space would serve it: a folder's address serves its
// index.html. Every request is recorded, so a test can tell that the page
// asked for nothing after loading. A server started again on the port of
// one closed is the same site to a browser. With `store`, it is also a
// learning platform's server: what is posted to /store/NAME is kept as
// store[NAME], the last post winning, as a platform keeps each commit. A
// page asked for with `older` in its query is served as the oldest
// browsers meet it (older.js).
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const { older } = require('./older.js');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

const isDir = (file) => fs.existsSync(file) && fs.statSync(file).isDirectory();

const STORE = /^\/store\/([\w-]+)$/;

function keep(store, name, req, res) {
  let body = '';
  req.setEncoding('utf8');
  req.on('data', (chunk) => { body += chunk; });
  req.on('end', () => {
    try {
      store[name] = JSON.parse(body);
    } catch (e) {
      res.writeHead(400);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify({ result: 'true', errorCode: 0 }));
  });
}

function serve(root, port = 0, store = null) {
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    const posted = STORE.exec(req.url);
    if (store && req.method === 'POST' && posted) {
      keep(store, posted[1], req, res);
      return;
    }
    const url = new URL(req.url, 'http://x');
    const name = path.normalize(decodeURIComponent(url.pathname)).replace(/^([/\\])+/, '');
    const asked = path.join(root, name);
    const file = isDir(asked) ? path.join(asked, 'index.html') : asked;
    if (req.method !== 'GET' || !file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    if (url.searchParams.has('older') && path.extname(file) === '.html') res.end(older(fs.readFileSync(file, 'utf8')));
    else fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(port, '127.0.0.1', () => {
      resolve({
        url: (name) => `http://127.0.0.1:${server.address().port}/${name}`,
        port: server.address().port,
        requests,
        // Down at once, as a network gone: no kept-alive connection lingers.
        close: () => new Promise((done) => { server.close(done); server.closeAllConnections(); }),
      });
    });
  });
}

module.exports = { serve };
