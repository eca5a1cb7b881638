'use strict';
// kdga view's page: one WebSocket to the viewer; text messages are JSON, binary ones pictures.

const token = new URLSearchParams(location.search).get('token') || '';
const $ = (id) => document.getElementById(id);
const levels = { beginner: 0, expert: 1, guru: 2, invisible: 3 };
const maxSettingsBytes = 1024 * 1024;

const state = {
  socket: null,
  readOnly: false,
  module: 'remote',
  trees: {},           // module -> nodes
  values: {},          // module -> name -> value object
  reasons: {},         // "module/name" -> the library's reason for a refused write
  rows: new Map(),     // "module/name" -> row element
  views: [],           // one per part: { box, canvas, context, label, problem, header }
  zoom: 0, panX: 0, panY: 0,
  drawing: Promise.resolve(),
  pixelPending: false, pixelWanted: null,
  acquiring: false,
};

function element(tag, attributes = {}, ...children) {
  const made = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (key === 'text') made.textContent = value;
    else if (key.startsWith('on')) made.addEventListener(key.slice(2), value);
    else if (value !== undefined && value !== null && value !== false) made.setAttribute(key, value === true ? '' : value);
  }
  for (const child of children) made.append(child);
  return made;
}

function send(...fields) {
  if (state.socket && state.socket.readyState === WebSocket.OPEN) state.socket.send(fields.join('\t'));
}

// The link

function connect() {
  const socket = new WebSocket(`ws://${location.host}/ws?token=${encodeURIComponent(token)}`);
  socket.binaryType = 'arraybuffer';
  state.socket = socket;
  socket.onopen = () => { $('link').textContent = 'connected'; sendView(); send('hello'); };
  socket.onclose = () => {
    $('link').textContent = 'disconnected';
    setTimeout(connect, 1000);
  };
  socket.onmessage = (event) => {
    if (typeof event.data === 'string') onText(JSON.parse(event.data));
    else onPicture(event.data);
  };
}

function sendView() {
  const low = Number($('low').value), high = Number($('high').value);
  const manual = $('contrast').value === 'manual';
  const valid = Number.isInteger(low) && Number.isInteger(high) && low >= 0 && high <= 65535 && low < high;
  $('low').disabled = $('high').disabled = !manual;
  send('view', $('lossless').checked ? 'lossless' : 'jpeg', manual && valid ? 'manual' : 'auto',
       valid ? low : 0, valid ? high : 65535, 90);
}

const handlers = {
  hello(message) {
    state.readOnly = message.readOnly;
    $('device').textContent = `${message.device} · ${message.vendor} ${message.model}` +
      (message.readOnly ? ' · read-only' : '');
    setAcquiring(message.acquiring);
    $('modules').replaceChildren(...message.modules.map((module) =>
      element('button', { 'data-module': module, text: module, onclick: () => showModule(module) })));
    $('load').disabled = $('save').disabled = false;
    if (message.readOnly) $('load').disabled = true;
  },
  tree(message) {
    state.trees[message.module] = message.nodes;
    state.values[message.module] = state.values[message.module] || {};
    if (message.module === state.module) showModule(state.module);
  },
  values(message) {
    const store = state.values[message.module] = state.values[message.module] || {};
    for (const value of message.features) {
      store[value.name] = value;
      const row = state.rows.get(`${message.module}/${value.name}`);
      if (row) fillRow(row, message.module, value.name);
    }
  },
  result(message) {
    if (!message.name) {
      if (!message.ok) $('link').textContent = message.reason;
      return;
    }
    const key = `${message.module}/${message.name}`;
    state.reasons[key] = message.ok ? '' : message.reason;
    const row = state.rows.get(key);
    if (row) fillRow(row, message.module, message.name);
  },
  stats(message) {
    setAcquiring(message.acquiring);
    $('stats').textContent = `${message.acquiring ? message.fps.toFixed(1) + ' fps' : 'stopped'} · ` +
      `frame ${message.frameId} · ${message.complete} complete · ${message.incomplete} incomplete · ` +
      `${message.lost} lost`;
  },
  pixel(message) {
    state.pixelPending = false;
    $('under').textContent = message.value === ''
      ? `${message.x}, ${message.y}: (frame ${message.frame} no longer held)`
      : `${message.x}, ${message.y}: ${message.value}   (frame ${message.frame}, part ${message.part})`;
    $('under').dataset.value = message.value;
    if (state.pixelWanted) askPixel(state.pixelWanted);
  },
  event(message) { appendLine($('events'), `${new Date().toLocaleTimeString()}  ${message.id}  ${message.data}`, 200); },
  log(message) {
    for (const line of message.lines) appendLine($('log'), line, 500);
    if (message.dropped) appendLine($('log'), `(${message.dropped} more lines)`, 500);
  },
  settings(message) {
    $('settingsResult').textContent = message.summary + (message.reason ? `: ${message.reason}` : '');
    $('settingsResult').title = message.issues.join('\n');
    if (!message.done) return;
    const link = element('a', {
      href: URL.createObjectURL(new Blob([message.content], { type: 'text/plain' })),
      download: `${message.module}-settings.txt`,
    });
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  },
  loaded(message) {
    $('settingsResult').textContent = message.summary || message.reason;
    $('settingsResult').title = (message.issues || []).join('\n');
  },
  error(message) { appendLine($('log'), `viewer: ${message.reason}`, 500); },
};

