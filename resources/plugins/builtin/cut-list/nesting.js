// Lays pieces out on sheets with guillotine cuts, and on boards end to end. Sizes are metres; sizes within a
// micrometre are equal.

/**
 * @typedef {{ letter: string, length: number, width: number, turnable: boolean }} Piece
 * @typedef {{ letter: string, x: number, y: number, length: number, width: number, turned: boolean }} Placement
 *   x runs along the stock's length, y along its width; length and width are as placed
 * @typedef {{ placements: Placement[] }} Stocked
 * @typedef {{ x: number, y: number, w: number, h: number }} Rect
 */

export const EPSILON = 1e-6;

/**
 * Orders letters as the rows are lettered: A to Z, then AA, AB and so on.
 * @param {string} a @param {string} b
 */
export function compareLetters(a, b) {
  return a.length - b.length || (a < b ? -1 : a > b ? 1 : 0);
}

/** The letter of the row at an index: A to Z, then AA, AB and so on. @param {number} index */
export function letterFor(index) {
  let letters = "";
  for (let n = index + 1; n > 0; n = Math.floor((n - 1) / 26)) {
    letters = String.fromCharCode(65 + ((n - 1) % 26)) + letters;
  }
  return letters;
}

/** @param {number} a @param {number} b */
const compare = (a, b) => (Math.abs(a - b) <= EPSILON ? 0 : a - b);

/** The five orders pieces are tried in, largest first; ties by letter. @type {((p: Piece) => number[])[]} */
const ORDERS = [
  (p) => [p.length * p.width],
  (p) => [Math.max(p.length, p.width)],
  (p) => [p.length, p.width],
  (p) => [p.width, p.length],
  (p) => [p.length + p.width],
];

/**
 * The four ways of splitting what is left of a free rectangle after a piece of w by h went into its corner: true
 * cuts along the x axis first (the upper part keeps the full width), false across it.
 * @type {((rect: Rect, w: number, h: number) => boolean)[]}
 */
const SPLITS = [
  (rect, w, h) => rect.w - w <= rect.h - h,
  (rect, w, h) => rect.w - w > rect.h - h,
  () => false,
  () => true,
];

/**
 * @param {Piece} piece
 * @param {{ length: number, width: number }} usable
 * @param {boolean} grain whether the stock has grain
 */
function fits(piece, usable, grain) {
  const upright = piece.length <= usable.length + EPSILON && piece.width <= usable.width + EPSILON;
  const turned = (!grain || piece.turnable) && piece.width <= usable.length + EPSILON &&
    piece.length <= usable.width + EPSILON;
  return upright || turned;
}

/**
 * Packs the pieces in one order with one way of splitting, best fit: each piece goes into the free rectangle that
 * leaves the smallest short side over, then the smallest long side, upright on ties.
 * @param {readonly Piece[]} pieces
 * @param {{ length: number, width: number, grain: boolean }} sheet
 * @param {number} kerf
 * @param {number} trim
 * @param {(rect: Rect, w: number, h: number) => boolean} splitAlong
 */
function pack(pieces, sheet, kerf, trim, splitAlong) {
  /** @type {{ free: Rect[], placements: Placement[] }[]} */
  const sheets = [];
  // Each piece takes its size plus one kerf, so the usable area gets one kerf more for the last piece of a row.
  const fresh = () => ({
    free: [{ x: trim, y: trim, w: sheet.length - 2 * trim + kerf, h: sheet.width - 2 * trim + kerf }],
    placements: /** @type {Placement[]} */ ([]),
  });
  for (const piece of pieces) {
    /** @type {{ sheet: number, rect: number, turned: boolean, short: number, long: number } | null} */
    let best = null;
    const tryAll = () => {
      sheets.forEach((candidate, sheetIndex) => {
        candidate.free.forEach((rect, rectIndex) => {
          for (const turned of piece.turnable || !sheet.grain ? [false, true] : [false]) {
            const w = (turned ? piece.width : piece.length) + kerf;
            const h = (turned ? piece.length : piece.width) + kerf;
            if (w > rect.w + EPSILON || h > rect.h + EPSILON) continue;
            const short = Math.min(rect.w - w, rect.h - h);
            const long = Math.max(rect.w - w, rect.h - h);
            const better = best === null || compare(short, best.short) < 0 ||
              (compare(short, best.short) === 0 && compare(long, best.long) < 0);
            if (better) best = { sheet: sheetIndex, rect: rectIndex, turned, short, long };
          }
        });
      });
    };
    tryAll();
    if (best === null) {
      sheets.push(fresh());
      tryAll();
    }
    if (best === null) continue;
    const chosen = /** @type {{ sheet: number, rect: number, turned: boolean }} */ (best);
    const { sheet: sheetIndex, rect: rectIndex, turned } = chosen;
    const target = sheets[sheetIndex];
    const rect = target.free[rectIndex];
    const [length, width] = turned ? [piece.width, piece.length] : [piece.length, piece.width];
    target.placements.push({ letter: piece.letter, x: rect.x, y: rect.y, length, width, turned });
    const [w, h] = [length + kerf, width + kerf];
    const along = splitAlong(rect, w, h);
    const right = { x: rect.x + w, y: rect.y, w: rect.w - w, h: along ? h : rect.h };
    const top = { x: rect.x, y: rect.y + h, w: along ? rect.w : w, h: rect.h - h };
    target.free.splice(rectIndex, 1, ...[right, top].filter((r) => r.w > EPSILON && r.h > EPSILON));
  }
  return sheets.map(({ placements }) => ({ placements }));
}

