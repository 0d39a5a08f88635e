// Takes a picture of one screen of a page that show-screen-log --html wrote: the screen with
// its caption, as headless Chromium draws it, without blinking.
//   node scripts/screen-picture.mjs PAGE SCREEN OUT.png
import { pathToFileURL } from 'node:url';
import { resolve } from 'node:path';
import { startBrowser } from '../tests/web/harness.mjs';

const [pagePath, screen, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: screen-picture.mjs PAGE SCREEN OUT.png');
  process.exit(2);
}
const chromium = await startBrowser();
try {
  const page = await chromium.browser.newPage();
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await page.goto(`${pathToFileURL(resolve(pagePath))}#${Number(screen)}`, { waitUntil: 'load' });
  const shown = await page.$(`#screen-${Number(screen)}`);
  if (!shown || await shown.evaluate((section) => section.hidden)) {
    throw new Error(`the page has no screen ${screen}`);
  }
  await shown.screenshot({ path: out });
} finally {
  await chromium.close();
}
