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
  ticket: 0,      // the latest run or choice: an answer to an older one is dropped
  studyTicket: 0, // the latest study, likewise
  focusProgram: false,  // a person chose the program: its heading takes the focus
  opener: null,   // the picture's button that opened the viewer, for the focus back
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
                   quoted: was ? was.quoted : false, study: studyName(kind, number, name),
                   unit: was ? was.unit : '', settled_unit: was ? was.settled_unit : '', read_as: was ? was.read_as : null });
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
  const layout = layoutItem(record.kind, item.item) || { meaning: '', unit: '', units: [] };
  const id = 'field-' + item.study;
  const input = element('input', { id, value: item.text, 'data-item': item.name, 'data-record': record.record,
                                   'data-number': String(record.number), spellcheck: 'false',
                                   'aria-describedby': id + '-meaning ' + id + '-error' });
  if (!item.quoted) input.setAttribute('inputmode', 'decimal');
  input.addEventListener('input', () => {
    item.text = input.value;
    showFieldError(input, null);
    showHash(false);
  });
  input.addEventListener('change', () => {
    if (takeUnit(item)) input.value = item.text;
    if (followCount(item.name, input.value)) {
      renderFields();
      $(id).focus();
      settleUnits();
    } else if (layout.settles || item.unit) {
      settleUnits();
    }
  });
  // The unit in the meaning where no chooser beside the field shows it.
  const chooser = layout.units && layout.units.length && !item.quoted;
  const meaning = layout.meaning + (layout.unit && !chooser ? ' (' + layout.unit + ')' : '') + (item.quoted ? ', a text' : '');
  const field = element('div', { class: 'field' }, element('label', { for: id, text: item.name }), input);
  if (chooser) {
    field.classList.add('with-unit');
    field.append(unitChooser(item, layout, id));
  }
  field.append(element('small', { id: id + '-meaning', text: meaning }),
               element('small', { id: id + '-error', class: 'field-error', hidden: '' }));
  return field;
}

// The unit beside a field: the units of the item's kind that people use,
// the server's table of them. The first is the unit the data settle for
// the item, which sends the number alone (what a data file without units
// says); another sends the number with that unit's text, and the server
// converts it as it converts a data file's (the page converts nothing).
function unitChooser(item, layout, id) {
  const select = element('select', { id: id + '-unit', class: 'unit', 'aria-label': 'unit of ' + item.study,
                                     'aria-describedby': id + '-meaning' });
  fillChooser(select, item, layout);
  select.addEventListener('change', () => {
    item.unit = select.value;
    showFieldError($(id), null);
    showHash(false);
    settleUnits();
  });
  return select;
}

function fillChooser(select, item, layout) {
  const settled = item.settled_unit || layout.unit;
  const units = layout.units.filter((u) => u !== settled);
  // A unit the data gave that the table does not list stays what it is.
  if (item.unit && item.unit !== settled && !units.includes(item.unit)) units.push(item.unit);
  select.replaceChildren(element('option', { value: '', text: settled }),
                         ...units.map((u) => element('option', { value: u, text: u })));
  select.value = item.unit && item.unit !== settled ? item.unit : '';
}

// A number and the unit written after it ("900 L/s", "1e-6 m^2/s"); the
// unit is what follows the number, from a character that cannot continue
// a number: "9 81" is two numbers, not a number and a unit, and "1E-6"
// a number with its exponent.
function numberAndUnit(text) {
  if (numberOf(text) !== null) return null;  // "1E-6", "20!": a number alone
  const found = /^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eEdD][+-]?\d+)?[!#]?)\s*([^\d\s.,+-][^,]*?)\s*$/.exec(text);
  return found ? { number: found[1], unit: found[2] } : null;
}

// A unit typed into a field with a chooser beside it moves to the chooser;
// whether it did.
function takeUnit(item) {
  const layout = layoutItem(state.records.find((r) => r.items.includes(item)).kind, item.item);
  const split = !item.quoted && layout && layout.units && layout.units.length ? numberAndUnit(item.text) : null;
  if (!split) return false;
  item.text = split.number;
  item.unit = split.unit;
  const select = $('field-' + item.study + '-unit');
  if (select) fillChooser(select, item, layout);
  return true;
}