/** @param {Stocked[]} layout */
function score(layout) {
  const last = layout[layout.length - 1];
  const lastArea = last === undefined ? 0 : last.placements.reduce((sum, p) => sum + p.length * p.width, 0);
  const turned = layout.reduce((sum, s) => sum + s.placements.filter((p) => p.turned).length, 0);
  return [layout.length, lastArea, turned];
}

/**
 * The best guillotine layout of the pieces on sheets: the fewest sheets, then the least area used on the last
 * sheet, then the fewest turned pieces. Trim comes off every edge of a sheet; pieces that fit no sheet are listed
 * as too large. A piece may turn when the sheet has no grain or the piece may go either way.
 * @param {readonly Piece[]} pieces
 * @param {{ length: number, width: number, grain: boolean }} sheet
 * @param {number} kerf
 * @param {number} trim
 * @returns {{ sheets: Stocked[], tooLarge: string[] }}
 */
export function nestSheets(pieces, sheet, kerf, trim) {
  const usable = { length: sheet.length - 2 * trim, width: sheet.width - 2 * trim };
  const fitting = pieces.filter((piece) => fits(piece, usable, sheet.grain));
  const tooLarge = [...new Set(pieces.filter((piece) => !fitting.includes(piece)).map((p) => p.letter))];
  /** @type {Stocked[] | null} */
  let best = null;
  for (const key of ORDERS) {
    const ordered = [...fitting].sort((a, b) => {
      const [ka, kb] = [key(a), key(b)];
      for (let i = 0; i < ka.length; i++) {
        const difference = compare(kb[i], ka[i]);
        if (difference !== 0) return difference;
      }
      return compareLetters(a.letter, b.letter);
    });
    for (const split of SPLITS) {
      const layout = pack(ordered, sheet, kerf, trim, split);
      if (best === null || isBetter(score(layout), score(best))) best = layout;
    }
  }
  return { sheets: best ?? [], tooLarge: tooLarge.sort(compareLetters) };
}

/** @param {number[]} a @param {number[]} b */
function isBetter(a, b) {
  for (let i = 0; i < a.length; i++) {
    const difference = compare(a[i], b[i]);
    if (difference !== 0) return difference < 0;
  }
  return false;
}

/**
 * Boards, longest pieces first, each into the board with the least length left that still takes it; trim comes off
 * both ends.
 * @param {readonly Piece[]} pieces
 * @param {number} boardLength
 * @param {number} kerf
 * @param {number} trim
 * @returns {{ boards: Stocked[], tooLarge: string[] }}
 */
export function nestBoards(pieces, boardLength, kerf, trim) {
  const usable = boardLength - 2 * trim;
  const ordered = [...pieces].sort((a, b) => compare(b.length, a.length) || compareLetters(a.letter, b.letter));
  /** @type {{ left: number, placements: Placement[] }[]} */
  const boards = [];
  /** @type {Set<string>} */
  const tooLarge = new Set();
  for (const piece of ordered) {
    if (piece.length > usable + EPSILON) {
      tooLarge.add(piece.letter);
      continue;
    }
    const need = piece.length + kerf;
    let chosen = null;
    for (const board of boards) {
      if (board.left + EPSILON >= need && (chosen === null || board.left < chosen.left)) chosen = board;
    }
    if (chosen === null) {
      chosen = { left: usable + kerf, placements: [] };
      boards.push(chosen);
    }
    const x = trim + usable + kerf - chosen.left;
    chosen.placements.push({ letter: piece.letter, x, y: 0, length: piece.length, width: piece.width, turned: false });
    chosen.left -= need;
  }
  return { boards: boards.map(({ placements }) => ({ placements })), tooLarge: [...tooLarge].sort(compareLetters) };
}
