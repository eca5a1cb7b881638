// kdga view's frame rate and delay in headless chromium on the simulated camera: frames per
// second drawn by the page, the delay from the filled buffer to the drawn picture, and the
// server's CPU time per drawn frame (the simulated camera fills its frames in the same process).
// Run: NODE_PATH=build/release/tests/viewer/node_modules node bench/viewer/frames.js
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const { startViewer, stopViewer } = require('../../tests/viewer/viewer.js');

process.env.KDGA_BINARY = process.env.KDGA_BINARY || 'build/release/tools/kdga/kdga';
process.env.KDGA_SIM_PRODUCER = process.env.KDGA_SIM_PRODUCER || 'build/release/simulator/KdSimProducer.cti';
const seconds = Number(process.env.KDGA_BENCH_SECONDS || 5);

function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime + stime, in clock ticks
}

// The page's clock against the monotonic clock the simulated camera stamps its buffers with.
function monotonicMinusWall() {
  return Number(process.hrtime.bigint() / 1000n) / 1000 - Date.now();
}

async function measure(page, pid, width, height, rate, lossless) {
  const set = (name, value) => page.evaluate((name, value) => send('set', 'remote', name, value), name, value);
  await set('Width', String(width));
  await set('Height', String(height));
  await set('AcquisitionFrameRate', String(rate));
  await page.evaluate((lossless) => { $('lossless').checked = lossless; sendView(); }, lossless);
  await page.waitForFunction((w, h) => state.values.remote.Width.value === w && state.values.remote.Height.value === h,
                             {}, width, height);
  await page.evaluate(() => send('start'));
  await page.waitForFunction((w) => state.views[0] && state.views[0].header && state.views[0].header.width === w, {}, width);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const offset = monotonicMinusWall();
  await page.evaluate(() => {
    window.drawn = [];
    const original = window.originalDraw = window.originalDraw || window.draw;
    window.draw = async (header, bytes) => {
      await original(header, bytes);
      window.drawn.push([header.timestamp / 1e6, performance.timeOrigin + performance.now()]);
    };
  });
  const cpuBefore = cpuSeconds(pid);
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const cpuAfter = cpuSeconds(pid);
  const drawn = await page.evaluate(() => window.drawn);
  await page.evaluate(() => send('stop'));
  await page.waitForFunction(() => !state.acquiring);
  const delays = drawn.map(([stamp, shown]) => shown + offset - stamp).sort((a, b) => a - b);
  return {
    size: `${width} x ${height}`, mode: lossless ? 'lossless' : 'jpeg', camera_fps: rate,
    page_fps: +(drawn.length / seconds).toFixed(1),
    delay_ms_median: +delays[Math.floor(delays.length / 2)].toFixed(1),
    delay_ms_p95: +delays[Math.floor(delays.length * 0.95)].toFixed(1),
    server_cpu_ms_per_frame: +((cpuAfter - cpuBefore) * 1000 / drawn.length).toFixed(2),
  };
}

(async () => {
  const viewer = await startViewer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kdga-viewer-bench-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.KDGA_CHROMIUM || '/usr/bin/chromium',
                                           headless: false, args, defaultViewport: { width: 1400, height: 900 } });
  try {
    const page = await browser.newPage();
    await page.goto(viewer.url);
    await page.waitForFunction(() => state.values.remote && state.values.remote.Width);
    const results = [];
    for (const [width, height, rate] of [[640, 480, 120], [1920, 1080, 60]]) {
      for (const lossless of [false, true]) results.push(await measure(page, viewer.child.pid, width, height, rate, lossless));
    }
    console.table(results);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    await stopViewer(viewer);
  }
})();
