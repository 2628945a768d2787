// The coordinate range holds what the kernel computes: at its edge, in a plane tilted on all three axes and far
// from the origin, every family of edits makes its geometry within the point tolerance and the model stays valid;
// just beyond the edge, every entry that takes a position, size, distance or camera refuses with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "FarBooleanTable.h"
#include "ModelEditFixture.h"
#include "model/ValueChecks.h"

namespace scripting {
namespace {

class CoordinateRangeEdgeTest : public testing::ModelEditFixture {};

// Each edit runs in a group of its own, so that the shapes never meet. Every check compares against the exact
// figure within the kernel's 1e-9 point tolerance.
constexpr const char* kEdgeEdits = R"(
const m = quarvel.activeModel; const ents = m.entities;
const n = new quarvel.Vector3d(1, 2, 3).normalize();
const u = new quarvel.Vector3d(2, -1, 0).normalize();
const tilt = { normal: [1, 2, 3], xAxis: [2, -1, 0] };
const P = (...c) => new quarvel.Point3d(...c);
const far = P(0.5 * R, -0.5 * R, 0.5 * R);
const near = (a, b) => Math.abs(a - b) <= 1e-9;
const corners = (face) => face.outerLoop.edgeUses.map((use) => use.start.position);
const onCircle = (points, centre, radius) =>
  points.every((p) => near(centre.vectorTo(p).dot(n), 0) && near(centre.distance(p), radius));
const inPlane = (points, centre, height) => points.every((p) => near(centre.vectorTo(p).dot(n), height));
const room = () => ents.addGroup().entities;
const results = [];
const check = (name, body) => {
  try { results.push(name + ': ' + (m.operation(name, body) ? 'ok' : 'wrong')); }
  catch (error) { results.push(name + ': ' + String(error)); }
};

check('circle at the origin', () => {
  const face = room().addCircle([0, 0, 0], R, tilt);
  return face.outerLoop.edges.length === 24 && onCircle(corners(face), P(0, 0, 0), R);
});
check('circle far out', () => {
  const face = room().addCircle(far, 0.4 * R, tilt);
  return face.outerLoop.edges.length === 24 && onCircle(corners(face), far, 0.4 * R);
});
check('arc', () => {
  const curves = room().addArc(far, 0.4 * R, 0, 1.5 * Math.PI, tilt);
  const points = curves.flatMap((curve) => curve.edges.flatMap((edge) => [edge.start.position, edge.end.position]));
  return curves.length === 1 && onCircle(points, far, 0.4 * R);
});
check('push/pull', () => {
  const here = room();
  const top = here.addCircle([0, 0, 0], R, tilt).extrude(0.1 * R);
  return inPlane(corners(top), P(0, 0, 0), 0.1 * R) && here.isSolid && here.ofType('Face').length === 26;
});
check('offset', () => {
  const here = room();
  const face = here.addCircle(far, 0.4 * R, tilt);
  const apothem = 0.4 * R * Math.cos(Math.PI / 24);
  const curves = here.offsetFace(face, 1e-4 * R);
  const points = curves.flatMap((curve) => curve.edges.map((edge) => edge.start.position));
  // The offset rounds its corners to the nanometre in its plane, here as at the origin.
  return points.length === 24 && inPlane(points, far, 0) &&
    points.every((p) => Math.abs(far.distance(p) * Math.cos(Math.PI / 24) - (apothem - 1e-4 * R)) <= 1e-8);
});
check('boolean', () => {
  const here = room();
  const side = 0.25 * R;
  const a = here.addBox(P(0.4 * R, -0.4 * R, 0.4 * R), side, side, side, tilt);
  const b = here.addBox(P(0.4 * R, -0.4 * R, 0.4 * R).offset(u.scale(0.1 * R)), side, side, side, tilt);
  const joined = here.union([a, b]);
  const volume = (side + 0.1 * R) * side * side;
  return joined.isSolid && Math.abs(joined.volume - volume) <= 1e-9 * volume;
});
check('sweep', () => {
  const here = room();
  const centre = P(0.4 * R, -0.4 * R, 0.4 * R);
  const face = here.addCircle(centre, 0.05 * R, tilt);
  const bend = centre.offset(n.scale(0.2 * R));
  face.sweep([centre, bend, bend.offset(u.scale(0.2 * R))]);
  return face.isDeleted && here.isSolid;
});
check('bevel', () => {
  const box = room().addBox(P(0.4 * R, -0.4 * R, 0.4 * R), 0.25 * R, 0.25 * R, 0.25 * R, tilt);
  const inside = box.entities;
  const edge = inside.ofType('Edge')[0];
  inside.chamfer([edge], 0.01 * R);
  return inside.ofType('Face').length === 7 && inside.isSolid;
});
check('text', () => {
  const text = room().addText('edge', [R, -R, R], [-1, 0, 0]);
  return text.point.equals([R, -R, R]);
});
check('dimension', () => {
  const dimension = room().addDimension([R, -R, R], [-R, R, -R], [0, 0, 1]);
  return near(dimension.length, 2 * Math.sqrt(3) * R);
});
console.log(results.join('\n'));
)";

TEST_F(CoordinateRangeEdgeTest, EveryEditWorksAtTheEdgeInATiltedPlane) {
  const RunResult result = RunText("const R = " + std::to_string(model::kMaxCoordinate) + ";" + kEdgeEdits);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(runtime_->Output(),
            "circle at the origin: ok\ncircle far out: ok\narc: ok\npush/pull: ok\noffset: ok\nboolean: ok\n"
            "sweep: ok\nbevel: ok\ntext: ok\ndimension: ok\n");
  // The whole-model validator runs as the project is written.
  EXPECT_FALSE(SavedBytes().empty());
}

// Two overlapping fine spheres united at several distances from the origin: each union has the edges of the one at
// the origin, none of them far shorter than the sphere's own, and its faces' triangles cover them and meet side to
// side. Far out, the two spheres' nearly parallel facets once crossed along lines put off by their planes' rounding.
constexpr const char* kFarSphereUnions = R"(
const m = quarvel.activeModel; const ents = m.entities;
const offset = [0.3788847208023071, 0.0029174238443374634, 0.18835577182471752];
for (const x of [0, 1e4, 5e4, 99882]) {
  const centre = [x, 1.923201084136963, 0.5456948280334473];
  const joined = m.operation('Union', () => ents.union([
    ents.addSphere(centre, 1, { segments: 96 }),
    ents.addSphere(centre.map((c, k) => c + offset[k]), 1, { segments: 96 }),
  ]));
  const shortest = Math.min(...joined.entities.ofType('Edge').map((edge) => edge.length));
  const { edges, uncovered, open } = measure(joined);
  console.log(`${x}: ${edges} edges, shortest over 1e-4 ${shortest > 1e-4}, ${uncovered} uncovered, ${open} open`);
  m.operation('Erase', () => ents.erase(joined));
}
)";

