// The page: the programs, the chosen one's data as labelled fields, its run
// (report, messages, check, picture, downloads) and its study. Everything
// the server sends is put in as text (textContent) or, a picture, as an
// image from a blob: nothing it sends becomes markup or script.
'use strict';

const state = {
  programs: [],
  limits: null,   // what the server takes: {body, report, rows, runs, queue, wait_s, study_s}
  program: null,  // the chosen program, as /api/programs describes it
  records: [],    // its data: [{kind, record, number, items: [{name, item, index, text, quoted, study}]}]
  leftOver: [],   // items past the layout's last record, kept as they are
  source: 'data', // the data's name in messages
  rows: [],       // the last run's check rows (or its results), for the study's choice
  urls: { run: [], study: [] },  // blob URLs of the downloads, freed when replaced
  ticket: 0,      // the latest request: an answer to an older one is dropped
};

const $ = (id) => document.getElementById(id);

function element(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes || {})) {
    if (key === 'class') node.className = value;
    else if (key === 'text') node.textContent = value;
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

async function api(path, body) {
  const options = body === undefined ? {} : {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  };
  let response;
  try {
    response = await fetch(path, options);
  } catch (e) {
    return { status: 0, answer: { error: 'the server cannot be reached: is hydraulics serve still running?' } };
  }
  let answer;
  try {
    answer = await response.json();
  } catch (e) {
    answer = { error: 'the server answered ' + response.status + ' without JSON' };
  }
  return { status: response.status, answer };
}

function setStatus(id, text, isError) {
  const node = $(id);
  node.textContent = text;
  node.classList.toggle('error', Boolean(isError));
}

// ---- The data as fields ----------------------------------------------------------

function layoutItem(kind, name) {
  return state.program.layout[kind].items.find((item) => item.name === name);
}

function studyName(kind, number, name) {
  return state.program.layout[kind].repeat === 'once' ? name : name + '[' + number + ']';
}

// A new record of `kind`, its items copied from the last one of its kind
// (empty where there is none).
function newRecord(kind) {
  const layout = state.program.layout[kind];
  const same = state.records.filter((r) => r.kind === kind);
  const last = same[same.length - 1];
  const number = last ? last.number + 1 : layout.first;
  const items = [];
  for (const item of layout.items) {
    for (let i = 1; i <= item.count; i++) {
      const name = item.count > 1 ? item.name + '(' + i + ')' : item.name;
      const was = last && last.items.find((it) => it.name === name);
      items.push({ name, item: item.name, index: item.count > 1 ? i : 0, text: was ? was.text : '',
                   quoted: was ? was.quoted : false, study: studyName(kind, number, name) });
    }
  }
  return { kind, record: layout.record, number, items };
}

function renumber(kind) {
  let number = state.program.layout[kind].first;
  for (const record of state.records.filter((r) => r.kind === kind)) {
    record.number = number++;
    for (const item of record.items) item.study = studyName(kind, record.number, item.name);
  }
}

// The count item of a counted record follows the records there are.
function setCount(kind) {
  const layout = state.program.layout[kind];
  if (layout.repeat !== 'counted') return;
  const n = state.records.filter((r) => r.kind === kind).length - layout.extra;
  for (const record of state.records)
    for (const item of record.items)
      if (item.name === layout.count && record.kind < kind) item.text = String(n);
}

function addRecord(kind) {
  const record = newRecord(kind);
  let at = state.records.length;
  for (let i = state.records.length - 1; i >= 0; i--) {
    if (state.records[i].kind <= kind) { at = i + 1; break; }
    at = i;
  }
  state.records.splice(at, 0, record);
  setCount(kind);
  renderFields();
}

function removeRecord(record) {
  state.records.splice(state.records.indexOf(record), 1);
  renumber(record.kind);
  setCount(record.kind);
  renderFields();
}

// A count typed in its field: the records it counts follow it (at most 100).
function followCount(name, text) {
  const kinds = state.program.layout
    .map((layout, kind) => ({ layout, kind }))
    .filter(({ layout }) => layout.repeat === 'counted' && layout.count === name);
  const n = numberOf(text);
  if (kinds.length === 0 || n === null) return false;
  for (const { layout, kind } of kinds) {
    const wanted = Math.round(n) + layout.extra;
    if (wanted < 0 || wanted > 100) return false;
    // Records are added or taken away one at a time, at most 100 of them,
    // to the count wanted.
    for (let have = state.records.filter((r) => r.kind === kind).length; have !== wanted;
         have += have < wanted ? 1 : -1) {
      if (have < wanted) {
        const record = newRecord(kind);
        const same = state.records.filter((r) => r.kind === kind);
        const after = same.length ? state.records.indexOf(same[same.length - 1]) + 1 : state.records.length;
        state.records.splice(after, 0, record);
      } else {
        const same = state.records.filter((r) => r.kind === kind);
        state.records.splice(state.records.indexOf(same[same.length - 1]), 1);
      }
    }
  }
  return true;
}

function fieldFor(record, item) {
  const layout = layoutItem(record.kind, item.item) || { meaning: '', unit: '' };
  const id = 'field-' + item.study;
  const input = element('input', { id, value: item.text, 'data-item': item.name, 'data-record': record.record,
                                   'data-number': String(record.number), spellcheck: 'false' });
  input.addEventListener('input', () => {
    item.text = input.value;
    showHash(false);
  });
  input.addEventListener('change', () => {
    if (followCount(item.name, input.value)) {
      renderFields();
      $(id).focus();
    }
  });
  const meaning = layout.meaning + (layout.unit ? ' (' + layout.unit + ')' : '') + (item.quoted ? ', a text' : '');
  return element('div', { class: 'field' }, element('label', { for: id, text: item.name }), input,
                 element('small', { text: meaning }));
}

function renderFields() {
  const form = $('fields');
  form.replaceChildren();
  const layouts = state.program.layout;
  if (layouts.length === 0) form.append(element('p', { class: 'note', text: 'This program reads no data.' }));
  layouts.forEach((layout, kind) => {
    const box = element('div', { class: 'kind' });
    const repeats = layout.repeat !== 'once';
    for (const record of state.records.filter((r) => r.kind === kind)) {
      const title = layout.record ? layout.record + (repeats ? ' ' + record.number : '') : 'data';
      const legend = element('legend', { text: title + ' ' });
      if (repeats) {
        const remove = element('button', { type: 'button', class: 'small', text: 'remove',
                                           title: 'remove ' + title });
        remove.addEventListener('click', () => removeRecord(record));
        legend.append(remove);
      }
      const set = element('fieldset', { class: 'record' }, legend);
      for (const item of record.items) set.append(fieldFor(record, item));
      box.append(set);
    }
    if (repeats) {
      const add = element('button', { type: 'button', id: 'add-' + kind, text: 'add a ' + layout.record });
      add.addEventListener('click', () => addRecord(kind));
      box.append(add);
    }
    form.append(box);
  });
  renderStudyItems();
}

function itemText(item) {
  return item.quoted ? '"' + item.text + '"' : item.text;
}

// The data as a data file: a line per record, the items past the last
// record on a line of their own.
function composeData() {
  const lines = state.records.map((record) => record.items.map(itemText).join(','));
  if (state.leftOver.length) lines.push(state.leftOver.map(itemText).join(','));
  return lines.length ? lines.join('\n') + '\n' : '';
}

// ---- The page's address: the program and its data --------------------------------

function showHash(push) {
  if (!state.program) return;
  const params = new URLSearchParams({ program: state.program.name });
  const data = composeData();
  if (data !== state.program.builtinData) params.set('data', data);
  const hash = '#' + params.toString();
  if (hash === location.hash) return;
  if (push) history.pushState(null, '', hash);
  else history.replaceState(null, '', hash);
}

async function applyHash() {
  const params = new URLSearchParams(location.hash.slice(1));
  const name = params.get('program');
  if (!name || !state.programs.some((p) => p.name === name)) {
    if (!state.program) await choose(state.programs[0].name, null);
    return;
  }
  const data = params.get('data');
  if (state.program && state.program.name === name && data !== null && data === composeData()) return;
  await choose(name, data);
  if (data !== null) await run();
}

// ---- Programs --------------------------------------------------------------------------

function renderPrograms() {
  const list = $('program-list');
  for (const program of state.programs) {
    const link = element('a', { href: '#program=' + encodeURIComponent(program.name), 'data-program': program.name,
                                title: program.name + ': ' + program.summary },
                         element('b', { text: program.name }), element('span', { text: program.summary }));
    list.append(element('li', {}, link));
  }
}

// Chooses a program, on its built-in data or on `data` (a data file's text).
async function choose(name, data, source) {
  const program = state.programs.find((p) => p.name === name);
  const ticket = ++state.ticket;
  let records = program.records, leftOver = program.left_over, note = null;
  if (data !== null && data !== undefined) {
    const { answer } = await api('/api/data', { program: name, data, source: source || 'data' });
    if (ticket !== state.ticket) return;
    if (answer.error) {
      setStatus('status', answer.error, true);
      return;
    }
    records = answer.records;
    leftOver = answer.left_over;
    note = answer.bad_line;
    if (leftOver.length)
      note = (note ? note + '; ' : '') + leftOver.length + ' item' + (leftOver.length === 1 ? '' : 's') +
             ' past the last record, kept as given: ' + leftOver.map(itemText).join(',');
  }
  state.program = program;
  state.records = JSON.parse(JSON.stringify(records));
  state.leftOver = JSON.parse(JSON.stringify(leftOver));
  state.source = source || 'data';
  state.rows = [];
  for (const link of document.querySelectorAll('#program-list a'))
    link.setAttribute('aria-current', String(link.dataset.program === name));
  $('program').hidden = false;
  $('program-name').textContent = program.name;
  $('program-summary').textContent = program.summary[0].toUpperCase() + program.summary.slice(1) + '.';
  $('data-note').hidden = !note;
  $('data-note').textContent = note || '';
  $('results').hidden = true;
  $('study-output').hidden = true;
  setStatus('status', '');
  setStatus('study-status', '');
  $('study-range').value = $('study-range2').value = '';  // new data: ranges around its values
  $('study-item').value = $('study-item2').value = '';
  renderFields();
  renderStudyResults();
}

// ---- A run ---------------------------------------------------------------------------------

function download(kind, name, text, type) {
  const url = URL.createObjectURL(new Blob([text], { type }));
  state.urls[kind].push(url);
  return element('a', { href: url, download: name, id: 'download-' + kind + '-' + name.split('.').pop(),
                        text: name });
}

function freeUrls(kind) {
  for (const url of state.urls[kind]) URL.revokeObjectURL(url);
  state.urls[kind] = [];
}

function showPicture(img, svg) {
  img.hidden = !svg;
  if (svg) {
    const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    img.src = url;
    return url;
  }
  img.removeAttribute('src');
  return null;
}

// Figures as the terminal's check table writes them: nine significant
// digits, and two decimals with an exponent of at least two digits.
const figure = {
  accurate: (x) => (x === null ? 'none' : String(Number(x.toPrecision(9)))),
  exp: (x) => (x === null ? '' : x.toExponential(2).replace(/e([+-])(\d)$/, (all, sign, digit) => 'e' + sign + '0' + digit)),
};

function quantityText(row) {
  return (row.group > 0 ? 'set ' + row.group + ': ' : '') + row.quantity + (row.unit ? ' (' + row.unit + ')' : '');
}

function showCheck(rows) {
  const body = $('check').querySelector('tbody');
  body.replaceChildren();
  $('check').hidden = !state.program.check;
  $('check-none').hidden = state.program.check;
  for (const row of rows) {
    const relative = row.accurate !== null && row.accurate !== 0;
    const status = element('td', { class: 'status status-' + row.status.toLowerCase(), text: row.status });
    // Without an accurate answer, no difference and no bound, as in the terminal.
    const none = row.accurate === null;
    body.append(element('tr', { class: 'main' },
      element('td', { text: quantityText(row) }), element('td', { text: row.printed }),
      element('td', { text: figure.accurate(row.accurate) }), element('td', { text: figure.exp(row.difference) }),
      element('td', { text: none ? '' : relative ? (100 * row.difference / Math.abs(row.accurate)).toFixed(4) : '-' }),
      element('td', { text: none ? '' : figure.exp(row.allowed) }), status));
    body.append(element('tr', {}, element('td', { class: 'reason', colspan: '7', text: row.reason })));
  }
}

function showRun(answer) {
  freeUrls('run');
  $('results').hidden = false;
  $('report').textContent = answer.report;
  const messages = $('messages');
  messages.replaceChildren();
  for (const line of answer.stderr.split('\n').filter((l) => l !== '')) {
    const kind = line === answer.fault ? 'fault' : line.includes(': warning: ') ? 'warning' : 'note';
    messages.append(element('li', { class: kind, text: line }));
  }
  showCheck(answer.check);
  const url = showPicture($('picture'), answer.picture);
  if (url) state.urls.run.push(url);
  const note = answer.picture ? '' : !state.program.picture ? 'This program draws no picture.' : answer.exports_note;
  $('picture-note').hidden = !note;
  $('picture-note').textContent = note;
  const name = state.program.name;
  const links = [download('run', name + '.dat', answer.data_file, 'text/plain')];
  if (answer.csv !== null) links.push(download('run', name + '.csv', answer.csv, 'text/csv'));
  if (answer.json !== null) links.push(download('run', name + '.json', answer.json, 'application/json'));
  if (answer.picture) links.push(download('run', name + '.svg', answer.picture, 'image/svg+xml'));
  $('downloads').replaceChildren(...links);
  state.rows = state.program.check ? answer.check : answer.results.map((r) => ({ quantity: r.name, unit: '', group: r.group }));
  renderStudyResults();
}

async function run() {
  if (!state.program) return;
  const ticket = ++state.ticket;
  const data = composeData();
  showHash(true);
  setStatus('status', 'running ...');
  const started = performance.now();
  const body = { program: state.program.name, check: true, source: state.source };
  if (data !== state.program.builtinData || state.leftOver.length) body.data = data;
  const { answer } = await api('/api/run', body);
  if (ticket !== state.ticket) return;
  if (answer.error) {
    setStatus('status', answer.error, true);
    return;
  }
  showRun(answer);
  const ms = Math.round(performance.now() - started);
  setStatus('status', answer.status === 0 ? 'ran in ' + ms + ' ms' : 'stopped: ' + answer.fault, answer.status !== 0);
}

// ---- A study ---------------------------------------------------------------------------

// A data item's number ("20!", "1D-3", ".5"), or null for a text or an empty item.
function numberOf(text) {
  const form = String(text).trim().replace(/[!#]$/, '').replace(/[dD]/, 'E');
  const n = Number(form);
  return form !== '' && Number.isFinite(n) ? n : null;
}

function short(x) {
  return String(Number(x.toPrecision(6)));
}

// Values around an item's own: eleven from half of it to one and a half.
function defaultRange(text, list) {
  const v = numberOf(text);
  if (v === null) return '"' + text + '"';  // a text: itself, for a list of texts (SI,US)
  if (v === 0) return list ? '0,0.5,1' : '0:1:0.1';
  if (list) return [v / 2, v, 1.5 * v].map(short).join(',');
  const step = Math.abs(v) / 10;
  return short(v - 5 * step) + ':' + short(v + 5 * step) + ':' + short(step);
}

function studyItems() {
  const items = [];
  for (const record of state.records)
    for (const item of record.items)
      items.push(item);  // a number, or a text varied over texts
  return items;
}

function renderStudyItems() {
  const first = $('study-item'), second = $('study-item2');
  const keep = [first.value, second.value];
  first.replaceChildren();
  second.replaceChildren(element('option', { value: '', text: 'none' }));
  for (const item of studyItems()) {
    const layout = layoutItem(state.records.find((r) => r.items.includes(item)).kind, item.item);
    const label = item.study + ' = ' + item.text + (layout && layout.meaning ? ' (' + layout.meaning + ')' : '');
    first.append(element('option', { value: item.study, text: label }));
    second.append(element('option', { value: item.study, text: label }));
  }
  if ([...first.options].some((o) => o.value === keep[0])) first.value = keep[0];
  if ([...second.options].some((o) => o.value === keep[1])) second.value = keep[1];
  $('study').hidden = first.options.length === 0;
  if (!$('study-range').value || keep[0] !== first.value) fillRange(false);
  if (keep[1] !== second.value) fillRange(true);
}

function fillRange(secondItem) {
  const select = secondItem ? $('study-item2') : $('study-item');
  const item = studyItems().find((it) => it.study === select.value);
  $(secondItem ? 'study-range2' : 'study-range').value = item ? defaultRange(item.text, secondItem) : '';
}

function renderStudyResults() {
  const box = $('study-results');
  box.replaceChildren(element('legend', { text: 'results (from the last run)' }));
  state.rows.forEach((row, i) => {
    const tick = element('input', { type: 'checkbox', value: String(i + 1), checked: '' });
    box.append(element('label', {}, tick, ' [' + (i + 1) + '] ' + quantityText(row)));
  });
  box.hidden = state.rows.length === 0;
}

async function runStudy() {
  const ticket = ++state.ticket;
  const vary = [$('study-item').value + '=' + $('study-range').value.trim()];
  if ($('study-item2').value) vary.push($('study-item2').value + '=' + $('study-range2').value.trim());
  const boxes = [...$('study-results').querySelectorAll('input')];
  const kept = boxes.filter((b) => b.checked).map((b) => Number(b.value));
  const body = { program: state.program.name, data: composeData(), source: state.source, vary };
  if (kept.length > 0 && kept.length < boxes.length) body.results = kept;
  setStatus('study-status', 'running the study ...');
  const started = performance.now();
  const { answer } = await api('/api/study', body);
  if (ticket !== state.ticket) return;
  if (answer.error) {
    setStatus('study-status', answer.error, true);
    return;
  }
  freeUrls('study');
  $('study-output').hidden = false;
  // The command line's notes (results left out, values stored alike) on lines of their own.
  $('study-summary').textContent = [answer.summary + (answer.stopped ? '; ' + answer.stopped : ''),
    ...answer.notes.map((n) => 'note: ' + n)].join('\n');
  $('study-table').textContent = answer.table;
  const url = showPicture($('study-picture'), answer.picture);
  if (url) state.urls.study.push(url);
  const name = state.program.name + '-study';
  const links = [download('study', name + '.csv', answer.csv, 'text/csv'),
                 download('study', name + '.json', answer.json, 'application/json')];
  if (answer.picture) links.push(download('study', name + '.svg', answer.picture, 'image/svg+xml'));
  $('study-downloads').replaceChildren(...links);
  setStatus('study-status', answer.runs + ' runs in ' + Math.round(performance.now() - started) + ' ms');
}

// ---- Upload ----------------------------------------------------------------------------------

async function upload(file) {
  if (file.size > state.limits.body - 4096) {
    setStatus('status', file.name + ' is larger than the ' + Math.round(state.limits.body / 1024) +
              ' KiB the server takes', true);
    return;
  }
  const text = await file.text();
  // The file's name labels its messages: plain characters alone.
  const name = file.name.replace(/[^ -~]/g, '?').slice(0, 80) || 'data';
  await choose(state.program.name, text, name);
  showHash(true);
  setStatus('status', 'the fields hold ' + file.name);
}

// ---- Start -------------------------------------------------------------------------------------

async function start() {
  const { answer } = await api('/api/programs');
  if (answer.error || !answer.programs) {
    document.body.append(element('p', { class: 'error', text: answer.error || 'no programs' }));
    return;
  }
  state.programs = answer.programs;
  state.limits = answer.limits;
  for (const program of state.programs) {
    // The built-in data as the page writes it: a link to them needs no data.
    state.program = program;
    state.records = program.records;
    state.leftOver = program.left_over;
    program.builtinData = composeData();
  }
  state.program = null;
  renderPrograms();
  $('run').addEventListener('click', run);
  $('builtin').addEventListener('click', async () => {
    await choose(state.program.name, null);
    showHash(true);
  });
  $('upload').addEventListener('change', (e) => {
    if (e.target.files.length) upload(e.target.files[0]);
    e.target.value = '';
  });
  $('fields').addEventListener('submit', (e) => {
    e.preventDefault();
    run();
  });
  $('study-item').addEventListener('change', () => fillRange(false));
  $('study-item2').addEventListener('change', () => fillRange(true));
  $('study-run').addEventListener('click', runStudy);
  $('study-form').addEventListener('submit', (e) => {
    e.preventDefault();
    runStudy();
  });
  window.addEventListener('hashchange', applyHash);
  await applyHash();
}

start();
