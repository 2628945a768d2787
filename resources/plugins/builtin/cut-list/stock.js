// What each material is bought as: sheets, boards, a volume of solid wood, or nothing to cut; with the saw's kerf
// and the trim taken off the stock's edges. Guessed from material names, changed by the user, kept in the model.

import { nestBoards, nestSheets } from "./nesting.js";

/** @typedef {"sheet" | "lumber" | "solid" | "ignore"} StockKind */
/**
 * @typedef {{ kind: StockKind, sheetLength: number, sheetWidth: number, grain: boolean, boardLength: number }} Stock
 * @typedef {{ kerf: number, trim: number, unassigned: Stock }} SawSettings
 */

/** The kinds with the names the panel shows, in the order it offers them. */
export const KIND_NAMES = /** @type {const} */ ({
  sheet: "Sheet goods",
  lumber: "Lumber",
  solid: "Solid wood",
  ignore: "Not cut",
});

const INCH = 0.0254;
const NOT_CUT = ["glass", "metal", "steel", "alumin", "chrome", "brass", "rubber", "fabric", "leather", "plastic",
  "acrylic", "mirror"];
const SHEET_GOODS = ["ply", "mdf", "hdf", "osb", "melamin", "particle", "chip", "hardboard", "board", "veneer",
  "sheet", "panel", "multiplex", "spaanplaat", "triplex"];
const LUMBER = ["lumber", "timber", "stud", "2x", "1x", "4x", "beam", "joist", "rafter", "batten", "cls", "pine",
  "spruce", "fir"];
/** Sheets of these have no grain. */
const GRAINLESS = ["mdf", "hdf", "osb", "particle", "chip", "hardboard", "melamin"];

/** @param {string} lower @param {readonly string[]} words */
const holds = (lower, words) => words.some((word) => lower.includes(word));

/**
 * The kind a material's name suggests; the lists are checked in order, so "Glass panel" is not cut.
 * @param {string} name
 * @returns {StockKind}
 */
export function guessKind(name) {
  const lower = name.toLowerCase();
  if (holds(lower, NOT_CUT)) return "ignore";
  if (holds(lower, SHEET_GOODS)) return "sheet";
  if (holds(lower, LUMBER)) return "lumber";
  return "solid";
}

/** @param {string} lengthUnit the model's */
export function isImperial(lengthUnit) {
  return lengthUnit === "in" || lengthUnit === "ft" || lengthUnit === "yd";
}

/**
 * The stock a material's name suggests, in metric or imperial sizes.
 * @param {string} name
 * @param {boolean} imperial
 * @returns {Stock}
 */
export function defaultStock(name, imperial) {
  return {
    kind: guessKind(name),
    sheetLength: imperial ? 96 * INCH : 2.44,
    sheetWidth: imperial ? 48 * INCH : 1.22,
    grain: !holds(name.toLowerCase(), GRAINLESS),
    boardLength: imperial ? 96 * INCH : 2.4,
  };
}

/** @param {unknown} value */
const isPositive = (value) => typeof value === "number" && Number.isFinite(value) && value > 0;
/** @param {unknown} value */
const asRecord = (value) =>
  value !== null && typeof value === "object" ? /** @type {Record<string, unknown>} */ (value) : {};

/**
 * Kept stock data over the defaults: a missing key, a wrong type or a size that is not positive keeps the default.
 * @param {unknown} data
 * @param {string} name the material's name, or "" for parts without material
 * @param {boolean} imperial
 * @returns {Stock}
 */
export function readStock(data, name, imperial) {
  const stock = defaultStock(name, imperial);
  const record = asRecord(data);
  if (typeof record.kind === "string" && record.kind in KIND_NAMES) stock.kind = /** @type {StockKind} */ (record.kind);
  if (isPositive(record.sheetLength)) stock.sheetLength = /** @type {number} */ (record.sheetLength);
  if (isPositive(record.sheetWidth)) stock.sheetWidth = /** @type {number} */ (record.sheetWidth);
  if (typeof record.grain === "boolean") stock.grain = record.grain;
  if (isPositive(record.boardLength)) stock.boardLength = /** @type {number} */ (record.boardLength);
  return stock;
}

/** @param {Stock} stock */
export function stockData(stock) {
  return { version: 1, ...stock };
}

/**
 * The saw settings kept in the document data: kerf 3 mm (1/8 in) and no trim unless set to a size of zero or more.
 * @param {unknown} data
 * @param {boolean} imperial
 * @returns {SawSettings}
 */
