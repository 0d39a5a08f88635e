// The page around the WebAssembly: the choice of machine and drives, a run of the program
// with the keys typed (or a key script from ?keys=), and the files the run wrote, offered for
// download. Everything stays in the page: the drives are folders in memory.
import { TextScreen } from './screen.js';
import { keyLabel } from './keys.js';

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);
const scriptKeys = params.get('keys') || '';

// What the user chose; each run starts from these files.
const choice = {
  machine: 'at',
  machineFile: null,                  // { name, bytes }
  drives: { A: { file: null, image: null }, C: { file: null, image: null } },
};

// Timings the benchmark and the tests read.
const timings = { firstFrame: null, runs: [] };
window.diskmillPage = {
  timings,
  choice,
  screenText: () => screen.text(),
  // The bytes of a file of the drives as the last run left it, as an array.
  lastWritten: (path) => Array.from(module.FS.readFile(path)),
};

let module = null;
let screen = null;
let glyphIndex = null;                // character to code page 437 byte
const keyQueue = [];
let pendingWake = null;               // resumes the WebAssembly waiting for an event
let pendingTimer = null;
let stopAsked = false;
let running = null;                   // the promise of the run under way
let keyWaits = 0;                     // of this run
let beeps = 0;                        // of this run
let runCount = 0;
let generation = 0;                   // of the latest start asked for
let audio = null;

function wake() {
  if (!pendingWake) return;
  const resume = pendingWake;
  pendingWake = null;
  clearTimeout(pendingTimer);
  resume();
}

function setState(state) {
  document.body.dataset.run = state;
}

// ---- the hooks the WebAssembly calls (see web/src/page_bridge.cpp)
const hooks = {
  showScreen(cells, row, column, waiting) {
    screen.show(cells, row, column);
    if (timings.firstFrame === null) {
      requestAnimationFrame(() => { timings.firstFrame = performance.now(); });
    }
    if (waiting) {
      $('screen-text').textContent = screen.text();
      keyWaits += 1;
      document.body.dataset.keyWaits = String(keyWaits);
      setState('waiting');
    } else {
      setState('running');
    }
  },
  takeKey() {
    return keyQueue.length ? keyQueue.shift() : null;
  },
  stopRequested() {
    return stopAsked;
  },
  waitForEvent(milliseconds, resume) {
    pendingWake = resume;
    if (keyQueue.length || stopAsked) {
      wake();
    } else if (milliseconds >= 0) {
      pendingTimer = setTimeout(wake, milliseconds);
    }
  },
  ringBell() {
    beeps += 1;
    document.body.dataset.beeps = String(beeps);
    const frame = $('pc');
    frame.classList.remove('bell');
    void frame.offsetWidth;
    frame.classList.add('bell');
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 896;
      gain.gain.value = 0.05;
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.12);
    } catch {
      // No sound here: the frame's flash shows the bell.
    }
  },
};

// ---- the in-memory drives
const FS = () => module.FS;

function removeTree(path) {
  const fs = FS();
  let info;
  try { info = fs.lstat(path); } catch { return; }
  if (fs.isDir(info.mode)) {
    for (const name of fs.readdir(path)) {
      if (name !== '.' && name !== '..') removeTree(`${path}/${name}`);
    }
    fs.rmdir(path);
  } else {
    fs.unlink(path);
  }
}

function filesUnder(path, found = new Map()) {
  const fs = FS();
  for (const name of fs.readdir(path)) {
    if (name === '.' || name === '..') continue;
    const full = `${path}/${name}`;
    const info = fs.lstat(full);
    if (fs.isDir(info.mode)) filesUnder(full, found);
    else if (fs.isFile(info.mode)) found.set(full, fs.readFile(full));
  }
  return found;
}

// Lays out /run as page_machine.h describes it: a folder for A: and C:, the images given,
// the machine file.
function prepareDrives() {
  const fs = FS();
  fs.chdir('/');
  removeTree('/run');
  for (const folder of ['/run', '/run/drives', '/run/images', '/run/machine']) fs.mkdir(folder);
  for (const [letter, drive] of Object.entries(choice.drives)) {
    if (!drive.image || drive.file) fs.mkdir(`/run/drives/${letter}`);
    if (drive.file) fs.writeFile(`/run/drives/${letter}/DISKMILL.COM`, drive.file.bytes);
    if (drive.image) fs.writeFile(`/run/images/${letter}`, drive.image.bytes);
  }
  if (choice.machineFile) {
    fs.writeFile(`/run/machine/${choice.machineFile.name}`, choice.machineFile.bytes);
    return `/run/machine/${choice.machineFile.name}`;
  }
  return '';
}

