// The OBJ plugin's text, run in the scripting runtime over small models.
#include <gtest/gtest.h>

#include "BuiltinScriptFixture.h"

namespace plugins {
namespace {

using ObjExportTest = testing::BuiltinScriptFixture;

// Prints each object's name with its vertex and face counts, and how many faces turn away from their box's centre.
constexpr std::string_view kSummary = R"js(
const summary = (text, centres) => {
  const vertices = [];
  const objects = [];
  let outward = 0;
  for (const line of text.split("\n")) {
    const [kind, ...rest] = line.split(" ");
    if (kind === "o") objects.push({ name: rest.join(" "), faces: 0 });
    if (kind === "v") vertices.push(rest.map(Number));
    if (kind !== "f") continue;
    objects[objects.length - 1].faces++;
    const points = rest.map((index) => vertices[Number(index) - 1]);
    const normal = newellNormal(points.map((p) => new quarvel.Point3d(...p)));
    const middle = [0, 1, 2].map((axis) => points.reduce((sum, p) => sum + p[axis], 0) / points.length);
    const centre = centres[objects.length - 1];
    if ([0, 1, 2].reduce((sum, axis) => sum + normal[axis] * (middle[axis] - centre[axis]), 0) > 0) outward++;
  }
  return `${text.split("\n")[0]} | ${objects.map((o) => `${o.name}:${o.faces}`).join(" ")} | ${vertices.length} ${outward}`;
};
)js";

// Exports a box, its mirrored copy and a loose rectangle, and checks winding through the summary
// helper. The 20 vertices are 4 for the rectangle and 8 for each box, so corners are shared
// between faces. The 13 outward faces are 1 + 6 + 6: mirroring flips the order of corners, and the
// exporter has to turn it back for the copy to pass.
TEST_F(ObjExportTest, SharedVerticesOnceAndOutlinesFacingOutEvenMirrored) {
  // The centres must follow the order of the objects in the text, where the loose face comes first
  // under Model. A flat rectangle has no inside, so its centre is set 1 m below it to demand an
  // upward face. With yUp, a point (x, y, z) becomes (x, z, -y) before scaling: (20.5, 0.5, -1) at
  // scale 100 gives (2050, -100, -50).
  EXPECT_EQ(Run(std::string(R"js(
import { buildObj, newellNormal } from "./obj/index.js";
)js") + std::string(kSummary) +
                R"js(
const model = quarvel.activeModel;
model.operation("Boxes", () => {
  model.entities.addBox([0, 0, 0], 1, 2, 3).name = "Left";
  const mirrored = model.entities.addBox([0, 0, 0], 1, 2, 3);
  mirrored.transformation = quarvel.Transformation.scaling([-1, 1, 1], [5, 0, 0]);
  model.entities.addRectangle([20, 0, 0], 1, 1);
});
const flat = buildObj(model.activeEntities, model.activeTransformation, { scale: 1, yUp: false });
console.log(summary(flat.text, [[20.5, 0.5, -1], [0.5, 1, 1.5], [9.5, 1, 1.5]]), flat.faces);
const up = buildObj(model.activeEntities, model.activeTransformation, { scale: 100, yUp: true });
console.log(summary(up.text, [[2050, -100, -50], [50, 150, -100], [950, 150, -100]]));
)js"),
            "# Exported by Quarvel | Model:1 Left:6 Group:6 | 20 13 13\n"
            "# Exported by Quarvel | Model:1 Left:6 Group:6 | 20 13\n");
}

// Cuts a 1 x 1 hole in a 3 x 3 plate and exports what is left. The returned count is of model
// faces, hence 1, while the text holds 8 triangles for the 4 outer and 4 inner corners.
TEST_F(ObjExportTest, FacesWithHolesAreWrittenAsTrianglesAndNumbersAreClean) {
  // Turning the y axis negates y, which would make a corner at y = 0 print as -0; the expected
  // lines have a plain 0 there.
  EXPECT_EQ(Run(R"js(
import { buildObj } from "./obj/index.js";
const model = quarvel.activeModel;
model.operation("Plate", () => {
  const face = model.entities.addRectangle([-1, -1, 0], 3, 3);
  model.entities.addRectangle([0, 0, 0], 1, 1);
  model.entities.erase(model.entities.ofType("Face").find((f) => Math.abs(f.area - 1) < 1e-9));
});
const { text, faces } = buildObj(model.activeEntities, model.activeTransformation, { scale: 1, yUp: true });
const lines = text.split("\n");
console.log(faces, lines.filter((l) => l.startsWith("f ")).length, lines.filter((l) => l.startsWith("v ")).join(";"));
)js"),
            "1 8 v -1 0 1;v 2 0 1;v 1 0 0;v 1 0 -1;v 0 0 0;v 2 0 -2;v -1 0 -2;v 0 0 -1\n");
}

}  // namespace
}  // namespace plugins
