// Points, radii, distances and counts beyond the model's coordinate range or below its tolerance, through every
// script member that makes or moves geometry: each call ends at once with a message naming the range, and the
// operation it ran in is rolled back.
#include <gtest/gtest.h>

#include "ModelEditFixture.h"

namespace scripting {
namespace {

class CoordinateRangeTest : public testing::ModelEditFixture {};

TEST_F(CoordinateRangeTest, HugeAndTinyValuesAreRefusedWithTheRange) {
  const BadValue cases[] = {
      // Sizes of the shape helpers.
      {"ents.addCircle([0, 0, 0], 1e100)",
       "RangeError: radius must lie within the supported coordinate range of ±1e5 m"},
      {"ents.addCircle([0, 0, 0], 1e308)",
       "RangeError: radius must lie within the supported coordinate range of ±1e5 m"},
      {"ents.addCircle([0, 0, 0], 1.5e5)",
       "RangeError: radius must lie within the supported coordinate range of ±1e5 m"},
      {"ents.addCircle([0, 0, 0], 1e-300)", "RangeError: radius must be more than 1e-9"},
      {"ents.addCircle([0, 0, 0], 5e-324)", "RangeError: radius must be more than 1e-9"},
      {"ents.addArc([0, 0, 0], 1e300, 0, 1)",
       "RangeError: radius must lie within the supported coordinate range of ±1e5 m"},
      {"ents.addSphere([0, 0, 0], 1e200)",
       "RangeError: radius must lie within the supported coordinate range of ±1e5 m"},
      {"ents.addPolygon([0, 0, 0], 1e100, 5)",
       "RangeError: radius must lie within the supported coordinate range of ±1e5 m"},
      {"ents.addRectangle([0, 0, 0], 1e300, 1)",
       "RangeError: width must lie within the supported coordinate range of ±1e5 m"},
      {"ents.addBox([0, 0, 0], 1, 1, 1e-300)", "RangeError: height must be more than 1e-9"},
      {"ents.addCylinder([0, 0, 0], 1, 1e100)",
       "RangeError: height must lie within the supported coordinate range of ±1e5 m"},
      // Points: a centre far out puts the shape beyond the range however small it is.
      {"ents.addCircle([1e100, 0, 0], 1)", "ModelError: curve points must lie within the supported coordinate range"},
      {"ents.addEdges([[0, 0, 0], [1e100, 0, 0]])",
       "ModelError: edge endpoints must lie within the supported coordinate range of ±1e5 m"},
      {"ents.addEdges([[0, 0, 0], [1.5e5, 0, 0]])",
       "ModelError: edge endpoints must lie within the supported coordinate range of ±1e5 m"},
      {"ents.addEdges([[0, 0, 0], [1e-300, 0, 0]])", "ModelError: edge endpoints must be finite and distinct"},
      {"ents.addEdges([[0, 0, 0], [5e-324, 0, 0]])", "ModelError: edge endpoints must be finite and distinct"},
      {"ents.addFace([[0, 0, 0], [1e300, 0, 0], [1e300, 1e300, 0], [0, 1e300, 0]])",
       "ModelError: edge endpoints must lie within the supported coordinate range"},
      {"ents.addCurve([[0, 0, 0], [1e300, 0, 0]])", "ModelError: curve points must lie within"},
      {"ents.addGuidePoint([1e300, 0, 0])", "ModelError: guide position must lie within"},
      {"ents.addGuideLine([0, 0, 1e100], [1, 0, 0])", "ModelError: guide position must lie within"},
      {"ents.addText('a', [1e300, 0, 0])", "ModelError: text point and leader must lie within"},
      {"ents.addDimension([0, 0, 0], [1e300, 0, 0], [0, 1, 0])",
       "ModelError: dimension points and offset must lie within"},
      {"ents.addSectionPlane([0, 0, 1e300], [0, 0, 1])", "ModelError: section plane point must lie within"},
      // Distances and offsets that move geometry out of the range.
      {"ents.moveVertices([e.start], [[1e300, 0, 0]])", "ModelError: resulting vertex position must lie within"},
      {"ents.transformEntities(quarvel.Transformation.translation([2e5, 0, 0]), [face])",
       "ModelError: resulting vertex position is outside the supported range"},
      {"face.extrude(1e100)", "ModelError: extrusion distance must lie within"},
      // Counts stay within their own bounds.
      {"ents.addCircle([0, 0, 0], 1, { segments: 1e9 })", "RangeError: segments must be between 3 and 360"},
  };
  ExpectBadValuesLeaveTheProject(
      "  const [e] = ents.addEdges([[0, 5, 0], [1, 5, 0]]);\n"
      "  const face = ents.addFace([[0, 7, 0], [1, 7, 0], [1, 8, 0]]);",
      cases);
}

// Values at the edge of the range still draw.
TEST_F(CoordinateRangeTest, TheLargestSizesStillDraw) {
  const testing::Step steps[] = {
      {"const m = quarvel.activeModel; const r = m.operation('r', () => m.entities.addRectangle([0, 0, 0], 1e5, "
       "1e5)); [r.type, r.outerLoop.edges.length]",
       "[\"Face\", 4]\n"},
      {"const c = m.operation('c', () => m.entities.addCircle([0, 0, 5], 1e5)); [c.type, c.outerLoop.edges.length]",
       "[\"Face\", 24]\n"},
  };
  RunSteps(steps);
}

}  // namespace
}  // namespace scripting
