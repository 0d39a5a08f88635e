// FAT disk images as drives in the page, as on the command line: a diskette image given as
// A: is the source the program reads DISKMILL.COM from, a hard-disk image's first FAT
// partition too (its boot sector, not the MBR, is A:'s sector 0), and a diskette image
// given as C: receives the copy. The images are made with mkfs.fat, sfdisk and mtools.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { browserTest, nativeRun, sampleImage } from './harness.mjs';

const DEFAULTS = ' <Enter><Enter>YNN<Enter>  ';
const BOOT_FROM_A = ' <Enter><Enter>YNYa <Enter>  ';
const env = { ...process.env, PATH: `${process.env.PATH}:/sbin:/usr/sbin`, MTOOLSRC: '/dev/null' };

function sh(command) {
  const run = spawnSync('bash', ['-c', command], { env });
  if (run.status !== 0) throw new Error(`${command}: ${run.stderr}`);
  return run.stdout;
}

async function finishedRun(page, count) {
  await page.waitForFunction(
    (n) => document.body.dataset.runCount === String(n) && document.body.dataset.run === 'ended',
    { timeout: 20000 }, count);
  return page.evaluate(() => ({
    code: document.body.dataset.exitCode,
    downloads: [...document.querySelectorAll('#downloads a')].map((a) => a.download),
  }));
}

const written = async (page, path) =>
  Buffer.from(await page.evaluate((p) => window.diskmillPage.lastWritten(p), path));

await browserTest('FAT images', async ({ site, browser }) => {
  const work = mkdtempSync(join(tmpdir(), 'diskmill-fat-page-'));
  try {
    const floppy = join(work, 'source.img');
    sh(`mkfs.fat -C ${floppy} 1440 >/dev/null && mcopy -i ${floppy} ${sampleImage()} ::DISKMILL.COM`);
    const disk = join(work, 'disk.img');
    sh(`truncate -s 8M ${disk} && echo 'start=2048,type=6' | sfdisk -q ${disk} && ` +
       `mkfs.fat -n PART1 --offset=2048 ${disk} 3072 >/dev/null && ` +
       `mcopy -i ${disk}@@1048576 ${sampleImage()} ::DISKMILL.COM`);
    const blank = join(work, 'dest.img');
    sh(`mkfs.fat -C ${blank} 1440 >/dev/null`);

    const native = nativeRun(DEFAULTS);
    const page = await browser.newPage();
    await page.goto(`${site.url}?keys=${encodeURIComponent(DEFAULTS)}`, { waitUntil: 'load' });
    await finishedRun(page, 1);

    // A: the diskette image alone: the copy of its DISKMILL.COM lands in C:.
    await (await page.$('#a-image')).uploadFile(floppy);
    assert.equal((await finishedRun(page, 2)).code, '0');
    assert.ok((await written(page, '/run/drives/C/DISKMILL.COM')).equals(native.copy), 'copy from A:\'s image');

    // C: an image too: the copy is written inside it, and the image is what the run offers.
    await (await page.$('#c-image')).uploadFile(blank);
    const intoImage = await finishedRun(page, 3);
    assert.equal(intoImage.code, '0');
    assert.deepEqual(intoImage.downloads, ['dest.img']);
    const after = join(work, 'dest-after.img');
    writeFileSync(after, await written(page, '/run/images/C'));
    assert.ok(sh(`mtype -i ${after} ::DISKMILL.COM`).equals(native.copy), 'copy inside C:\'s image');
    sh(`fsck.fat -n ${after}`);

    // A: a partitioned hard-disk image, C: a folder again: the boot sector is the partition's.
    await page.goto(`${site.url}?keys=${encodeURIComponent(BOOT_FROM_A)}`, { waitUntil: 'load' });
    await finishedRun(page, 1);
    await (await page.$('#a-image')).uploadFile(disk);
    assert.equal((await finishedRun(page, 2)).code, '0');
    const copy = await written(page, '/run/drives/C/DISKMILL.COM');
    const slot = copy.indexOf('BOOT$SECTOR\0', 0, 'latin1') + 12;
    const partitionBoot = readFileSync(disk).subarray(2048 * 512, 2048 * 512 + 512);
    assert.ok(copy.subarray(slot, slot + 512).equals(partitionBoot), 'boot slot from the partition');
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});
