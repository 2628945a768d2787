// The Levels plugin's stored levels, new levels, labels and views, run in the scripting runtime.
#include <gtest/gtest.h>

#include "BuiltinScriptFixture.h"

namespace plugins {
namespace {

using LevelsTest = testing::BuiltinScriptFixture;

// Runs readLevels over stored data of mixed quality, then feeds its result to nextLevel. An entry
// survives with a string id and a finite elevation, so the one without a height, the infinite one,
// the numeric id and the null all drop out, and the rest are sorted by elevation. New ids don't
// fill the free level-3: three levels give level-4, and four give level-5.
TEST_F(LevelsTest, ReadsValidLevelsLowestFirstAndAddsStoreys) {
  EXPECT_EQ(Run(R"js(
import { readLevels, nextLevel } from "./levels/index.js";
const stored = { levels: [
  { id: "level-2", name: "Level 1", elevation: 3 },
  { id: "bad", name: "No height" },
  { id: "inf", name: "Sky", elevation: Infinity },
  { id: 7, name: "Number id", elevation: 1 },
  null,
  { id: "level-1", name: "Ground Floor", elevation: 0 },
  { id: "basement", name: "Basement", elevation: -2.5 },
] };
const levels = readLevels(stored);
console.log(levels.map((l) => `${l.id}@${l.elevation}`).join(" "));
console.log(JSON.stringify(nextLevel([])));
console.log(JSON.stringify(nextLevel(levels)));
const withGap = [...levels, { id: "level-4", name: "Roof", elevation: 6 }];
console.log(JSON.stringify(nextLevel(withGap)));
console.log(readLevels(null).length, readLevels({ levels: "x" }).length, readLevels([]).length);
)js"),
            "basement@-2.5 level-1@0 level-2@3\n"
            "{\"id\":\"level-1\",\"name\":\"Ground Floor\",\"elevation\":0}\n"
            "{\"id\":\"level-4\",\"name\":\"Level 3\",\"elevation\":6}\n"
            "{\"id\":\"level-5\",\"name\":\"Level 4\",\"elevation\":9}\n"
            "0 0 0\n");
}

// Checks the label text and the two camera helpers. Zero counts as positive in a label, so the
// ground level reads +0.000 m.
TEST_F(LevelsTest, LabelsSidewaysViewsAndTheFrontElevation) {
  // The eyes bracket a tilt limit near 30 degrees: 5.7 up over 10 across is about 29.7 degrees and
  // still sideways, 5.8 is about 30.1 and isn't. The front camera's target has z = 3, half of the
  // level at 6, so levels above the 2 m high box widen the view.
  EXPECT_EQ(Run(R"js(
import { signedElevation, isSideways, frontElevationCamera } from "./levels/index.js";
const model = quarvel.activeModel;
const format = (m) => model.formatLength(m);
console.log(signedElevation(3, format), signedElevation(-2.5, format), signedElevation(0, format));
const camera = (eye) => new quarvel.Camera(eye, [0, 0, 0]);
console.log([[0, -10, 0], [0, -10, 5.7], [0, -10, 5.8], [3, 4, -5], [1, 1, 10]].map((eye) => isSideways(camera(eye))).join(" "));
const bounds = new quarvel.BoundingBox([0, 0, 0], [8, 4, 2]);
const front = frontElevationCamera(bounds, [{ id: "a", name: "A", elevation: 6 }], 2);
console.log(front.perspective, front.fieldOfView, front.target.toString(), front.eye.y.toFixed(4));
)js"),
            "+3.000 m -2.500 m +0.000 m\n"
            "true true false false false\n"
            "false 45 Point3d(4, 2, 3) -13.0368\n");
}

}  // namespace
}  // namespace plugins