// The unit the data settle for each item, and a number given with a unit
// as the run reads it, from the server, after an item that settles them, a
// unit or the records changed: the choosers' first units, and the value a
// study of the item starts around.
async function settleUnits() {
  const program = state.program;
  const { answer } = await api('/api/data', { program: program.name, data: composeData(), source: state.source });
  if (answer.error || program !== state.program) return;
  const given = answer.records.flatMap((r) => r.items);
  const items = state.records.flatMap((r) => r.items);
  if (given.length !== items.length) return;  // the fields changed meanwhile
  items.forEach((item, k) => {
    item.settled_unit = given[k].settled_unit;
    item.read_as = given[k].read_as;
    const select = $('field-' + item.study + '-unit');
    const record = state.records.find((r) => r.items.includes(item));
    if (select) fillChooser(select, item, layoutItem(record.kind, item.item));
  });
}

// A field's error beside it (null: none), as its description too.
function showFieldError(input, message) {
  const note = $(input.id + '-error');
  if (message) input.setAttribute('aria-invalid', 'true');
  else input.removeAttribute('aria-invalid');
  if (!note) return;
  note.textContent = message || '';
  note.hidden = !message;
}

// What is wrong with a field's text, or null: one field holds one item,
// as a data file writes it between two commas.
function itemError(item) {
  const text = item.text;
  if (/[\r\n]/.test(text)) return 'one line only: a field holds one item';
  if (item.quoted) return text.includes('"') ? 'a text cannot hold the quote mark "' : null;
  const bare = text.trim();
  if (bare === '') return 'empty: a number is wanted';
  if (bare.includes('"')) return 'a number is wanted here, not a text in quotes';
  const split = numberAndUnit(bare);
  if (split && item.unit) return 'the unit is chosen beside the field: write the number alone';
  if (split) return null;  // a number and its unit: the server converts it, or says why not
  const parts = bare.split(/\s*,\s*|\s+/);
  if (parts.length > 1) {
    const decimal = /^[+-]?\d+,\d+$/.test(bare) ? '; for a decimal write a point: ' + bare.replace(',', '.') : '';
    return 'one number per field: "' + bare + '" is ' + parts.length + ' items (a comma or a space separates items)' +
           decimal;
  }
  return null;
}

// Every field's error shown at it; the first field in error, or null.
function checkFields() {
  let first = null;
  for (const record of state.records)
    for (const item of record.items) {
      const input = $('field-' + item.study);
      if (!input) continue;
      const error = itemError(item);
      showFieldError(input, error);
      if (error && !first) first = input;
    }
  const tolerance = $('tolerance');
  const bad = toleranceError(tolerance.value);
  showFieldError(tolerance, bad);
  return first || (bad ? tolerance : null);
}

// The check's tolerance as the command line's --tolerance takes it: a
// number 0 or more (a percentage).
function toleranceError(text) {
  const bare = text.trim();
  const ok = /^[+]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(bare) && Number.isFinite(Number(bare));
  return ok ? null : 'a percentage is wanted, a number 0 or more (1 for 1 %)';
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
  if (item.quoted) return '"' + item.text + '"';
  return item.unit ? item.text.trim() + ' ' + item.unit : item.text;
}

// The data as a data file: a line per record, the items past the last
// record on a line of their own.
function composeData() {
  const lines = state.records.map((record) => record.items.map(itemText).join(','));
  if (state.leftOver.length) lines.push(state.leftOver.map(itemText).join(','));
  return lines.length ? lines.join('\n') + '\n' : '';
}

// The systems the program's results can be shown in (none where no data
// settle its units), the choice kept where the new program has it.
function renderUnits(program) {
  const select = $('units');
  const kept = select.value;
  select.replaceChildren(element('option', { value: '', text: "the data's units" }),
                         ...program.result_units.map((u) => element('option', { value: u, text: u + ' units' })));
  select.value = program.result_units.includes(kept) ? kept : '';
  $('units-box').hidden = program.result_units.length === 0;
}

// The results in other units: the run and the study shown asked again.
function unitsChanged() {
  showHash(true);
  if (!$('results').hidden) run();
  if (!$('study-output').hidden) runStudy();
}

// ---- The page's address: the program and its data --------------------------------

