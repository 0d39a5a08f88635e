// The welcome screen as the page draws it: its text for screen readers is the native run's
// screen, and a screenshot shows the PC's colours at known cells. The screenshot is kept in
// the build folder (the README's picture is one of these).
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { browserTest, decodePng, nativeRun, nextKeyWait } from './harness.mjs';

// Cells of the welcome screen: [row, column, attribute the native run gives it, its
// foreground and background colours].
const CELLS = [
  [0, 16, 0x0f, '#ffffff', '#000000'],   // the title, bright white
  [4, 0, 0x07, '#aaaaaa', '#000000'],    // "This program ...", light grey
  [20, 0, 0x0f, '#ffffff', '#000000'],   // "Press any key ..."
  [12, 79, 0x07, null, '#000000'],       // a blank cell
];

// The colour a cell shows most after its background: its glyph's.
function cellColours(png, box, row, column, cellWidth, cellHeight) {
  const x0 = Math.round(box.x) + column * cellWidth;
  const y0 = Math.round(box.y) + row * cellHeight;
  const background = png.at(x0, y0);
  const counts = new Map();
  for (let y = y0; y < y0 + cellHeight; ++y) {
    for (let x = x0; x < x0 + cellWidth; ++x) {
      const colour = png.at(x, y);
      if (colour !== background) counts.set(colour, (counts.get(colour) || 0) + 1);
    }
  }
  const foreground = [...counts].sort((a, b) => b[1] - a[1])[0];
  return { background, foreground: foreground ? foreground[0] : null };
}

await browserTest('welcome screen', async ({ site, browser }) => {
  const native = JSON.parse(nativeRun(' <Enter><Enter>YNN<Enter>  ').log.split('\n')[0]);
  const page = await browser.newPage();
  await page.goto(site.url, { waitUntil: 'load' });
  await nextKeyWait(page, 0);

  const text = await page.$eval('#screen-text', (pre) => pre.textContent);
  assert.equal(text, native.rows.map((row) => row.trimEnd()).join('\n'));

  const canvas = await page.$('#screen');
  const box = await canvas.boundingBox();
  const size = await page.$eval('#screen', (c) => [c.width / 80, c.height / 25]);
  const shot = await page.screenshot({ type: 'png' });
  writeFileSync(join(process.env.DISKMILL_BINARY_DIR || '.', 'web-welcome-screen.png'), shot);
  const png = decodePng(shot);
  for (const [row, column, attribute, foreground, background] of CELLS) {
    assert.equal(parseInt(native.attrs[row].substr(column * 2, 2), 16), attribute,
      `native attribute at ${row},${column}`);
    const seen = cellColours(png, box, row, column, size[0], size[1]);
    assert.deepEqual(seen, { foreground, background }, `colours at ${row},${column}`);
  }
});