function onText(message) {
  const handler = handlers[message.type];
  if (handler) handler(message);
}

function appendLine(list, text, keep) {
  list.append(element('li', { text }));
  while (list.children.length > keep) list.firstChild.remove();
  list.scrollTop = list.scrollHeight;
}

function setAcquiring(acquiring) {
  state.acquiring = acquiring;
  $('start').disabled = acquiring;
  $('stop').disabled = !acquiring;
}

// Pictures

function onPicture(data) {
  const length = new DataView(data).getUint32(0, true);
  const header = JSON.parse(new TextDecoder().decode(new Uint8Array(data, 4, length)));
  const bytes = new Uint8Array(data, 4 + length);
  state.drawing = state.drawing.then(() => draw(header, bytes)).catch((error) => {
    appendLine($('log'), `viewer: cannot draw a frame: ${error}`, 500);
  }).then(() => {
    if (header.part === header.parts - 1) send('ack');
  });
}

function viewOf(part, parts) {
  while (state.views.length > parts) state.views.pop().box.remove();
  while (state.views.length < parts) {
    const canvas = element('canvas', { width: 1, height: 1 });
    const view = {
      canvas, context: canvas.getContext('2d'), label: element('div', { class: 'label' }),
      problem: element('div', { class: 'problem' }), header: null, part: state.views.length,
    };
    view.box = element('div', { class: 'view', 'data-part': view.part }, canvas, view.label, view.problem);
    watchPointer(view);
    $('views').append(view.box);
    state.views.push(view);
  }
  return state.views[part];
}

async function draw(header, bytes) {
  const view = viewOf(header.part, header.parts);
  view.problem.textContent = header.error || '';
  if (header.error) {
    view.label.textContent = `part ${header.part}${header.format ? ' · ' + header.format : ''}`;
    return;
  }
  const { canvas, context } = view;
  const resized = canvas.width !== header.width || canvas.height !== header.height;
  if (resized) { canvas.width = header.width; canvas.height = header.height; }
  if (header.encoding === 'jpeg') {
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/jpeg' }));
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
  } else {
    const image = context.createImageData(header.width, header.height);
    const out = image.data;
    if (header.encoding === 'rgb') {
      for (let k = 0, j = 0; j < bytes.length; k += 4, j += 3) {
        out[k] = bytes[j]; out[k + 1] = bytes[j + 1]; out[k + 2] = bytes[j + 2]; out[k + 3] = 255;
      }
    } else {
      for (let k = 0, j = 0; j < bytes.length; k += 4, j += 1) {
        out[k] = out[k + 1] = out[k + 2] = bytes[j]; out[k + 3] = 255;
      }
    }
    context.putImageData(image, 0, 0);
  }
  view.header = header;
  canvas.dataset.frame = header.frame;
  const window = header.bits > 8 ? ` · shown ${header.low} to ${header.high}` : '';
  view.label.textContent = `part ${header.part} · ${header.format} · ${header.width} × ${header.height} · ` +
    `frame ${header.frame}${header.incomplete ? ' · incomplete' : ''}${window}`;
  if (resized || !state.zoom) fit();
  if (header.part === 0) {
    drawHistogram(header.histogram);
    showChunks(header.chunks);
  }
}