TEST_F(CoordinateRangeEdgeTest, AFarSphereUnionHasTheEdgesAndTrianglesOfItsTwinAtTheOrigin) {
  const RunResult result = RunText(std::string(testing::kFarResultMeasure) + kFarSphereUnions);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(runtime_->Output(),
            "0: 11464 edges, shortest over 1e-4 true, 0 uncovered, 0 open\n"
            "10000: 11464 edges, shortest over 1e-4 true, 0 uncovered, 0 open\n"
            "50000: 11464 edges, shortest over 1e-4 true, 0 uncovered, 0 open\n"
            "99882: 11464 edges, shortest over 1e-4 true, 0 uncovered, 0 open\n");
}

// Seeded sphere pairs of quads and of triangles united, and a box minus a prism, at distances up to the range's edge:
// each result has the faces, edges and vertices of its twin at the origin, no more edges under a micrometre, faces
// its triangles cover and that meet side to side, and the same volume.
TEST_F(CoordinateRangeEdgeTest, FarBooleansHaveTheShapeOfTheirTwinsAtTheOrigin) {
  const std::string table = std::string(R"(
const seed = 7, pairs = 3, prismSides = [64], chain = 0, distances = [1e4, 5e4, 99990];
const report = (name, x, far, faults) => console.log(`${name} at ${x}: ${faults.join(', ') || 'as at the origin'}`);
)") + testing::kFarBooleanTable;
  const RunResult result = RunText(table);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(runtime_->Output(),
            "pair 0 (24/28) at 10000: as at the origin\n"
            "pair 0 (24/28) at 50000: as at the origin\n"
            "pair 0 (24/28) at 99990: as at the origin\n"
            "pair 1 (79/61 triangles) at 10000: as at the origin\n"
            "pair 1 (79/61 triangles) at 50000: as at the origin\n"
            "pair 1 (79/61 triangles) at 99990: as at the origin\n"
            "pair 2 (35/45) at 10000: as at the origin\n"
            "pair 2 (35/45) at 50000: as at the origin\n"
            "pair 2 (35/45) at 99990: as at the origin\n"
            "box minus a 64-sided prism at 10000: as at the origin\n"
            "box minus a 64-sided prism at 50000: as at the origin\n"
            "box minus a 64-sided prism at 99990: as at the origin\n");
}

