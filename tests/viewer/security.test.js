// Who may reach kdga view: only with the token, through an address Host, from its own page.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startViewer, stopViewer, get, upgrade, textFrame } = require('./viewer.js');

let viewer;
before(async () => { viewer = await startViewer(); });
after(async () => {
  const stopped = await stopViewer(viewer);
  assert.equal(stopped.code, 0);
  assert.match(stopped.output, /stopped/);
});

test('the page needs the token and an address in Host', async () => {
  const { port, token } = viewer;
  const host = `127.0.0.1:${port}`;
  const cases = [
    { path: `/?token=${token}`, headers: {}, status: 200 },
    { path: `/viewer.js?token=${token}`, headers: {}, status: 200 },
    { path: `/?token=${token}`, headers: { Host: `localhost:${port}` }, status: 200 },
    { path: '/', headers: {}, status: 403 },
    { path: `/?token=${token.slice(0, -1)}${token.endsWith('0') ? '1' : '0'}`, headers: {}, status: 403 },
    { path: `/?token=${token}x`, headers: {}, status: 403 },
    { path: `/?token=${token}`, headers: { Host: `rebound.example:${port}` }, status: 403 },
    { path: `/?token=${token}`, headers: { Host: '127.0.0.1:1' }, status: 403 },
    { path: `/?token=${token}`, headers: { Host: host, Origin: 'http://evil.example' }, status: 403 },
    { path: `/../../etc/passwd?token=${token}`, headers: {}, status: 404 },
    { path: `/viewer.cpp?token=${token}`, headers: {}, status: 404 },
  ];
  for (const { path, headers, status } of cases) {
    const response = await get(port, path, headers);
    assert.equal(response.status, status, `${path} ${JSON.stringify(headers)}`);
  }
  const page = await get(port, `/?token=${token}`);
  assert.match(page.body, /<title>kdga view<\/title>/);
  assert.doesNotMatch(page.body, /%TOKEN%/);
});

test('the WebSocket needs the token and the page own Origin', async () => {
  const { port, token } = viewer;
  const origin = `http://127.0.0.1:${port}`;
  const cases = [
    { path: `/ws?token=${token}`, headers: { Origin: origin }, status: 101 },
    { path: `/ws?token=${token}`, headers: { Origin: 'http://evil.example' }, status: 'refused' },
    { path: `/ws?token=${token}`, headers: { Origin: `http://localhost:${port}` }, status: 'refused' },
    { path: `/ws?token=${token}`, headers: {}, status: 'refused' },
    { path: '/ws', headers: { Origin: origin }, status: 'refused' },
    { path: `/ws?token=${token}`, headers: { Origin: `http://rebound.example:${port}`, Host: `rebound.example:${port}` }, status: 'refused' },
  ];
  for (const { path, headers, status } of cases) {
    const result = await upgrade(port, path, headers);
    if (result.socket) result.socket.destroy();
    if (status === 101) assert.equal(result.status, 101, JSON.stringify(headers));
    else assert.notEqual(result.status, 101, `${path} ${JSON.stringify(headers)}`);
  }
});

test('an oversized message ends the connection, a malformed one is answered', async () => {
  const { port, token } = viewer;
  const { socket } = await upgrade(port, `/ws?token=${token}`, { Origin: `http://127.0.0.1:${port}` });
  let received = '';
  socket.on('data', (chunk) => { received += chunk.toString('latin1'); });
  socket.write(textFrame('set\tremote\tWidth;rm -rf /\t1'));
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.match(received, /malformed set request/);
  const closed = new Promise((resolve) => socket.on('close', resolve));
  socket.write(textFrame('load\tremote\t' + 'x'.repeat(2 * 1024 * 1024)));
  await closed;
});

test('a client that goes away in the middle of a frame costs nothing', async () => {
  const { port, token } = viewer;
  for (let k = 0; k < 3; ++k) {
    const { socket } = await upgrade(port, `/ws?token=${token}`, { Origin: `http://127.0.0.1:${port}` });
    socket.write(textFrame('view\tlossless\tauto\t0\t65535\t90'));
    socket.write(textFrame('start'));
    // The first bytes of a picture, then gone without a close.
    await new Promise((resolve) => socket.once('data', resolve));
    socket.destroy();
  }
  const { socket } = await upgrade(port, `/ws?token=${token}`, { Origin: `http://127.0.0.1:${port}` });
  let bytes = 0;
  socket.on('data', (chunk) => { bytes += chunk.length; });
  socket.write(textFrame('view\tlossless\tauto\t0\t65535\t90'));
  socket.write(textFrame('ack'));
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.ok(bytes > 640 * 480, `only ${bytes} bytes arrived`);
  socket.write(textFrame('stop'));
  socket.destroy();
});