function drawHistogram(bins) {
  const canvas = $('histogram'), context = canvas.getContext('2d');
  context.clearRect(0, 0, canvas.width, canvas.height);
  const top = Math.max(1, ...bins);
  context.fillStyle = '#4fa3e0';
  bins.forEach((count, bin) => {
    const height = Math.round(count / top * canvas.height);
    context.fillRect(bin, canvas.height - height, 1, height);
  });
}

function showChunks(chunks) {
  const rows = Object.entries(chunks || {}).map(([name, value]) =>
    element('tr', { 'data-chunk': name }, element('td', { text: name }), element('td', { text: value })));
  $('chunks').replaceChildren(...rows);
}

// Zoom and pan, shared by every view

function applyTransform() {
  for (const view of state.views) {
    view.canvas.style.transform = `translate(${state.panX}px, ${state.panY}px) scale(${state.zoom})`;
  }
}

function fit() {
  const view = state.views[0];
  if (!view) return;
  const box = view.box.getBoundingClientRect();
  state.zoom = Math.min(box.width / view.canvas.width, box.height / view.canvas.height) || 1;
  state.panX = state.panY = 0;
  applyTransform();
}

function watchPointer(view) {
  let drag = null;
  view.box.addEventListener('wheel', (event) => {
    event.preventDefault();
    const box = view.box.getBoundingClientRect();
    const x = event.clientX - box.left, y = event.clientY - box.top;
    const factor = event.deltaY < 0 ? 1.25 : 0.8;
    state.panX = x - (x - state.panX) * factor;
    state.panY = y - (y - state.panY) * factor;
    state.zoom *= factor;
    applyTransform();
  }, { passive: false });
  view.box.addEventListener('dblclick', fit);
  view.box.addEventListener('mousedown', (event) => { drag = { x: event.clientX, y: event.clientY }; });
  window.addEventListener('mouseup', () => { drag = null; });
  view.box.addEventListener('mousemove', (event) => {
    if (drag) {
      state.panX += event.clientX - drag.x; state.panY += event.clientY - drag.y;
      drag = { x: event.clientX, y: event.clientY };
      applyTransform();
    }
    if (!view.header) return;
    const rect = view.canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - rect.left) / rect.width * view.canvas.width);
    const y = Math.floor((event.clientY - rect.top) / rect.height * view.canvas.height);
    if (x < 0 || y < 0 || x >= view.canvas.width || y >= view.canvas.height) return;
    askPixel({ frame: view.header.frame, part: view.part, x, y });
  });
}

// The value under the cursor comes from the frame the server holds, one question at a time.
function askPixel(wanted) {
  if (state.pixelPending) { state.pixelWanted = wanted; return; }
  state.pixelWanted = null;
  state.pixelPending = true;
  send('pixel', wanted.frame, wanted.part, wanted.x, wanted.y);
}