// Just beyond the edge: a millionth past it, every entry refuses with its text, and the operation rolls back.
TEST_F(CoordinateRangeEdgeTest, EveryEntryRefusesJustBeyondTheEdge) {
  const std::string range = model::CoordinateRangeText();
  const std::string beyond = std::to_string(model::kMaxCoordinate * (1 + 1e-6));
  const std::string edge = std::to_string(model::kMaxCoordinate);
  const std::string camera = "RangeError: " + model::CameraRangeMessage();
  const std::string far_camera = std::to_string(model::kMaxCameraCoordinate * (1 + 1e-6));
  const std::pair<std::string, std::string> entries[] = {
      {"ents.addEdges([[0, 0, 0], [" + beyond + ", 0, 0]])", "ModelError: edge endpoints must lie within " + range},
      {"ents.addFace([[0, 0, 0], [" + beyond + ", 0, 0], [0, 1, 0]])",
       "ModelError: edge endpoints must lie within " + range},
      {"ents.addCircle([0, 0, 0], " + beyond + ", { normal: [1, 2, 3] })",
       "RangeError: radius must lie within " + range},
      {"ents.addCircle([" + edge + ", 0, 0], 1, { normal: [1, 2, 3] })",
       "ModelError: curve points must lie within " + range},
      {"ents.addArc([0, 0, 0], " + beyond + ", 0, 1)", "RangeError: radius must lie within " + range},
      {"ents.addArc([" + edge + ", 0, 0], 1, 0, 1)", "ModelError: curve points must lie within " + range},
      {"ents.addPolygon([0, 0, 0], " + beyond + ", 5)", "RangeError: radius must lie within " + range},
      {"ents.addRectangle([0, 0, 0], " + beyond + ", 1)", "RangeError: width must lie within " + range},
      {"ents.addBox([0, 0, 0], 1, 1, " + beyond + ")", "RangeError: height must lie within " + range},
      {"ents.addBox([" + edge + ", 0, 0], 1, 1, 1)", "ModelError: edge endpoints must lie within " + range},
      {"ents.addCurve([[0, 0, 0], [" + beyond + ", 0, 0]])", "ModelError: curve points must lie within " + range},
      {"wall.extrude(2 * Math.sign(wall.normal.x))", "ModelError: extruded geometry must lie within " + range},
      {"ents.offsetFace(edgeFace, -2)", "ModelError: curve points must lie within " + range},
      {"edgeFace.sweep([edgeFace.outerLoop.edgeUses[0].start.position, [" + beyond + ", 0, 0]])",
       "ModelError: path points must lie within " + range},
      {"box.entities.chamfer([box.entities.ofType('Edge')[0]], " + beyond + ")",
       "RangeError: distance must lie within " + range},
      {"ents.addText('a', [" + beyond + ", 0, 0])", "ModelError: text point and leader must lie within " + range},
      {"ents.addDimension([0, 0, 0], [" + beyond + ", 0, 0], [0, 1, 0])",
       "ModelError: dimension points and offset must lie within " + range},
      {"ents.addGuidePoint([" + beyond + ", 0, 0])", "ModelError: guide position must lie within " + range},
      {"ents.addSectionPlane([0, 0, " + beyond + "], [0, 0, 1])",
       "ModelError: section plane point must lie within " + range},
      {"ents.addScreenText('a', { x: 0.5, y: " + beyond + " })",
       "ModelError: screen text position must lie within " + range},
      {"ents.moveVertices([edgeFace.outerLoop.edgeUses[0].start], [[2, 0, 0]])",
       "ModelError: resulting vertex position must lie within " + range},
      {"ents.transformEntities(quarvel.Transformation.translation([2, 0, 0]), [edgeFace])",
       "ModelError: resulting vertex position is outside the supported range"},
      {"ents.transformEntities(quarvel.Transformation.translation([" + edge + ", 0, 0]), [box])",
       "ModelError: resulting transformation is outside the supported range"},
      {"ents.transformEntities(quarvel.Transformation.scaling(1e9), [box])",
       "ModelError: resulting transformation is outside the supported range"},
      {"ents.copyEntities(quarvel.Transformation.translation([2, 0, 0]), [edgeFace])",
       "ModelError: resulting vertex position is outside the supported range"},
      {"ents.addInstance(part.definition, quarvel.Transformation.translation([" + edge + ", 0, 0]))",
       "ModelError: placed contents must lie within " + range},
      {"inner.entities.addEdges([[0, 0, 0], [2, 0, 0]])", "ModelError: edge endpoints must lie within " + range},
  };
  // Cameras are refused as they are made, before any edit, so the operation stays open.
  const std::string cameras[] = {
      "m.addScene('far', new quarvel.Camera([" + far_camera + ", 0, 0], [0, 0, 0]))",
      "m.activeView.camera = new quarvel.Camera([0, " + far_camera + ", 0], [0, 0, 0])",
  };
  std::vector<BadValue> cases;
  for (const auto& [edit, error] : entries) cases.push_back({edit.c_str(), error.c_str()});
  for (const std::string& edit : cameras) cases.push_back({edit.c_str(), camera.c_str(), false});
  // A face whose corner is at the edge, a box, a component placed anywhere and a group placed at the edge.
  ExpectBadValuesLeaveTheProject(
      "  const edgeFace = ents.addFace([[" + edge + ", 5, 0], [" + edge + " - 1, 5, 0], [" + edge +
          " - 1, 6, 0]]);\n"
          "  const wall = ents.addFace([[" +
          edge + " - 1, 40, 0], [" + edge + " - 1, 41, 0], [" + edge +
          " - 1, 41, 1]]);\n"
          "  const box = ents.addBox([0, 10, 0], 1, 1, 1);\n"
          "  const part = ents.addComponent([ents.addFace([[0, 20, 0], [1, 20, 0], [1, 21, 0]])], 'Part');\n"
          "  const inner = ents.addGroup();\n"
          "  ents.transformEntities(quarvel.Transformation.translation([" +
          edge + " - 1, 30, 0]), [inner]);",
      cases);
}