export function readSawSettings(data, imperial) {
  const record = asRecord(data);
  /** @param {unknown} value */
  const size = (value) => typeof value === "number" && Number.isFinite(value) && value >= 0;
  return {
    kerf: size(record.kerf) ? /** @type {number} */ (record.kerf) : imperial ? INCH / 8 : 0.003,
    trim: size(record.trim) ? /** @type {number} */ (record.trim) : 0,
    unassigned: readStock(record.unassigned, "", imperial),
  };
}

/** @param {SawSettings} saw */
export function sawData(saw) {
  return { version: 1, kerf: saw.kerf, trim: saw.trim, unassigned: stockData(saw.unassigned) };
}

/**
 * @typedef {import("./parts.js").PartRow} PartRow
 * @typedef {import("./nesting.js").Stocked} Stocked
 * @typedef {{
 *   key: string, materialName: string, material: quarvel.Material | null, stock: Stock, rows: PartRow[],
 *   layout: Stocked[], tooLarge: string[], used: number, volume: number
 * }} StockPlan
 *   `used` is the fraction of the sheets' area or the boards' length the parts take; `volume` is in cubic metres
 */

/**
 * Each material's stock and how the parts lay out on it, in the rows' order of materials.
 * @param {readonly PartRow[]} rows
 * @param {(row: PartRow) => Stock} stockOf
 * @param {{ kerf: number, trim: number }} saw
 * @returns {StockPlan[]}
 */
export function planStock(rows, stockOf, saw) {
  /** @type {Map<string, StockPlan>} */
  const plans = new Map();
  for (const row of rows) {
    const key = row.material === null ? "" : String(row.material.entityId);
    let plan = plans.get(key);
    if (plan === undefined) {
      plan = { key, materialName: row.materialName, material: row.material, stock: stockOf(row), rows: [],
        layout: [], tooLarge: [], used: 0, volume: 0 };
      plans.set(key, plan);
    }
    plan.rows.push(row);
  }
  for (const plan of plans.values()) {
    const pieces = plan.rows.flatMap((row) =>
      row.copies.map(() => ({
        letter: row.letter,
        length: row.length,
        width: row.width,
        turnable: row.grain === "any",
      })),
    );
    plan.volume = plan.rows.reduce((sum, row) => sum + row.copies.length * row.length * row.width * row.thickness, 0);
    const { stock } = plan;
    if (stock.kind === "sheet") {
      const sheet = { length: stock.sheetLength, width: stock.sheetWidth, grain: stock.grain };
      const { sheets, tooLarge } = nestSheets(pieces, sheet, saw.kerf, saw.trim);
      const area = sheets.reduce((sum, s) => sum + s.placements.reduce((a, p) => a + p.length * p.width, 0), 0);
      Object.assign(plan, { layout: sheets, tooLarge, used: sheets.length === 0 ? 0 : area / (sheets.length *
        stock.sheetLength * stock.sheetWidth) });
    } else if (stock.kind === "lumber") {
      const { boards, tooLarge } = nestBoards(pieces, stock.boardLength, saw.kerf, saw.trim);
      const length = boards.reduce((sum, b) => sum + b.placements.reduce((a, p) => a + p.length, 0), 0);
      Object.assign(plan, { layout: boards, tooLarge, used: boards.length === 0 ? 0 : length / (boards.length *
        stock.boardLength) });
    }
  }
  return [...plans.values()];
}

/** Cubic metres in a board foot (144 cubic inches). */
const BOARD_FOOT = 144 * INCH ** 3;

/**
 * What to buy for one material, such as "2 sheets of 2.440 m × 1.220 m, 63% used".
 * @param {StockPlan} plan
 * @param {(meters: number) => string} formatLength
 * @param {boolean} imperial
 */
export function needText(plan, formatLength, imperial) {
  const percent = `${Math.round(plan.used * 100)}% used`;
  const count = plan.layout.length;
  switch (plan.stock.kind) {
    case "sheet":
      return `${count} ${count === 1 ? "sheet" : "sheets"} of ${formatLength(plan.stock.sheetLength)} × ` +
        `${formatLength(plan.stock.sheetWidth)}, ${percent}`;
    case "lumber":
      return `${count} ${count === 1 ? "board" : "boards"} of ${formatLength(plan.stock.boardLength)}, ${percent}`;
    case "solid":
      return imperial ? `${(plan.volume / BOARD_FOOT).toFixed(2)} board feet` : `${plan.volume.toFixed(4)} m³`;
    default:
      return "Not cut";
  }
}