function sameBytes(a, b) {
  if (!a || a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// What the run wrote: every file of the drives and images that is new or changed.
function offerDownloads(before) {
  const list = $('downloads');
  for (const link of list.querySelectorAll('a')) URL.revokeObjectURL(link.href);
  list.replaceChildren();
  const after = new Map([...filesUnder('/run/drives'), ...filesUnder('/run/images')]);
  for (const [path, bytes] of after) {
    if (sameBytes(before.get(path), bytes)) continue;
    const parts = path.split('/');
    let label;
    let name;
    if (parts[2] === 'images') {
      const letter = parts[3];
      name = choice.drives[letter]?.image?.name || `drive-${letter}.img`;
      label = `the changed disk image of ${letter}:`;
    } else {
      name = parts[parts.length - 1];
      label = `${parts[3]}:\\${parts.slice(4).join('\\')}`;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    link.textContent = `Download ${name}`;
    const item = document.createElement('li');
    item.append(link, ` (${label}, ${bytes.length} bytes)`);
    list.append(item);
  }
  if (!list.children.length) {
    const item = document.createElement('li');
    item.textContent = 'The run wrote no file.';
    list.append(item);
  }
}

// ---- runs
async function stopRun() {
  if (!running) return;
  stopAsked = true;
  wake();
  await running;
}

function describeExit(code, message) {
  const why = {
    0: 'The run ended.',
    1: 'The run ended with code 1 (stopped, Ctrl-Break, or a source that cannot be installed).',
    2: 'The run did not start:',
    3: 'The key script ended while the program waited for a key.',
  }[code] || `The run ended with code ${code}.`;
  return message ? `${why} ${message}` : why;
}

async function startRun() {
  const mine = ++generation;
  await stopRun();
  // Choices made in quick succession: only the last one starts a run.
  if (mine !== generation) return;
  stopAsked = false;
  keyQueue.length = 0;
  keyWaits = 0;
  beeps = 0;
  runCount += 1;
  Object.assign(document.body.dataset, { keyWaits: '0', beeps: '0', runCount: String(runCount) });
  delete document.body.dataset.exitCode;
  $('downloads').replaceChildren();
  const machineFile = prepareDrives();
  const before = new Map([...filesUnder('/run/drives'), ...filesUnder('/run/images')]);
  setState('running');
  $('status').textContent = scriptKeys ? 'Running the key script...' : 'Running: type on the screen.';
  $('screen').focus();
  const started = performance.now();
  const run = module.ccall('web_run', 'number', ['string', 'string', 'string'],
    [choice.machine, machineFile, scriptKeys], { async: true });
  running = run.catch((error) => {
    $('status').textContent = `The program failed in the page: ${error}. Reload the page.`;
    setState('failed');
    throw error;
  });
  const code = await running;
  const ended = performance.now();
  running = null;
  if (stopAsked) return;
  timings.runs.push({ milliseconds: ended - started, code });
  const message = module.ccall('web_message', 'string', [], []).trim();
  $('status').textContent = describeExit(code, message);
  document.body.dataset.exitCode = String(code);
  if (scriptKeys) showScreenLog(module.ccall('web_screen_log', 'string', [], []));
  if (code !== 2) offerDownloads(before);
  setState('ended');
}

// ---- the screen log of a scripted run
let logScreens = [];

function showLogScreen(index) {
  const entry = logScreens[index];
  if (!entry) return;
  const cells = new Uint8Array(80 * 25 * 2);
  entry.rows.forEach((row, r) => {
    [...row].forEach((character, c) => {
      cells[(r * 80 + c) * 2] = glyphIndex.get(character) ?? 0x20;
      cells[(r * 80 + c) * 2 + 1] = parseInt(entry.attrs[r].substr(c * 2, 2), 16);
    });
  });
  screen.show(cells, entry.cursor[0], entry.cursor[1]);
  $('screen-text').textContent = screen.text();
  $('log-position').textContent = entry.event === 'key'
    ? `Screen ${index + 1} of ${logScreens.length}: waiting, then ${entry.key}`
    : `Screen ${index + 1} of ${logScreens.length}: the end, code ${entry.code}`;
  $('log-step').value = String(index);
}

function showScreenLog(text) {
  $('screen-log').textContent = text;
  logScreens = text.split('\n').filter((line) => line).map((line) => JSON.parse(line));
  $('log-section').hidden = false;
  $('log-step').max = String(Math.max(0, logScreens.length - 1));
  showLogScreen(logScreens.length - 1);
}

// ---- choices
async function readFile(file) {
  return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
}

function describeChoice() {
  const a = choice.drives.A;
  const c = choice.drives.C;
  const file = a.file && (/^diskmill\.com$/i.test(a.file.name) ? 'DISKMILL.COM' : `${a.file.name} as DISKMILL.COM`);
  $('a-holds').textContent = [file, a.image && `the image ${a.image.name}`]
    .filter(Boolean).join(' and ') || 'an empty folder';
  $('c-holds').textContent = c.image ? `the image ${c.image.name}` : 'an empty folder';
}

// A dropped file: a .COM file is A:'s DISKMILL.COM, a .toml file the machine file, anything
// else A:'s disk image.
async function takeDropped(file) {
  const read = await readFile(file);
  if (/\.com$/i.test(file.name)) choice.drives.A.file = read;
  else if (/\.toml$/i.test(file.name)) chooseMachineFile(read);
  else choice.drives.A.image = read;
}

function chooseMachineFile(read) {
  choice.machineFile = read;
  const option = $('machine-file-option');
  option.hidden = false;
  option.textContent = `Machine file ${read.name}`;
  $('machine').value = 'file';
}

function wireChoices() {
  $('machine').addEventListener('change', () => {
    const value = $('machine').value;
    if (value === 'file') return;
    choice.machine = value;
    choice.machineFile = null;
    $('machine-file-option').hidden = true;
    startRun();
  });
  const onFile = (id, take) => {
    $(id).addEventListener('change', async () => {
      const file = $(id).files[0];
      if (!file) return;
      take(await readFile(file));
      $(id).value = '';
      describeChoice();
      startRun();
    });
  };
  onFile('machine-file', chooseMachineFile);
  onFile('a-file', (read) => { choice.drives.A.file = read; });
  onFile('a-image', (read) => { choice.drives.A.image = read; });
  onFile('c-image', (read) => { choice.drives.C.image = read; });
  $('sample').addEventListener('click', () => {
    choice.drives.A.file = { name: 'DISKMILL.COM', bytes: sample };
    describeChoice();
    startRun();
  });
  $('clear').addEventListener('click', () => {
    choice.drives.A = { file: null, image: null };
    choice.drives.C = { file: null, image: null };
    describeChoice();
    startRun();
  });
  $('restart').addEventListener('click', () => startRun());

  const drop = document.body;
  drop.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('dragging'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('dragging'));
  drop.addEventListener('drop', async (event) => {
    event.preventDefault();
    drop.classList.remove('dragging');
    for (const file of event.dataTransfer.files) await takeDropped(file);
    describeChoice();
    startRun();
  });

  $('log-step').addEventListener('input', () => showLogScreen(Number($('log-step').value)));
  $('log-previous').addEventListener('click', () => showLogScreen(Number($('log-step').value) - 1));
  $('log-next').addEventListener('click', () => showLogScreen(Number($('log-step').value) + 1));
}

function wireKeyboard() {
  const typable = (character) => glyphIndex.has(character);
  $('screen').addEventListener('keydown', (event) => {
    const label = keyLabel(event, typable);
    if (label === null) return;
    event.preventDefault();
    if (scriptKeys || !running) return;
    keyQueue.push(label);
    wake();
  });
  $('screen').addEventListener('click', () => $('screen').focus());
}

// The sample image comes with the page, so that trying it out needs no file of one's own;
// it is fetched while the page loads, like the rest of the site.
let sample = null;

async function main() {
  const sampleResponse = fetch('sample/DISKMILL.COM').then((response) => response.arrayBuffer());
  module = await createDiskmill({ page: hooks });
  sample = new Uint8Array(await sampleResponse);
  const glyphs = [...module.ccall('web_cp437_glyphs', 'string', [], [])];
  glyphIndex = new Map(glyphs.map((character, byte) => [character, byte]));
  glyphIndex.set(' ', 0x20);
  screen = new TextScreen($('screen'), glyphs);
  window.addEventListener('resize', () => screen.fit());

  const machines = JSON.parse(module.ccall('web_builtin_machines', 'string', [], []));
  const select = $('machine');
  for (const machine of machines) {
    const option = document.createElement('option');
    option.value = machine.name;
    option.textContent = `${machine.name}: ${machine.description}`;
    option.selected = machine.default;
    select.insertBefore(option, $('machine-file-option'));
    if (machine.default) choice.machine = machine.name;
  }
  wireChoices();
  wireKeyboard();
  describeChoice();
  if (params.has('sample')) {
    choice.drives.A.file = { name: 'DISKMILL.COM', bytes: sample };
    describeChoice();
  }
  document.body.dataset.ready = 'true';
  startRun();
}

main();
