// Which faces Select Similar finds, run in the scripting runtime.
#include <gtest/gtest.h>

#include "BuiltinScriptFixture.h"

namespace plugins {
namespace {

using SelectSimilarTest = testing::BuiltinScriptFixture;

TEST_F(SelectSimilarTest, GrowsByPlaneDirectionMaterialAndConnection) {
  // Two loose boxes of different heights beside a flat plate split in two, all at the root; the seed is the top of
  // the first box. The second box's top lies 1 m higher; the plate's halves lie at z = 2, the first box's top height.
  EXPECT_EQ(Run(R"js(
import { similarFaces, connectedCoplanarFaces } from "./select-similar/index.js";
const model = quarvel.activeModel;
const entities = model.entities;
let seed;
model.operation("Setup", () => {
  const red = model.addMaterial("Red", { color: { r: 1, g: 0, b: 0 } });
  const first = entities.addBox([0, 0, 0], 1, 1, 2);
  const second = entities.addBox([5, 0, 0], 1, 1, 3);
  entities.explode([first, second]);
  entities.addRectangle([10, 0, 2], 2, 1);
  entities.addEdges([[11, 0, 2], [11, 1, 2]]);
  const faces = entities.ofType("Face");
  seed = faces.find((f) => f.normal.z > 0.5 && Math.abs(f.bounds.max.z - 2) < 1e-9 && f.bounds.max.x < 2);
  seed.material = red;
  faces.find((f) => f.normal.z < -0.5 && f.bounds.max.x > 5.5 && f.bounds.max.x < 7).material = red;
});
const describe = (faces) => faces.map((f) => `${f.bounds.min.x},${f.bounds.min.z}`).sort().join(" ");
for (const likeness of ["coplanar", "parallel", "sameDirection", "sameMaterial"]) {
  console.log(likeness, describe(similarFaces(likeness, [seed], entities)));
}
const plateHalf = entities.ofType("Face").find((f) => Math.abs(f.bounds.min.x - 10) < 1e-9);
console.log("connected", describe(connectedCoplanarFaces([plateHalf])), "|", describe(connectedCoplanarFaces([seed])));
)js"),
            "coplanar 10,2 11,2\n"
            "parallel 0,0 10,2 11,2 5,0 5,3\n"
            "sameDirection 10,2 11,2 5,3\n"
            "sameMaterial 5,0\n"
            "connected 11,2 | \n");
}

}  // namespace
}  // namespace plugins
