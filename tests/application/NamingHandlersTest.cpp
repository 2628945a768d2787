/*
 * Runs rename, camera facing, annotation text and text style actions against a small model and
 * checks the undo step, the changed object and what the host was told. The fixture adds
 * annotations and a face to the inherited scene in one committed operation before a test starts.
 * Accepted actions mostly go through Steps, which compares the undo count before and after;
 * refused ones go through Run, and their tests then check that the undo count and the host's
 * cancels are untouched. The model is carried from one table case to the next, and the text style
 * table depends on that order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "HandlerFixture.h"
#include "model/ComponentDefinition.h"
#include "model/Face.h"
#include "model/LinearDimension.h"
#include "model/SectionPlane.h"
#include "model/Text.h"

namespace application::test {
namespace {

const model::TextStyle kStyle{.font = "Sans", .size = 14, .color = {0, 0, 0, 1}};

// The handler scene with two texts, a dimension with a text override, a section plane and a face.
class NamingHandlersTest : public HandlerTest {
 protected:
  // The expectations here are not fatal, since gtest's ASSERT macros cannot be used in a
  // constructor.
  NamingHandlersTest() {
    auto operation = Model().BeginOperation("Annotate");
    EXPECT_TRUE(operation.has_value());
    const model::Entities entities = Model().GetRootEntities();
    first = entities.AddText(*operation, "first", {0, 0, 3}, {0, 0, 1}, kStyle).value();
    second = entities.AddText(*operation, "second", {1, 0, 3}, {0, 0, 1}, kStyle).value();
    dimension = entities.AddLinearDimension(*operation, {0, 0, 4}, {1, 0, 4}, {0, 1, 0}, "wide").value();
    plane = entities.AddSectionPlane(*operation, {{0, 0, 2}, {0, 0, 1}}, "Cut", "A").value();
    // The first corner is repeated at the end, so four entries give three edges that close a
    // triangle. With fill set, closing the loop yields the face that is picked up after the
    // commit.
    const std::vector<P3> corners = {{0, 0, 9}, {1, 0, 9}, {0, 1, 9}, {0, 0, 9}};
    for (size_t index = 0; index + 1 < corners.size(); ++index) {
      EXPECT_TRUE(
          entities.AddEdge(*operation, corners[index], corners[index + 1], std::nullopt, {.fill = true}).has_value());
    }
    EXPECT_TRUE(operation->Commit().has_value());
    face = entities.GetFaces().front();
  }

  // Runs the action and answers how many steps it added, and the last step's name.
  std::pair<uint64_t, std::optional<std::string>> Steps(const SessionAction& action) {
    // The name returned is that of the newest step, which is an older one when the action adds
    // none; such cases compare the count alone or expect the earlier name.
    const uint64_t before = Model().GetUndoCount();
    Do(action);
    return {Model().GetUndoCount() - before, Model().GetUndoName()};
  }

  // Handles to nothing until the constructor body fills them in; first has to be declared before
  // second, which copies it.
  model::Text first{{}, model::EntityId()}, second = first;
  model::LinearDimension dimension{{}, model::EntityId()};
  model::SectionPlane plane{{}, model::EntityId()};
  model::Face face{{}, model::EntityId()};
};

using Step = std::pair<uint64_t, std::optional<std::string>>;

TEST_F(NamingHandlersTest, RenamingNamesTheStepByWhatIsRenamed) {
  const model::ComponentDefinition definition = scene.component.GetDefinition();
  struct Case {
    model::Entity target;
    std::string step;
  };
  // The instance and its definition are separate targets but give the same step name. The leading
  // space in the new name must be kept, not trimmed.
  const std::vector<Case> cases = {
      {scene.group, "Rename group"},
      {scene.component, "Rename component"},
      {definition, "Rename component"},
      {plane, "Rename section plane"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(Steps(RenameAction{.target = c.target, .name = " New name"}), (Step{1, c.step}));
    // The name it already has changes nothing.
    EXPECT_EQ(Steps(RenameAction{.target = c.target, .name = " New name"}).first, 0u);
  }
  EXPECT_EQ(scene.group.GetName(), " New name");
  EXPECT_EQ(plane.GetName(), " New name");
  EXPECT_EQ(definition.GetName(), " New name");
  EXPECT_EQ(scene.component.GetName(), " New name");
  // Eight calls but four cancels: the repeats that change nothing do not interrupt a gesture.
  EXPECT_EQ(host.cancels, std::vector<tools::CancelReason>(4, tools::CancelReason::kHistory));
  EXPECT_FALSE(outcome.model_changed);
}

TEST_F(NamingHandlersTest, RenamingAnInstanceKeepsItsDefinitionsName) {
  Do(RenameAction{.target = scene.component, .name = "Left"});
  EXPECT_EQ(scene.component.GetName(), "Left");
  EXPECT_EQ(scene.component.GetDefinition().GetName(), "Part");
}

TEST_F(NamingHandlersTest, NamingActionsRefuseTargetsTheyCannotName) {
  const HandlerScene other;
  struct Case {
    std::string name;
    SessionAction action;
    std::string message;
  };
  // Targets are refused for their kind or for belonging to another model, and an empty text is
  // refused for a label, although a dimension accepts one to drop its override.
  const std::vector<Case> cases = {
      {"rename face", RenameAction{.target = face, .name = "x"}, "Invalid rename target"},
      {"rename edge", RenameAction{.target = scene.a, .name = "x"}, "Invalid rename target"},
      {"rename other model", RenameAction{.target = other.group, .name = "x"}, "Invalid rename target"},
      {"facing group", SetFacingCameraAction{.target = scene.group, .facing = true}, "Invalid component definition"},
      {"text of guide", SetAnnotationTextAction{.target = scene.guide, .text = "x"}, "Invalid text target"},
      {"text of face", SetAnnotationTextAction{.target = face, .text = "x"}, "Invalid text target"},
      {"empty label", SetAnnotationTextAction{.target = first, .text = ""}, "Text must not be empty"},
  };
  const uint64_t undo_count = Model().GetUndoCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.action), std::unexpected(Error(5, c.message)));
  }
  EXPECT_EQ(Model().GetUndoCount(), undo_count);
  EXPECT_TRUE(host.cancels.empty());
}

TEST_F(NamingHandlersTest, FacingTheCameraTurnsOnAndOffOnce) {
  const model::ComponentDefinition definition = scene.component.GetDefinition();
  EXPECT_EQ(Steps(SetFacingCameraAction{.target = definition, .facing = true}), (Step{1, "Face camera"}));
  EXPECT_TRUE(definition.IsFacingCamera());
  EXPECT_EQ(Steps(SetFacingCameraAction{.target = definition, .facing = true}).first, 0u);
  EXPECT_EQ(Steps(SetFacingCameraAction{.target = definition, .facing = false}), (Step{1, "Stop facing camera"}));
  EXPECT_FALSE(definition.IsFacingCamera());
}

TEST_F(NamingHandlersTest, AnnotationTextChangesLabelsAndDimensionOverrides) {
  EXPECT_EQ(Steps(SetAnnotationTextAction{.target = first, .text = "first"}).first, 0u);
  EXPECT_EQ(Steps(SetAnnotationTextAction{.target = first, .text = "renamed"}), (Step{1, "Edit text"}));
  EXPECT_EQ(first.GetText(), "renamed");
  // A dimension may lose its override.
  EXPECT_EQ(Steps(SetAnnotationTextAction{.target = dimension, .text = ""}), (Step{1, "Edit dimension text"}));
  EXPECT_EQ(dimension.GetText(), "");
  EXPECT_FALSE(outcome.model_changed);
}

TEST_F(NamingHandlersTest, TextStyleStepsAreNamedAfterTheFieldsGiven) {
  struct Case {
    SetTextStyleAction action;
    Step step;
  };
  // One given field names the step after itself, two give the general name. The fifth case gives
  // no field and the sixth repeats what the fourth set on first, so neither adds a step and the
  // name expected is the one the fourth left. Sizes 4 and 400 are the ends of the allowed range.
  const std::vector<Case> cases = {
      {{.texts = {first, second}, .color = model::Color{1, 0, 0, 1}}, {1, "Change text color"}},
      {{.texts = {first}, .font = "Serif"}, {1, "Change text font"}},
      {{.texts = {second}, .size = 4.0}, {1, "Change text size"}},
      {{.texts = {first, second}, .font = "Mono", .size = 400.0}, {1, "Change text style"}},
      {{.texts = {first, second}}, {0, "Change text style"}},
      {{.texts = {first}, .font = "Mono", .size = 400.0}, {0, "Change text style"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step.second.value_or(""));
    EXPECT_EQ(Steps(c.action), c.step);
  }
  EXPECT_EQ(first.GetStyle(), (model::TextStyle{.font = "Mono", .size = 400, .color = {1, 0, 0, 1}}));
  EXPECT_EQ(second.GetStyle(), (model::TextStyle{.font = "Mono", .size = 400, .color = {1, 0, 0, 1}}));
}

TEST_F(NamingHandlersTest, RefusedTextStylesChangeNoText) {
  // The text made here is alive in its own model, which lasts for the whole test; it is refused
  // because it does not belong to the document's model.
  model::Model closed;
  model::Text stale{{}, model::EntityId()};
  {
    auto operation = closed.BeginOperation("Annotate");
    ASSERT_TRUE(operation.has_value());
    stale = closed.GetRootEntities().AddText(*operation, "gone", {0, 0, 0}, {0, 0, 1}, kStyle).value();
    ASSERT_TRUE(operation->Commit().has_value());
  }
  const std::string bad_style = "Text needs a size from 4 to 400 pixels and an opaque color";
  struct Case {
    SetTextStyleAction action;
    std::string message;
  };
  // 3.9 and 400.5 lie just outside the range, and an alpha of 0.5 is not opaque. The last two
  // cases put a good text before a bad one; the final bad one pairs the document's own state with
  // the id of an edge.
  const std::vector<Case> cases = {
      {{.texts = {}, .size = 12.0}, "Select a text label"},
      {{.texts = {first, second}, .size = 3.9}, bad_style},
      {{.texts = {first}, .size = 400.5}, bad_style},
      {{.texts = {second}, .color = model::Color{0, 0, 0, 0.5f}}, bad_style},
      {{.texts = {first, stale}, .size = 20.0}, "Invalid text target"},
      {{.texts = {first, model::Text(second.GetState(), scene.a.GetId())}, .size = 20.0}, "Invalid text target"},
  };
  const uint64_t undo_count = Model().GetUndoCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Run(c.action), std::unexpected(Error(5, c.message)));
  }
  EXPECT_EQ(Model().GetUndoCount(), undo_count);
  // first stands before the bad target in those two lists, so its unchanged style shows that a
  // refused action leaves no partial change.
  EXPECT_EQ(first.GetStyle(), kStyle);
  EXPECT_TRUE(host.cancels.empty());
}

}  // namespace
}  // namespace application::test
