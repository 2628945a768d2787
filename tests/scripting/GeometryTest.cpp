// Drawing and editing loose geometry through the drawing members of Entities and the vertex and face members.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "ModelEditFixture.h"

namespace scripting {
namespace {

using testing::Step;

// Adds nothing to ModelEditFixture and exists so that these tests share a name. Within a test the
// steps share one script session: a const declared by one step is used by later ones, so steps
// cannot be freely reordered or dropped.
class GeometryTest : public testing::ModelEditFixture {};

// Opening step of the drawing tests. `draw` wraps its body in an operation named 'Draw' and passes
// the body's return value on, which is why later steps can write `const square = draw(...)`.
// Ending on `typeof draw` gives the step a fixed result to compare.
constexpr const char* kStart =
    "const m = quarvel.activeModel; const ents = m.entities; const draw = (body) => "
    "m.operation('Draw', body); typeof draw";

// Four segments that close a square make edges only. The face appears when findFaces is asked
// about one of those edges, so the face count goes from 0 to 1 and the found area is 1.
TEST_F(GeometryTest, EdgesAlongAPolylineComeInModelOrder) {
  // The final 8 counts 4 square edges plus the line from x = -1 to 4 cut at 0, 1 and 3, which
  // leaves pieces of length 1, 1, 2 and 1. Only the two pieces under the new polyline, 0 to 1 and
  // 1 to 3, are returned. Expected results end in a newline; steps that expect an error have a
  // third field of true.
  const Step steps[] = {
      {kStart, "\"function\"\n"},
      {"const square = draw(() => ents.addEdges([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [0, 0, 0]]));\n"
       "[square.length, ents.ofType('Face').length, Object.isFrozen(square)]",
       "[4, 0, false]\n"},
      {"const found = draw(() => ents.findFaces(square[0])); [found.length, found[0].area, ents.ofType('Face').length]",
       "[1, 1, 1]\n"},
      // The long edge is split by the new segment's ends; the piece along it comes back with the other edges on it.
      {"draw(() => ents.addEdges([[-1, 5, 0], [4, 5, 0]])); const piece = draw(() => ents.addEdges([[0, 5, 0], "
       "[1, 5, 0], [3, 5, 0]]));\n"
       "[piece.length, piece.map((e) => e.length), ents.ofType('Edge').length]",
       "[2, [1, 2], 8]\n"},
      {"piece.every((e, i) => i === 0 || e.entityId > piece[i - 1].entityId)", "true\n"},
      {"draw(() => ents.addEdges([[0, 0, 0], [0, 0, 0]]))", "ModelError: edge endpoints must be finite and distinct",
       true},
      {"draw(() => ents.addEdges([[0, 0, 0]]))", "RangeError: addEdges requires at least two points", true},
      {"draw(() => ents.addCurve([[0, 0, 0]]))", "RangeError: A curve needs at least two points", true},
  };
  RunSteps(steps);
}

// Arrays of coordinate arrays are read as they are and every other form of points is converted first: each form
// draws the same two edges, whichever of its elements is a point object.
TEST_F(GeometryTest, EveryFormOfPointsDrawsTheSamePolyline) {
  // `shape(y)` gives three points: one unit along x, then 0.5 up. The first edge ends at y and the
  // second at y + 0.5, hence [1, true] and [0.5, false] for each form. The y values are 2 apart,
  // so no polyline touches an earlier one and gets split or merged with it. The failing forms are
  // a hole in the array, which reads as undefined, a point with two coordinates, and 1e300 *
  // 1e300, which overflows to Infinity.
  const Step steps[] = {
      {kStart, "\"function\"\n"},
      {"const shape = (y) => [[0, y, 0], [1, y, 0], [1, y + 0.5, 0]];\n"
       "const drawn = (points, y) => draw(() => ents.addEdges(points)).map((e) => [e.length, e.end.position.y === y]);"
       "\ntypeof drawn",
       "\"function\"\n"},
      {"drawn(shape(0), 0)", "[[1, true], [0.5, false]]\n"},
      {"drawn(shape(2).map((p, i) => (i === 1 ? new quarvel.Point3d(...p) : p)), 2)", "[[1, true], [0.5, false]]\n"},
      {"drawn(shape(4).map((p, i) => (i === 2 ? new quarvel.Vector3d(...p) : p)), 4)", "[[1, true], [0.5, false]]\n"},
      {"drawn(shape(6).map((p) => new quarvel.Point3d(...p)), 6)", "[[1, true], [0.5, false]]\n"},
      {"drawn(new Set(shape(8)), 8)", "[[1, true], [0.5, false]]\n"},
      {"drawn((function* () { yield* shape(10); })(), 10)", "[[1, true], [0.5, false]]\n"},
      {"drawn({ length: 3, ...shape(12) }, 12)", "[[1, true], [0.5, false]]\n"},
      {"drawn(new Proxy(shape(14), {}), 14)", "[[1, true], [0.5, false]]\n"},
      {"draw(() => ents.addEdges([[0, 16, 0], , [1, 16, 0]]))",
       "TypeError: Expected a Point3d, Vector3d, or array of three numbers", true},
      {"draw(() => ents.addEdges([[0, 18, 0], new quarvel.Point3d(1, 18, 0), [1, 18]]))",
       "TypeError: Expected three coordinates", true},
      {"draw(() => ents.addEdges([[0, 20, 0], [1, 20, 1e300 * 1e300]]))", "RangeError: Coordinates must be finite",
       true},
  };
  RunSteps(steps);
}

// The order of the points decides which way a new face looks: counterclockwise seen from +z gives
// a normal of +1 in z, clockwise gives -1. Retracing an outline does not turn an existing face
// back, so the reversed one keeps its +1.
TEST_F(GeometryTest, FacesFollowTheirOutline) {
  // Points that coincide with the start are dropped before counting. The triangle's fourth point
  // lies 1e-10 from its first, so three edges remain, while the outline that returns to [0, 0, 0]
  // after two points has too few left. The two outlines refused by the model are one with a corner
  // lifted to z = 1 and one whose sides cross. The polygon's normal is rounded because it is
  // computed and may miss -1 by a tiny amount.
  const Step steps[] = {
      {kStart, "\"function\"\n"},
      {"const tri = draw(() => ents.addFace([[0, 0, 0], [1, 0, 0], [0, 1, 0], [1e-10, 0, 0]]));\n"
       "[tri.type, tri.outerLoop.edges.length, tri.normal.z]",
       "[\"Face\", 3, 1]\n"},
      {"draw(() => ents.addFace([[0, 0, 0], [1, 0, 0], [0, 0, 0]]))",
       "RangeError: A face requires at least three points", true},
      {"const clockwise = draw(() => ents.addFace([[5, 0, 0], [5, 1, 0], [6, 1, 0], [6, 0, 0]])); "
       "clockwise.normal.z",
       "-1\n"},
      {"draw(() => clockwise.reverse()); clockwise.normal.z", "1\n"},
      // Retracing a face returns it as it is.
      {"const again = draw(() => ents.addFace([[5, 0, 0], [5, 1, 0], [6, 1, 0], [6, 0, 0]])); "
       "[again === clockwise, again.normal.z]",
       "[true, 1]\n"},
      {"draw(() => ents.addFace([[10, 0, 0], [11, 0, 0], [11, 1, 1], [10, 1, 0]]))",
       "ModelError: The outline did not form a single face. Its points must lie in one plane and must not cross each "
       "other or existing geometry",
       true},
      {"draw(() => ents.addFace([[10, 0, 0], [11, 1, 0], [11, 0, 0], [10, 1, 0]]))",
       "ModelError: The outline did not form a single face", true},
      {"const disc = draw(() => ents.addCircle([20, 0, 0], 1, { segments: 24 }));\n"
       "const curves = new Set(disc.outerLoop.edges.map((e) => e.curve)); "
       "[curves.size, [...curves][0].type, disc.outerLoop.edges.length]",
       "[1, \"ArcCurve\", 24]\n"},
      {"const wall = draw(() => ents.addPolygon([30, 0, 0], 1, 5, { normal: [0, -1, 0] }));\n"
       "const corners = wall.outerLoop.edgeUses.map((use) => use.start.position);\n"
       "[Math.round(wall.normal.y), corners.some((p) => p.equals([31, 0, 0])), corners.every((p) => p.y === 0)]",
       "[-1, true, true]\n"},
      {"const rect = draw(() => ents.addRectangle([40, 0, 0], 4, 3)); [rect.area, rect.normal.z]", "[12, 1]\n"},
  };
  RunSteps(steps);
}

// Covers the calls that build curves and those that change edges already drawn. Unlike the array
// from addEdges, the one from addArc is frozen.
TEST_F(GeometryTest, CurvesArcsAndVertexEdits) {
  // With no segment count given, a full turn gets 24 edges and a half turn 12, so the count
  // follows the angle at 15 degrees an edge. Tracing three points of the existing circle creates
  // no new curve, hence a length of 0. moveVertices takes offsets, not positions: [0, 1, 0] moves
  // the start from y = 9 to 10. Merging at the vertex shared by two unit edges leaves one edge of
  // length 2.
  const Step steps[] = {
      {kStart, "\"function\"\n"},
      {"const full = draw(() => ents.addArc([0, 0, 0], 1, 0, 2 * Math.PI)); "
       "[full.length, full[0].edges.length, full[0].type, Object.isFrozen(full)]",
       "[1, 24, \"Curve\", true]\n"},
      {"const half = draw(() => ents.addArc([5, 0, 0], 1, 0, Math.PI)); [half.length, half[0].edges.length]",
       "[1, 12]\n"},
      {"draw(() => ents.addCurve(full[0].edges.map((e) => e.start.position).slice(0, 3))).length", "0\n"},
      {"const [e] = draw(() => ents.addEdges([[0, 9, 0], [1, 9, 0]])); draw(() => { e.end.position = [2, 9, 0] }); "
       "e.length",
       "2\n"},
      {"draw(() => ents.moveVertices([e.start], [[0, 1, 0]])); String(e.start.position)", "\"Point3d(0, 10, 0)\"\n"},
      {"const [a] = draw(() => ents.addEdges([[0, 20, 0], [1, 20, 0], [2, 20, 0]]));\n"
       "[draw(() => ents.mergeCollinearEdges([a.end])), "
       "ents.ofType('Edge').filter((x) => x.start.position.y === 20).map((x) => x.length)]",
       "[1, [2]]\n"},
      {"const chain = draw(() => ents.addEdges([[0, 30, 0], [1, 30, 0], [1, 31, 0]])); "
       "const welded = draw(() => ents.weld(chain)); [welded.type, welded.edges.length]",
       "[\"Curve\", 2]\n"},
  };
  RunSteps(steps);
}

// Each bad value inside an operation rolls back everything the operation did: the saved bytes stay as they were,
// and the edit after the failure is refused.
TEST_F(GeometryTest, ABadValueInsideAnOperationLeavesTheSavedProjectAsItWas) {
  // The seeded triangle gives the saved project some content, so the comparison is not made
  // against an empty model. The test stops here if seeding fails, since the cases would then prove
  // nothing.
  ASSERT_TRUE(Console("quarvel.activeModel.operation('Seed', () => quarvel.activeModel.entities.addFace("
                      "[[0, 0, 0], [1, 0, 0], [1, 1, 0]]))")
                  .has_value());
  // A case pairs a statement with the error it must raise; the error may be given by its
  // beginning, as in "The outline did not form". The statements use `e`, `face` and `v` from the
  // setup text below. Several sit right at a limit: 2 segments where 3 is the least, an arc from 1
  // to 1 that turns by zero, and two vertices with one offset. The xAxis [0, 0, 2] fails because
  // the default normal also points along z.
  const BadValue cases[] = {
      {"ents.addEdges([[0, 0, 0]])", "RangeError: addEdges requires at least two points"},
      {"ents.addEdges([[0, 0, 0], [0, 0, 0]])", "ModelError: edge endpoints must be finite and distinct"},
      {"ents.addEdges([[0, 0, 0], 'x'])", "TypeError: Expected a Point3d, Vector3d, or array of three numbers"},
      {"ents.addEdges([[0, 0, 0], [1, NaN, 0]])", "RangeError: Coordinates must be finite"},
      {"ents.addFace([[0, 0, 0], [1, 0, 0], [0, 0, 0]])", "RangeError: A face requires at least three points"},
      {"ents.addFace([[5, 0, 0], [6, 1, 0], [6, 0, 0], [5, 1, 0]])", "ModelError: The outline did not form"},
      {"ents.addCurve([[1, 1, 1]])", "RangeError: A curve needs at least two points"},
      {"ents.addRectangle([0, 0, 0], 0, 1)", "RangeError: width must be positive"},
      {"ents.addCircle([0, 0, 0], 1, { segments: 2 })", "RangeError: segments must be between 3 and 360"},
      {"ents.addCircle([0, 0, 0], 1, { segments: 2.5 })", "TypeError: segments must be an integer"},
      {"ents.addPolygon([0, 0, 0], 1, 5, { xAxis: [0, 0, 2] })",
       "RangeError: xAxis must not be zero or parallel to normal"},
      {"ents.addArc([0, 0, 0], 1, 1, 1)", "RangeError: An arc must turn more than zero and at most a full turn"},
      {"ents.addArc([0, 0, 0], 1, 0, 1, { segments: 0.5 })",
       "RangeError: Arc segments must be an integer from 1 to 360"},
      {"ents.moveVertices([v, e.end], [[1, 0, 0]])", "RangeError: moveVertices needs one offset per vertex"},
      {"ents.moveVertices([face], [[1, 0, 0]])", "TypeError: moveVertices expects vertices"},
      {"ents.mergeCollinearEdges([face])", "TypeError: mergeCollinearEdges expects vertices"},
      {"ents.mergeVertices(v, 5)", "TypeError: mergeVertices expects two vertices"},
      {"ents.weld([face])", "TypeError: weld expects edges"},
      {"ents.findFaces(face)", "TypeError: findFaces expects an Edge"},
      {"ents.intersectFaces([5], [])", "TypeError: intersectFaces expects faces, or { face, transformation } objects"},
      {"e.soft = 1", "TypeError: Expected a boolean"},
      {"e.material = 5", "TypeError: Expected a Material or null"},
      {"face.hidden = 'x'", "TypeError: Expected a boolean"},
      {"v.position = 'x'", "TypeError: Expected Point3d or a three-number array"},
  };
  // The setup draws an edge and a face before the bad statement runs, so there are real changes to
  // roll back. They lie at y = 5 and above, clear of the seeded triangle.
  ExpectBadValuesLeaveTheProject(
      "  const [e] = ents.addEdges([[0, 5, 0], [1, 5, 0]]);\n"
      "  const face = ents.addFace([[0, 7, 0], [1, 7, 0], [1, 8, 0]]);\n"
      "  const v = e.start;",
      cases);
}

// Stopping a script from outside must undo an unfinished operation just as a thrown error does.
TEST_F(GeometryTest, AnEndlessLoopOfEdgesStopsAtTheTimeLimitWithTheModelAsBefore) {
  ASSERT_TRUE(Console("quarvel.activeModel.operation('Seed', () => quarvel.activeModel.entities.addEdges("
                      "[[0, 0, 0], [1, 0, 0]]))")
                  .has_value());
  // Taken after the seed and before the loop, so the seeded edge is part of the expected bytes.
  const std::vector<uint8_t> before = SavedBytes();
  // The loop has no end condition, so the time limit is what ends it and the test takes about half
  // a second. A pass draws from i to i + 0.5 and leaves a gap of 0.5 before the next, so the edges
  // never meet and the model keeps growing until the stop.
  const RunResult result = RunText(
      "const m = quarvel.activeModel;\n"
      "m.operation('Loop', () => { for (let i = 0; ; i++) m.entities.addEdges([[i, 2, 0], [i + 0.5, 2, 0]]) });",
      RunOptions{.time_limit = std::chrono::milliseconds(500)});
  // Must stop the test on failure, because the next check reads the error, which exists only when
  // there is no value.
  ASSERT_FALSE(result.has_value());
  // Tells a stop by the limit from an ordinary script error, such as addEdges refusing its points,
  // which would also leave no value.
  EXPECT_EQ(result.error().kind, ScriptError::kTimeLimit);
  // Comparing whole files catches more than an edge count would: anything the loop left behind
  // that is saved would show up here.
  EXPECT_EQ(SavedBytes(), before);
}

}  // namespace
}  // namespace scripting
