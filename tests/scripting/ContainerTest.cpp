// Component definitions, groups and component instances: their names, definitions, transformations and materials,
// read and edited through their classes on a model of a painted square, a group and a placed component.
#include <gtest/gtest.h>

#include "ModelEditFixture.h"

namespace scripting {
namespace {

using testing::Step;

// Every test starts with one painted unit square at the root, which the start script below picks
// up as `square` and `brick`.
class ContainerTest : public testing::ModelEditFixture {
 protected:
  void SetUp() override {
    ModelEditFixture::SetUp();
    // The square is drawn before the painting step, which needs a root face to work on. A fatal
    // failure here keeps the test body from running.
    ASSERT_TRUE(Console("quarvel.activeModel.operation('Seed', () => quarvel.activeModel.entities.addFace("
                        "[[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]]))")
                    .has_value());
    PaintRootFaces("Brick");
  }
};

// First row of the tests that run a list of steps; its constants stay available to the rows after
// it. `draw` runs a body as one operation and passes on what the body returns, which is how
// `group` and `chair` get their elements. `square` and `brick` are read before the grouping
// because the root has no face left once the square has moved into the group.
constexpr const char* kContainerStart =
    "const m = quarvel.activeModel; const ents = m.entities; const draw = (body) => m.operation('Draw', body);\n"
    "const T = quarvel.Transformation; const square = ents.ofType('Face')[0]; const brick = square.material;\n"
    "const group = draw(() => ents.addGroup([square]));\n"
    "const chair = draw(() => ents.addComponent([ents.addFace([[5, 0, 0], [6, 0, 0], [6, 1, 0]])], 'Chair'));\n"
    "[brick.type, group.type, chair.type]";

// Grouping moves the square rather than copying it: the group then holds 1 face and the root 0,
// and the handle taken beforehand is still identical to the face inside, with its material. The
// group's definition has an empty name, and naming the group shows in its JSON form as well.
TEST_F(ContainerTest, AGroupShowsItsHiddenDefinitionsContents) {
  const Step steps[] = {
      {kContainerStart, "[\"Material\", \"Group\", \"ComponentInstance\"]\n"},
      {"const definition = group.definition;\n"
       "[definition.type, definition.name, group.name, group.entities === definition.entities, "
       "group.entities.ofType('Face').length, ents.ofType('Face').length, String(group.transformation.origin)]",
       "[\"ComponentDefinition\", \"\", \"\", true, 1, 0, \"Point3d(0, 0, 0)\"]\n"},
      {"const [inside] = group.entities.ofType('Face'); [inside === square, inside.material === brick]",
       "[true, true]\n"},
      // A group no other container shares keeps its definition.
      {"draw(() => group.makeUnique()); group.definition === definition", "true\n"},
      {"draw(() => { group.name = 'Wheel' }); [group.name, JSON.parse(JSON.stringify(group)).name]",
       "[\"Wheel\", \"Wheel\"]\n"},
  };
  // Rows use constants declared by earlier rows, such as `definition`, so they can't be reordered
  // or run alone.
  RunSteps(steps);
}

// An instance's name is separate from its definition's: clearing 'Left' leaves 'Chair' alone. The
// twin shares the chair's definition until makeUnique gives it a copy named 'Chair#2' with the
// same single face. Renaming the chair's definition and turning it to the camera afterwards must
// not reach the twin. The last two rows fail differently: a group's definition is of the right
// class but can't be placed, while the group itself is of the wrong class.
TEST_F(ContainerTest, InstancesShareTheirDefinitionUntilMadeUnique) {
  const Step steps[] = {
      {kContainerStart, "[\"Material\", \"Group\", \"ComponentInstance\"]\n"},
      {"draw(() => { chair.name = 'Left' }); [chair.name, chair.definition.name]", "[\"Left\", \"Chair\"]\n"},
      {"draw(() => { chair.name = '' }); [chair.name, chair.definition.name]", "[\"\", \"Chair\"]\n"},
      {"const twin = draw(() => ents.addInstance(chair.definition, T.translation([0, 5, 0])));\n"
       "[twin.definition === chair.definition, String(twin.transformation.origin)]",
       "[true, \"Point3d(0, 5, 0)\"]\n"},
      {"draw(() => twin.makeUnique()); [twin.definition.name, chair.definition.name, twin.definition === "
       "chair.definition, twin.definition.entities.ofType('Face').length]",
       "[\"Chair#2\", \"Chair\", false, 1]\n"},
      {"const d = chair.definition; draw(() => { d.name = 'Stool'; d.facingCamera = true }); "
       "[d.name, d.facingCamera, twin.definition.facingCamera]",
       "[\"Stool\", true, false]\n"},
      {"draw(() => ents.addInstance(group.definition))",
       "ModelError: a group's definition can't be placed as a component", true},
      {"draw(() => ents.addInstance(group))", "TypeError: addInstance expects a ComponentDefinition", true},
  };
  RunSteps(steps);
}

// The order of composition shows in the chair: scaling by 2 and then moving by 1 puts the origin
// at x = 1, while the opposite order would give 2. The group only moves, so two steps of 1 add up
// to 2. The setter taken from Group's prototype refuses the loose face, the component instance and
// a definition, and the face must still have no material afterwards. Once erased, a group still
// answers isDeleted and entityId, but reading its transformation, definition or name throws.
TEST_F(ContainerTest, TransformationsAndMaterialsOfEitherKindOfContainer) {
  const Step steps[] = {
      {kContainerStart, "[\"Material\", \"Group\", \"ComponentInstance\"]\n"},
      {"const step = T.translation([1, 0, 0]); draw(() => group.transform(step)); String(group.transformation.origin)",
       "\"Point3d(1, 0, 0)\"\n"},
      {"draw(() => group.transform(step)); String(group.transformation.origin)", "\"Point3d(2, 0, 0)\"\n"},
      // The argument applies after the old transformation.
      {"draw(() => { chair.transformation = T.scaling(2) }); draw(() => chair.transform(step));\n"
       "[String(chair.transformation.origin), chair.transformation.xAxis.x]",
       "[\"Point3d(1, 0, 0)\", 2]\n"},
      {"draw(() => { group.material = brick; chair.material = brick }); "
       "[group.material === brick, chair.material === brick]",
       "[true, true]\n"},
      {"draw(() => { chair.material = null }); chair.material", "null\n"},
      // The container members take containers only, whatever the native behind them would take.
      {"const loose = draw(() => ents.addFace([[9, 0, 0], [10, 0, 0], [10, 1, 0]]));\n"
       "const paint = Object.getOwnPropertyDescriptor(quarvel.Group.prototype, 'material').set;\n"
       "paint.call(loose, brick)",
       "TypeError: Entity has the wrong type for this operation", true},
      {"[loose.material, draw(() => paint.call(group, null)), group.material]", "[null, undefined, null]\n"},
      {"paint.call(chair, brick)", "TypeError: Entity has the wrong type for this operation", true},
      {"paint.call(chair.definition, brick)", "TypeError: Entity has the wrong type for this operation", true},
      {"Object.getOwnPropertyDescriptor(quarvel.Group.prototype, 'transformation').get.call(loose)",
       "TypeError: Entity has the wrong type for this operation", true},
      {"const gone = draw(() => ents.addGroup()); draw(() => ents.erase(gone)); [gone.isDeleted, gone.entityId > 0]",
       "[true, true]\n"},
      {"gone.transformation", "ReferenceError: Entity has been deleted", true},
      {"gone.definition", "ReferenceError: Entity has been deleted", true},
      {"gone.name", "ReferenceError: Entity has been deleted", true},
  };
  RunSteps(steps);
}

// Each case is a single bad edit, run with the names that the setup script at the end declares. A
// refused edit must not leave part of its operation behind in the saved project.
TEST_F(ContainerTest, ABadValueInsideAnOperationLeavesTheSavedProjectAsItWas) {
  // This operation is finished before the cases run, so that they find a group and a component
  // already in the project. The group takes the first root face while the square is still the only
  // one; the chair's triangle is added afterwards.
  ASSERT_TRUE(Console("const m = quarvel.activeModel; m.operation('Seed', () => { const ents = m.entities;\n"
                      "  ents.addGroup([ents.ofType('Face')[0]]);\n"
                      "  ents.addComponent([ents.addFace([[5, 0, 0], [6, 0, 0], [6, 1, 0]])], 'Chair') })")
                  .has_value());
  // Scaling by [1, 0, 1] flattens the y axis, so its determinant is 1 * 0 * 1 = 0 and it has no
  // inverse; [0, 1, 1] fails in the same way along x. The addGroup rows pass a face that lives
  // inside another definition, a definition instead of an element, and a number. Where only an
  // error class or the start of a message is listed, the rest of the wording is left open.
  const BadValue cases[] = {
      {"group.transformation = quarvel.Transformation.scaling([1, 0, 1])",
       "ModelError: container requires a finite invertible transform"},
      {"group.transformation = [1, 0, 0]", "TypeError: Expected"},
      {"group.transform(5)", "TypeError: Expected"},
      {"chair.name = 5", "TypeError: Expected a string"},
      {"group.name = null", "TypeError: Expected a string"},
      {"chair.definition.name = {}", "TypeError: Expected a string"},
      {"chair.definition.facingCamera = 'yes'", "TypeError: Expected a boolean"},
      {"group.material = 'red'", "TypeError: Expected a Material or null"},
      {"ents.addInstance(group.definition)", "ModelError: a group's definition can't be placed as a component"},
      {"ents.addInstance(chair.definition, quarvel.Transformation.scaling([0, 1, 1]))", "ModelError:"},
      {"ents.addInstance(chair)", "TypeError: addInstance expects a ComponentDefinition"},
      {"ents.addComponent([], 'Empty')", "ModelError: cannot contain an empty selection"},
      {"ents.addGroup([chair.definition.entities.ofType('Face')[0]])", "ModelError:"},
      {"ents.addGroup([chair.definition])", "ModelError:"},
      {"ents.addGroup([5])", "TypeError:"},
  };
  // The group is looked up and moved up by 1 before the bad value is reached, so the operation
  // already holds a valid change. If that change outlived the refusal, the project would no longer
  // match its earlier state.
  ExpectBadValuesLeaveTheProject(
      "  const group = ents.ofType('Group')[0]; const chair = ents.ofType('ComponentInstance')[0];\n"
      "  group.transform(quarvel.Transformation.translation([0, 0, 1]));",
      cases);
}

}  // namespace
}  // namespace scripting
