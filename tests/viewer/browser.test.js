// kdga view in headless chromium on the simulated camera: picture, feature editors, parts.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const { startViewer, stopViewer } = require('./viewer.js');

let viewer;
let browser;
let page;
let profile;

async function launch() {
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kdga-viewer-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`, '--window-size=1400,900'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: process.env.KDGA_CHROMIUM, headless: false, args,
                            defaultViewport: { width: 1400, height: 900 } });
}

async function openPage(url) {
  const opened = await browser.newPage();
  await opened.goto(url);
  await opened.waitForFunction(() => document.querySelector('.feature[data-name="Width"] .editor *'));
  await opened.select('#visibility', '2');
  return opened;
}

// Sets a feature through its editor, as a user's change does.
async function setFeature(name, value, target = page) {
  await target.evaluate((name, value) => {
    const editor = document.querySelector(`.feature[data-name="${name}"] .editor input, .feature[data-name="${name}"] .editor select`);
    if (editor.type === 'checkbox') editor.checked = value === 'true';
    else editor.value = value;
    editor.dispatchEvent(new Event('change'));
  }, name, value);
}

function valueOf(name, module = 'remote') {
  return page.evaluate((name, module) => (state.values[module][name] || {}).value, name, module);
}

async function waitForValue(name, expected, module = 'remote') {
  await page.waitForFunction((name, expected, module) =>
    String((state.values[module][name] || {}).value) === expected, { timeout: 10000 }, name, expected, module);
}

async function waitForPicture(predicate, ...args) {
  await page.waitForFunction(predicate, { timeout: 10000 }, ...args);
}

async function start() {
  await page.click('#start');
  await page.waitForFunction(() => state.acquiring);
}

async function stop() {
  await page.click('#stop');
  await page.waitForFunction(() => !state.acquiring);
}

before(async () => {
  viewer = await startViewer();
  browser = await launch();
  page = await openPage(viewer.url);
  // A steady rate keeps the simulated camera from taking a whole core.
  await setFeature('AcquisitionFrameRate', '60');
  await waitForValue('AcquisitionFrameRate', '60');
});

after(async () => {
  if (browser) await browser.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
  const stopped = await stopViewer(viewer);
  assert.equal(stopped.code, 0, stopped.output);
  assert.match(stopped.output, /kdga view: stopped/);
});

// Every pixel of the frame the first view shows, against the simulated pattern
// (g = x + y + frame ID; the first 8 bytes carry the frame ID itself).
function patternErrors() {
  return page.evaluate(() => {
    const view = state.views[0];
    const { width, height } = view.canvas;
    const pixels = view.context.getImageData(0, 0, width, height).data;
    const frame = view.header.frame;
    let total = 0, worst = 0;
    for (let y = 0; y < height; ++y) {
      for (let x = y === 0 ? 8 : 0; x < width; ++x) {
        const error = Math.abs(pixels[4 * (y * width + x)] - ((x + y + frame) & 0xff));
        total += error;
        worst = Math.max(worst, error);
      }
    }
    return { mean: total / (width * height - 8), worst, frame, encoding: view.header.encoding };
  });
}

test('the picture updates, exactly in lossless mode and close as JPEG; the cursor shows the frame\'s value', async () => {
  await start();
  await waitForPicture(() => state.views.length === 1 && state.views[0].header && state.views[0].header.width === 640);
  const first = await page.evaluate(() => state.views[0].header.frame);
  await waitForPicture((first) => state.views[0].header.frame > first + 5, first);

  const jpeg = await patternErrors();
  assert.equal(jpeg.encoding, 'jpeg');
  // The ramp wraps from 255 to 0 along diagonals, a hard edge for JPEG (quality 90): a mean
  // error well under one grey level (about 0.3 measured), a few levels at worst near the edges.
  assert.ok(jpeg.mean < 1, `JPEG mean error ${jpeg.mean}`);
  assert.ok(jpeg.worst <= 48, `JPEG worst error ${jpeg.worst}`);

  await page.click('#lossless');
  await waitForPicture(() => state.views[0].header.encoding === 'gray');
  const exact = await patternErrors();
  assert.equal(exact.worst, 0, `lossless differs by ${exact.worst} in frame ${exact.frame}`);

  await stop();
  const box = await page.evaluate(() => {
    const rect = state.views[0].canvas.getBoundingClientRect();
    return { left: rect.left, top: rect.top, scale: rect.width / state.views[0].canvas.width,
             frame: state.views[0].header.frame };
  });
  // The page reports the pixel the pointer is over (whole CSS pixels may round it by one).
  for (const [x, y] of [[100, 50], [333, 277]]) {
    await page.mouse.move(box.left + (x + 0.5) * box.scale, box.top + (y + 0.5) * box.scale);
    await page.waitForFunction((x, y) => {
      const found = /^(\d+), (\d+): /.exec(document.querySelector('#under').textContent);
      return found && Math.abs(found[1] - x) <= 1 && Math.abs(found[2] - y) <= 1;
    }, { timeout: 5000 }, x, y);
    const under = await page.$eval('#under', (element) => [element.textContent, element.dataset.value]);
    const [, shownX, shownY] = /^(\d+), (\d+): /.exec(under[0]).map(Number);
    assert.equal(Number(under[1]), (shownX + shownY + box.frame) & 0xff, under[0]);
  }
  await page.click('#lossless');
});

test('features: Width, an enumeration, a command, a refused value and a read-only feature', async () => {
  await setFeature('Width', '320');
  await waitForValue('Width', '320');
  await waitForValue('PayloadSize', String(320 * 480));
  const payloadText = await page.$eval('.feature[data-name="PayloadSize"] .editor', (editor) => editor.textContent);
  assert.match(payloadText, /153600/);
  await start();
  await waitForPicture(() => state.views[0].header.width === 320 && state.views[0].canvas.width === 320);
  await stop();

  await setFeature('PixelFormat', 'Mono16');
  await waitForValue('PixelFormat', 'Mono16');
  const entries = await page.$$eval('.feature[data-name="PixelFormat"] option', (options) => options.map((o) => o.value));
  assert.deepEqual(entries, await page.evaluate(() => state.values.remote.PixelFormat.entries));
  await start();
  await waitForPicture(() => state.views[0].header.format === 'Mono16');
  await stop();
  await setFeature('PixelFormat', 'Mono8');
  await waitForValue('PixelFormat', 'Mono8');

  // A command: one software trigger, one frame.
  await setFeature('TriggerMode', 'On');
  await waitForValue('TriggerMode', 'On');
  await start();
  await page.waitForFunction(() => document.querySelector('.feature[data-name="TriggerSoftware"] button:not([disabled])'));
  const before = await page.evaluate(() => state.views[0].header.frame);
  await page.click('.feature[data-name="TriggerSoftware"] button');
  await waitForPicture((before) => state.views[0].header.frame > before, before);
  await stop();
  await setFeature('TriggerMode', 'Off');
  await waitForValue('TriggerMode', 'Off');

  await setFeature('Width', '100000');
  await page.waitForFunction(() => document.querySelector('.feature[data-name="Width"] .reason').textContent !== '');
  const reason = await page.$eval('.feature[data-name="Width"] .reason', (element) => element.textContent);
  assert.match(reason, /100000|range|maximum|Max/i, reason);
  assert.equal(await valueOf('Width'), 320);

  const vendor = await page.$('.feature[data-name="DeviceVendorName"] .editor input, .feature[data-name="DeviceVendorName"] .editor select');
  assert.equal(vendor, null);
  assert.match(await page.$eval('.feature[data-name="DeviceVendorName"] .editor', (e) => e.textContent), /KdSim/);

  // A string editor keeps within the feature's length, counted in bytes: 17 characters of two.
  const userID = await valueOf('DeviceUserID');
  await setFeature('DeviceUserID', '\u00e9'.repeat(17));
  assert.match(await page.$eval('.feature[data-name="DeviceUserID"] .reason', (e) => e.textContent), /32 bytes/);
  assert.equal(await valueOf('DeviceUserID'), userID);

  await setFeature('Width', '640');
  await waitForValue('Width', '640');
});

test('multi-part frames show one view per part; chunk values match the frame shown', async () => {
  await setFeature('ChunkModeActive', 'true');
  await waitForValue('ChunkModeActive', 'true');
  await start();
  await waitForPicture(() => document.querySelector('#chunks tr[data-chunk="ChunkFrameID"]'));
  const chunk = await page.evaluate(() => ({
    shown: state.views[0].header.frame,
    chunk: Number(document.querySelector('#chunks tr[data-chunk="ChunkFrameID"] td:last-child').textContent),
  }));
  assert.equal(chunk.chunk, chunk.shown);
  await stop();

  await setFeature('ComponentSelector', 'Range');
  await waitForValue('ComponentSelector', 'Range');
  await setFeature('ComponentEnable', 'true');
  await waitForValue('ComponentEnable', 'true');
  await start();
  await waitForPicture(() => state.views.length === 2 && state.views[1].header && state.views[1].header.format === 'Coord3D_C16');
  const formats = await page.evaluate(() => state.views.map((view) => view.header.format));
  assert.deepEqual(formats, ['Mono8', 'Coord3D_C16']);
  await page.screenshot({ path: process.env.KDGA_VIEWER_SCREENSHOT });
  await stop();
  await setFeature('ComponentEnable', 'false');
  await waitForValue('ComponentEnable', 'false');
});

test('settings are saved for download and a picked file is loaded with its report', async () => {
  await page.evaluate(() => {
    // The download itself goes to the browser; the test keeps what it was given.
    window.savedSettings = null;
    const original = handlers.settings;
    handlers.settings = (message) => { window.savedSettings = message; original(message); };
  });
  await page.click('#save');
  await page.waitForFunction(() => window.savedSettings);
  const saved = await page.evaluate(() => window.savedSettings);
  assert.match(saved.content, /^Width\t640$/m);
  assert.match(await page.$eval('#settingsResult', (e) => e.textContent), /^saved \d+ settings, 0 not saved/);

  const file = path.join(profile, 'camera.txt');
  fs.writeFileSync(file, 'Width\t400\nNoSuchFeature\t1\n');
  const input = await page.$('#load');
  await input.uploadFile(file);
  await page.waitForFunction(() => /applied/.test(document.querySelector('#settingsResult').textContent));
  assert.match(await page.$eval('#settingsResult', (e) => e.textContent), /applied 1 settings, 1 not applied/);
  assert.match(await page.$eval('#settingsResult', (e) => e.title), /unknown: line 2: NoSuchFeature/);
  await waitForValue('Width', '400');
  await setFeature('Width', '640');
  await waitForValue('Width', '640');
});

test('a read-only viewer refuses writes and shows no editors', async () => {
  const readOnly = await startViewer(['--read-only']);
  try {
    const other = await browser.newPage();
    await other.goto(readOnly.url);
    await other.waitForFunction(() => document.querySelector('.feature[data-name="Width"] .editor span'));
    assert.equal(await other.$('.feature[data-name="Width"] .editor input'), null);
    await other.evaluate(() => send('set', 'remote', 'Width', '320'));
    await other.waitForFunction(() => /read-only/.test(document.querySelector('.feature[data-name="Width"] .reason').textContent));
    await other.close();
  } finally {
    const stopped = await stopViewer(readOnly);
    assert.equal(stopped.code, 0);
  }
});
