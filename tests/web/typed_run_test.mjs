// A whole run typed with real key events: the page is given DISKMILL.COM, takes the default
// answers (with a typing slip erased at the directory question), and offers the configured
// copy for download, which must be the native scripted run's copy byte for byte. From the
// end of loading to the end of the run the page makes no network request, and it reports no
// error (a refusal of its Content-Security-Policy among them).
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { browserTest, nativeRun, nextKeyWait, sampleImage } from './harness.mjs';

// Each key as the page's keyboard presses it, and as a key script writes it.
const KEYS = [
  [' ', ' '], ['Enter', '<Enter>'], ['Enter', '<Enter>'], ['y', 'y'], ['n', 'n'], ['n', 'n'],
  ['x', 'x'], ['Backspace', '<BS>'], ['Enter', '<Enter>'], [' ', ' '], [' ', ' '],
];

async function downloaded(folder) {
  for (let tries = 0; tries < 200; ++tries) {
    const done = readdirSync(folder).filter((name) => !name.endsWith('.crdownload'));
    if (done.length) return join(folder, done[0]);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('the download did not arrive');
}

await browserTest('typed run', async ({ site, browser }) => {
  const native = nativeRun(KEYS.map(([, script]) => script).join(''));
  const downloads = mkdtempSync(join(tmpdir(), 'diskmill-downloads-'));
  try {
    const page = await browser.newPage();
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
    let loaded = false;
    const afterLoad = [];
    page.on('request', (request) => {
      if (loaded && !/^(blob|data):/.test(request.url())) afterLoad.push(request.url());
    });
    await page.goto(site.url, { waitUntil: 'load' });
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    loaded = true;

    const input = await page.$('#a-file');
    await input.uploadFile(sampleImage());
    await page.waitForFunction(() => document.body.dataset.runCount === '2');
    await page.focus('#screen');
    let waits = 0;
    for (const [key] of KEYS) {
      waits = await nextKeyWait(page, waits);
      await page.keyboard.press(key === ' ' ? 'Space' : key);
    }
    await page.waitForFunction(() => document.body.dataset.run === 'ended', { timeout: 20000 });
    assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '0');

    const links = await page.$$eval('#downloads li', (items) => items.map((item) => item.textContent));
    assert.deepEqual(links, [`Download DISKMILL.COM (C:\\DISKMILL.COM, ${native.copy.length} bytes)`]);
    await page.click('#downloads a');
    const copy = readFileSync(await downloaded(downloads));
    assert.ok(copy.equals(native.copy), 'the downloaded copy differs from the native run\'s');
    assert.ok(!copy.equals(readFileSync(sampleImage())), 'the copy was not configured');
    assert.deepEqual(afterLoad, [], 'requests after the page had loaded');
    assert.deepEqual(errors, [], 'errors in the page');
  } finally {
    rmSync(downloads, { recursive: true, force: true });
  }
});
