/*
 * Runs script inputs against the value classes and unit helpers that quarvel offers, and compares
 * what the console prints or the error it reports. Each test is a table of steps that RunSteps
 * feeds to one console in order, so constants from one row serve the rows below and moving a row
 * can break the others. A row ending in true expects its input to fail with the given error.
 */
#include <gtest/gtest.h>

#include "ConsoleSteps.h"
#include "ScriptFixture.h"

namespace scripting {
namespace {

using testing::ScriptFixture;
using testing::Step;

class ValueClassTest : public ScriptFixture {
 protected:
  // The lambda ties the shared step checker to this fixture's Console, so the steps and the
  // runtime passed beside it belong together.
  void RunSteps(std::span<const Step> steps) {
    testing::ExpectSteps(steps, *runtime_, [&](const char* input) { return Console(input); });
  }
};

TEST_F(ValueClassTest, PointsAndVectorsCheckTheirCoordinates) {
  // A string can be iterated too, but from('123') is refused outright. The endless generator shows
  // that from stops reading once there are too many values; otherwise the step would never return.
  // For 1e200 the squared length overflows to Infinity, and for 1e-200 it underflows to 0, so
  // neither can be normalized and both get the zero vector's message. The distance from (1, 2, 3)
  // to (4, 6, 3) is that of (3, 4, 0), which is 5. Lengths are in metres: 0.5 is 500 mm.
  const Step steps[] = {
      {"const { Point3d, Vector3d } = quarvel; String(new Point3d())", "\"Point3d(0, 0, 0)\"\n"},
      {"console.log(new Point3d(1, 2, 3))", "Point3d(1, 2, 3)\n"},
      {"new Point3d('1')", "TypeError: Coordinates must be numbers", true},
      {"new Point3d(NaN)", "RangeError: Coordinates must be finite", true},
      {"Point3d.from('123')", "TypeError: Expected Point3d or a three-number array", true},
      {"Point3d.from(null)", "TypeError: Expected Point3d or a three-number array", true},
      {"Point3d.from([1, 2])", "TypeError: Expected three coordinates", true},
      {"Point3d.from((function* () { for (;;) yield 1 })())", "TypeError: Expected three coordinates", true},
      {"Vector3d.from(new Set([1]))", "TypeError: Expected three coordinates", true},
      {"const p = Point3d.from(new Vector3d(1, 2, 3)); [p instanceof Point3d, String(p), Object.isFrozen(p)]",
       "[true, \"Point3d(1, 2, 3)\", true]\n"},
      {"const [x, y, z] = p; [x, y, z, JSON.stringify(p), p.equals([1, 2, 3])]", "[1, 2, 3, \"[1,2,3]\", true]\n"},
      {"[String(p.offset([1, 1, 1])), String(p.vectorTo([1, 2, 5])), p.distance([4, 6, 3])]",
       "[\"Point3d(2, 3, 4)\", \"Vector3d(0, 0, 2)\", 5]\n"},
      {"new Vector3d(1e200, 0, 0).length", "Infinity\n"},
      {"new Vector3d(1e200, 0, 0).normalize()", "RangeError: A zero vector has no direction", true},
      {"new Vector3d(1e-200, 0, 0).normalize()", "RangeError: A zero vector has no direction", true},
      {"new Vector3d().normalize()", "RangeError: A zero vector has no direction", true},
      {"new Vector3d(1e300, 0, 0).scale(1e10)", "RangeError: Coordinates must be finite", true},
      {"new Vector3d(1, 0, 0).scale('2')", "TypeError: Scale factors must be numbers", true},
      {"String(new Vector3d(0, 0, 5).normalize())", "\"Vector3d(0, 0, 1)\"\n"},
      {"const v = new Vector3d(1, 0, 0); [v.angleBetween([-1, 0, 0]) === Math.PI, "
       "Math.abs(v.angleBetween([0, 1, 0]) - Math.PI / 2) <= Number.EPSILON, v.angleBetween(v)]",
       "[true, true, 0]\n"},
      {"[String(v.cross([0, 1, 0])), v.dot([2, 3, 4]), String(v.add([0, 1, 0]).subtract([1, 1, 1]).negate())]",
       "[\"Vector3d(0, 0, 1)\", 2, \"Vector3d(0, 0, 1)\"]\n"},
      {"v.angleBetween([0, 0, 0])", "RangeError: A zero vector has no direction", true},
      {"[quarvel.inches(1), quarvel.mm(1), quarvel.toMm(0.5), quarvel.toInches(0.0254)]", "[0.0254, 0.001, 500, 1]\n"},
      {"quarvel.toMm('1')", "TypeError: Lengths must be numbers", true},
  };
  // In the chained vector row, (1, 0, 0) plus (0, 1, 0) minus (1, 1, 1) gives (0, 0, -1), and
  // negating that prints (0, 0, 1).
  RunSteps(steps);
}

TEST_F(ValueClassTest, TransformationsComposeInvertAndRefuseWhatTheyCannot) {
  // The twelve numbers run row by row with the translation last in each row, so moving by (1, 2,
  // 3) puts 1, 2 and 3 at indices 3, 7 and 11. The quarter turn about the upright axis through (1,
  // 0, 0) takes (2, 0, 0) to (1, 1, 0). Scaling by (2, 3, 4) about (1, 1, 1) stretches the offset
  // (1, 1, 1), giving (3, 4, 5). A zero axis is refused even when the angle is 0.
  const Step steps[] = {
      {"const { Transformation: T, Point3d, Vector3d } = quarvel; String(new T())",
       "\"Transformation(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0)\"\n"},
      {"const turn = T.rotation([1, 0, 0], [0, 0, 1], Math.PI / 2); const q = turn.multiply(new Point3d(2, 0, 0)); "
       "[Math.round(q.x * 1e12) / 1e12, Math.round(q.y * 1e12) / 1e12, q.z]",
       "[1, 1, 0]\n"},
      {"const full = T.rotation([3, 4, 5], [1, 1, 0], 2 * Math.PI).toArray(); "
       "full.every((value, index) => Math.abs(value - new T().toArray()[index]) < 1e-12)",
       "true\n"},
      {"const a = T.rotation([0, 0, 0], [0, 1, 1], 3 * Math.PI).toArray(); "
       "const b = T.rotation([0, 0, 0], [0, 1, 1], Math.PI).toArray(); a.every((value, i) => Math.abs(value - b[i]) < "
       "1e-12)",
       "true\n"},
      {"T.rotation([0, 0, 0], [0, 0, 0], 0)", "RangeError: A zero vector has no direction", true},
      {"T.rotation([0, 0, 0], [0, 0, 1], Infinity)", "RangeError: Angles must be finite", true},
      {"T.scaling(0).inverse()", "RangeError: Transformation is singular", true},
      {"const mirror = T.scaling(-1); [mirror.inverse().equals(mirror), String(mirror.multiply(new Point3d(1, 2, 3)))]",
       "[true, \"Point3d(-1, -2, -3)\"]\n"},
      {"String(T.scaling([2, 3, 4], [1, 1, 1]).multiply(new Point3d(2, 2, 2)))", "\"Point3d(3, 4, 5)\"\n"},
      {"T.axes([0, 0, 0], [1, 0, 0], [1, 0, 0], [0, 0, 1])", "RangeError: The axes must not lie in one plane", true},
      {"const frame = T.axes([5, 6, 7], [0, 1, 0], [-1, 0, 0], [0, 0, 2]); "
       "[String(frame.origin), String(frame.xAxis), String(frame.yAxis), String(frame.zAxis)]",
       "[\"Point3d(5, 6, 7)\", \"Vector3d(0, 1, 0)\", \"Vector3d(-1, 0, 0)\", \"Vector3d(0, 0, 2)\"]\n"},
      {"const back = frame.inverse().multiply(frame).toArray(); back.every((value, i) => value === new "
       "T().toArray()[i])",
       "true\n"},
      // The argument applies first.
      {"String(T.translation([1, 0, 0]).multiply(T.scaling(2)).multiply(new Point3d(1, 1, 1)))",
       "\"Point3d(3, 2, 2)\"\n"},
      {"String(T.translation([1, 0, 0]).multiply(new Vector3d(1, 1, 1)))", "\"Vector3d(1, 1, 1)\"\n"},
      {"new T().multiply([1, 2, 3])",
       "TypeError: Transformation.multiply expects a Transformation, Point3d, or Vector3d", true},
      {"new Point3d().transform(null)", "TypeError: Expected a Transformation", true},
      {"[new T().equals([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0]), JSON.stringify(T.translation([1, 2, 3]))]",
       "[false, \"[1,0,0,1,0,1,0,2,0,0,1,3]\"]\n"},
  };
  // Translation moves points but not vectors, so multiply must know which it has been given and
  // refuses a bare array. equals doesn't convert arrays here either, unlike Point3d.equals.
  RunSteps(steps);
}

TEST_F(ValueClassTest, BoxesMeshBuildersAndContourOffsets) {
  // A box may shrink to one point, and its bounds count as inside. Adding (-0, 0, 0) returns index
  // 0, because it is the same point as (0, 0, 0). The two-corner polygon is refused, but its
  // corner (5, 5, 5) has been added by then, so the count is 3 and index 3 is the first one out of
  // range. The last polygon adds (0, 1, 0) as the fourth point and becomes polygon 0. The builder
  // is frozen, yet its counts still grow.
  const Step steps[] = {
      {"const { BoundingBox, MeshBuilder } = quarvel; new BoundingBox([1, 0, 0], [0, 1, 1])",
       "RangeError: A bounding box's min can't exceed its max", true},
      {"const box = new BoundingBox([1, 1, 1], [1, 1, 1]); [box.contains([1, 1, 1]), box.diagonal, String(box)]",
       "[true, 0, \"BoundingBox(Point3d(1, 1, 1), Point3d(1, 1, 1))\"]\n"},
      {"const wide = new BoundingBox([0, 0, 0], [4, 3, 2]); "
       "[wide.width, wide.depth, wide.height, String(wide.center), JSON.stringify(wide), wide.contains([4, 3, 2.1])]",
       "[4, 3, 2, \"Point3d(2, 1.5, 1)\", \"{\\\"min\\\":[0,0,0],\\\"max\\\":[4,3,2]}\", false]\n"},
      {"const mesh = new MeshBuilder(); [mesh.addPoint([0, 0, 0]), mesh.addPoint([-0, 0, 0]), mesh.addPoint([1, 0, "
       "0])]",
       "[0, 0, 1]\n"},
      {"mesh.addPolygon([0, [5, 5, 5]])", "RangeError: A polygon needs three corners", true},
      {"mesh.pointCount", "3\n"},
      {"mesh.addPolygon([0, 1, 3])", "RangeError: Polygon corners must be points or indices of added points", true},
      {"mesh.addPolygon([0, 1, 2], { material: 5 })", "TypeError: A polygon's material must be a Material or null",
       true},
      {"[mesh.addPolygon([0, 1, [0, 1, 0]]), mesh.polygonCount, mesh.pointCount, Object.isFrozen(mesh)]",
       "[0, 1, 4, true]\n"},
  };
  RunSteps(steps);
}

}  // namespace
}  // namespace scripting
