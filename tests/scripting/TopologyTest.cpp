// The entity classes' topology members: vertices, edges, faces, loops, edge uses and curves read from a small
// document, and the edge setters under the operation rules.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "ConsoleSteps.h"
#include "ScriptFixture.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "model/ModelOperation.h"

namespace scripting {
namespace {

using testing::ScriptFixture;
using testing::Step;

// A unit square face at the origin, a loose circle of radius 1 around (5, 5, 0) and a loose edge, drawn in one step.
class TopologyTest : public ScriptFixture {
 protected:
  // The base SetUp comes first, since the drawing needs its document_. All the shapes go into a
  // single operation, so one m.undo() in a script deletes every one of them and one m.redo()
  // brings them back; the test of deleted entities depends on that.
  void SetUp() override {
    ScriptFixture::SetUp();
    model::Model& model = document_.GetMutableModel();
    auto operation = model.BeginOperation("Draw");
    ASSERT_TRUE(operation.has_value());
    const model::Entities root = model.GetRootEntities();
    const model::FaceFill fill{.fill = true};
    // The first corner is repeated at the end, so the loop over neighbouring pairs also draws the
    // closing side from (0, 1, 0) back to the origin.
    const std::vector<cgmath::Point3<double>> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    for (size_t i = 1; i < square.size(); ++i) {
      ASSERT_TRUE(root.AddEdge(*operation, square[i - 1], square[i], std::nullopt, fill).has_value());
    }
    std::vector<cgmath::Point3<double>> circle;
    // This gives 25 points for 24 edges. The remainder makes the last angle 0 instead of 2 * pi,
    // whose computed sine isn't quite zero, so the last point equals the first bit for bit and the
    // circle closes. For example, i = 6 gives a quarter turn and the point (5, 6, 0).
    for (int i = 0; i <= 24; ++i) {
      const double angle = 2 * std::numbers::pi * (i % 24) / 24;
      circle.push_back({5 + std::cos(angle), 5 + std::sin(angle), 0});
    }
    ASSERT_TRUE(root.AddCurve(*operation, circle, true, {}).has_value());
    // The ends differ by (3, 0, 4), so the length is exactly 5, and kFind can look this edge up
    // with ===.
    ASSERT_TRUE(root.AddEdge(*operation, {0, 9, 0}, {3, 9, 4}, std::nullopt, {}).has_value());
    // Scripts open operations of their own, so this one has to be finished before the first input
    // runs.
    ASSERT_TRUE(operation->Commit().has_value());
  }

