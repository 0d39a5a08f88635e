// Draws the virtual PC's 80 x 25 text screen on a canvas: each cell's code page 437 glyph in
// its foreground colour on its background colour, blinking cells and the cursor. Cells are
// whole device pixels, so the screen is crisp at any size.

export const COLUMNS = 80;
export const ROWS = 25;

// The 16 colours of the PC's text mode.
export const PALETTE = [
  '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
  '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
];

// Blinking text changes every 16 frames of a 60 Hz display, the cursor every 8.
const BLINK_MS = 267;
const CURSOR_MS = 133;

// Box-drawing characters 0xB3 to 0xDA: the line style of each arm, up, right, down, left
// (0 none, 1 single, 2 double).
const BOX_ARMS = [
  '1010', '1011', '1012', '2021', '0021', '0012', '2022', '2020', '0022', '2002', '2001',
  '1002', '0011', '1100', '1101', '0111', '1110', '0101', '1111', '1210', '2120', '2200',
  '0220', '2202', '0222', '2220', '0202', '2222', '1202', '2101', '0212', '0121', '2100',
  '1200', '0210', '0120', '2121', '1212', '1001', '0110',
];

function drawBox(ctx, arms, w, h) {
  const [up, right, down, left] = arms;
  const t = Math.max(1, Math.round(w / 8));
  const cx = Math.floor((w - t) / 2);
  const cy = Math.floor((h - t) / 2);
  const vAny = up > 0 || down > 0;
  const hAny = left > 0 || right > 0;
  const vDouble = up === 2 || down === 2;
  const hDouble = left === 2 || right === 2;
  const vThrough = up === 2 && down === 2;
  const hThrough = left === 2 && right === 2;
  // Whether a single line runs on across the gap of the double one.
  const crossV = vAny && !vDouble && ((up === 1 && down === 1) || !hThrough);
  const crossH = hAny && !hDouble && ((left === 1 && right === 1) || !vThrough);
  const rect = (x0, y0, x1, y1) => { if (x1 > x0 && y1 > y0) ctx.fillRect(x0, y0, x1 - x0, y1 - y0); };

  // Vertical arms.
  for (const [style, isUp] of [[up, true], [down, false]]) {
    if (!style) continue;
    const half = style === 2 ? t : 0;
    // How far past the centre line the arm runs: over a double line it crosses, or only to
    // the near stroke of one it ends at.
    let reach = 0;
    if (style === 2) reach = hDouble ? t : 0;
    else if (hDouble) reach = crossV ? t : -t;
    if (isUp) rect(cx - half, 0, cx + t + half, cy + t + reach);
    else rect(cx - half, cy - reach, cx + t + half, h);
  }
  // Horizontal arms.
  for (const [style, isLeft] of [[left, true], [right, false]]) {
    if (!style) continue;
    const half = style === 2 ? t : 0;
    let reach = 0;
    if (style === 2) reach = vDouble ? t : 0;
    else if (vDouble) reach = crossH ? t : -t;
    if (isLeft) rect(0, cy - half, cx + t + reach, cy + t + half);
    else rect(cx - reach, cy - half, w, cy + t + half);
  }
  // The gaps inside the double lines.
  ctx.save();
  ctx.globalCompositeOperation = 'destination-out';
  if (up === 2) rect(cx, 0, cx + t, crossH ? cy : cy + t);
  if (down === 2) rect(cx, crossH ? cy + t : cy, cx + t, h);
  if (left === 2) rect(0, cy, crossV ? cx : cx + t, cy + t);
  if (right === 2) rect(crossV ? cx + t : cx, cy, w, cy + t);
  ctx.restore();
}

// Light, medium and dark shade: a pattern of single device pixels.
function drawShade(ctx, level, w, h) {
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) {
      const on = level === 0 ? x % 2 === 0 && y % 2 === 0
        : level === 1 ? (x + y) % 2 === 0
          : !(x % 2 === 1 && y % 2 === 1);
      if (on) ctx.fillRect(x, y, 1, 1);
    }
  }
}

