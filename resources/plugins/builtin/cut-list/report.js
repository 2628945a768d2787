// The cut list written out: CSV rows for a spreadsheet, and a printable HTML page with the shopping list, the parts
// and a diagram of every sheet and board.

import { needText } from "./stock.js";

/** @typedef {import("./parts.js").PartRow} PartRow */
/** @typedef {import("./stock.js").StockPlan} StockPlan */

/** The eight colours pieces are drawn in, by letter. */
export const PIECE_COLORS = [
  { r: 0.55, g: 0.75, b: 0.95, a: 1 },
  { r: 0.98, g: 0.75, b: 0.45, a: 1 },
  { r: 0.6, g: 0.85, b: 0.6, a: 1 },
  { r: 0.95, g: 0.6, b: 0.65, a: 1 },
  { r: 0.78, g: 0.68, b: 0.92, a: 1 },
  { r: 0.9, g: 0.85, b: 0.5, a: 1 },
  { r: 0.55, g: 0.85, b: 0.85, a: 1 },
  { r: 0.85, g: 0.72, b: 0.6, a: 1 },
];

/** @param {string} letter */
export function colorOf(letter) {
  let hash = 0;
  for (const character of letter) hash = hash * 26 + (character.charCodeAt(0) - 64);
  return PIECE_COLORS[(hash - 1) % PIECE_COLORS.length];
}

/** @type {Record<string, string>} */
const GRAIN_NAMES = { length: "Along length", width: "Along width", any: "Either way" };

/** @param {string} grain */
export function grainName(grain) {
  return GRAIN_NAMES[grain] ?? GRAIN_NAMES.length;
}

/**
 * The CSV's rows: the header, then one row per part.
 * @param {readonly PartRow[]} rows
 * @param {(meters: number) => string} formatLength
 * @returns {string[][]}
 */
export function csvRows(rows, formatLength) {
  return [
    ["Part", "Name", "Quantity", "Length", "Width", "Thickness", "Material", "Grain"],
    ...rows.map((row) => [
      row.letter,
      row.name,
      String(row.copies.length),
      formatLength(row.length),
      formatLength(row.width),
      formatLength(row.thickness),
      row.materialName,
      grainName(row.grain),
    ]),
  ];
}

/** @param {unknown} value */
function escapeHtml(value) {
  return String(value).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

/** @param {{ r: number, g: number, b: number }} color */
function cssColor({ r, g, b }) {
  return `rgb(${Math.round(r * 255)}, ${Math.round(g * 255)}, ${Math.round(b * 255)})`;
}

/**
 * One sheet or board as an SVG drawing, the stock's length across.
 * @param {import("./nesting.js").Stocked} stocked
 * @param {number} length @param {number} width the stock's sizes
 */
function diagramSvg(stocked, length, width) {
  const scale = 600 / length;
  const pieces = stocked.placements.map((p) => {
    const [x, y, w, h] = [p.x * scale, p.y * scale, p.length * scale, p.width * scale];
    return `<rect x="${x.toFixed(1)}" y="${y.toFixed(1)}" width="${w.toFixed(1)}" height="${h.toFixed(1)}" ` +
      `fill="${cssColor(colorOf(p.letter))}" stroke="#333"/>` +
      `<text x="${(x + w / 2).toFixed(1)}" y="${(y + h / 2 + 4).toFixed(1)}" text-anchor="middle">` +
      `${escapeHtml(p.letter)}</text>`;
  });
  const height = Math.max(width * scale, 12);
  return `<svg width="600" height="${height.toFixed(1)}" viewBox="0 0 600 ${height.toFixed(1)}">` +
    `<rect width="600" height="${height.toFixed(1)}" fill="#f4f1ea" stroke="#333"/>${pieces.join("")}</svg>`;
}

/**
 * The printable report.
 * @param {string} title
 * @param {readonly PartRow[]} rows
 * @param {readonly StockPlan[]} plans
 * @param {(meters: number) => string} formatLength
 * @param {boolean} imperial
 */
export function htmlReport(title, rows, plans, formatLength, imperial) {
  const shopping = plans.map((plan) => {
    const tooLarge = plan.tooLarge.length > 0 ? ` (too large for the stock: ${plan.tooLarge.join(", ")})` : "";
    return `<li><b>${escapeHtml(plan.materialName)}</b>: ${escapeHtml(needText(plan, formatLength, imperial))}` +
      `${escapeHtml(tooLarge)}</li>`;
  });
  const partRows = rows.map((row) =>
    `<tr><td>${escapeHtml(row.letter)}</td><td>${escapeHtml(row.name)}</td><td>${row.copies.length}</td>` +
      `<td>${escapeHtml(formatLength(row.length))}</td><td>${escapeHtml(formatLength(row.width))}</td>` +
      `<td>${escapeHtml(formatLength(row.thickness))}</td><td>${escapeHtml(row.materialName)}</td>` +
      `<td>${escapeHtml(grainName(row.grain))}</td></tr>`);
  const diagrams = plans.flatMap((plan) => {
    const { stock } = plan;
    if (stock.kind !== "sheet" && stock.kind !== "lumber") return [];
    const [length, width] = stock.kind === "sheet" ? [stock.sheetLength, stock.sheetWidth] :
      [stock.boardLength, Math.max(...plan.rows.map((row) => row.width), 0)];
    return plan.layout.map((stocked, index) =>
      `<h3>${escapeHtml(plan.materialName)} ${index + 1} of ${plan.layout.length}</h3>` +
        diagramSvg(stocked, length, width));
  });
  return [
    "<!DOCTYPE html>",
    `<html><head><meta charset="utf-8"><title>${escapeHtml(title)}</title>`,
    "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}" +
      "td,th{border:1px solid #999;padding:2px 8px;text-align:left}svg{display:block;margin-bottom:1em}" +
      "text{font-size:11px}h3{font-size:1em;margin:1em 0 .3em}</style></head><body>",
    `<h1>${escapeHtml(title)}</h1>`,
    "<h2>Shopping list</h2>",
    `<ul>${shopping.join("")}</ul>`,
    "<h2>Parts</h2>",
    "<table><tr><th>Part</th><th>Name</th><th>Quantity</th><th>Length</th><th>Width</th><th>Thickness</th>" +
      "<th>Material</th><th>Grain</th></tr>",
    ...partRows,
    "</table>",
    "<h2>Diagrams</h2>",
    ...diagrams,
    "</body></html>",
    "",
  ].join("\n");
}
