// The page's speed, measured in one go on this machine's headless Chromium:
//   - from navigation to the splash's first frame on the screen (goal: within 1 s);
//   - a whole scripted run in the page (?keys=) against the same run of the native command,
//     both writing the screen log (goal: at most 10 times the native run).
// Run through bench/web_page.sh, which builds what is missing and sets the paths.
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { nativeSetup, serveSite, sourceDir, startBrowser } from '../tests/web/harness.mjs';

const LOADS = Number(process.env.LOADS || 10);
const RUNS = Number(process.env.RUNS || 20);
// The README's explicit configuration: 34 key waits, every stage of the run.
const KEYS = ' <Enter><Enter>YY Y13A0P8<Enter>Y20Y35D1S3e0<Enter>Y12<Enter>NN<Enter>  ';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

function nativeRuns() {
  const work = mkdtempSync(join(tmpdir(), 'diskmill-bench-'));
  try {
    mkdirSync(join(work, 'a'));
    copyFileSync(join(sourceDir, 'samples', 'DISKMILL.COM'), join(work, 'a', 'DISKMILL.COM'));
    const times = [];
    for (let i = 0; i < RUNS + 2; ++i) {
      rmSync(join(work, 'c'), { recursive: true, force: true });
      mkdirSync(join(work, 'c'));
      const start = process.hrtime.bigint();
      const run = spawnSync(nativeSetup, ['--drive', `A=${join(work, 'a')}`, '--drive',
        `C=${join(work, 'c')}`, '--keys', KEYS, '--screen-log', join(work, 'log.jsonl')]);
      const elapsed = Number(process.hrtime.bigint() - start) / 1e6;
      if (run.status !== 0) throw new Error(`native run ended with ${run.status}: ${run.stderr}`);
      if (i >= 2) times.push(elapsed);   // the first two warm the caches
    }
    return times;
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

const site = await serveSite();
const chromium = await startBrowser();
try {
  const firstFrames = [];
  for (let i = 0; i < LOADS; ++i) {
    const page = await chromium.browser.newPage();
    await page.goto(site.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.diskmillPage?.timings.firstFrame !== null, { timeout: 10000 });
    firstFrames.push(await page.evaluate(() => window.diskmillPage.timings.firstFrame));
    await page.close();
  }

  const page = await chromium.browser.newPage();
  await page.goto(`${site.url}?sample&keys=${encodeURIComponent(KEYS)}`, { waitUntil: 'load' });
  for (let run = 1; run <= RUNS; ++run) {
    await page.waitForFunction((n) => document.body.dataset.runCount === String(n) &&
      document.body.dataset.run === 'ended', { timeout: 20000 }, run);
    if (run < RUNS) await page.click('#restart');
  }
  const runs = await page.evaluate(() => window.diskmillPage.timings.runs);
  if (runs.some((r) => r.code !== 0)) throw new Error('a scripted run in the page did not end with 0');
  const pageTimes = runs.map((r) => r.milliseconds);
  const nativeTimes = nativeRuns();

  const frame = median(firstFrames);
  const inPage = median(pageTimes.slice(1));
  const native = median(nativeTimes);
  console.log(`navigation to the splash's first frame: median ${ms(frame)} of ${LOADS} loads ` +
    `(min ${ms(Math.min(...firstFrames))}, max ${ms(Math.max(...firstFrames))}); ` +
    `${(frame / 1000).toFixed(2)} of the 1 s goal`);
  console.log(`scripted run in the page: first ${ms(pageTimes[0])}, median of the next ${RUNS - 1} ${ms(inPage)}`);
  console.log(`scripted run of the native command (a whole process): median of ${RUNS} ${ms(native)}`);
  console.log(`page / native: ${(inPage / native).toFixed(2)} (first run in the page: ` +
    `${(pageTimes[0] / native).toFixed(2)}); goal: at most 10`);
} finally {
  await chromium.close();
  await site.close();
}
