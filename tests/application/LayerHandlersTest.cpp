/*
 * Runs layer actions through the handler fixture and judges them by their traces: undo steps
 * added, the name of the last step, the returned error and the cancels recorded by the host. A
 * successful edit is expected to add one step, a repeat that changes nothing adds none, and a
 * refusal leaves the undo count alone. Layers made directly in a model, including a second model,
 * supply the starting state and the handles that must be refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "HandlerFixture.h"
#include "application/edits/ColorCheck.h"
#include "application/edits/LayerEdits.h"

namespace application::test {
namespace {

using Elements = std::vector<model::DrawingElement>;

class LayerHandlersTest : public HandlerTest {
 protected:
  // Creates the layer in an operation of its own, without going through an action. On the
  // session's model this adds to the history, so it has to happen before a test records an undo
  // count.
  model::Layer CreateLayer(model::Model& model, const std::string& name) {
    auto operation = model.BeginOperation("Layer");
    EXPECT_TRUE(operation.has_value());
    const model::Layer layer = model.CreateLayer(*operation, name, {0.5f, 0.5f, 0.5f, 1}).value();
    EXPECT_TRUE(operation->Commit().has_value());
    return layer;
  }
  // Runs the action and answers how many steps it added.
  uint64_t Steps(const SessionAction& action) {
    const uint64_t before = Model().GetUndoCount();
    Do(action);
    return Model().GetUndoCount() - before;
  }
};

TEST(LayerColorTest, AColorIsValidWhenEveryChannelIsFiniteFromZeroToOne) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  struct Case {
    model::Color color;
    bool valid;
  };
  // Negative zero compares equal to zero and passes. 1.0000001f rounds to the next float above 1,
  // so the upper limit has no tolerance. NaN needs its own row because it is neither below 0 nor
  // above 1, and a check that only rejects those two would let it through.
  const std::vector<Case> cases = {
      {{0, 0, 0, 0}, true},     {{1, 1, 1, 1}, true},          {{-0.0f, 0.5f, 0.5f, 1}, true},
      {{0, 0, 0, -0.0f}, true}, {{-0.01f, 0, 0, 1}, false},    {{0, 1.0000001f, 0, 1}, false},
      {{0, 0, kNaN, 1}, false}, {{0, 0, 0, kInfinity}, false}, {{0, 0, 0, 1.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.color.red << " " << c.color.green << " " << c.color.blue << " "
                                    << c.color.alpha);
    EXPECT_EQ(IsValidColor(c.color), c.valid);
  }
}

TEST_F(LayerHandlersTest, NewLayersTakeTheNextFreeNameAndThePaletteInTurn) {
  // The ninth round makes the palette wrap: index 8 gives the name "Layer 9" but the colour of
  // entry 0.
  for (int index = 0; index < 9; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(Steps(AddLayerAction{}), 1u);
    EXPECT_EQ(Model().GetUndoName(), "Add layer");
    const model::Layer added = Model().GetLayers().back();
    EXPECT_EQ(added.GetName(), "Layer " + std::to_string(index + 1));
    EXPECT_EQ(added.GetColor(), kLayerPalette[index % 8]);
  }
  // One cancel per added layer reaches the host.
  EXPECT_EQ(host.cancels.size(), 9u);
  EXPECT_FALSE(outcome.model_changed);
}

TEST_F(LayerHandlersTest, TheNewLayerNameStartsFromTheLayerCountAndSkipsTakenNames) {
  struct Case {
    std::vector<std::string> names;
    std::string expected;
  };
  // The search starts at the layer count plus one and goes up. "Layer 0" and "Layer 2" are two
  // layers, so it starts at 3, which is free, and the unused 1 is not filled in. With "Layer 3"
  // and "Layer 4" it also starts at 3, finds 3 and 4 taken and ends at 5.
  const std::vector<Case> cases = {
      {{}, "Layer 1"},
      {{"Layer 0", "Layer 2"}, "Layer 3"},
      {{"Layer 3", "Layer 4"}, "Layer 5"},
      {{"A", "B", "C"}, "Layer 4"},
      {{"Layer 1", "layer 2"}, "Layer 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // A fresh model for each row, so layers from earlier rows do not raise the count.
    model::Model model;
    std::vector<model::Layer> layers;
    for (const std::string& name : c.names) layers.push_back(CreateLayer(model, name));
    EXPECT_EQ(NewLayerName(layers), c.expected);
  }
}

TEST_F(LayerHandlersTest, LayerPropertyEditsAreOneStepEachAndNothingWhenUnchanged) {
  const model::Layer layer = CreateLayer(Model(), "Walls");
  struct Case {
    SessionAction action;
    std::string step;
  };
  // The rows run in order on one layer. Hiding must come before showing, because showing a layer
  // that is already visible would add no step.
  const std::vector<Case> cases = {
      {RenameLayerAction{layer, "  "}, "Rename layer"},
      {SetLayerColorAction{layer, {0.1f, 0.2f, 0.3f, 0}}, "Change layer color"},
      {SetLayerVisibleAction{layer, false}, "Hide layer"},
      {SetLayerVisibleAction{layer, true}, "Show layer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(Steps(c.action), 1u);
    EXPECT_EQ(Model().GetUndoName(), c.step);
    // The same action again finds its value already set and must leave the history alone.
    EXPECT_EQ(Steps(c.action), 0u);
  }
  // A name of two spaces is kept as given; it is the empty name that gets refused.
  EXPECT_EQ(layer.GetName(), "  ");
  EXPECT_EQ(layer.GetColor(), (model::Color{0.1f, 0.2f, 0.3f, 0}));
  EXPECT_TRUE(layer.IsVisible());

  EXPECT_EQ(Steps(DeleteLayerAction{layer}), 1u);
  EXPECT_EQ(Model().GetUndoName(), "Delete layer");
  EXPECT_TRUE(Model().GetLayers().empty());
}

TEST_F(LayerHandlersTest, LayerEditsRefuseBadValuesAndLayersNotInTheModel) {
  const model::Layer layer = CreateLayer(Model(), "Walls");
  model::Model closed;
  // Has the same name as the real layer, so a handler that looked layers up by name instead of
  // identity would wrongly accept it.
  const model::Layer foreign = CreateLayer(closed, "Walls");
  const model::Layer erased = CreateLayer(Model(), "Gone");
  // Leaves erased as a handle to a layer the model no longer lists. It runs before the undo count
  // is taken and the cancels are cleared, so its own traces do not disturb the checks below.
  Do(DeleteLayerAction{erased});
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string name;
    SessionAction action;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"empty name", RenameLayerAction{layer, ""}, "A layer needs a name"},
      {"alpha 1.5", SetLayerColorAction{layer, {0, 0, 0, 1.5f}}, "Invalid layer color"},
      {"NaN", SetLayerColorAction{layer, {kNaN, 0, 0, 1}}, "Invalid layer color"},
      {"foreign rename", RenameLayerAction{foreign, "x"}, "Layer is unavailable"},
      {"foreign colour", SetLayerColorAction{foreign, {0, 0, 0, 1}}, "Layer is unavailable"},
      {"erased visibility", SetLayerVisibleAction{erased, false}, "Layer is unavailable"},
      {"foreign delete", DeleteLayerAction{foreign}, "Layer is unavailable"},
      {"foreign selection layer", SetSelectionLayerAction{foreign}, "Layer is unavailable"},
  };
  // The selection layer row needs something selected: with an empty selection that action does
  // nothing and would not report the foreign layer.
  Select({scene.a});
  const uint64_t undo_count = Model().GetUndoCount();
  host.cancels.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.action), std::unexpected(Error(5, c.message)));
  }
  EXPECT_EQ(Model().GetUndoCount(), undo_count);
  // A refused edit must be turned down before it cancels anything in the host.
  EXPECT_TRUE(host.cancels.empty());
  // Only "Walls" remains, since "Gone" was deleted above and the foreign layers belong to the
  // other model.
  EXPECT_EQ(Model().GetLayers().size(), 1u);
}

TEST_F(LayerHandlersTest, MovingTheSelectionOntoALayerChangesEveryElementInOneStep) {
  const model::Layer layer = CreateLayer(Model(), "Walls");
  model::Model closed;
  const model::Layer foreign = CreateLayer(closed, "Walls");

  // Nothing selected: nothing to do, whatever the layer.
  EXPECT_EQ(Steps(SetSelectionLayerAction{foreign}), 0u);

  // Mixes a single element with a group to show that both kinds change within the same step.
  Select({scene.a, scene.group});
  EXPECT_EQ(Steps(SetSelectionLayerAction{layer}), 1u);
  EXPECT_EQ(Model().GetUndoName(), "Change layer");
  EXPECT_EQ(scene.a.GetLayer(), layer);
  EXPECT_EQ(scene.group.GetLayer(), layer);
  EXPECT_EQ(Steps(SetSelectionLayerAction{layer}), 0u);

  Select({scene.a, scene.b});
  // nullopt takes the selected elements off their layer. The group is no longer selected, so it
  // has to keep the one it was given.
  EXPECT_EQ(Steps(SetSelectionLayerAction{std::nullopt}), 1u);
  EXPECT_EQ(scene.a.GetLayer(), std::nullopt);
  EXPECT_EQ(scene.group.GetLayer(), layer);

  Select({scene.a});
  // The active context moves into the group while scene.a, selected outside it, stays selected.
  // The layer itself is valid, so the refusal comes from the selection alone.
  document.context.path = GroupPath();
  EXPECT_EQ(Run(SetSelectionLayerAction{layer}),
            std::unexpected(Error(5, "Selection is outside the active drawing context")));
}

}  // namespace
}  // namespace application::test
