// Splitting an edge at a parameter or a point, and offsetting a face's outline into curves.
#include <gtest/gtest.h>

#include "ModelEditFixture.h"

namespace scripting {
namespace {

using testing::Step;

class SplitOffsetTest : public testing::ModelEditFixture {};

// Both step tables run this input first, and their later inputs rely on the names it declares.
// draw wraps a body in one operation and hands back the body's result, while inner holds a group's
// own entities, which ents must refuse. ends sorts the start points, so a comparison doesn't
// depend on which edge of a curve comes first. The closing typeof makes the input print a short,
// fixed value.
constexpr const char* kSplitStart =
    "const m = quarvel.activeModel; const ents = m.entities; const draw = (body) => m.operation('Draw', body);\n"
    "const inner = draw(() => ents.addGroup()).entities;\n"
    "const square = (size) => draw(() => ents.addFace([[0, 0, 0], [size, 0, 0], [size, size, 0], [0, size, 0]]));\n"
    "const ends = (curve) => curve.edges.map((e) => String(e.start.position)).sort().join(' ');\n"
    "typeof ends";

TEST_F(SplitOffsetTest, EdgesSplitBetweenTheirEnds) {
  // The edge runs from x = 0 to x = 2, so parameter 0.5 cuts it at x = 1 into halves of length 1.
  // The point (1.5, 0, 0) then cuts the second half into two pieces of 0.5. Parameters 0 and 1 are
  // the ends themselves and are refused, as is a point only 1e-6 off the line. The refused splits
  // keep using halves[0], so a failure must leave that edge usable.
  const Step steps[] = {
      {kSplitStart, "\"function\"\n"},
      {"const [edge] = draw(() => ents.addEdges([[0, 0, 0], [2, 0, 0]])); const halves = draw(() => "
       "ents.splitEdge(edge, 0.5));\n"
       "[halves.length, Object.isFrozen(halves), String(halves[0].end.position), String(halves[1].start.position), "
       "halves.map((h) => h.length)]",
       "[2, true, \"Point3d(1, 0, 0)\", \"Point3d(1, 0, 0)\", [1, 1]]\n"},
      {"const pieces = draw(() => ents.splitEdge(halves[1], [1.5, 0, 0])); pieces.map((p) => p.length)",
       "[0.5, 0.5]\n"},
      {"draw(() => ents.splitEdge(halves[0], 0))", "RangeError: The split point must lie on the edge, between its ends",
       true},
      {"draw(() => ents.splitEdge(halves[0], 1))", "RangeError: The split point must lie on the edge, between its ends",
       true},
      {"draw(() => ents.splitEdge(halves[0], [0.5, 1e-6, 0]))",
       "RangeError: The split point must lie on the edge, between its ends", true},
      {"draw(() => ents.splitEdge(halves[0], NaN))", "RangeError: Edge parameters must be finite", true},
      {"const [far] = draw(() => inner.addEdges([[0, 5, 0], [1, 5, 0]])); draw(() => ents.splitEdge(far, 0.5))",
       "RangeError: The edge must belong to these entities", true},
      {"draw(() => ents.splitEdge(ents.ofType('Vertex'), 0.5))", "TypeError: splitEdge expects an Edge", true},
  };
  RunSteps(steps);
}

TEST_F(SplitOffsetTest, OffsetsDrawClosedCurvesInsideOrAround) {
  // A positive distance goes inward: 0.5 on the square from 0 to 2 puts the corners at 0.5 and
  // 1.5. A negative one goes outward, to -0.5 and 2.5. The undo between them takes away the inward
  // curve, so both offsets start from the same plain face. A distance of 1.5 from both sides would
  // need a width of 3, more than the square's 2, and fails in the model rather than in the
  // argument check.
  const Step steps[] = {
      {kSplitStart, "\"function\"\n"},
      {"const face = square(2); const inward = draw(() => ents.offsetFace(face, 0.5));\n"
       "[inward.length, Object.isFrozen(inward), inward[0].edges.length, ends(inward[0])]",
       "[1, true, 4, \"Point3d(0.5, 0.5, 0) Point3d(0.5, 1.5, 0) Point3d(1.5, 0.5, 0) Point3d(1.5, 1.5, 0)\"]\n"},
      {"m.undo(); const outward = draw(() => ents.offsetFace(face, -0.5)); ends(outward[0])",
       "\"Point3d(-0.5, -0.5, 0) Point3d(-0.5, 2.5, 0) Point3d(2.5, -0.5, 0) Point3d(2.5, 2.5, 0)\"\n"},
      {"draw(() => ents.offsetFace(face, 0))", "RangeError: Offset distances must not be zero", true},
      {"draw(() => ents.offsetFace(face, 1.5))", "ModelError:", true},
      {"draw(() => ents.offsetFace(face.outerLoop, 1))", "TypeError: offsetFace expects a Face", true},
      {"const far = draw(() => inner.addFace([[0, 5, 0], [1, 5, 0], [1, 6, 0]])); draw(() => ents.offsetFace(far, "
       "0.1))",
       "RangeError: The face must belong to these entities", true},
      // A face with a hole gives one curve per contour.
      {"const ring = draw(() => ents.addFace([[10, 0, 0], [16, 0, 0], [16, 6, 0], [10, 6, 0]]));\n"
       "draw(() => ents.addFace([[12, 2, 0], [14, 2, 0], [14, 4, 0], [12, 4, 0]])); const holed = ents.ofType('Face')"
       ".find((f) => f.loops.length === 2);\n"
       "draw(() => ents.offsetFace(holed, 0.5)).map((curve) => curve.edges.length)",
       "[4, 4]\n"},
  };
  RunSteps(steps);
}

TEST_F(SplitOffsetTest, ABadValueInsideAnOperationLeavesTheSavedProjectAsItWas) {
  ASSERT_TRUE(Console("const m = quarvel.activeModel; m.operation('Seed', () => m.entities.addFace("
                      "[[0, 0, 0], [2, 0, 0], [2, 2, 0], [0, 2, 0]]))")
                  .has_value());
  // The calls use edge, face and far, which the script passed below declares. Zero and Infinity
  // have messages of their own, while 5 is a valid number that is merely too large for a face 2
  // wide.
  const BadValue cases[] = {
      {"ents.splitEdge(edge, 0)", "RangeError: The split point must lie on the edge, between its ends"},
      {"ents.splitEdge(edge, 'x')", "TypeError:"},
      {"ents.splitEdge(face, 0.5)", "TypeError: splitEdge expects an Edge"},
      {"ents.splitEdge(far, 0.5)", "RangeError: The edge must belong to these entities"},
      {"ents.offsetFace(face, 0)", "RangeError: Offset distances must not be zero"},
      {"ents.offsetFace(face, Infinity)", "RangeError: Distances must be finite"},
      {"ents.offsetFace(face, 5)", "ModelError:"},
      {"ents.offsetFace(edge, 1)", "TypeError: offsetFace expects a Face"},
  };
  // The script makes real changes ahead of the bad call, so there is something to roll back: a
  // side of length 2 is split into 0.5 and 1.5, and a group with an edge is added. face and edge
  // are looked up after the split, so they describe the outline as it is by then.
  ExpectBadValuesLeaveTheProject(
      "  ents.splitEdge(ents.ofType('Face')[0].outerLoop.edges[1], 0.25);\n"
      "  const [face] = ents.ofType('Face'); const [edge] = face.outerLoop.edges;\n"
      "  const [far] = ents.addGroup().entities.addEdges([[0, 5, 0], [1, 5, 0]]);",
      cases);
}

}  // namespace
}  // namespace scripting
