// The STL plugin's triangles and file layouts, run in the scripting runtime over small models.
#include <gtest/gtest.h>

#include "BuiltinScriptFixture.h"

namespace plugins {
namespace {

using StlExportTest = testing::BuiltinScriptFixture;

// Encodes two boxes and reads the bytes back at fixed offsets. 24 triangles give 84 + 24 x 50 =
// 1284 bytes, with the count as a little-endian number at byte 80, after the header. Mirroring
// about x = 5 moves the copy to x = 9 to 10, so a first corner beyond x = 2 tells which centre to
// measure from. A record is 12 floats and a 2-byte field: 84 + 12 + 8 is the z of the first
// corner, a multiple of 1000 after scaling, and 84 + 48 is the field, which must be 0.
TEST_F(StlExportTest, BinaryFileIsHeaderCountAndFiftyBytesPerTriangleFacingOut) {
  // A box, and a mirrored copy in a group: every normal must point away from its own box's centre.
  EXPECT_EQ(Run(R"js(
import { collectTriangles, encodeBinaryStl, triangleNormal } from "./stl/index.js";
const model = quarvel.activeModel;
model.operation("Boxes", () => {
  model.entities.addBox([0, 0, 0], 1, 2, 3);
  const group = model.entities.addBox([0, 0, 0], 1, 2, 3);
  group.transformation = quarvel.Transformation.scaling([-1, 1, 1], [5, 0, 0]);
});
const triangles = collectTriangles(model.activeEntities, model.activeTransformation);
const bytes = encodeBinaryStl(triangles, "part", 1000);
const view = new DataView(bytes.buffer);
const header = String.fromCharCode(...bytes.subarray(0, 80)).replace(/\0+$/, "");
let outward = 0;
for (const triangle of triangles) {
  const normal = triangleNormal(triangle);
  const centre = triangle[0][0] > 2 ? [9.5, 1, 1.5] : [0.5, 1, 1.5];
  const middle = [0, 1, 2].map((axis) => (triangle[0][axis] + triangle[1][axis] + triangle[2][axis]) / 3);
  if ([0, 1, 2].reduce((sum, axis) => sum + normal[axis] * (middle[axis] - centre[axis]), 0) > 0) outward++;
}
console.log(triangles.length, bytes.length, view.getUint32(80, true), JSON.stringify(header), outward);
console.log(view.getFloat32(84 + 12 + 4 * 2, true) % 1000 === 0, view.getUint16(84 + 48, true));
)js"),
            "24 1284 24 \"Quarvel STL part\" 24\ntrue 0\n");
}

// Hides one face of the first box and the whole second box. A hidden group takes its contents with
// it, though the faces inside aren't hidden themselves.
TEST_F(StlExportTest, HiddenFacesAndHiddenGroupsAreLeftOut) {
  // 12 triangles less the 2 of the hidden side leave 10.
  EXPECT_EQ(Run(R"js(
import { collectTriangles } from "./stl/index.js";
const model = quarvel.activeModel;
model.operation("Setup", () => {
  const group = model.entities.addBox([0, 0, 0], 1, 1, 1);
  group.entities.ofType("Face")[0].hidden = true;
  model.entities.addBox([3, 0, 0], 1, 1, 1).hidden = true;
});
console.log(collectTriangles(model.activeEntities, model.activeTransformation).length);
)js"),
            "10\n");
}

// Checks that the header keeps its length for names it can't hold as they are. A longer or wider
// header would shift the count and the triangles after it.
TEST_F(StlExportTest, HeaderIsAsciiAndCutToEightyBytes) {
  // Each character outside ASCII becomes one question mark, and the emoji counts as one although a
  // script string stores it as two units. The prefix takes 12 characters, so 68 of the 100 letters
  // fit. With no triangles the file is just header and count, 84 bytes. fileStem cuts at the last
  // dot only, and an empty stem becomes Untitled.
  EXPECT_EQ(Run(R"js(
import { encodeBinaryStl, fileStem } from "./stl/index.js";
const header = (stem) => String.fromCharCode(...encodeBinaryStl([], stem, 1).subarray(0, 80)).replace(/\0+$/, "");
console.log(header("Größe 😀"));
console.log(header("x".repeat(100)).length, encodeBinaryStl([], "x".repeat(100), 1).length);
console.log(fileStem("part.v2.stl"), fileStem(".stl"), fileStem("noext"));
)js"),
            "Quarvel STL Gr??e ?\n80 84\npart.v2 Untitled noext\n");
}

// Checks the text layout to the character, then how units are chosen. Model Units follows the
// model, with yards exported as feet, while a named unit such as Inches wins over the model's mm.
TEST_F(StlExportTest, AsciiFileAndUnits) {
  // At 1000 units per metre, 0.001 becomes 1. The second triangle has two equal corners and so no
  // direction; it is still written, with a normal of zeros instead of NaN. The text ends in its
  // own line break and console.log adds another, hence the two after endsolid.
  EXPECT_EQ(Run(R"js(
import { encodeAsciiStl, resolveUnit, unitsPerMeter } from "./stl/index.js";
console.log(encodeAsciiStl([[[0, 0, 0], [0.001, 0, 0], [0, 0.001, 0]], [[0, 0, 0], [0, 0, 0], [1, 1, 1]]], "a", 1000));
console.log(["mm", "cm", "m", "in", "ft", "yd"].map((unit) => resolveUnit("Model Units", unit)).join(","));
console.log(resolveUnit("Inches", "mm"), unitsPerMeter("Feet").toFixed(5), unitsPerMeter("Inches").toFixed(5));
)js"),
            "solid a\n"
            "facet normal 0.000000e+0 0.000000e+0 1.000000e+0\n"
            "  outer loop\n"
            "    vertex 0.000000e+0 0.000000e+0 0.000000e+0\n"
            "    vertex 1.000000e+0 0.000000e+0 0.000000e+0\n"
            "    vertex 0.000000e+0 1.000000e+0 0.000000e+0\n"
            "  endloop\n"
            "endfacet\n"
            "facet normal 0.000000e+0 0.000000e+0 0.000000e+0\n"
            "  outer loop\n"
            "    vertex 0.000000e+0 0.000000e+0 0.000000e+0\n"
            "    vertex 0.000000e+0 0.000000e+0 0.000000e+0\n"
            "    vertex 1.000000e+3 1.000000e+3 1.000000e+3\n"
            "  endloop\n"
            "endfacet\n"
            "endsolid a\n\n"
            "Millimeters,Centimeters,Meters,Inches,Feet,Feet\n"
            "Inches 3.28084 39.37008\n");
}

}  // namespace
}  // namespace plugins