// A unit box wrapped in group after group, each scaled ten times about the origin: the level that would carry it
// past the edge is refused, and so is every later one; the bounds are exact at every level that is kept.
TEST_F(CoordinateRangeEdgeTest, NestedScalingStopsAtTheEdge) {
  const RunResult result = RunText(R"(
const m = quarvel.activeModel; const ents = m.entities;
let outer = m.operation('Box', () => ents.addBox([0, 0, 0], 1, 1, 1));
const lines = [];
for (let level = 1; level <= 40; level++) {
  outer = m.operation('Wrap', () => ents.addGroup([outer]));
  let outcome = 'ok';
  try { m.operation('Scale', () => ents.transformEntities(quarvel.Transformation.scaling(10), [outer])); }
  catch (error) { outcome = String(error); }
  const b = ents.bounds;
  lines.push(level + ' ' + outcome + ' ' + b.min.toArray() + ' ' + b.max.toArray());
}
console.log(lines.join('\n'));
)");
  ASSERT_TRUE(result.has_value()) << result.error().message;
  std::string expected;
  const int kept = model::kMaxCoordinateExponent;
  for (int level = 1; level <= 40; ++level) {
    const std::string size = "1" + std::string(std::min(level, kept), '0');
    expected += std::to_string(level) + " " +
                (level <= kept ? "ok" : "ModelError: resulting transformation is outside the supported range") +
                " 0,0,0 " + size + "," + size + "," + size + "\n";
  }
  EXPECT_EQ(runtime_->Output(), expected);
  EXPECT_FALSE(SavedBytes().empty());
}

}  // namespace
}  // namespace scripting
