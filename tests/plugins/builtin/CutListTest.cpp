// The Cut List plugin's stock guesses, layouts and part measuring, run in the scripting runtime.
#include <gtest/gtest.h>

#include "BuiltinScriptFixture.h"

namespace plugins {
namespace {

using CutListTest = testing::BuiltinScriptFixture;

// Runs scripts that import the plugin's modules directly, without activating it, and compares what
// they print. The first three tests pass plain objects to the stock and nesting functions. The
// last one builds a model and follows it all the way: measureParts collects the parts, gatherRows
// groups equal ones, planStock lays them out on stock, and needText and csvRows turn the results
// into text.
TEST_F(CutListTest, GuessesStockFromMaterialNames) {
  // The flag after the name picks imperial sizes: 2.4384 by 1.2192 is 8 by 4 feet and the kerf
  // 0.003175 is 1/8 inch, against 2.44, 1.22 and 2.4 in metric. Stored settings are repaired field
  // by field: the length -1 and the width "2" fall back to the defaults while the board length 3
  // is kept, and the unknown kind "wood" gives way to the guess for Oak. A negative kerf is
  // replaced, but 0 is a valid kerf and stays.
  EXPECT_EQ(Run(R"js(
import { defaultStock, readStock, readSawSettings } from "./cut-list/stock.js";
const names = ["Birch Plywood", "Glass panel", "Pine 2x4", "Oak", "MDF", "Steel Beam", "Oak board", "SPRUCE",
  "Melamine white", "Brushed Aluminium", ""];
for (const name of names) {
  const stock = defaultStock(name, false);
  console.log(JSON.stringify(name), stock.kind, stock.grain);
}
const imperial = defaultStock("Plywood", true);
console.log(imperial.sheetLength.toFixed(4), imperial.sheetWidth.toFixed(4), imperial.boardLength.toFixed(4));
const kept = readStock({ kind: "lumber", sheetLength: -1, sheetWidth: "2", grain: 1, boardLength: 3 }, "Plywood", false);
console.log(JSON.stringify(kept));
console.log(readStock({ kind: "wood" }, "Oak", false).kind);
const saw = readSawSettings({ kerf: -0.001, trim: 0, unassigned: { kind: "sheet" } }, true);
console.log(saw.kerf.toFixed(6), saw.trim, saw.unassigned.kind);
console.log(JSON.stringify(readSawSettings({ kerf: 0, trim: 0.01 }, false)));
)js"),
            "\"Birch Plywood\" sheet true\n"
            "\"Glass panel\" ignore true\n"
            "\"Pine 2x4\" lumber true\n"
            "\"Oak\" solid true\n"
            "\"MDF\" sheet false\n"
            "\"Steel Beam\" ignore true\n"
            "\"Oak board\" sheet true\n"
            "\"SPRUCE\" lumber true\n"
            "\"Melamine white\" sheet false\n"
            "\"Brushed Aluminium\" ignore true\n"
            "\"\" solid true\n"
            "2.4384 1.2192 2.4384\n"
            "{\"kind\":\"lumber\",\"sheetLength\":2.44,\"sheetWidth\":1.22,\"grain\":true,\"boardLength\":3}\n"
            "solid\n"
            "0.003175 0 sheet\n"
            "{\"kerf\":0,\"trim\":0.01,\"unassigned\":{\"kind\":\"solid\",\"sheetLength\":2.44,\"sheetWidth\":1.22,"
            "\"grain\":true,\"boardLength\":2.4}}\n");
}

// Each output line gives the number of sheets, the letters placed on each one, with an apostrophe
// after a turned piece, and the letters that fit nowhere. Letters are sorted within a sheet, so
// the order of placement does not matter here.
TEST_F(CutListTest, NestsSheetsWithKerfTrimGrainAndTooLargePieces) {
  // On a 1 by 0.5 sheet, two pieces 0.5 long need 0.5 + 0.003 + 0.5 = 1.003 and spill over, while
  // two of 0.4985 need exactly 1, as the cut after the last piece is not counted. C is 0.6 wide
  // and fits only when turned, which takes a turnable piece or stock without grain. In the last
  // case A leaves a strip 0.4 by 0.5 that B and C, 0.3 and 0.2 wide, fill exactly. Letters run
  // like spreadsheet columns: 26 + 26 * 26 = 702 names come before AAA.
  EXPECT_EQ(Run(R"js(
import { nestSheets, letterFor } from "./cut-list/nesting.js";
const piece = (letter, length, width, turnable = false) => ({ letter, length, width, turnable });
const show = ({ sheets, tooLarge }) =>
  `${sheets.length} [${sheets.map((s) => s.placements.map((p) => `${p.letter}${p.turned ? "'" : ""}`).sort().join("")).join(" ")}]` +
  ` too large: ${tooLarge.join(",")}`;
const sheet = { length: 1, width: 0.5, grain: true };
const cases = [
  ["four quarters", [piece("A", 0.5, 0.25), piece("A", 0.5, 0.25), piece("A", 0.5, 0.25), piece("A", 0.5, 0.25)], sheet, 0, 0],
  ["kerf forces a second sheet", [piece("A", 0.5, 0.5), piece("A", 0.5, 0.5)], sheet, 0.003, 0],
  ["the last kerf falls off the edge", [piece("A", 0.4985, 0.5), piece("A", 0.4985, 0.5)], sheet, 0.003, 0],
  ["trim", [piece("A", 1, 0.4)], sheet, 0, 0.01],
  ["too large", [piece("A", 0.9, 0.4), piece("B", 1.1, 0.1), piece("C", 0.3, 0.6)], sheet, 0, 0],
  ["either way turns", [piece("C", 0.3, 0.6, true)], sheet, 0, 0],
  ["no grain turns", [piece("C", 0.3, 0.6)], { ...sheet, grain: false }, 0, 0],
  ["best of the orders", [piece("A", 0.6, 0.5), piece("B", 0.4, 0.3), piece("C", 0.4, 0.2)], sheet, 0, 0],
];
for (const [name, pieces, stock, kerf, trim] of cases) console.log(name, show(nestSheets(pieces, stock, kerf, trim)));
console.log([0, 25, 26, 27, 701, 702].map(letterFor).join(" "));
)js"),
            "four quarters 1 [AAAA] too large: \n"
            "kerf forces a second sheet 2 [A A] too large: \n"
            "the last kerf falls off the edge 1 [AA] too large: \n"
            "trim 0 [] too large: A\n"
            "too large 1 [A] too large: B,C\n"
            "either way turns 1 [C'] too large: \n"
            "no grain turns 1 [C'] too large: \n"
            "best of the orders 1 [ABC] too large: \n"
            "A Z AA AB ZZ AAA\n");
}

// Pieces are taken longest first. E, at 2.5, exceeds the 2.4 board. A starts at the trim of 0.010,
// and the next piece can start at 0.010 + 1.5 + 0.003 = 1.513. B, at 1.0, does not fit in the rest
// and opens a second board. C, at 0.8, would fit behind either and goes to the first, where less
// is left over; D then fits only on the second, at 1.013.
TEST_F(CutListTest, NestsBoardsBestFitLongestFirst) {
  EXPECT_EQ(Run(R"js(
import { nestBoards } from "./cut-list/nesting.js";
const pieces = [["D", 0.5], ["A", 1.5], ["C", 0.8], ["B", 1.0], ["E", 2.5]].map(([letter, length]) =>
  ({ letter, length, width: 0.1, turnable: false }));
const { boards, tooLarge } = nestBoards(pieces, 2.4, 0.003, 0.01);
for (const board of boards) console.log(board.placements.map((p) => `${p.letter}@${p.x.toFixed(3)}`).join(" "));
console.log(tooLarge.join(","));
)js"),
            "A@0.010 C@1.513\n"
            "B@0.010 D@1.013\n"
            "E\n");
}

// The side panel is 0.018 by 0.3 by 1.2 along the axes but is listed as length, width and
// thickness from largest to smallest, and takes its name from the wrapper because it has none
// itself. The two shelves share one row. The layout uses 1.2 * 0.3 + 2 * 0.8 * 0.3 = 0.84 of the
// sheet's 2.44 * 1.22 = 2.977 square metres, or 28%. measureParts works in steps, so the script
// calls next until done, and the parts come with the final step.
TEST_F(CutListTest, MeasuresPartsAndGathersIdenticalOnes) {
  // Two copies of a shelf component, a painted group side panel inside an unnamed wrapper group, a flat drawing
  // and a sheet too thin to count.
  EXPECT_EQ(Run(R"js(
import { measureParts, gatherRows } from "./cut-list/parts.js";
import { planStock, needText, defaultStock } from "./cut-list/stock.js";
import { csvRows } from "./cut-list/report.js";
const model = quarvel.activeModel;
const entities = model.entities;
model.operation("Furniture", () => {
  const ply = model.addMaterial("Birch Plywood", { color: { r: 0.9, g: 0.8, b: 0.6 } });
  const shelf = entities.addComponent([entities.addBox([0, 0, 0], 0.8, 0.3, 0.018)], "Shelf");
  shelf.material = ply;
  entities.addInstance(shelf.definition, quarvel.Transformation.translation([0, 0, 0.5])).material = ply;
  const side = entities.addBox([0, 0, 0], 0.018, 0.3, 1.2);
  side.material = ply;
  const wrapper = entities.addGroup([side]);
  wrapper.name = "Left Side";
  entities.addGroup([entities.addRectangle([2, 0, 0], 1, 1)]);
  entities.addBox([3, 0, 0], 1, 1, 0.000008);
});
const job = measureParts(model, entities.toArray().filter((e) => e.type !== "Face" && e.type !== "Edge"),
  new quarvel.Transformation(), () => undefined);
let step = job.next();
while (!step.done) step = job.next();
const rows = gatherRows(step.value);
for (const row of rows) {
  console.log(row.letter, row.name, row.copies.length, row.length.toFixed(3), row.width.toFixed(3),
    row.thickness.toFixed(3), row.materialName, row.grain);
}
const plans = planStock(rows, (row) => defaultStock(row.materialName, false), { kerf: 0.003, trim: 0 });
for (const plan of plans) console.log(plan.materialName, needText(plan, (m) => model.formatLength(m), false));
console.log(JSON.stringify(csvRows(rows, (m) => m.toFixed(3))[1]));
)js"),
            "A Left Side 1 1.200 0.300 0.018 Birch Plywood length\n"
            "B Shelf 2 0.800 0.300 0.018 Birch Plywood length\n"
            "Birch Plywood 1 sheet of 2.440 m × 1.220 m, 28% used\n"
            "[\"A\",\"Left Side\",\"1\",\"1.200\",\"0.300\",\"0.018\",\"Birch Plywood\",\"Along length\"]\n");
}

}  // namespace
}  // namespace plugins