function showHash(push) {
  if (!state.program) return;
  const params = new URLSearchParams({ program: state.program.name });
  const data = composeData();
  if (data !== state.program.builtinData) params.set('data', data);
  const tolerance = $('tolerance').value.trim();
  if (tolerance !== '1') params.set('tolerance', tolerance);
  if ($('units').value) params.set('units', $('units').value);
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
  const tolerance = params.get('tolerance');
  if (tolerance !== null) $('tolerance').value = tolerance;
  const units = params.get('units');
  if (state.program && state.program.name === name && data !== null && data === composeData() &&
      (units || '') === $('units').value) return;
  await choose(name, data);
  if (units !== null) $('units').value = [...$('units').options].some((o) => o.value === units) ? units : '';
  if (data !== null || tolerance !== null || units !== null) await run();
}

// ---- Programs --------------------------------------------------------------------------

function renderPrograms() {
  const list = $('program-list');
  for (const program of state.programs) {
    const link = element('a', { href: '#program=' + encodeURIComponent(program.name), 'data-program': program.name },
                         element('b', { text: program.name }), element('span', { text: program.summary }));
    // Chosen by a person: the menu closes and the program's heading takes the focus.
    link.addEventListener('click', () => { state.focusProgram = true; });
    list.append(element('li', {}, link));
  }
}

// The program list as a menu on a narrow window.
function showMenu(open) {
  $('menu').setAttribute('aria-expanded', String(open));
  $('programs').classList.toggle('open', open);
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
  ++state.studyTicket;
  working(false);
  $('study-output').setAttribute('aria-busy', 'false');
  state.records = JSON.parse(JSON.stringify(records));
  state.leftOver = JSON.parse(JSON.stringify(leftOver));
  // A number given with its unit: the number in its field, the unit in the chooser.
  for (const record of state.records)
    for (const item of record.items) {
      item.unit = '';
      takeUnit(item);
    }
  state.source = source || 'data';
  state.rows = [];
  for (const link of document.querySelectorAll('#program-list a')) {
    if (link.dataset.program === name) link.setAttribute('aria-current', 'page');
    else link.removeAttribute('aria-current');
  }
  $('menu').textContent = 'Programs: ' + program.name;
  showMenu(false);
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
  renderUnits(program);
  if (state.focusProgram) $('program-name').focus();
  state.focusProgram = false;
}

// ---- A run ---------------------------------------------------------------------------------

function download(kind, name, text, type) {
  const url = URL.createObjectURL(new Blob([text], { type }));
  state.urls[kind].push(url);
  return element('a', { href: url, download: name, id: 'download-' + kind + '-' + name.split('.').pop(),
                        text: name });
}

// The links of the exports the answer lists as downloads (its file's name,
// media type and the field that holds its text), in the server's order.
function downloads(kind, answer) {
  return answer.downloads.map((d) => download(kind, d.file, answer[d.export], d.type));
}

function freeUrls(kind) {
  for (const url of state.urls[kind]) URL.revokeObjectURL(url);
  state.urls[kind] = [];
}

function showPicture(img, svg, alt) {
  const button = img.parentElement;
  button.hidden = !svg;
  img.alt = svg ? alt : '';
  if (svg) {
    const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    img.src = url;
    return url;
  }
  img.removeAttribute('src');
  return null;
}

