// Starting and stopping kdga view for the tests, and plain HTTP and WebSocket requests to it.
'use strict';
const { spawn } = require('node:child_process');
const http = require('node:http');
const crypto = require('node:crypto');

// Runs `kdga view` on the simulated camera at a free port; resolves once it prints its address.
function startViewer(extra = []) {
  const args = ['--producer', process.env.KDGA_SIM_PRODUCER, 'view', '--port', '0', ...extra];
  const child = spawn(process.env.KDGA_BINARY, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const started = new Promise((resolve) => {
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const found = /open (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]+))/.exec(output);
      if (found) resolve({ url: found[1], port: Number(found[2]), token: found[3] });
    });
  });
  const failed = exited.then(({ code }) => { throw new Error(`kdga view exited with ${code}: ${errors}`); });
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`kdga view did not start: ${errors}`)), 20000);
  });
  return Promise.race([started, failed, late]).then((address) => {
    clearTimeout(timer);
    failed.catch(() => {});
    return { child, exited, ...address, output: () => output };
  });
}

// Ctrl-C: resolves with the exit code and what it printed.
async function stopViewer(viewer) {
  const timer = setTimeout(() => viewer.child.kill('SIGKILL'), 15000);
  viewer.child.kill('SIGINT');
  const { code, signal } = await viewer.exited;
  clearTimeout(timer);
  return { code, signal, output: viewer.output() };
}

function get(port, path, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.get({ host: '127.0.0.1', port, path, headers, agent: false }, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body }));
    });
    request.on('error', reject);
  });
}

// A WebSocket handshake; resolves with the status and, on 101, the open socket.
function upgrade(port, path, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request({
      host: '127.0.0.1', port, path, agent: false,
      headers: {
        Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
        'Sec-WebSocket-Key': crypto.randomBytes(16).toString('base64'), ...headers,
      },
    });
    request.on('upgrade', (response, socket) => resolve({ status: 101, socket }));
    request.on('response', (response) => { response.resume(); resolve({ status: response.statusCode }); });
    // A refused handshake may end the connection without any answer.
    request.on('error', (error) => (error.code === 'ECONNRESET' ? resolve({ status: 0 }) : reject(error)));
    request.end();
  });
}

// One masked client text frame, as a browser sends it.
function textFrame(text) {
  const payload = Buffer.from(text);
  const mask = crypto.randomBytes(4);
  let header;
  if (payload.length < 126) {
    header = Buffer.from([0x81, 0x80 | payload.length]);
  } else if (payload.length < 65536) {
    header = Buffer.alloc(4);
    header[0] = 0x81; header[1] = 0x80 | 126; header.writeUInt16BE(payload.length, 2);
  } else {
    header = Buffer.alloc(10);
    header[0] = 0x81; header[1] = 0x80 | 127; header.writeBigUInt64BE(BigInt(payload.length), 2);
  }
  const masked = Buffer.from(payload.map((byte, k) => byte ^ mask[k % 4]));
  return Buffer.concat([header, mask, masked]);
}

module.exports = { startViewer, stopViewer, get, upgrade, textFrame };
