// The document's selection through Model.selection, and the model's definitions, materials and layers. The
// document gives every run a fresh, empty selection, so each case selects within one input.
#include <gtest/gtest.h>

#include "ExposedNatives.h"
#include "SolidFixture.h"
#include "model/Model.h"

namespace scripting {
namespace {

using testing::kDrawCube;
using testing::Step;

// Runs console inputs against one document and checks what scripts see of its selection and
// collections. Most cases are lists of steps, where constants declared by one input are used by
// later ones while the selection itself starts empty each time. RunReadOnly sends an input through
// the runtime with read access, for the case that compares reading with changing.
class SelectionTest : public testing::ExposedNativesFixture {
 protected:
  RunResult RunReadOnly(const char* input) {
    const RunBody body = [&](Lease& lease, const RunOptions& options) {
      return engine_.EvaluateConsole(lease, options, input);
    };
    return runtime_->Execute(document_, {}, "<console>", body, DocumentAccess::kRead);
  }
};

// Step four shows the fresh selection: the step before left two elements in it, yet adding and
// removing `top` ends at length 0. Steps ending in `true` expect the given error instead of a
// value.
TEST_F(SelectionTest, AddingAndRemovingAnswerWhetherTheListChanged) {
  const Step steps[] = {
      {kDrawCube, "6\n"},
      {"const s = m.selection; [s === m.selection, Object.isFrozen(s), s.length, String(s)]",
       "[true, true, 0, \"Selection(0)\"]\n"},
      {"[s.add(top), s.add(top), s.add(faces[0]), s.has(top), s.length, s.at(-1) === faces[0], [...s].length]",
       "[true, false, true, true, 2, true, 2]\n"},
      {"s.add(top); [s.remove(top), s.remove(top), s.has(top), s.toArray().length]", "[true, false, false, 0]\n"},
      {"s.add(top); s.add(faces[2]); s.clear(); s.length", "0\n"},
      {"s.has(top.outerLoop.edges[0].start)", "TypeError: Expected a drawing element", true},
      {"s.add(5)", "TypeError", true},
  };
  RunSteps(steps);
}

// The undo count is read after the cube is drawn, so only the selection changes could move it.
TEST_F(SelectionTest, ChangesNeedNoOperationAndLeaveTheHistoryAlone) {
  ASSERT_TRUE(Run(kDrawCube).has_value());
  const uint64_t undo_steps = document_.GetModel().GetUndoCount();
  ASSERT_TRUE(
      Run("const s = m.selection; s.add(top); s.add(faces[3]); s.remove(top); s.clear(); s.add(top)").has_value());
  EXPECT_EQ(document_.GetModel().GetUndoCount(), undo_steps);
}

// The edge is selected first and the face second, so once the undo erases the edge the length
// drops from 2 to 1 and `top` moves from index 1 to index 0. It all has to happen in one input,
// because the next would start with nothing selected.
TEST_F(SelectionTest, ErasedElementsLeaveTheListing) {
  const Step steps[] = {
      {kDrawCube, "6\n"},
      {"const s = m.selection; const [loose] = m.operation('Edge', () => ents.addEdges([[5, 0, 0], [6, 0, 0]]));\n"
       "s.add(loose); s.add(top); m.undo(); [s.length, s.at(0) === top, loose.isDeleted]",
       "[1, true, true]\n"},
  };
  RunSteps(steps);
}

TEST_F(SelectionTest, AReadOnlyRunReadsTheSelectionButCannotChangeIt) {
  // The cube gives `entities.at(0)` something to return, so add and remove get a real element and
  // fail for lack of write access.
  ASSERT_TRUE(Run(kDrawCube).has_value());
  struct Case {
    const char* input;
    const char* outcome;
  };
  // A null outcome means the input must succeed; any other text must begin the error message.
  const Case cases[] = {
      {"quarvel.activeModel.selection.length", nullptr},
      {"quarvel.activeModel.selection.clear()", "ModelError"},
      {"quarvel.activeModel.selection.add(quarvel.activeModel.entities.at(0))", "ModelError"},
      {"quarvel.activeModel.selection.remove(quarvel.activeModel.entities.at(0))", "ModelError"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.input);
    const RunResult result = RunReadOnly(test.input);
    if (test.outcome == nullptr) {
      EXPECT_TRUE(result.has_value()) << result.error().message;
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_TRUE(result.error().message.starts_with(test.outcome)) << result.error().message;
    }
  }
}

TEST_F(SelectionTest, CollectionsListTheLiveDefinitionsMaterialsAndLayers) {
  {
    // The block ends the operation's scope before the first script runs. Two materials share the
    // name "Brick" and both must be listed, which is why the expected material count is 2.
    model::Model& model = document_.GetMutableModel();
    auto operation = model.BeginOperation("Collections");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(model.CreateMaterial(*operation, "Brick", model::Color{1, 0, 0, 1}, std::nullopt).has_value());
    ASSERT_TRUE(model.CreateMaterial(*operation, "Brick", model::Color{0, 1, 0, 1}, std::nullopt).has_value());
    ASSERT_TRUE(model.CreateLayer(*operation, "Roof", model::Color{0.5, 0.5, 0.5, 1}).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  const Step steps[] = {
      {"const m = quarvel.activeModel;\n"
       "[m.materials.length, m.layers.length, m.definitions.length, Object.isFrozen(m.materials), "
       "m.materials[0].type, m.layers[0].type]",
       "[2, 1, 0, true, \"Material\", \"Layer\"]\n"},
      // The same entities give the same references, and so the same objects.
      {"[JSON.stringify(n.materials()) === JSON.stringify(n.materials()), m.materials[1] === m.materials[1]]",
       "[true, true]\n"},
      {"m.getMaterial(5)", "TypeError: Material names are strings", true},
      {"m.getLayer(null)", "TypeError: Layer names are strings", true},
      {"m.getMaterial('Nothing')", "null\n"},
  };
  RunSteps(steps);
}

// If the name were cut at the NUL, the layer would be called 'a' and `getLayer('a')` would find
// it, so the expected null proves the whole name is kept. The character after `\0` must not be a
// digit, or JavaScript would read a different escape.
TEST_F(SelectionTest, NamesKeepEveryCharacterANulIncluded) {
  const Step steps[] = {
      {"const m = quarvel.activeModel;\n"
       "const [layer, material] = m.operation('Names', () => [m.addLayer('a\\0b'), m.addMaterial('c\\0d')]);\n"
       "[layer.name === 'a\\0b', material.name === 'c\\0d', m.getLayer('a'), m.getLayer('a\\0b') === layer]",
       "[true, true, null, true]\n"},
  };
  RunSteps(steps);
}

}  // namespace
}  // namespace scripting
