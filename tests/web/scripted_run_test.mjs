// ?keys= runs the dialogue unattended: the page's screen log is the native run's, byte for
// byte, and so is the copy it offers. A run started again without reloading gives the same.
import assert from 'node:assert/strict';
import { browserTest, nativeRun } from './harness.mjs';

// Explicit configuration with the entry editor, as in the README's DOSBox example.
const KEYS = ' <Enter><Enter>YY Y13A0P8<Enter>Y20Y35D1S3e0<Enter>Y12<Enter>NN<Enter>  ';

async function finishedRun(page, count) {
  await page.waitForFunction(
    (n) => document.body.dataset.runCount === String(n) && document.body.dataset.run === 'ended',
    { timeout: 20000 }, count);
  return page.evaluate(() => ({
    log: document.getElementById('screen-log').textContent,
    code: document.body.dataset.exitCode,
    downloads: [...document.querySelectorAll('#downloads a')].map((a) => a.download),
  }));
}

await browserTest('scripted run', async ({ site, browser }) => {
  const native = nativeRun(KEYS);
  const page = await browser.newPage();
  await page.goto(`${site.url}?sample&keys=${encodeURIComponent(KEYS)}`, { waitUntil: 'load' });

  const first = await finishedRun(page, 1);
  assert.equal(first.code, '0');
  assert.equal(first.log, native.log);
  assert.deepEqual(first.downloads, ['DISKMILL.COM']);
  const copy = await page.evaluate(() => window.diskmillPage.lastWritten('/run/drives/C/DISKMILL.COM'));
  assert.ok(Buffer.from(copy).equals(native.copy), 'the copy differs from the native run\'s');

  await page.click('#restart');
  const again = await finishedRun(page, 2);
  assert.deepEqual(again, first);
});