// The picture alone, the window's width (or its own where that is wider).
function openPicture(img, title) {
  if (!img.src) return;
  const viewer = $('viewer');
  $('viewer-title').textContent = title;
  $('viewer-picture').src = img.src;
  $('viewer-picture').alt = img.alt;
  state.opener = img.parentElement;
  viewer.showModal();
  $('viewer-close').focus();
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

const checkColumns = ['quantity', 'printed', 'accurate', 'difference', '%', 'allowed', 'status'];

function showCheck(rows) {
  const body = $('check').querySelector('tbody');
  body.replaceChildren();
  $('check').parentElement.hidden = !state.program.check;
  $('check-none').hidden = state.program.check;
  for (const row of rows) {
    const relative = row.accurate !== null && row.accurate !== 0;
    // Without an accurate answer, no difference and no bound, as in the terminal.
    const none = row.accurate === null;
    const texts = [quantityText(row), row.printed, figure.accurate(row.accurate), figure.exp(row.difference),
                   none ? '' : relative ? (100 * row.difference / Math.abs(row.accurate)).toFixed(4) : '-',
                   none ? '' : figure.exp(row.allowed), row.status];
    const cells = texts.map((text, i) => element('td', { 'data-label': checkColumns[i], text }));
    cells[6].className = 'status status-' + row.status.toLowerCase();
    body.append(element('tr', { class: 'main' }, ...cells));
    body.append(element('tr', {}, element('td', { class: 'reason', colspan: '7', text: row.reason })));
  }
  const count = (status) => rows.filter((r) => r.status === status).length;
  const off = rows.length - count('ok');
  $('check-summary').textContent = !state.program.check || rows.length === 0 ? '' :
    rows.length + (rows.length === 1 ? ' result' : ' results') + ' checked: ' + (off === 0 ? 'all ok' :
      count('ok') + ' ok, ' + count('COARSE') + ' COARSE, ' + count('OUTSIDE') + ' OUTSIDE');
}

// The words a picture writes (its titles, axes' labels and legend), its
// title (the top-most) first, then in its order, once each; its tick
// marks' figures left out. The SVG is read as data, never put in the page.
function svgWords(svg) {
  const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
  const words = [];
  let top = null;
  for (const text of doc.querySelectorAll('text')) {
    const line = text.textContent.replace(/\s+/g, ' ').trim();
    if (!line || /^[-+\d.,eE ×^]+$/.test(line) || words.includes(line)) continue;
    const place = /translate\(\s*[-\d.]+\s*,\s*([-\d.]+)/.exec((text.closest('[transform]') || text).getAttribute('transform') || '');
    const y = place ? Number(place[1]) : Infinity;
    if (top === null || y < top.y) top = { y, at: words.length };
    words.push(line);
  }
  if (top) words.unshift(...words.splice(top.at, 1));
  return words;
}

// What the run's picture shows, in words, from the same run: the picture's
// own titles, labels and legend, the ranges of what the run recorded, and
// its key results.
function pictureText(answer) {
  const words = answer.picture ? svgWords(answer.picture) : [];
  const recorded = [];
  for (const series of answer.series || []) {
    if (!series.rows || series.rows.length === 0) continue;
    // The rows of each set, in one pass, sets in the order they come.
    const bySet = new Map();
    for (const r of series.rows) {
      if (!bySet.has(r.set)) bySet.set(r.set, []);
      bySet.get(r.set).push(r);
    }
    const sets = [...bySet.keys()];
    for (const set of sets) {
      const rows = bySet.get(set);
      const ranges = series.columns.map((column, c) => {
        const values = rows.map((r) => r.values[c]).filter((v) => typeof v === 'number' && Number.isFinite(v));
        if (values.length === 0) return null;
        // A loop, not Math.min(...values): a march's 100,000 values are
        // more arguments than a call may take.
        let low = values[0], high = values[0];
        for (const v of values) {
          if (v < low) low = v;
          if (v > high) high = v;
        }
        const unit = column.unit ? ' ' + column.unit : '';
        return column.name + (low === high ? ' ' + short(low) : ' from ' + short(low) + ' to ' + short(high)) + unit;
      }).filter(Boolean);
      recorded.push((sets.length > 1 || set > 0 ? 'set ' + set + ', ' : '') + series.title + ': ' + rows.length +
                    (rows.length === 1 ? ' row; ' : ' rows; ') + ranges.join(', '));
    }
  }
  const results = (answer.results || []).map((r) => (r.group > 0 ? 'set ' + r.group + ' ' : '') + r.name + ' = ' +
                                                     r.printed + (r.unit ? ' ' + r.unit : ''));
  const alt = 'The picture of ' + state.program.name + "'s run" + (words.length ? ': ' + words[0] : '') + '.';
  return { alt, words: words.slice(1), recorded, results };
}

// The picture's text as pictureText makes it, under the picture.
function showPictureText({ words, recorded, results }) {
  const list = (items) => element('ul', {}, ...items.map((line) => element('li', { text: line })));
  const box = $('picture-text');
  box.replaceChildren();
  if (words.length) box.append(element('p', { text: 'Its titles, axes and legend:' }), list(words));
  if (results.length) box.append(element('p', { text: 'The key results: ' + results.join(', ') + '.' }));
  if (recorded.length) box.append(element('p', { text: 'What the run recorded, which it draws from:' }), list(recorded));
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
  $('check-units').textContent = answer.units ? ', in ' + answer.units + ' units' : '';
  const shownText = pictureText(answer);  // the SVG read once, for its alt and its text
  const url = showPicture($('picture'), answer.picture, shownText.alt);
  if (url) state.urls.run.push(url);
  $('picture-box').hidden = !answer.picture;
  if (answer.picture) showPictureText(shownText);
  const note = answer.picture ? '' : !state.program.picture ? 'This program draws no picture.' : answer.exports_note;
  $('picture-note').hidden = !note;
  $('picture-note').textContent = note;
  const name = state.program.name;
  $('downloads').replaceChildren(download('run', name + '.dat', answer.data_file, 'text/plain'),
                                 ...downloads('run', answer));
  state.rows = state.program.check ? answer.check : answer.results.map((r) => ({ quantity: r.name, unit: '', group: r.group }));
  renderStudyResults();
}

// A run stopped by an item of its data: the fault also at that item's
// field. The data sent are the fields, a line a record, so the fault's
// "line N, item K" is record N's item K.
function showFaultAtField(fault) {
  const place = / line (\d+), item (\d+): /.exec(fault);
  const record = place && state.records[Number(place[1]) - 1];
  const item = record && record.items[Number(place[2]) - 1];
  const input = item && $('field-' + item.study);
  if (input) showFieldError(input, fault.slice(fault.indexOf(': ') + 2));
}

// The last results stay while a run works; "running" says it is under way.
function working(on) {
  $('running').hidden = !on;
  $('results').setAttribute('aria-busy', String(on));
}

async function run() {
  if (!state.program) return;
  // A unit typed after a number goes to its chooser (Enter may come
  // before the field's change).
  for (const record of state.records)
    for (const item of record.items)
      if (takeUnit(item) && $('field-' + item.study)) $('field-' + item.study).value = item.text;
  const wrong = checkFields();
  if (wrong) {
    const name = wrong.id === 'tolerance' ? "the check's tolerance" : 'field ' + wrong.id.replace(/^field-/, '');
    setStatus('status', 'not run: ' + name + ': ' + $(wrong.id + '-error').textContent, true);
    wrong.focus();
    return;
  }
  const ticket = ++state.ticket;
  const data = composeData();
  showHash(true);
  setStatus('status', 'running …');
  working(true);
  const started = performance.now();
  const body = { program: state.program.name, check: true, source: state.source, tolerance: $('tolerance').value.trim() };
  if ($('units').value) body.units = $('units').value;
  if (data !== state.program.builtinData || state.leftOver.length) body.data = data;
  const { answer } = await api('/api/run', body);
  if (ticket !== state.ticket) return;
  working(false);
  if (answer.error) {
    if (answer.error.includes('"tolerance"')) showFieldError($('tolerance'), answer.error.replace(/^.*?: the field "tolerance": /, ''));
    setStatus('status', answer.error, true);
    return;
  }
  showRun(answer);
  if (answer.status !== 0) showFaultAtField(answer.fault);
  const ms = Math.round(performance.now() - started);
  const shown = ['the report', state.program.check ? 'the check' : null, answer.picture ? 'the picture' : null].filter(Boolean);
  const units = answer.units ? ' (' + shown.slice(1).join(' and ') + ' in ' + answer.units + ' units)' : '';
  setStatus('status', answer.status === 0 ? 'ran in ' + ms + ' ms: ' + shown.join(', ') + ' below' + (shown.length > 1 ? units : '') :
            'stopped: ' + answer.fault,
            answer.status !== 0);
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

// Values around an item's own: eleven from half of it to one and a half
// (`span` 0.5), or over the span given.
function defaultRange(text, list, span = 0.5) {
  const v = numberOf(text);
  if (v === null) return '"' + text + '"';  // a text: itself, for a list of texts (SI,US)
  if (v === 0) return list ? '0,0.5,1' : '0:1:0.1';
  if (list) return [v / 2, v, 1.5 * v].map(short).join(',');
  const step = Math.abs(v) * span / 5;
  return short(v - 5 * step) + ':' + short(v + 5 * step) + ':' + short(step);
}

// The item each program's study varies first: one whose change shows in
// the results (a discharge, a head, a level), not a constant of nature or
// a count; with the span of its values where half to one and a half of
// its own would leave the ground the method covers (a gate that opens, a
// surge that forms, the elevations of an area table). A program not named
// here: its first number that counts nothing.
const firstStudy = {
  critbisect: ['Q'], wsprofile: ['Q[1]'], trapjump: ['Q'], pumpjunction: ['A0'], parallelpipes: ['QQ'],
  junctionreservoirs: ['Z[1]'], minorlosses: ['HF'], homologous: ['HH'], reservoirdrain: ['Y'], slotoutflow: ['HO'],
  reservoirempty: ['H', 0.25], sleeveloss: ['RPM'], gatemoment: ['W', 0.1], dropletforce: ['TH'],
  regulafalsi: ['Q2', 0.25], newtonroot: ['A0'], parabolicarea: ['Z', 0.002],
};

function defaultStudyItem() {
  const items = studyItems();
  const named = items.find((it) => it.study === (firstStudy[state.program.name] || [])[0]);
  if (named) return named;
  const counts = state.program.layout.map((layout) => layout.count).filter(Boolean);
  return items.find((it) => !it.quoted && numberOf(it.text) && !counts.includes(it.name)) || items[0];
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
    const label = item.study + ' = ' + item.text + (item.unit ? ' ' + item.unit : '') + (layout && layout.meaning ? ' (' + layout.meaning + ')' : '');
    first.append(element('option', { value: item.study, text: label }));
    second.append(element('option', { value: item.study, text: label }));
  }
  if ([...first.options].some((o) => o.value === keep[0])) first.value = keep[0];
  else if (first.options.length) first.value = defaultStudyItem().study;
  if ([...second.options].some((o) => o.value === keep[1])) second.value = keep[1];
  $('study').hidden = first.options.length === 0;
  if (!$('study-range').value || keep[0] !== first.value) fillRange(false);
  if (keep[1] !== second.value) fillRange(true);
}

function fillRange(secondItem) {
  const select = secondItem ? $('study-item2') : $('study-item');
  const item = studyItems().find((it) => it.study === select.value);
  const [name, span] = firstStudy[state.program.name] || [];
  // Around the item's value as the run reads it: a number given with a
  // unit, converted by the server into the unit the study's values are in.
  const value = item && item.unit && item.read_as ? item.read_as : item && item.text;
  $(secondItem ? 'study-range2' : 'study-range').value =
    item ? defaultRange(value, secondItem, !secondItem && item.study === name && span ? span : 0.5) : '';
  showStudyUnit(secondItem);
}

// The unit a study's values are read in: the one the data settle for the
// item, whatever unit its field is given in.
function showStudyUnit(secondItem) {
  const item = studyItems().find((it) => it.study === $(secondItem ? 'study-item2' : 'study-item').value);
  const record = item && state.records.find((r) => r.items.includes(item));
  const layout = record && layoutItem(record.kind, item.item);
  const unit = layout && layout.quantity && !item.quoted ? item.settled_unit : '';
  $(secondItem ? 'study-range2-help' : 'study-range-help').textContent =
    (secondItem ? 'V1,V2,... or FROM:TO:STEP' : 'FROM:TO:STEP or V1,V2,...') + (unit ? ' in ' + unit : '');
}

function renderStudyResults() {
  const box = $('study-results');
  box.replaceChildren(element('legend', { text: 'results to show: those ticked alone; none ticked: every result that changes' }));
  state.rows.forEach((row, i) => {
    const tick = element('input', { type: 'checkbox', value: String(i + 1) });
    box.append(element('label', {}, tick, ' [' + (i + 1) + '] ' + quantityText(row)));
  });
  box.hidden = state.rows.length === 0;
}

// A study's values in error, at their field: the first item's or the second's.
function studyError(message) {
  const second = $('study-item2').value;
  const inSecond = second && message.includes('"' + second + '=');
  const input = $(inSecond ? 'study-range2' : 'study-range');
  showFieldError(input, message.replace(/^[^:]*: the study's values: /, ''));
  return input;
}

async function runStudy() {
  for (const id of ['study-range', 'study-range2']) showFieldError($(id), null);
  const empty = [['study-item', 'study-range'], ['study-item2', 'study-range2']]
    .find(([item, range]) => $(item).value && $(range).value.trim() === '');
  const tolerance = toleranceError($('tolerance').value);
  showFieldError($('tolerance'), tolerance);
  if (empty || tolerance) {
    const input = empty ? $(empty[1]) : $('tolerance');
    if (empty) showFieldError(input, 'empty: the values are wanted, FROM:TO:STEP or V1,V2,...');
    setStatus('study-status', 'not run: ' + $(input.id + '-error').textContent, true);
    input.focus();
    return;
  }
  const ticket = ++state.studyTicket;
  const vary = [$('study-item').value + '=' + $('study-range').value.trim()];
  if ($('study-item2').value) vary.push($('study-item2').value + '=' + $('study-range2').value.trim());
  const boxes = [...$('study-results').querySelectorAll('input')];
  const kept = boxes.filter((b) => b.checked).map((b) => Number(b.value));
  // The downloads come in the same answer (the picture is made for the view).
  const body = { program: state.program.name, data: composeData(), source: state.source, vary,
                 tolerance: $('tolerance').value.trim(), exports: ['csv', 'json'] };
  if ($('units').value) body.units = $('units').value;
  if (kept.length > 0) body.results = kept;
  setStatus('study-status', 'running the study …');
  $('study-output').setAttribute('aria-busy', 'true');
  const started = performance.now();
  const { answer } = await api('/api/study', body);
  if (ticket !== state.studyTicket) return;
  $('study-output').setAttribute('aria-busy', 'false');
  if (answer.error) {
    if (answer.error.includes(": the study's values: ")) studyError(answer.error);
    setStatus('study-status', answer.error, true);
    return;
  }
  freeUrls('study');
  // Before any run, the study's own quantities are the boxes to tick.
  if (state.rows.length === 0 && answer.quantities.length) {
    state.rows = answer.quantities;
    renderStudyResults();
  }
  $('study-output').hidden = false;
  // The command line's notes (results left out, values stored alike) on lines of their own.
  $('study-summary').textContent = [answer.summary + (answer.stopped ? '; ' + answer.stopped : ''),
    ...answer.notes.map((n) => 'note: ' + n)].join('\n');
  $('study-table').textContent = answer.table;
  const items = answer.vary.map((v) => v.split('=')[0]).join(' and ');
  const title = answer.picture ? svgWords(answer.picture)[0] : '';
  const alt = 'The picture of the study' + (title ? ': ' + title : '') + '; the results of the table below against ' +
              items + ', ' + answer.runs + ' runs';
  const url = showPicture($('study-picture'), answer.picture, alt);
  if (url) state.urls.study.push(url);
  $('study-picture-text').textContent = answer.picture ? alt + '; the table holds the same figures. ' +
    'A click on it, or Enter, opens it alone at full size.' : answer.picture_note;
  $('study-downloads').replaceChildren(...downloads('study', answer));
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
  // Enter in any field of the data, or the Run button, runs.
  $('data-form').addEventListener('submit', (e) => {
    e.preventDefault();
    run();
  });
  $('tolerance').addEventListener('input', () => showFieldError($('tolerance'), null));
  $('units').addEventListener('change', unitsChanged);
  $('builtin').addEventListener('click', async () => {
    await choose(state.program.name, null);
    showHash(true);
  });
  $('upload').addEventListener('change', (e) => {
    if (e.target.files.length) upload(e.target.files[0]);
    e.target.value = '';
  });
  $('menu').addEventListener('click', () => showMenu($('menu').getAttribute('aria-expanded') !== 'true'));
  $('picture-open').addEventListener('click', () => openPicture($('picture'), 'The picture of the run of ' + state.program.name));
  $('study-picture-open').addEventListener('click', () => openPicture($('study-picture'), 'The picture of the study of ' + state.program.name));
  $('viewer-close').addEventListener('click', () => $('viewer').close());
  $('viewer').addEventListener('click', (e) => { if (e.target === $('viewer')) $('viewer').close(); });
  $('viewer').addEventListener('close', () => { if (state.opener) state.opener.focus(); });
  $('study-item').addEventListener('change', () => fillRange(false));
  $('study-item2').addEventListener('change', () => fillRange(true));
  for (const id of ['study-range', 'study-range2']) $(id).addEventListener('input', () => showFieldError($(id), null));
  $('study-form').addEventListener('submit', (e) => {
    e.preventDefault();
    runStudy();
  });
  window.addEventListener('hashchange', applyHash);
  await applyHash();
}

start();