function snapshot() {
  for (const view of state.views) {
    if (!view.header) continue;
    view.canvas.toBlob((blob) => {
      const link = element('a', { href: URL.createObjectURL(blob), download: `frame-${view.header.frame}-part${view.part}.png` });
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, 'image/png');
  }
}

// Features

function showModule(module) {
  state.module = module;
  for (const button of $('modules').children) button.classList.toggle('active', button.dataset.module === module);
  state.rows.clear();
  const level = Number($('visibility').value);
  const search = $('search').value.trim().toLowerCase();
  const nodes = renderNodes(module, state.trees[module] || [], level, search);
  $('tree').replaceChildren(...(nodes.length ? nodes : [element('p', { class: 'readonly', text: 'no features' })]));
}

function renderNodes(module, nodes, level, search) {
  const made = [];
  for (const node of nodes) {
    if ((levels[node.visibility] ?? 3) > level) continue;
    const title = node.toolTip || node.description || '';
    if (node.kind === 'category') {
      const children = renderNodes(module, node.children || [], level, search);
      if (!children.length) continue;
      made.push(element('details', { class: 'category', open: true, title },
        element('summary', { text: node.display || node.name }), element('div', {}, ...children)));
      continue;
    }
    const matches = !search || node.name.toLowerCase().includes(search) ||
      (node.display || '').toLowerCase().includes(search);
    if (!matches) continue;
    const row = element('div', { class: 'feature', 'data-name': node.name, 'data-kind': node.kind, title },
      element('span', { class: 'name', text: node.display || node.name }),
      element('span', { class: 'editor' }), element('span', { class: 'reason' }));
    state.rows.set(`${module}/${node.name}`, row);
    fillRow(row, module, node.name);
    made.push(row);
  }
  return made;
}

function valueText(value) {
  if (value.value === null || value.value === undefined) return value.error || '';
  return String(value.value);
}

// The editor of one feature, as the feature's kind and its rules say.
function editorFor(module, name, kind, value) {
  const set = (text) => send('set', module, name, text);
  const writable = value.access === 'RW' || value.access === 'WO';
  if (kind === 'command') {
    return element('button', { text: 'Execute', disabled: state.readOnly || !writable, onclick: () => send('exec', module, name) });
  }
  if (value.unavailable) return element('span', { class: 'readonly', text: value.unavailable });
  if (!writable || state.readOnly) {
    return element('span', { class: 'readonly value', text: valueText(value) + (value.unit ? ` ${value.unit}` : ''), title: 'read-only' });
  }
  const onEnter = (event) => { if (event.key === 'Enter') event.target.blur(); };
  switch (kind) {
    case 'integer':
      return element('input', {
        type: 'number', value: valueText(value), min: value.min, max: value.max, step: value.inc > 1 ? value.inc : 1,
        onchange: (event) => set(event.target.value), onkeydown: onEnter,
      });
    case 'float':
      return element('input', {
        type: 'number', value: valueText(value), min: value.min, max: value.max, step: 'any',
        onchange: (event) => set(event.target.value), onkeydown: onEnter,
      });
    case 'boolean': {
      const box = element('input', { type: 'checkbox', onchange: (event) => set(event.target.checked ? 'true' : 'false') });
      box.checked = value.value === true;
      return box;
    }
    case 'enumeration': {
      const entries = value.entries || [];
      const select = element('select', { onchange: (event) => set(event.target.value) },
        ...entries.map((entry) => element('option', { value: entry, text: entry })));
      select.value = value.value;
      return select;
    }
    default: {
      // The length limit counts the bytes of the text's UTF-8 form, as the device stores it.
      const limit = value.maxLength > 0 ? value.maxLength : 0;
      const tooLong = `longer than the feature's ${limit} bytes`;
      return element('input', {
        type: 'text', value: valueText(value), title: limit ? `at most ${limit} bytes` : '',
        onchange: (event) => {
          if (limit && new TextEncoder().encode(event.target.value).length > limit) {
            state.reasons[`${module}/${name}`] = tooLong;
            event.target.closest('.feature').querySelector('.reason').textContent = tooLong;
            return;
          }
          set(event.target.value);
        },
        onkeydown: onEnter,
      });
    }
  }
}

function fillRow(row, module, name) {
  const value = (state.values[module] || {})[name];
  const editorBox = row.querySelector('.editor');
  row.querySelector('.reason').textContent = state.reasons[`${module}/${name}`] || '';
  if (!value) return;
  // A value the user is typing is not overwritten under their hands.
  if (editorBox.contains(document.activeElement) && document.activeElement.tagName === 'INPUT' &&
      document.activeElement.type !== 'checkbox') return;
  row.classList.toggle('unavailable', (Boolean(value.unavailable) && row.dataset.kind !== 'command') || value.access === 'NA');
  const editor = editorFor(module, name, row.dataset.kind, value);
  const unit = value.unit && editor.tagName !== 'SPAN' ? element('span', { class: 'unit', text: value.unit }) : '';
  editorBox.replaceChildren(editor, unit);
}

// Settings files

function loadSettings(file) {
  if (!file) return;
  if (file.size > maxSettingsBytes) {
    $('settingsResult').textContent = 'the file is larger than 1 MiB';
    return;
  }
  file.text().then((text) => send('load', state.module, text));
  $('load').value = '';
}

$('start').onclick = () => send('start');
$('stop').onclick = () => send('stop');
$('snapshot').onclick = snapshot;
$('lossless').onchange = $('contrast').onchange = $('low').onchange = $('high').onchange = sendView;
$('search').oninput = $('visibility').onchange = () => showModule(state.module);
$('save').onclick = () => send('save', state.module);
$('load').onchange = (event) => loadSettings(event.target.files[0]);
window.addEventListener('resize', fit);
connect();
