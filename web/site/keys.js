// The browser's keyboard events as the keys of a key script: "<Enter>", "<F1>", "<Alt-X>",
// "<Break>", or the character typed. The WebAssembly turns these into ASCII and scan codes
// with the tables the key scripts use, so a key typed here and the same key in a script are
// the same keystroke.

const NAMED = {
  Enter: '<Enter>', Escape: '<Esc>', Backspace: '<BS>', Tab: '<Tab>',
  ArrowLeft: '<Left>', ArrowRight: '<Right>', ArrowUp: '<Up>', ArrowDown: '<Down>',
  Home: '<Home>', End: '<End>', PageUp: '<PgUp>', PageDown: '<PgDn>',
  Insert: '<Ins>', Delete: '<Del>',
};
for (let n = 1; n <= 12; ++n) NAMED[`F${n}`] = `<F${n}>`;
const CURSOR_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End',
  'PageUp', 'PageDown', 'Insert', 'Delete']);

// The key label for a keydown event, or null for a key the PC keyboard does not give.
// typable(character) tells whether code page 437 has the character.
export function keyLabel(event, typable) {
  const altGraph = event.getModifierState && event.getModifierState('AltGraph');
  const ctrl = event.ctrlKey && !altGraph;
  const alt = event.altKey && !altGraph;
  if (event.metaKey) return null;
  const letter = /^Key([A-Z])$/.exec(event.code);
  // Ctrl-C is Ctrl-Break, as in a DOS console.
  if (ctrl && !alt && letter && letter[1] === 'C') return '<Break>';
  if (event.key === 'Pause' || event.key === 'Cancel') return '<Break>';   // Ctrl-Pause is Cancel
  if (event.key === 'Tab' && event.shiftKey && !ctrl && !alt) return '<Shift-Tab>';
  if (NAMED[event.key]) {
    // As in the terminal: Ctrl, Alt or Shift with a cursor or editing key is no PC key.
    if (ctrl || alt || (event.shiftKey && CURSOR_KEYS.has(event.key))) return null;
    return NAMED[event.key];
  }
  if (alt && !ctrl && letter) return `<Alt-${letter[1]}>`;
  if (ctrl && !alt && letter) return String.fromCharCode(letter[1].charCodeAt(0) - 64);
  if (ctrl || alt) return null;
  const characters = [...event.key];
  if (characters.length !== 1) return null;
  const character = characters[0];
  if (!typable(character)) return null;
  if (character === '<') return '<lt>';
  if (character === ' ') return '<Space>';
  return character;
}
