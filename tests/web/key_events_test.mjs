// Keys typed in the page are the keystrokes of the same keys in a key script: each case types
// real key events and runs the native command with the script, and the two runs must end
// alike (exit code, bells, last screen).
import assert from 'node:assert/strict';
import { browserTest, nativeRun, nextKeyWait, sampleImage } from './harness.mjs';

const CASES = [
  {
    name: 'Ctrl-C at a typed answer is Ctrl-Break',
    keys: [' ', 'Enter', 'Enter', 'y', 'n', 'n', 'x', ['Control', 'c']],
    script: ' <Enter><Enter>ynnx<Break>',
  },
  {
    name: 'function, Alt and cursor keys at a question that takes letters',
    keys: [' ', 'Enter', 'Enter', 'F1', ['Alt', 'x'], 'ArrowLeft', 'PageDown', 'F12', 'y', 'n', 'n',
      'Enter', ' ', ' '],
    script: ' <Enter><Enter><F1><Alt-X><Left><PgDn><F12>ynn<Enter>  ',
  },
  {
    name: 'Escape at the welcome screen',
    keys: ['Escape'],
    script: '<Esc>',
  },
];

async function press(page, key) {
  if (Array.isArray(key)) {
    const [modifier, letter] = key;
    await page.keyboard.down(modifier);
    await page.keyboard.press(letter);
    await page.keyboard.up(modifier);
  } else {
    await page.keyboard.press(key === ' ' ? 'Space' : key);
  }
}

await browserTest('key events', async ({ site, browser }) => {
  const page = await browser.newPage();
  await page.goto(site.url, { waitUntil: 'load' });
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
  const input = await page.$('#a-file');
  await input.uploadFile(sampleImage());
  for (const [index, { name, keys, script }] of CASES.entries()) {
    const native = nativeRun(script).log.trim().split('\n').map((line) => JSON.parse(line)).pop();
    if (index > 0) await page.click('#restart');
    await page.waitForFunction((n) => document.body.dataset.runCount === String(n), {}, index + 2);
    await page.focus('#screen');
    let waits = 0;
    for (const key of keys) {
      waits = await nextKeyWait(page, waits);
      await press(page, key);
    }
    await page.waitForFunction(() => document.body.dataset.run === 'ended', { timeout: 20000 });
    const seen = await page.evaluate(() => ({
      code: Number(document.body.dataset.exitCode),
      beeps: Number(document.body.dataset.beeps),
      screen: window.diskmillPage.screenText(),
    }));
    assert.deepEqual(seen, {
      code: native.code,
      beeps: native.beeps,
      screen: native.rows.map((row) => row.trimEnd()).join('\n'),
    }, name);
  }
});
