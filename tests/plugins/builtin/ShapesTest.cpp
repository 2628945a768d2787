// The Shapes plugin's geometry and limits, run in the scripting runtime.
#include <gtest/gtest.h>

#include "BuiltinScriptFixture.h"

namespace plugins {
namespace {

using ShapesTest = testing::BuiltinScriptFixture;

// Builds each entry of SHAPES in its own group, so that volume, solidity and face count belong to
// that shape alone. Round shapes fall short of the ideal volume: the cylinder has 24 sides at
// radius 0.5, so its base is 12 x 0.25 x sin 15° = 0.776 rather than 0.785, and its 26 faces are
// 24 sides and 2 ends. The helix is only edges and the ramp an open surface, so their volume is
// null and prints as open.
TEST_F(ShapesTest, EveryClosedShapeIsASolidWithItsDefaults) {
  // The volume of each default shape against its formula (with the facets' shortfall for round ones).
  EXPECT_EQ(Run(R"js(
import { SHAPES, buildShape, defaultParameters } from "./shapes/index.js";
const model = quarvel.activeModel;
for (const shape of SHAPES) {
  const group = model.operation("Add", () => {
    const made = model.entities.addGroup();
    buildShape(shape, made.entities, defaultParameters(shape));
    return made;
  });
  const volume = group.volume === null ? "open" : group.volume.toFixed(3);
  console.log(shape.id, group.isSolid, volume, group.entities.ofType("Face").length);
}
)js"),
            "box true 1.000 6\n"
            "cylinder true 0.776 26\n"
            "cone true 0.259 25\n"
            "torus true 0.874 288\n"
            "tube true 0.148 96\n"
            "prism true 0.650 8\n"
            "pyramid true 0.167 5\n"
            "dome true 0.254 145\n"
            "sphere true 0.509 288\n"
            "helix false open 0\n"
            "helical-ramp false open 48\n");
}

// Changes one or a few parameters of a default shape at a time and prints shapeProblem's answer,
// which is null when the shape can be drawn. Most cases come in pairs on either side of a limit.
TEST_F(ShapesTest, RefusesParametersItCannotDraw) {
  // Lengths are in metres, so a width of 0.0009 is just under the 1 mm minimum. A wall equal to
  // the radius is already refused. With no pitch, a helix passes with a single turn, or when a
  // different end radius makes it a flat spiral. A ramp has width, so its radius must also grow
  // enough: over 2 turns an end radius of 2.5 is refused and 2.6 passes. readParameters keeps the
  // number 2, replaces the string and Infinity with the default 1, and drops the unknown key.
  EXPECT_EQ(Run(R"js(
import { findShape, shapeProblem, defaultParameters, readParameters } from "./shapes/index.js";
const cases = [
  ["tube", { wall: 0.5 }],
  ["tube", { wall: 0.499 }],
  ["torus", { profileRadius: 0.5 }],
  ["torus", { profileRadius: 0.49 }],
  ["box", { width: 0.0009 }],
  ["cylinder", { segments: 2 }],
  ["cylinder", { segments: 361 }],
  ["torus", { ringSegments: 97 }],
  ["sphere", { segments: 25 }],
  ["helix", { turns: 0.04 }],
  ["helix", { pitch: 0 }],
  ["helix", { pitch: 0, turns: 1 }],
  ["helix", { pitch: 0, endRadius: 2 }],
  ["helical-ramp", { pitch: 0, turns: 2, endRadius: 2.5 }],
  ["helical-ramp", { pitch: 0, turns: 2, endRadius: 2.6 }],
];
for (const [id, changes] of cases) {
  const shape = findShape(id);
  console.log(id, JSON.stringify(changes), shapeProblem(shape, { ...defaultParameters(shape), ...changes }));
}
const box = findShape("box");
console.log(JSON.stringify(readParameters(box, { width: 2, depth: "3", height: Infinity, extra: 1 })));
)js"),
            "tube {\"wall\":0.5} The wall must be thinner than the radius.\n"
            "tube {\"wall\":0.499} null\n"
            "torus {\"profileRadius\":0.5} The profile radius must be less than half the outer radius.\n"
            "torus {\"profileRadius\":0.49} null\n"
            "box {\"width\":0.0009} Width must be at least 1 mm.\n"
            "cylinder {\"segments\":2} Segments must be a whole number from 3 to 360.\n"
            "cylinder {\"segments\":361} Segments must be a whole number from 3 to 360.\n"
            "torus {\"ringSegments\":97} Ring segments must be a whole number from 3 to 96.\n"
            "sphere {\"segments\":25} Segments per 90° must be a whole number from 1 to 24.\n"
            "helix {\"turns\":0.04} Too few turns to draw one segment.\n"
            "helix {\"pitch\":0} Without a pitch, the turns would overlap.\n"
            "helix {\"pitch\":0,\"turns\":1} null\n"
            "helix {\"pitch\":0,\"endRadius\":2} null\n"
            "helical-ramp {\"pitch\":0,\"turns\":2,\"endRadius\":2.5} Without a pitch, the turns would overlap.\n"
            "helical-ramp {\"pitch\":0,\"turns\":2,\"endRadius\":2.6} null\n"
            "{\"width\":2,\"depth\":1,\"height\":1}\n");
}

}  // namespace
}  // namespace plugins