export class TextScreen {
  // glyphs: the 256 characters of code page 437, in byte order.
  constructor(canvas, glyphs) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d', { alpha: false });
    this.glyphs = glyphs;
    this.cells = new Uint8Array(COLUMNS * ROWS * 2);
    for (let i = 0; i < COLUMNS * ROWS; ++i) { this.cells[i * 2] = 0x20; this.cells[i * 2 + 1] = 0x07; }
    this.drawn = null;          // what each cell shows now, to redraw only what changed
    this.cursor = [0, 0];
    this.blinkOn = true;
    this.cursorOn = true;
    this.cache = new Map();     // glyph pictures by byte, foreground and size
    this.start = performance.now();
    this.fit();
    requestAnimationFrame(() => this.tick());
  }

  // Picks the largest whole-pixel cell that fits the canvas's box, with the PC's 8 x 16 shape.
  fit() {
    const ratio = window.devicePixelRatio || 1;
    const box = this.canvas.parentElement.getBoundingClientRect();
    const byWidth = Math.floor((box.width * ratio) / COLUMNS);
    const byHeight = Math.floor(((window.innerHeight - 16) * ratio) / (ROWS * 2));
    const w = Math.max(4, Math.min(byWidth, byHeight));
    if (w === this.cellWidth) return;
    this.cellWidth = w;
    this.cellHeight = w * 2;
    this.canvas.width = w * COLUMNS;
    this.canvas.height = this.cellHeight * ROWS;
    this.canvas.style.width = `${(w * COLUMNS) / ratio}px`;
    this.canvas.style.height = `${(this.cellHeight * ROWS) / ratio}px`;
    this.cache.clear();
    this.fontSize = null;
    this.drawn = null;
    this.paint();
  }

  show(cells, cursorRow, cursorColumn) {
    this.cells = cells;
    this.cursor = [cursorRow, cursorColumn];
    this.paint();
  }

  tick() {
    const now = performance.now() - this.start;
    const blinkOn = Math.floor(now / BLINK_MS) % 2 === 0;
    const cursorOn = Math.floor(now / CURSOR_MS) % 2 === 0;
    if (blinkOn !== this.blinkOn || cursorOn !== this.cursorOn) {
      this.blinkOn = blinkOn;
      this.cursorOn = cursorOn;
      this.paint();
    }
    requestAnimationFrame(() => this.tick());
  }

  glyph(byte, colour) {
    const key = byte * 16 + colour;
    let picture = this.cache.get(key);
    if (picture) return picture;
    const w = this.cellWidth;
    const h = this.cellHeight;
    picture = document.createElement('canvas');
    picture.width = w;
    picture.height = h;
    const ctx = picture.getContext('2d');
    ctx.fillStyle = PALETTE[colour];
    if (byte >= 0xb0 && byte <= 0xb2) {
      drawShade(ctx, byte - 0xb0, w, h);
    } else if (byte >= 0xb3 && byte <= 0xda) {
      drawBox(ctx, [...BOX_ARMS[byte - 0xb3]].map(Number), w, h);
    } else if (byte === 0xdb) {
      ctx.fillRect(0, 0, w, h);
    } else if (byte === 0xdc) {
      ctx.fillRect(0, h / 2, w, h / 2);
    } else if (byte === 0xdd) {
      ctx.fillRect(0, 0, Math.round(w / 2), h);
    } else if (byte === 0xde) {
      ctx.fillRect(Math.round(w / 2), 0, w - Math.round(w / 2), h);
    } else if (byte === 0xdf) {
      ctx.fillRect(0, 0, w, h / 2);
    } else if (byte !== 0x00 && byte !== 0x20 && byte !== 0xff) {
      if (!this.fontSize) {
        ctx.font = `100px monospace`;
        const advance = ctx.measureText('M').width / 100;
        this.fontSize = Math.floor(Math.min(h * 0.85, w / advance));
      }
      ctx.font = `${this.fontSize}px monospace`;
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      ctx.fillText(this.glyphs[byte], w / 2, h / 2 + h * 0.03, w);
    }
    this.cache.set(key, picture);
    return picture;
  }

  paint() {
    const { ctx, cellWidth: w, cellHeight: h } = this;
    if (!this.drawn) this.drawn = new Int32Array(COLUMNS * ROWS).fill(-1);
    const [cursorRow, cursorColumn] = this.cursor;
    for (let row = 0; row < ROWS; ++row) {
      for (let column = 0; column < COLUMNS; ++column) {
        const index = row * COLUMNS + column;
        const byte = this.cells[index * 2];
        const attr = this.cells[index * 2 + 1];
        const background = (attr >> 4) & 0x07;
        const hidden = (attr & 0x80) !== 0 && !this.blinkOn;
        const foreground = attr & 0x0f;
        const cursor = row === cursorRow && column === cursorColumn && this.cursorOn;
        const look = (byte << 16) | (foreground << 8) | (background << 4) | (hidden ? 2 : 0) | (cursor ? 1 : 0);
        if (this.drawn[index] === look) continue;
        this.drawn[index] = look;
        const x = column * w;
        const y = row * h;
        ctx.fillStyle = PALETTE[background];
        ctx.fillRect(x, y, w, h);
        if (!hidden) ctx.drawImage(this.glyph(byte, foreground), x, y);
        if (cursor) {
          ctx.fillStyle = PALETTE[foreground];
          ctx.fillRect(x, y + Math.round((h * 14) / 16), w, Math.max(1, Math.round((h * 2) / 16)));
        }
      }
    }
  }

  // The screen as text: 25 lines of glyphs, spaces at the ends left out.
  text() {
    const lines = [];
    for (let row = 0; row < ROWS; ++row) {
      let line = '';
      for (let column = 0; column < COLUMNS; ++column) {
        const byte = this.cells[(row * COLUMNS + column) * 2];
        line += byte === 0 ? ' ' : this.glyphs[byte];
      }
      lines.push(line.trimEnd());
    }
    return lines.join('\n');
  }
}