  // All steps of a table go to the same console in order, so a name declared in one input can be
  // used in those after it.
  void RunSteps(std::span<const Step> steps) {
    testing::ExpectSteps(steps, *runtime_, [&](const char* input) { return Console(input); });
  }
};

// The entities are found by their properties, not by their order in the model. The square's sides
// have length 1 and the circle's edges about 0.26, so only the loose edge measures 5, and only the
// circle's edges have a curve. Changing the shapes in SetUp can break these lookups.
constexpr const char* kFind =
    "const m = quarvel.activeModel; const face = m.entities.ofType('Face')[0];\n"
    "const loose = m.entities.ofType('Edge').find((e) => e.length === 5);\n"
    "const arcEdge = m.entities.ofType('Edge').find((e) => e.curve !== null);\n"
    "const side = face.outerLoop.edges[0]; [face.type, loose.type, arcEdge.type]";

TEST_F(TopologyTest, FacesLoopsAndEdgeUsesDescribeOneAnother) {
  // The === checks need one script object per entity, whichever way it is reached: face.loops[0]
  // and face.outerLoop must be the same object, not equal copies. The normal is compared by its
  // absolute z because either side of the square may be the front. A corner of the square joins
  // two sides, hence two edges at v.
  const Step steps[] = {
      {kFind, "[\"Face\", \"Edge\", \"Edge\"]\n"},
      {"[face.area, Math.abs(face.normal.z), face.normal instanceof quarvel.Vector3d, face.loops.length]",
       "[1, 1, true, 1]\n"},
      {"const loop = face.outerLoop; [loop === face.loops[0], loop.face === face, Object.isFrozen(face.loops)]",
       "[true, true, true]\n"},
      {"[loop.edges.length, loop.edgeUses.length, loop.edgeUses.every((use, i) => use.edge === loop.edges[i])]",
       "[4, 4, true]\n"},
      // An edge use runs along its edge or against it; its ends are the very vertex objects of the edge.
      {"loop.edgeUses.every((use) => use.isReversed ? use.start === use.edge.end && use.end === use.edge.start"
       " : use.start === use.edge.start && use.end === use.edge.end)",
       "true\n"},
      {"const triangles = face.triangles; [triangles.length, triangles.every((t) => t.length === 3 && "
       "Object.isFrozen(t) && t.every((p) => p instanceof quarvel.Point3d)), Object.isFrozen(triangles)]",
       "[2, true, true]\n"},
      {"[side.faces.length, side.faces[0] === face, loose.faces.length, side.length, loose.length]",
       "[1, true, 0, 1, 5]\n"},
      {"const v = side.start; [v.position instanceof quarvel.Point3d, v.edges.includes(side), v.edges.length]",
       "[true, true, 2]\n"},
      {"[side.soft, side.smooth, side.curve, side.material, side.layer]", "[false, false, null, null, null]\n"},
  };
  RunSteps(steps);
}

TEST_F(TopologyTest, ArcCurvesKnowTheirCircle) {
  // Radius and axis length are rounded to nine decimals, because they come from floating-point
  // work on the circle's points. The direction of the normal is left open, as for the face.
  const Step steps[] = {
      {kFind, "[\"Face\", \"Edge\", \"Edge\"]\n"},
      {"const arc = arcEdge.curve; [arc.type, arc instanceof quarvel.Curve, arc.isCircle, arc.edges.length]",
       "[\"ArcCurve\", true, true, 24]\n"},
      {"[String(arc.center), Math.abs(arc.normal.z), Math.round(arc.radius * 1e9) / 1e9, arc.edges.includes(arcEdge)]",
       "[\"Point3d(5, 5, 0)\", 1, 1, true]\n"},
      {"[Math.round(arc.xAxis.length * 1e9) / 1e9, typeof arc.startAngle, typeof arc.endAngle]",
       "[1, \"number\", \"number\"]\n"},
      {"arc.edges.every((e) => e.curve === arc)", "true\n"},
  };
  RunSteps(steps);
}

// A getter of the wrong class's prototype, called on an entity of another type, reaches the native's typed reader.
TEST_F(TopologyTest, QueriesRefuseEntitiesOfAnotherTypeAndDeletedOnes) {
  // The getters are taken from the prototypes and called on the wrong kind of entity, which plain
  // property access can't do. After the undo the objects still answer isDeleted, but their other
  // properties throw. The redo must revive the very same objects, so face and side work again and
  // still refer to each other.
  const Step steps[] = {
      {kFind, "[\"Face\", \"Edge\", \"Edge\"]\n"},
      {"const getter = (type, name) => Object.getOwnPropertyDescriptor(quarvel[type].prototype, name).get;\n"
       "getter('Face', 'area').call(side)",
       "TypeError: Entity has the wrong type for this operation", true},
      {"getter('ArcCurve', 'radius').call(side)", "TypeError: Entity has the wrong type for this operation", true},
      {"getter('Loop', 'face').call(face)", "TypeError: Entity has the wrong type for this operation", true},
      {"getter('Vertex', 'position').call(face)", "TypeError: Entity has the wrong type for this operation", true},
      {"m.undo(); [face.isDeleted, side.isDeleted]", "[true, true]\n"},
      {"face.area", "ReferenceError: Entity has been deleted", true},
      {"face.outerLoop", "ReferenceError: Entity has been deleted", true},
      {"side.start", "ReferenceError: Entity has been deleted", true},
      {"m.redo(); [face.area, side.faces[0] === face]", "[1, true]\n"},
  };
  RunSteps(steps);
}

TEST_F(TopologyTest, EdgeSettersFollowTheOperationRules) {
  // In the 'Bad' operation the script catches the TypeError itself, yet the operation is already
  // over: the next setter, though valid, is refused as if no operation were open. The earlier
  // loose.soft = true is rolled back, so it reads false at the end. The list holds the two inner
  // errors and nothing from the outer catch.
  const Step steps[] = {
      {kFind, "[\"Face\", \"Edge\", \"Edge\"]\n"},
      {"side.soft = true", "ModelError: Mutation requires an active model.operation()", true},
      {"m.operation('Soften', () => { side.soft = true; side.smooth = true; side.material = null }); "
       "[side.soft, side.smooth, side.material]",
       "[true, true, null]\n"},
      {"const caught = []; try { m.operation('Bad', () => {\n"
       "  loose.soft = true;\n"
       "  try { loose.smooth = 1 } catch (error) { caught.push(String(error)) }\n"
       "  try { loose.soft = false } catch (error) { caught.push(String(error)) }\n"
       "}) } catch (error) { caught.push(String(error)) }\n"
       "[caught, loose.soft]",
       "[[\"TypeError: Expected a boolean\", \"ModelError: Mutation requires an active model.operation()\"], "
       "false]\n"},
      {"m.operation('Paint', () => { loose.material = 5 })", "TypeError: Expected a Material or null", true},
      {"m.operation('Layer', () => { loose.layer = 'x' })", "TypeError: Expected a Layer or null", true},
  };
  RunSteps(steps);
}

}  // namespace
}  // namespace scripting
