// What the browser tests share: a static server for build-web/ on a loopback port, Debian's
// Chromium driven by puppeteer-core, and native scripted runs to compare the page with.
import { execFileSync, spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { inflateSync } from 'node:zlib';
import {
  copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, extname, normalize } from 'node:path';
import { createRequire } from 'node:module';

// puppeteer-core is installed by scripts/setup.sh into the build tree, not beside the tests.
const nodeModules = process.env.DISKMILL_NODE_MODULES;
const puppeteer = createRequire(join(nodeModules || '.', 'index.js'))('puppeteer-core');

export const siteDir = process.env.DISKMILL_SITE_DIR;
export const nativeSetup = process.env.DISKMILL_SETUP;
export const sourceDir = process.env.DISKMILL_SOURCE_DIR;

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png',
};

// Serves the site, as any static file server would. Gives { url, close }.
export async function serveSite() {
  if (!siteDir || !existsSync(join(siteDir, 'index.html'))) {
    throw new Error(`no site in ${siteDir}: scripts/build-web.sh builds it`);
  }
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    let file = join(siteDir, path);
    if (!file.startsWith(siteDir)) { response.writeHead(403).end(); return; }
    try {
      if (statSync(file).isDirectory()) file = join(file, 'index.html');
      const body = readFileSync(file);
      response.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM to its path)');
}

// A headless Chromium with a fresh profile. Gives { browser, profile, close }.
export async function startBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'diskmill-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  // Chromium refuses to start as root with its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, defaultViewport: { width: 1280, height: 900 },
  });
  return {
    browser,
    profile,
    close: async () => { await browser.close(); rmSync(profile, { recursive: true, force: true }); },
  };
}

// A scripted run of the native command on drives A: (holding a copy of the sample image) and
// C: (empty). Gives its exit code, its screen log and the configured copy (null if none).
// machine is a built-in name, or { name, text, folders } for a machine file and the folders
// beside it that it names.
export function nativeRun(keys, machine = 'at') {
  const work = mkdtempSync(join(tmpdir(), 'diskmill-native-'));
  try {
    if (typeof machine === 'object') {
      writeFileSync(join(work, machine.name), machine.text);
      for (const folder of machine.folders) mkdirSync(join(work, folder));
      machine = join(work, machine.name);
    }
    mkdirSync(join(work, 'a'));
    mkdirSync(join(work, 'c'));
    copyFileSync(join(sourceDir, 'samples', 'DISKMILL.COM'), join(work, 'a', 'DISKMILL.COM'));
    const log = join(work, 'log.jsonl');
    const run = spawnSync(nativeSetup, ['--machine', machine, '--drive', `A=${join(work, 'a')}`,
      '--drive', `C=${join(work, 'c')}`, '--keys', keys, '--screen-log', log]);
    if (run.error || run.status === 2) throw new Error(`native run failed: ${run.error || run.stderr}`);
    const copy = join(work, 'c', 'DISKMILL.COM');
    return {
      code: run.status,
      log: readFileSync(log, 'utf8'),
      copy: existsSync(copy) ? readFileSync(copy) : null,
    };
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

export const sampleImage = () => join(sourceDir, 'samples', 'DISKMILL.COM');

// Waits until the program waits for its next key (the page counts the waits).
export async function nextKeyWait(page, seen) {
  await page.waitForFunction(
    (count) => Number(document.body.dataset.keyWaits || 0) > count && document.body.dataset.run === 'waiting',
    { timeout: 20000 }, seen);
  return page.evaluate(() => Number(document.body.dataset.keyWaits));
}

// The pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced): { width, height, at(x, y) }
// with at giving '#rrggbb'.
export function decodePng(buffer) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0) {
        throw new Error(`unexpected PNG format (depth ${depth}, colour type ${colour})`);
      }
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = value & 0xff;
    }
  }
  const hex = (v) => v.toString(16).padStart(2, '0');
  return {
    width,
    height,
    at(x, y) {
      const i = y * stride + x * channels;
      return `#${hex(pixels[i])}${hex(pixels[i + 1])}${hex(pixels[i + 2])}`;
    },
  };
}

// Runs a test body with a served site and a browser, and ends the process with its verdict.
export async function browserTest(name, body) {
  const site = await serveSite();
  const chromium = await startBrowser();
  let failed = false;
  try {
    await body({ site, browser: chromium.browser });
    console.log(`${name}: passed`);
  } catch (error) {
    failed = true;
    console.error(`${name}: FAILED\n${error.stack || error}`);
  } finally {
    await chromium.close();
    await site.close();
  }
  process.exit(failed ? 1 : 0);
}
