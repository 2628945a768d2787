// The Clean Up steps over a small untidy model, run in the scripting runtime. The hidden face's edges are neither
// hidden nor soft, so they stay until the stray edge step takes them.
#include <gtest/gtest.h>

#include "BuiltinScriptFixture.h"

namespace plugins {
namespace {

using CleanUpTest = testing::BuiltinScriptFixture;

// Builds one untidy model in a script, runs cleanUp over it with different options and compares
// what the script prints. The text is put in front of each test's own lines to form a single
// module, so its imports and the constants model and entities are in scope there, and a test
// cannot declare those names again. Each cleanUp call runs inside model.operation, which lets a
// test undo it as one step.
constexpr std::string_view kUntidyModel = R"js(
import { cleanUp, reportLines, DEFAULT_OPTIONS } from "./cleanup/index.js";
const model = quarvel.activeModel;
const entities = model.entities;
model.operation("Untidy", () => {
  const red = model.addMaterial("Red", { color: { r: 1, g: 0, b: 0 } });
  const alsoRed = model.addMaterial("Red 2", { color: { r: 1, g: 0, b: 0 } });
  model.addMaterial("Unused", { color: { r: 0, g: 1, b: 0 } });
  // Two coplanar halves of a plate; the middle edge is needless.
  entities.addRectangle([0, 0, 0], 2, 1);
  entities.addEdges([[1, 0, 0], [1, 1, 0]]);
  const halves = entities.ofType("Face");
  halves[0].material = red;
  halves[1].material = alsoRed;
  // A stray edge, and a square with one side split in two by a needless vertex.
  entities.addEdges([[5, 0, 0], [6, 0, 0]]);
  const square = entities.addRectangle([30, 0, 0], 1, 1);
  entities.splitEdge(square.outerLoop.edges[0], 0.5);
  // A hidden face away from everything else.
  const hidden = entities.addRectangle([10, 0, 0], 1, 1);
  hidden.hidden = true;
  // A component with no instance left.
  const box = entities.addComponent([entities.addBox([20, 0, 0], 1, 1, 1)], "Spare");
  entities.erase(box);
});
)js";

// Merging materials has to come before joining coplanar faces: the plate's halves are painted Red
// and Red 2, and the edge between them goes only once both have the same material. The 5 stray
// edges are the loose one and the 4 left behind by the erased hidden face.
TEST_F(CleanUpTest, CountsEachStepThatChangedSomething) {
  // The last printed line is the material Red, then 2 faces and 8 edges; it does not name the
  // material "Red 2". The faces are the joined plate and the square, with four edges each once the
  // split side is repaired.
  EXPECT_EQ(Run(std::string(kUntidyModel) + R"js(
const counts = model.operation("Clean Up", () =>
  cleanUp(model, { ...DEFAULT_OPTIONS, eraseHidden: true, mergeMaterials: true, smoothAngle: 0 }));
console.log(reportLines(counts).join("\n"));
console.log(model.materials.map((m) => m.name).join(","), entities.ofType("Face").length, entities.ofType("Edge").length);
)js"),
            "Components purged: 2\n"
            "Materials purged: 1\n"
            "Hidden elements erased: 1\n"
            "Materials merged: 1\n"
            "Edges between coplanar faces erased: 1\n"
            "Stray edges erased: 5\n"
            "Split edges repaired: 1\n"
            "Red 2 8\n");
}

// The undo brings back the untidy model, so both runs start from the same state. By default the
// plate keeps its two halves, giving 3 visible faces with the square; ignoring the border joins
// them and gives 2. Hidden faces are filtered out so that the count does not depend on whether a
// run erases them.
TEST_F(CleanUpTest, KeepsMaterialBordersUnlessToldOtherwise) {
  EXPECT_EQ(Run(std::string(kUntidyModel) + R"js(
const faces = () => entities.ofType("Face").filter((face) => !face.hidden).length;
model.operation("Default", () => cleanUp(model, DEFAULT_OPTIONS));
const kept = faces();
model.undo();
model.operation("Across materials", () => cleanUp(model, { ...DEFAULT_OPTIONS, mergeDifferentMaterials: true }));
console.log(kept, faces());
)js"),
            "3 2\n");
}

}  // namespace
}  // namespace plugins
