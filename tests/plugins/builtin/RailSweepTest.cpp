// Rail Sweep's sections, polygons and refusals, run in the scripting runtime.
#include <gtest/gtest.h>

#include "BuiltinScriptFixture.h"

namespace plugins {
namespace {

using RailSweepTest = testing::BuiltinScriptFixture;

// Start of the scripts below, with the imports and small builders. A square stands upright at a
// given y, with its lower corners at x = 0 and x = size, which is where the rails of the tests
// touch it. The build helper puts the polygons of a finished sweep into a new group, so that
// isSolid and volume describe that sweep alone; it expects a result with sections, not one with an
// error.
constexpr std::string_view kPaths = R"js(
import { sweepSections, sweepPolygons, parseSections, DEFAULT_OPTIONS } from "./rail-sweep/index.js";
const square = (y, size) => ({ points: [[0, y, 0], [size, y, 0], [size, y, size], [0, y, size]], closed: true });
const line = (a, b) => ({ points: [a, b], closed: false });
const build = (result, cap) => {
  const model = quarvel.activeModel;
  return model.operation("Sweep", () => {
    const group = model.entities.addGroup();
    const mesh = new quarvel.MeshBuilder();
    for (const polygon of sweepPolygons(result.sections, result.closed, cap)) mesh.addPolygon(polygon);
    group.entities.addMesh(mesh);
    return group;
  });
};
)js";

// Sweeps closed profiles along parallel and spreading rails and lets the model judge the result
// through isSolid. Capped sweeps must close into solids; the last one is built without caps and
// must stay open.
TEST_F(RailSweepTest, SweepsAndWidensClosedProfilesIntoSolids) {
  // The straight sweep is a 1 x 1 x 2 box, so its volume is 2 and the middle one of its 3 sections
  // lies at y = 1. Passing the same square as start and end sweeps a single profile, so no second
  // one has to wait at y = 2. There the rails are 2 m apart, which doubles the top to 2.000 unless
  // scaleHeight is off. The wide profile has 5 corners, and the 4-cornered start section is given
  // a fifth to match.
  EXPECT_EQ(Run(std::string(kPaths) + R"js(
const straight = sweepSections(square(0, 1), square(2, 1), line([0, 0, 0], [0, 2, 0]), line([1, 0, 0], [1, 2, 0]),
  { ...DEFAULT_OPTIONS, sections: 3 });
const box = build(straight, true);
console.log(straight.sections.length, straight.sections[1].map((p) => p.map((v) => +v.toFixed(6)).join(" ")).join(" | "));
console.log(box.isSolid, box.volume.toFixed(4));
// The rails spread to twice the width: one profile grows in height too, unless told otherwise; a wider end profile
// with an extra corner is met corner to corner.
const rails = [line([0, 0, 0], [0, 2, 0]), line([1, 2, 0], [1, 0, 0])];
const spread = [line([0, 0, 0], [0, 2, 0]), line([1, 0, 0], [2, 2, 0])];
const single = square(0, 1);
for (const scaleHeight of [true, false]) {
  const result = sweepSections(single, single, ...spread, { ...DEFAULT_OPTIONS, sections: 2, scaleHeight });
  const top = result.sections[1].map((p) => p[2]);
  console.log(scaleHeight, Math.max(...top).toFixed(3), build(result, true).isSolid);
}
const wide = { points: [[0, 2, 0], [1, 2, 0], [2, 2, 0], [2, 2, 2], [0, 2, 2]], closed: true };
const widened = sweepSections(square(0, 1), wide, ...spread, { ...DEFAULT_OPTIONS, sections: 2 });
console.log(widened.sections[0].length, build(widened, true).isSolid);
const open = build(sweepSections(square(0, 1), square(2, 1), ...rails, { ...DEFAULT_OPTIONS, sections: 2 }), false);
console.log(open.isSolid, open.entities.ofType("Face").length);
)js"),
            "3 0 1 0 | 1 1 0 | 1 1 1 | 0 1 1\n"
            "true 2.0000\n"
            "true 2.000 true\n"
            "false 1.000 true\n"
            "5 true\n"
            "false 8\n");
}

// Gives sweepSections one faulty input at a time and expects a result with an error text, not an
// exception. The last case shows that a rail drawn from end to start is accepted.
TEST_F(RailSweepTest, RefusesWhatCannotBeSwept) {
  // In the same touch case both rails leave the start profile at (0, 0, 0), but the second reaches
  // the end profile at (0, 2, 0.5), a point on its side, so only the shared start is at fault.
  // parseSections takes whole numbers from 0 to 1000 with an optional s, and answers null for
  // 1001, x and 2.5.
  EXPECT_EQ(Run(std::string(kPaths) + R"js(
const openProfile = (y) => ({ points: [[0, y, 0], [1, y, 0], [1, y, 1]], closed: false });
const ok = [line([0, 0, 0], [0, 2, 0]), line([1, 0, 0], [1, 2, 0])];
const cases = [
  ["closed and open", square(0, 1), openProfile(2), ...ok],
  ["closed rail", square(0, 1), square(2, 1), { points: [[0, 0, 0], [0, 2, 0], [0, 1, 1]], closed: true }, ok[1]],
  ["rail without length", square(0, 1), square(2, 1), line([0, 0, 0], [0, 0, 0]), ok[1]],
  ["rail 1 misses the start", square(0, 1), square(2, 1), line([0, 0.5, 0], [0, 2, 0]), ok[1]],
  ["rail 2 misses the end", square(0, 1), square(2, 1), ok[0], line([1, 0, 0], [1, 3, 0])],
  ["same touch", square(0, 1), square(2, 1), ok[0], line([0, 0, 0], [0, 2, 0.5])],
  ["reversed rail is fine", square(0, 1), square(2, 1), ok[0], line([1, 2, 0], [1, 0, 0])],
];
for (const [name, start, end, rail1, rail2] of cases) {
  const result = sweepSections(start, end, rail1, rail2, DEFAULT_OPTIONS);
  console.log(name, "error" in result ? result.error : `${result.sections.length} sections`);
}
console.log(JSON.stringify(["0", "24", "24s", "1000", "1001", "x", "2.5"].map(parseSections)));
)js"),
            "closed and open Both profiles must be closed, or both open.\n"
            "closed rail A rail must be open, from one profile to the other.\n"
            "rail without length A rail has no length.\n"
            "rail 1 misses the start Rail 1 doesn't touch the start profile.\n"
            "rail 2 misses the end Rail 2 doesn't touch the end profile.\n"
            "same touch The rails must touch each profile at two different points.\n"
            "reversed rail is fine 2 sections\n"
            "[0,24,24,1000,null,null,null]\n");
}

}  // namespace
}  // namespace plugins
