// The page show-screen-log --html writes, in Chromium: the welcome screen of the default
// scripted run in its colours at the cells the native run gives, the cursor and a blinking
// cell, nothing outside its own style and script allowed, and the buttons and arrow keys
// stepping through the screens.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { decodePng, nativeRun, startBrowser } from './harness.mjs';

const showScreenLog = process.env.DISKMILL_SHOW_SCREEN_LOG;

// The ink of a cell: how many of its pixels are not its background, and its glyph's colour,
// the one least like the background (the others are the glyph's anti-aliased edges). Cells
// are measured from the row's box; a pixel of margin keeps the neighbours' edges out.
function cell(png, rowBox, column, part = 'whole') {
  const width = rowBox.width / 80;
  const x0 = Math.ceil(rowBox.x + column * width) + 1;
  const x1 = Math.floor(rowBox.x + (column + 1) * width) - 1;
  let y0 = Math.ceil(rowBox.y) + 1;
  let y1 = Math.floor(rowBox.y + rowBox.height) - 1;
  if (part === 'top') y1 = y0 + Math.floor((y1 - y0) / 2);
  if (part === 'bottom') y0 = y1 - 5;
  const background = png.at(x0, Math.ceil(rowBox.y) + 1);
  const counts = new Map();
  let ink = 0;
  for (let y = y0; y < y1; ++y) {
    for (let x = x0; x < x1; ++x) {
      const colour = png.at(x, y);
      if (colour === background) continue;
      ink += 1;
      counts.set(colour, (counts.get(colour) || 0) + 1);
    }
  }
  const channels = (colour) => [1, 3, 5].map((i) => parseInt(colour.substr(i, 2), 16));
  const distance = (colour) => Math.max(...channels(colour).map((v, i) => Math.abs(v - channels(background)[i])));
  const [glyph] = [...counts.keys()].filter((colour) => counts.get(colour) > 1)
    .sort((a, b) => distance(b) - distance(a));
  return { background, foreground: glyph || null, ink };
}

// The strokes a horizontal line through a cell crosses, at a fraction of its height: the
// runs of pixels nearer the glyph's colour than the background's.
function strokes(png, rowBox, column, fraction, colour) {
  const width = rowBox.width / 80;
  const y = Math.round(rowBox.y + rowBox.height * fraction);
  const level = (c) => parseInt(c.substr(1, 2), 16) + parseInt(c.substr(3, 2), 16) + parseInt(c.substr(5, 2), 16);
  const half = level(colour) / 2;
  let runs = 0;
  let inside = false;
  for (let x = Math.ceil(rowBox.x + column * width); x < Math.floor(rowBox.x + (column + 1) * width); ++x) {
    const on = level(png.at(x, y)) > half;
    if (on && !inside) runs += 1;
    inside = on;
  }
  return runs;
}

async function shot(page, screen) {
  const rows = await page.$$eval(`#screen-${screen} .row`, (divs) => divs.map((div) => {
    const box = div.getBoundingClientRect();
    return { x: box.x, y: box.y, width: box.width, height: box.height };
  }));
  assert.equal(rows.length, 25);
  return { png: decodePng(await page.screenshot({ type: 'png' })), rows };
}

async function shown(page) {
  return page.evaluate(() => ({
    visible: [...document.querySelectorAll('section.screen')].filter((s) => !s.hidden).map((s) => s.id),
    position: document.getElementById('position').textContent,
    previous: document.getElementById('previous').disabled,
    next: document.getElementById('next').disabled,
  }));
}

