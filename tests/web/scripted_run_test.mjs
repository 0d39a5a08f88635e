// ?keys= runs the dialogue unattended: the page's screen log is the native run's, byte for
// byte, and so is the copy it offers. A run started again without reloading gives the same.
// A machine file and A:'s disk image are honoured as on the command line.
// A screenshot of the drive table, stepped to in the log, is kept in the build folder (the
// README's picture is one of these).
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { browserTest, nativeRun } from './harness.mjs';

// Explicit configuration with the entry editor, as in the README's DOSBox example.
const KEYS = ' <Enter><Enter>YY Y13A0P8<Enter>Y20Y35D1S3e0<Enter>Y12<Enter>NN<Enter>  ';

const MACHINE_FILE = `model_byte = 0xFE
dos_version = "3.30"
current_drive = "C"

[drives.D]
path = "d"
removable = true
device_type = 7

[[diskettes]]
[[diskettes]]
`;

// The copy's host path in the log's exit event is where each run keeps its drives: the rest of
// the log must be the same.
function withoutHostPaths(log) {
  return log.split('\n').map((line) => {
    if (!line.includes('"event":"exit"')) return line;
    const event = JSON.parse(line);
    if (event.copy) event.copy.path = 'C:';
    return JSON.stringify(event);
  }).join('\n');
}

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
  assert.equal(withoutHostPaths(first.log), withoutHostPaths(native.log));
  assert.match(first.log.split('\n').at(-2), /"copy":\{"path":"[^"]*DISKMILL\.COM","dos_path":"C:\\\\DISKMILL\.COM"/);
  assert.deepEqual(first.downloads, ['DISKMILL.COM']);
  const copy = await page.evaluate(() => window.diskmillPage.lastWritten('/run/drives/C/DISKMILL.COM'));
  assert.ok(Buffer.from(copy).equals(native.copy), 'the copy differs from the native run\'s');

  const table = native.log.split('\n').findIndex((line) => line.includes('\u250c'));
  await page.$eval('#log-step', (step, index) => {
    step.value = String(index);
    step.dispatchEvent(new Event('input'));
  }, table);
  assert.match(await page.$eval('#screen-text', (pre) => pre.textContent), /DISKETTE CONFIGURATION/);
  await page.screenshot({ path: join(process.env.DISKMILL_BINARY_DIR || '.', 'web-drive-table.png') });

  await page.click('#restart');
  const again = await finishedRun(page, 2);
  assert.deepEqual(again, first);

  // A machine file: its hardware counts, its drive D: starts as an empty folder, and A: and
  // C: are the page's, as --drive gives them on the command line.
  const machineKeys = new URL(page.url()).searchParams.get('keys');
  const machine = { name: 'xt-d.toml', text: MACHINE_FILE, folders: ['d'] };
  const nativeOnFile = nativeRun(machineKeys, machine);
  const upload = join(process.env.DISKMILL_BINARY_DIR || '.', machine.name);
  writeFileSync(upload, MACHINE_FILE);
  await (await page.$('#machine-file')).uploadFile(upload);
  const onFile = await finishedRun(page, 3);
  assert.equal(onFile.code, String(nativeOnFile.code));
  assert.equal(withoutHostPaths(onFile.log), withoutHostPaths(nativeOnFile.log));
  assert.notEqual(onFile.log, first.log);

  // A machine file nested deeper than the parser's stack allows is refused by the reader, as
  // on the command line, before anything parses it.
  const deep = join(process.env.DISKMILL_BINARY_DIR || '.', 'deep.toml');
  writeFileSync(deep, `[${'a.'.repeat(50000)}b]\n`);
  await (await page.$('#machine-file')).uploadFile(deep);
  const refused = await finishedRun(page, 4);
  assert.equal(refused.code, '2');
  assert.match(await page.$eval('#status', (status) => status.textContent), /nested deeper than 32/);

  // A disk image on A: answers the boot sector capture's sector reads: the copy's boot slot
  // becomes the image's sector 0.
  await page.goto(`${site.url}?sample&keys=${encodeURIComponent(' <Enter><Enter>YNYa <Enter>  ')}`);
  await finishedRun(page, 1);
  const sector = Buffer.alloc(2048, 0x11);
  sector.write('\xeb\x3c\x90BOOTTEST', 'latin1');
  const image = join(process.env.DISKMILL_BINARY_DIR || '.', 'boot-test.img');
  writeFileSync(image, sector);
  await (await page.$('#a-image')).uploadFile(image);
  assert.equal((await finishedRun(page, 2)).code, '0');
  const captured = Buffer.from(await page.evaluate(
    () => window.diskmillPage.lastWritten('/run/drives/C/DISKMILL.COM')));
  const slot = captured.indexOf('BOOT$SECTOR\0', 0, 'latin1') + 12;
  assert.ok(captured.subarray(slot, slot + 512).equals(sector.subarray(0, 512)), 'boot slot');
});
