// True Bend's typed values, its mapping onto the arc, and a bent box, run in the scripting runtime.
#include <gtest/gtest.h>

#include "BuiltinScriptFixture.h"

namespace plugins {
namespace {

using TrueBendTest = testing::BuiltinScriptFixture;

// Values out of range are treated differently by kind. A typed angle must be above 0 and at most
// 360, or it is refused. A segment count is pulled into 2 to 360, so `1s` gives 2 and `1000s`
// gives 360. A length is read as the distance the handle moves and capped at a full circle: 0.25 m
// of 2/π = 0.6366 m is 141.37°, and 10 m gives 360°. A comma works as the decimal sign, and a
// space or capital S is accepted in a segment count.
TEST_F(TrueBendTest, ReadsTypedAnglesLengthsAndSegmentCounts) {
  EXPECT_EQ(Run(R"js(
import { parseBendValue } from "./true-bend/index.js";
const model = quarvel.activeModel;
const texts = ["90", "90°", "90 deg", "45,5", ".5", "360", "0", "400", "-10", "24s", "1000s", "1s", "2 S",
  "0.25m", "10m", "abc", ""];
for (const text of texts) {
  // A reference 2 m long: a full circle moves the handle 2/π m.
  console.log(JSON.stringify(text), JSON.stringify(parseBendValue(text, 2, (t) => model.parseLength(t))));
}
)js"),
            "\"90\" {\"angle\":90}\n"
            "\"90°\" {\"angle\":90}\n"
            "\"90 deg\" {\"angle\":90}\n"
            "\"45,5\" {\"angle\":45.5}\n"
            "\".5\" {\"angle\":0.5}\n"
            "\"360\" {\"angle\":360}\n"
            "\"0\" {\"error\":\"Can't bend by \\\"0\\\".\"}\n"
            "\"400\" {\"error\":\"Can't bend by \\\"400\\\".\"}\n"
            "\"-10\" {\"error\":\"Can't bend by \\\"-10\\\".\"}\n"
            "\"24s\" {\"segments\":24}\n"
            "\"1000s\" {\"segments\":360}\n"
            "\"1s\" {\"segments\":2}\n"
            "\"2 S\" {\"segments\":2}\n"
            "\"0.25m\" {\"angle\":141.3716694115407}\n"
            "\"10m\" {\"angle\":360}\n"
            "\"abc\" {\"error\":\"Can't bend by \\\"abc\\\".\"}\n"
            "\"\" {\"error\":\"Can't bend by \\\"\\\".\"}\n");
}

// A length of 1 bent by 90° has a radius of 1 / (π/2) = 0.6366, so the end lands at (0.6366,
// -0.6366). A point at y = -0.1 lies nearer the centre and gets radius 0.5366, while z passes
// through unchanged. With segments, points between two cuts lie on the straight chord: 0.25 is
// halfway through the first of two slices, so it gets half of the point at 45°, (0.4502, -0.1865).
// Beyond the end a point continues along the tangent, here 0.5 further down. `show` turns tiny
// values into 0 so that rounding noise can't print as `-0.0000`.
TEST_F(TrueBendTest, MapsPointsOntoTheArcOrItsChords) {
  EXPECT_EQ(Run(R"js(
import { bendPoint } from "./true-bend/index.js";
const frame = { start: 0, length: 1, y0: 0, z0: 0 };
const show = (p) => p.map((v) => (Math.abs(v) < 5e-13 ? 0 : v).toFixed(4)).join(",");
const cases = [
  ["straight", [0.5, 0.1, 0.2], 0, 4, false],
  ["end, true arc", [1, 0, 0], 90, 4, false],
  ["end, segmented", [1, 0, 0], 90, 4, true],
  ["inner side", [1, -0.1, 0.3], 90, 4, false],
  ["middle, true arc", [0.5, 0, 0], 90, 2, false],
  ["middle of a slice, chord", [0.25, 0, 0], 90, 2, true],
  ["full circle closes", [1, 0, 0], 360, 24, false],
  ["past the end goes straight", [1.5, 0, 0], 90, 4, false],
];
for (const [name, point, degrees, segments, segmented] of cases) {
  console.log(name, show(bendPoint(point, frame, degrees, segments, segmented)));
}
)js"),
            "straight 0.5000,0.1000,0.2000\n"
            "end, true arc 0.6366,-0.6366,0.0000\n"
            "end, segmented 0.6366,-0.6366,0.0000\n"
            "inner side 0.5366,-0.6366,0.3000\n"
            "middle, true arc 0.4502,-0.1865,0.0000\n"
            "middle of a slice, chord 0.2251,-0.0932,0.0000\n"
            "full circle closes 0.0000,0.0000,0.0000\n"
            "past the end goes straight 0.6366,-1.1366,0.0000\n");
}

// Eight segments give 8 × 4 side faces and 2 ends, 34 in all, and the 7 inner cuts leave 4
// softened edges each, 28. Every edge must have exactly two faces, or the ring has a gap. The
// bounds are gathered from the group's own faces, which leaves the nested box out of them; the
// largest x is the radius plus the bar's depth, 0.637 + 0.1. The nested box, once turned, spans x
// from 0.3 to 0.7, so the cuts at 0.375, 0.5 and 0.625 split it into 4 slices: 4 × 4 + 2 = 18
// faces.
TEST_F(TrueBendTest, BendsABoxIntoAQuarterRingThatStaysSolid) {
  EXPECT_EQ(Run(R"js(
import { bend } from "./true-bend/index.js";
const model = quarvel.activeModel;
// The bar holds a turned group, which is cut by the same planes in its own coordinates.
let nested;
const group = model.operation("Bar", () => {
  const bar = model.entities.addBox([0, 0, 0], 1, 0.1, 0.1);
  nested = bar.entities.addBox([0, 0, 0], 0.06, 0.4, 0.06);
  nested.transformation = quarvel.Transformation.translation([0.7, 0.02, 0.02])
    .multiply(quarvel.Transformation.rotation([0, 0, 0], [0, 0, 1], Math.PI / 2));
  return bar;
});
model.operation("Bend", () => bend(group, 90, 8, { segmented: true, softSmooth: true }));
const faces = group.entities.ofType("Face");
const b = faces.map((face) => face.bounds).reduce((all, box) => new quarvel.BoundingBox(
  [Math.min(all.min.x, box.min.x), Math.min(all.min.y, box.min.y), 0], [Math.max(all.max.x, box.max.x),
  Math.max(all.max.y, box.max.y), 0]));
const soft = group.entities.ofType("Edge").filter((edge) => edge.soft && edge.smooth).length;
const closed = group.entities.ofType("Edge").every((edge) => edge.faces.length === 2);
console.log(closed, faces.length, soft,
  [b.min.x, b.max.x, b.min.y, b.max.y].map((v) => v.toFixed(3)).join(" "));
console.log(nested.entities.isSolid, nested.entities.ofType("Face").length);
)js"),
            "true 34 28 0.000 0.737 -0.637 0.100\n"
            "true 18\n");
}

}  // namespace
}  // namespace plugins
