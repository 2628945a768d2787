// What the Solid Inspector finds in broken boxes, and what Fix All leaves, run in the scripting runtime.
#include <gtest/gtest.h>

#include "BuiltinScriptFixture.h"

namespace plugins {
namespace {

using SolidInspectorTest = testing::BuiltinScriptFixture;

// Inspects, repairs and inspects again, with isSolid as a second opinion from the model itself.
// Reversed faces are judged against the outside, not against their neighbours: with all 6 turned,
// the box is consistent but still reports 6. A missing top leaves its 4 border edges, which Fix
// All doesn't fill, whereas a hole within the top is closed again. A nested group is reported but
// kept, so that box doesn't end as a solid. Each group is erased at the end of its round, so the
// next box starts alone.
TEST_F(SolidInspectorTest, FindsEachKindOfErrorAndFixesWhatItCan) {
  // Each case breaks a fresh box group in one way; the inspector lists the kinds found with their counts, then
  // Fix All runs and the box is inspected again.
  EXPECT_EQ(Run(R"js(
import { inspect, fixProblems } from "./solid-inspector/index.js";
const model = quarvel.activeModel;
const top = (entities) => entities.ofType("Face").find((face) => face.normal.z > 0.5);
const cases = [
  ["closed box", () => {}],
  ["reversed top", (e) => top(e).reverse()],
  ["two reversed", (e) => e.ofType("Face").filter((f) => Math.abs(f.normal.x) > 0.5).forEach((f) => f.reverse())],
  ["all reversed", (e) => e.ofType("Face").forEach((f) => f.reverse())],
  ["missing top", (e) => e.erase(top(e))],
  ["stray edge", (e) => e.addEdges([[3, 3, 3], [4, 3, 3]])],
  ["hidden face", (e) => (top(e).hidden = true)],
  ["internal wall", (e) => e.addFace([[0.5, 0, 0], [0.5, 1, 0], [0.5, 1, 1], [0.5, 0, 1]])],
  ["external fin", (e) => e.addFace([[1, 0, 1], [1, 1, 1], [2, 1, 1], [2, 0, 1]])],
  ["hole in top", (e) => e.addRectangle([0.25, 0.25, 1], 0.5, 0.5) && e.erase(e.ofType("Face").find(
    (f) => f.normal.z > 0.5 && Math.abs(f.area - 0.25) < 1e-9))],
  ["nested group", (e) => e.addBox([0.2, 0.2, 0.2], 0.1, 0.1, 0.1)],
];
const describe = (found) => [...found].map(([kind, list]) => `${kind} ${list.length}`).join(", ") || "none";
for (const [name, breakIt] of cases) {
  const group = model.operation("Box", () => model.entities.addBox([0, 0, 0], 1, 1, 1));
  model.operation("Break", () => breakIt(group.entities));
  const before = inspect(group.entities, { shortEdges: null });
  model.operation("Repair Solid", () => fixProblems(group.entities, [...before.values()].flat()));
  const after = inspect(group.entities, { shortEdges: null });
  const solid = group.isSolid ? " (solid)" : "";
  console.log(`${name}: ${describe(before)} -> ${describe(after)}${solid}`);
  model.operation("Clear", () => model.entities.erase(group));
}
)js"),
            "closed box: none -> none (solid)\n"
            "reversed top: Reversed Faces 1 -> none (solid)\n"
            "two reversed: Reversed Faces 2 -> none (solid)\n"
            "all reversed: Reversed Faces 6 -> none (solid)\n"
            "missing top: Surface Borders 4 -> Surface Borders 4\n"
            "stray edge: Stray Edges 1 -> none (solid)\n"
            "hidden face: Hidden Faces 1 -> none (solid)\n"
            "internal wall: Internal Faces 1 -> none (solid)\n"
            "external fin: External Faces 1 -> none (solid)\n"
            "hole in top: Face Holes 1 -> none (solid)\n"
            "nested group: Nested Instances 1 -> Nested Instances 1\n");
}

// Uses a box only 0.0005 m high, whose 4 upright edges are the short ones. A limit of 0.001 finds
// them, 0.0001 is below their length and finds none, and null turns the check off.
TEST_F(SolidInspectorTest, ListsShortEdgesOnlyWhenAsked) {
  // A kind with no findings may have no entry in the map, so the count falls back to 0.
  EXPECT_EQ(Run(R"js(
import { inspect } from "./solid-inspector/index.js";
const model = quarvel.activeModel;
const group = model.operation("Box", () => model.entities.addBox([0, 0, 0], 1, 1, 0.0005));
const count = (found) => found.get("Short Edges")?.length ?? 0;
console.log(count(inspect(group.entities, { shortEdges: null })), count(inspect(group.entities, { shortEdges: 0.001 })),
  count(inspect(group.entities, { shortEdges: 0.0001 })));
)js"),
            "0 4 0\n");
}

}  // namespace
}  // namespace plugins
