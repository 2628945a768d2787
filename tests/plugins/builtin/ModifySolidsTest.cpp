// How Modify Solids pairs targets with modifiers, run in the scripting runtime.
#include <gtest/gtest.h>

#include "BuiltinScriptFixture.h"

namespace plugins {
namespace {

using ModifySolidsTest = testing::BuiltinScriptFixture;

// Runs planModification on plain objects, since the volume function passed in is all it needs to
// measure them. Each output row reads targets/modifiers/eraseModifiers.
TEST_F(ModifySolidsTest, PlansTargetsModifiersAndErasing) {
  // A solid that is both selected and marked counts as a modifier only, so subtract of a and b
  // with b marked targets a alone. With nothing marked, union and intersect take the largest solid
  // as target: b, with volume 3, against a and c. A plan that lacks either side comes back empty
  // with erasing off.
  EXPECT_EQ(Run(R"js(
import { planModification } from "./modify-solids/index.js";
const [a, b, c] = [{ name: "a", v: 1 }, { name: "b", v: 3 }, { name: "c", v: 2 }];
const volume = (solid) => solid.v;
const show = (plan) =>
  `${plan.targets.map((s) => s.name).join("")}/${plan.modifiers.map((s) => s.name).join("")}/${plan.eraseModifiers}`;
const cases = [
  ["subtract", [a, b], [b], false],
  ["subtract", [a], [b], true],
  ["trim", [a, c], [b], false],
  ["union", [a], [b, c], false],
  ["union", [a, b, c], [], false],
  ["intersect", [a, c], [], false],
  ["subtract", [a, b], [], false],
  ["union", [a], [], false],
  ["trim", [b], [b], false],
];
for (const [modification, selected, marked, keep] of cases) {
  console.log(modification, show(planModification(modification, selected, marked, keep, volume)));
}
)js"),
            "subtract a/b/true\n"
            "subtract a/b/false\n"
            "trim ac/b/false\n"
            "union a/bc/false\n"
            "union b/ac/true\n"
            "intersect c/a/true\n"
            "subtract //false\n"
            "union //false\n"
            "trim //false\n");
}

}  // namespace
}  // namespace plugins
