// Questions scripts ask about the model without changing it: units and the text of measurements, bounds, solids and
// volumes, measurements under a transformation, the path being edited, ray tests and visibility.
#include <gtest/gtest.h>

#include <utility>

#include "ExposedNatives.h"
#include "SolidFixture.h"
#include "model/Model.h"

namespace scripting {
namespace {

using testing::kDrawCube;
using testing::Step;

// Uses both the classes, through `m`, and the natives, through `n`, because the two check their
// arguments differently. The model starts out empty; the tests that need a shape run kDrawCube as
// a step, which also declares the names `m`, `ents` and `top` they use.
class MeasureTest : public testing::ExposedNativesFixture {
 protected:
  // Changes the units from C++ in an operation of its own and commits it, so the next scripts see
  // them. The ASSERT macros require the void return type.
  void SetUnits(const units::UnitSettings& settings) {
    model::Model& model = document_.GetMutableModel();
    auto operation = model.BeginOperation("Units");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(model.SetUnitSettings(*operation, settings).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
};

// Parsed lengths come back in metres whatever unit the model shows; the unit only decides how a
// bare number is read.
TEST_F(MeasureTest, UnitsFormatAndParseInTheModelsSettings) {
  // `m.units` builds a new frozen object at every read, so two reads are never identical. Text
  // that is no length parses to null, while an argument that is no string throws. The classes
  // refuse NaN, but the native formats it to some string, so only the type of that result is
  // checked.
  const Step metres[] = {
      {"const m = quarvel.activeModel; JSON.stringify(m.units)",
       "\"{\\\"lengthUnit\\\":\\\"m\\\",\\\"decimals\\\":3,\\\"showSuffix\\\":true}\"\n"},
      {"[Object.isFrozen(m.units), m.units === m.units]", "[true, false]\n"},
      {"[m.formatLength(1.2), m.formatArea(6), m.formatVolume(2)]", "[\"1.200 m\", \"6.000 m²\", \"2.000 m³\"]\n"},
      {"[m.parseLength('18cm'), m.parseLength('2'), m.parseLength('abc')]", "[0.18, 2, null]\n"},
      {"m.parseLength(5)", "TypeError: parseLength expects a string", true},
      {"m.formatLength('1')", "TypeError: Lengths must be numbers", true},
      {"m.formatLength(NaN)", "RangeError: Lengths must be finite", true},
      {"m.formatArea(Infinity)", "RangeError: Areas must be finite", true},
      {"m.formatVolume(null)", "TypeError: Volumes must be numbers", true},
      // The natives themselves refuse other types, and pass every number on.
      {"n.parseLength(5)", "TypeError: Expected a string", true},
      {"n.formatLength('x')", "TypeError: Expected a number", true},
      {"typeof n.formatLength(NaN)", "\"string\"\n"},
  };
  RunSteps(metres);
  // Gives feet, two decimals and no suffix, as the next steps confirm. The session goes on, so `m`
  // is still the object declared above and must report the new settings.
  SetUnits({1, 2, false});
  // The bare '1' is one foot, 0.3048 metres. '1m' names its own unit and stays 1.
  const Step feet[] = {
      {"[m.units.lengthUnit, m.units.decimals, m.units.showSuffix]", "[\"ft\", 2, false]\n"},
      // A bare number is in the model's unit.
      {"[m.parseLength('1'), m.parseLength('1m')]", "[0.3048, 1]\n"},
  };
  RunSteps(feet);
}

// Starts on the empty model, where bounds are null, so the cube must be drawn after the first
// step.
TEST_F(MeasureTest, BoundsSolidsAndVolumes) {
  // The cube has sides of 2, so its volume is 8, and scaling by 2 multiplies that by 2 * 2 * 2 to
  // give 64. The bad transformation has 11 numbers, and its error comes out although the context
  // is bad too. One loose edge is enough to make the contents no solid, and the volume then
  // becomes null, not 8.
  const Step steps[] = {
      {"quarvel.activeModel.entities.bounds", "null\n"},
      {kDrawCube, "6\n"},
      {"const b = ents.bounds; [b.min.toArray(), b.max.toArray()]", "[[0, 0, 0], [2, 2, 2]]\n"},
      {"const t = top.bounds; [t.min.toArray(), t.max.toArray()]", "[[0, 0, 2], [2, 2, 2]]\n"},
      {"[ents.isSolid, ents.volume]", "[true, 8]\n"},
      {"n.contextVolume(n.rootContext(), quarvel.Transformation.scaling(2).toArray())", "64\n"},
      // The transformation is read before the context.
      {"n.contextVolume('no context', [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])", "TypeError: Expected a Transformation",
       true},
      {"n.contextContains(n.rootContext(), n.contextElements(n.rootContext())[0])", "true\n"},
      {"m.operation('Open', () => ents.addEdges([[5, 0, 0], [6, 0, 0]])); [ents.isSolid, ents.volume]",
       "[false, null]\n"},
      // Undone, the loose edge is gone: its bounds and its membership are refused.
      {"const loose = ents.ofType('Edge').find((e) => e.start.position.x === 5); m.undo(); loose.isDeleted", "true\n"},
      {"loose.bounds", "ReferenceError: Entity has been deleted", true},
      // Raw references last only for the input that got them, so the deleted one is asked about in the same input.
      {"m.operation('Again', () => ents.addEdges([[5, 0, 0], [6, 0, 0]])); const raw = "
       "n.contextElements(n.rootContext()).at(-1); m.undo(); n.contextContains(n.rootContext(), raw)",
       "ReferenceError: Entity has been deleted", true},
  };
  RunSteps(steps);
}

TEST_F(MeasureTest, LengthsAndAreasUnderATransformation) {
  // Scaling by 3 takes the edge from 2 to 6 and the top face from 4 to 4 * 9 = 36; a new
  // Transformation changes nothing. The last step passes a loop where an edge is expected, looking
  // for a face first because the root's elements include edges.
  const Step steps[] = {
      {kDrawCube, "6\n"},
      {"const edge = top.outerLoop.edges[0]; const triple = quarvel.Transformation.scaling(3);\n"
       "[edge.transformedLength(triple), top.transformedArea(triple), edge.transformedLength(new "
       "quarvel.Transformation())]",
       "[6, 36, 2]\n"},
      {"edge.transformedLength([1, 2, 3])", "TypeError: Expected a Transformation", true},
      {"n.edgeLengthIn(n.faceOuterLoop(n.contextElements(n.rootContext()).find((r) => n.kind(r) === 'Face')), "
       "triple.toArray())",
       "TypeError: Entity has the wrong type for this operation", true},
  };
  RunSteps(steps);
}

TEST_F(MeasureTest, RaysHitTheNearestFaceTheOptionsLetThrough) {
  // From z = 10 the ray meets the top at z = 2, a distance of 8. With a direction of length 2 the
  // answer is 4, so the distance counts lengths of the direction vector. A hidden top lets the ray
  // through to the bottom at z = 0 unless includeHidden is set. A zero direction gets as far as
  // the model, but NaN is stopped while the coordinates are read.
  const Step steps[] = {
      {kDrawCube, "6\n"},
      {"const hit = m.raytest([1, 1, 10], [0, 0, -1]);\n"
       "[hit.face === top, hit.point.toArray(), hit.distance, hit.path.length, Object.isFrozen(hit)]",
       "[true, [1, 1, 2], 8, 0, true]\n"},
      {"m.raytest([1, 1, 10], [0, 0, -2]).distance", "4\n"},
      {"m.raytest([10, 10, 10], [0, 0, -1])", "null\n"},
      {"m.operation('Hide', () => { top.hidden = true }); m.raytest([1, 1, 10], [0, 0, -1]).point.z", "0\n"},
      {"m.raytest([1, 1, 10], [0, 0, -1], { includeHidden: true }).point.z", "2\n"},
      {"m.raytest([1, 1, 10], [0, 0, 0])", "ModelError: a ray needs a finite, nonzero direction", true},
      {"m.raytest([1, 1, 10], [1, 0, NaN])", "RangeError: Coordinates must be finite", true},
      {"n.raytest([1, 1, 10], [0, 0, -1], 1)", "TypeError: Expected a boolean", true},
      // The direction is read before the origin.
      {"n.raytest('origin', 'direction', false)", "TypeError: Expected a Point3d, Vector3d, or array of three numbers",
       true},
  };
  RunSteps(steps);
}

TEST_F(MeasureTest, VisibilityAndTheActivePath) {
  // No group is being edited, so the active path is empty and its transformation changes nothing.
  // A path may hold faces but not vertices, and an empty path is an error rather than invisible.
  // Options are not converted: 'yes' is refused even though JavaScript treats it as true.
  const Step steps[] = {
      {kDrawCube, "6\n"},
      {"[m.activePath.length, Object.isFrozen(m.activePath), m.activeTransformation.equals(new "
       "quarvel.Transformation())]",
       "[0, true, true]\n"},
      {"m.isDrawingElementVisible([top])", "true\n"},
      {"m.operation('Hide', () => { top.hidden = true }); [m.isDrawingElementVisible([top]), "
       "m.isDrawingElementVisible([top], { showHiddenGeometry: true })]",
       "[false, true]\n"},
      {"m.isDrawingElementVisible([top.outerLoop.edges[0].start])", "TypeError: Expected drawing elements", true},
      {"n.isVisible([n.contextElements(n.rootContext())[0]], 'yes', false)", "TypeError: Expected a boolean", true},
      {"m.isDrawingElementVisible([])", "ModelError", true},
  };
  RunSteps(steps);
}

}  // namespace
}  // namespace scripting