const work = mkdtempSync(join(tmpdir(), 'diskmill-pictures-'));
const chromium = await startBrowser();
let failed = false;
try {
  const run = nativeRun(' <Enter><Enter>YNN<Enter>  ');
  const log = run.log.trimEnd().split('\n').map((line) => JSON.parse(line));
  writeFileSync(join(work, 'run.log'), run.log);
  const made = spawnSync(showScreenLog, ['--html', join(work, 'page.html'), join(work, 'run.log')]);
  assert.equal(made.status, 0, `show-screen-log --html: ${made.stderr}`);

  const page = await chromium.browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation',
      (event) => window.violations.push(event.effectiveDirective));
  });
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await page.goto(pathToFileURL(join(work, 'page.html')).href, { waitUntil: 'load' });
  await page.evaluate(() => document.fonts.ready);

  // Its own style and script run; a script added later does not.
  assert.deepEqual(await shown(page), {
    visible: ['screen-1'], position: `screen 1 of ${log.length}`, previous: true, next: false,
  });
  await page.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = 'window.injected = true;';
    document.body.append(script);
  });
  assert.deepEqual(await page.evaluate(() => [window.violations, window.injected === true]), [['script-src-elem'], false]);

  // The welcome screen: [row, column, glyph, attribute, foreground (null: no ink), background].
  const welcome = [
    [0, 15, 'D', 0x0f, '#ffffff', '#000000'],
    [0, 20, 'i', 0x0f, '#ffffff', '#000000'],
    [0, 19, 'm', 0x0f, '#ffffff', '#000000'],
    [0, 23, ' ', 0x0f, null, '#000000'],
    [4, 0, 'T', 0x07, '#aaaaaa', '#000000'],
    [20, 0, 'P', 0x0f, '#ffffff', '#000000'],
    [12, 79, ' ', 0x07, null, '#000000'],
  ];
  let { png, rows } = await shot(page, 1);
  for (const [row, column, glyph, attribute, foreground, background] of welcome) {
    assert.equal(log[0].rows[row][column], glyph, `native glyph at ${row},${column}`);
    assert.equal(parseInt(log[0].attrs[row].substr(column * 2, 2), 16), attribute, `native attribute at ${row},${column}`);
    const seen = cell(png, rows[row], column);
    assert.deepEqual({ foreground: seen.foreground, background: seen.background }, { foreground, background },
      `colours at ${row},${column}`);
  }
  // The glyphs themselves, by the strokes across the middle of their x-height.
  const across = [15, 19, 20, 23].map((column) => strokes(png, rows[0], column, 0.5, '#ffffff'));
  assert.deepEqual(across, [2, 3, 1, 0], 'the strokes of D, m, i and a space');
  // The cursor: a line at the foot of its cell, in the cell's foreground colour.
  assert.deepEqual(log[0].cursor, [22, 0]);
  assert.equal(cell(png, rows[22], 0, 'bottom').foreground, '#aaaaaa', 'the cursor line');
  assert.equal(cell(png, rows[22], 0, 'top').ink, 0, 'above the cursor line');
  assert.equal(cell(png, rows[22], 1, 'bottom').ink, 0, 'beside the cursor');

  // The button shows the next screen: its blinking full block (attribute 0x87) fills its cell.
  await page.click('#next');
  assert.deepEqual(await shown(page), {
    visible: ['screen-2'], position: `screen 2 of ${log.length}`, previous: false, next: false,
  });
  assert.equal(log[1].rows[8][0], '\u2588');
  assert.equal(log[1].attrs[8].substr(0, 2), '87');
  ({ png, rows } = await shot(page, 2));
  const block = cell(png, rows[8], 0);
  assert.deepEqual([block.background, block.ink], ['#aaaaaa', 0], 'the block fills its cell');
  assert.equal(cell(png, rows[8], 1).ink, 0, 'beside the block');
  assert.deepEqual([log[1].rows[6][0], log[1].attrs[6].substr(0, 2)], ['P', '0f']);
  assert.equal(cell(png, rows[6], 0).foreground, '#ffffff', 'the second screen\'s "Please enter"');
  const caption = await page.$eval('#screen-2 .caption', (p) => p.textContent);
  assert.match(caption, /^screen 2 of \d+: waiting for a key, the key "<Enter>"; cursor at row 8, column 0$/);

  // The arrow keys, Home and End.
  for (const [key, screen] of [['ArrowRight', 3], ['ArrowLeft', 2], ['End', log.length], ['ArrowRight', log.length],
    ['Home', 1], ['ArrowLeft', 1]]) {
    await page.keyboard.press(key);
    const now = await shown(page);
    assert.deepEqual(now.visible, [`screen-${screen}`], `after ${key}`);
  }
  assert.equal((await shown(page)).previous, true);

  // Where motion is welcome, the block blinks: its glyph is gone in the second half of the
  // blink; the cursor on it blinks on its own.
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'no-preference' }]);
  await page.click('#next');
  const phases = await page.evaluate(() => {
    const cellAt = document.querySelector('#screen-2 .k');
    const [blink] = cellAt.getAnimations();
    blink.pause();
    const colours = [0, 300].map((time) => { blink.currentTime = time; return getComputedStyle(cellAt).color; });
    const cursor = document.getAnimations().filter((a) => a.animationName === 'cursor')
      .map((a) => `${a.effect.target.closest('section').id} ${a.effect.target.className}${a.effect.pseudoElement}`);
    return { colours, cursor };
  });
  assert.deepEqual(phases, { colours: ['rgb(170, 170, 170)', 'rgba(0, 0, 0, 0)'], cursor: ['screen-2 f7 b0 k w cur::after'] });
  console.log('screen pictures: passed');
} catch (error) {
  failed = true;
  console.error(`screen pictures: FAILED\n${error.stack || error}`);
} finally {
  await chromium.close();
  rmSync(work, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
