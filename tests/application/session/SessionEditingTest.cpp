// The session end to end: actions applied as the interface applies them, over a project opened like a sample.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "OverlayCommandsOf.h"
#include "application/commands/CommandRegistry.h"
#include "application/commands/FileCommands.h"
#include "application/session/SessionFrame.h"
#include "model/ComponentDefinition.h"
#include "model/Edge.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/ModelBuilder.h"
#include "model/Text.h"
#include "model/Vertex.h"
#include "model/project/EncodeProject.h"
#include "session/SessionFixture.h"
#include "tools/Selection.h"

namespace application::session_test {
namespace {

using model::test::AddPolygonFace;
using model::test::Square;

// Root: groups "left" at the origin and "right" at (10, 0, 0) sharing the definition "shelf" (a unit square), a
// loose edge, a guide and a text.
std::vector<uint8_t> ShelfProject() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  // Added once and used by both groups, so entering either of them has to split the definition
  // first.
  const model::ComponentDefinition shelf = builder.AddComponentDefinition("shelf");
  AddPolygonFace(builder, shelf.GetEntities(), {Square(0, 0, 1)});
  builder.AddGroup(root, "left", shelf, {}, std::nullopt, false);
  builder.AddGroup(root, "right", shelf, cgmath::Affine3<double>::Translation({10, 0, 0}), std::nullopt, false);
  // At y 5 the edge lies clear of both squares. It is the only edge directly in the root, since
  // the squares' edges belong to the definition, and so tests can take it with `front()`.
  builder.AddEdge(root, builder.AddVertex(root, {0, 5, 0}), builder.AddVertex(root, {3, 5, 0}), std::nullopt, false,
                  false, false);
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value());
  // The guide and the text are added to the finished model through an operation, which has to be
  // committed before the model is encoded.
  auto operation = built->BeginOperation("Notes");
  EXPECT_TRUE(built->GetRootEntities().AddGuide(*operation, {0, 8, 0}, {1, 0, 0}).has_value());
  EXPECT_TRUE(built->GetRootEntities().AddText(*operation, "shelf", {0, 0, 1}, {1, 1, 1}, {}).has_value());
  EXPECT_TRUE(operation->Commit().has_value());
  auto bytes = model::project::EncodeProject(*built, std::nullopt);
  EXPECT_TRUE(bytes.has_value());
  // The vector inside the expected is not moved out implicitly on return, so the move saves a
  // copy.
  return std::move(*bytes);
}

// The world points the commands draw: a measure of how much an overlay list shows.
size_t WorldPoints(const drawing::OverlayCommands& commands) {
  // Counts only world paths and skips other overlay commands. Tests compare two sums, so they do
  // not depend on how many points a single mark takes.
  size_t points = 0;
  for (const auto& path : test::CommandsOf<drawing::OverlayWorldPath>(commands)) points += path.points.size();
  return points;
}

class SessionEditingTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(session.OpenSample(ShelfProject(), "Shelf").has_value());
    FinishLoad();
    // A fatal failure in SetUp keeps the test body from running, so no test works on a session
    // without the shelf model.
    ASSERT_EQ(session.GetLoadState(), LoadState::kLoaded);
    RegisterFileCommands(commands);
  }

  // Reads the group from the model on each call, so a test sees its present definition after
  // entering or undoing. Index 0 is "left" and 1 is "right"; an index out of range throws.
  model::Group Group(size_t index) { return session.GetModel().GetRootEntities().GetGroups().at(index); }
  // Builds a path of one step below the root, so it fits groups that lie directly in the root.
  model::InstancePath PathOf(const model::Group& group) {
    auto path = model::InstancePath::Root(session.GetModel())->Append(group);
    EXPECT_TRUE(path.has_value());
    return std::move(*path);
  }
  std::string CommandTitle(const std::string& id) {
    const Command* command = commands.Find(id);
    EXPECT_NE(command, nullptr);
    // The title is worked out from the presentation of this moment, so it names the step that undo
    // or redo would act on now.
    return command->describe(session.BuildPresentation()).title;
  }

  CommandRegistry commands;
};

TEST_F(SessionEditingTest, CopyInAGroupThenPasteInPlaceOutsidePutsTheCopyWhereTheOriginalIs) {
  ASSERT_TRUE(session.Apply(EnterContextAction{PathOf(Group(1))}).has_value());
  // Read after entering, because entering a shared group gives it a definition of its own and the
  // face to select is the one in there.
  const auto face = session.GetModel().GetRootEntities().GetGroups().at(1).GetDefinition().GetEntities().GetFaces();
  ASSERT_EQ(face.size(), 1u);
  ASSERT_TRUE(session.GetSelection().Add(face.front()).has_value());
  ASSERT_TRUE(session.Apply(CopyAction{}).has_value());
  ASSERT_TRUE(session.Apply(LeaveContextAction{}).has_value());
  // Counted after leaving the group, so the step that made its definition unique is not taken for
  // part of the paste.
  const uint64_t undo_steps = session.GetModel().GetUndoCount();

  ASSERT_TRUE(session.Apply(PasteInPlaceAction{}).has_value());
  EXPECT_EQ(session.GetModel().GetUndoCount(), undo_steps + 1);
  EXPECT_EQ(session.GetModel().GetUndoName(), "Paste in Place");
  const auto faces = session.GetModel().GetRootEntities().GetFaces();
  ASSERT_EQ(faces.size(), 1u);
  const auto bounds = faces.front().GetBounds();
  ASSERT_TRUE(bounds.has_value());
  // The copied square spans x 0 to 1 inside its group, and the group is moved by 10, so in the
  // root the copy has to span 10 to 11.
  EXPECT_DOUBLE_EQ(bounds->min.x, 10);
  EXPECT_DOUBLE_EQ(bounds->max.x, 11);
  const auto& selected = session.GetSelection().GetElements();
  EXPECT_EQ(selected.size(), 5u) << "the face and its four edges";
  EXPECT_TRUE(session.GetSelection().Contains(faces.front()));
  EXPECT_TRUE(session.IsDocumentEditable());
}

TEST_F(SessionEditingTest, CutIsOneStepAndHideIsUndoneAsUndoHide) {
  const auto edge = session.GetModel().GetRootEntities().GetEdges().front();
  ASSERT_TRUE(session.GetSelection().Add(edge).has_value());
  ASSERT_TRUE(session.Apply(HideSelectionAction{}).has_value());
  EXPECT_EQ(CommandTitle("edit.undo"), "Undo Hide");
  EXPECT_TRUE(edge.IsHidden());

  ASSERT_TRUE(session.Apply(UndoAction{}).has_value());
  EXPECT_FALSE(edge.IsHidden());
  EXPECT_EQ(CommandTitle("edit.redo"), "Redo Hide");

  // Selected again so that the cut has the edge to work on, whatever hiding and undoing did to the
  // selection.
  ASSERT_TRUE(session.GetSelection().Add(edge).has_value());
  const uint64_t steps = session.GetModel().GetUndoCount();
  ASSERT_TRUE(session.Apply(CutAction{}).has_value());
  // A cut both copies and deletes, but must add just one undo step.
  EXPECT_EQ(session.GetModel().GetUndoCount(), steps + 1);
  EXPECT_EQ(CommandTitle("edit.undo"), "Undo Cut");
  EXPECT_TRUE(session.GetModel().GetRootEntities().GetEdges().empty());
}

TEST_F(SessionEditingTest, EnteringASharedGroupMakesItUniqueInOneStepAndUndoFallsBack) {
  const uint64_t steps = session.GetModel().GetUndoCount();
  ASSERT_TRUE(session.Apply(EnterContextAction{PathOf(Group(0))}).has_value());
  // The one step is the split of the shared definition; the comparison below shows that the two
  // groups no longer use the same one.
  EXPECT_EQ(session.GetModel().GetUndoCount(), steps + 1);
  EXPECT_NE(Group(0).GetDefinition(), Group(1).GetDefinition());
  EXPECT_EQ(session.BuildPresentation().edit_path_label, "Model / left");

  // Undo takes away the definition that the open context lies in, so the session has to return to
  // the root. Both the label and the selection's context are checked, since either could be left
  // behind.
  ASSERT_TRUE(session.Apply(UndoAction{}).has_value());
  EXPECT_EQ(Group(0).GetDefinition(), Group(1).GetDefinition());
  EXPECT_EQ(session.BuildPresentation().edit_path_label, "Model");
  EXPECT_TRUE(session.GetSelection().GetContext() == *model::InstancePath::Root(session.GetModel()));
}

TEST_F(SessionEditingTest, TheFrameCarriesHighlightsGuidesAnnotationsTheBoundaryAndTheSun) {
  // The baseline for the comparisons below, taken with nothing selected, no group entered and
  // shadows off.
  const SessionFrame plain = session.BuildFrame();
  EXPECT_FALSE(plain.viewport.guides.empty()) << "the guide";
  EXPECT_FALSE(plain.viewport.annotations.empty()) << "the text";
  EXPECT_FALSE(plain.viewport.sun);

  ASSERT_TRUE(session.GetSelection().Add(session.GetModel().GetRootEntities().GetEdges().front()).has_value());
  const SessionFrame selected = session.BuildFrame();
  EXPECT_GT(WorldPoints(selected.viewport.working_marks), WorldPoints(plain.viewport.working_marks)) << "the highlight";

  ASSERT_TRUE(session.Apply(EnterContextAction{PathOf(Group(1))}).has_value());
  const SessionFrame inside = session.BuildFrame();
  // Compared with the plain frame, not the selected one, so the test does not ask whether the
  // highlight survives entering the group.
  EXPECT_GT(WorldPoints(inside.viewport.working_marks), WorldPoints(plain.viewport.working_marks))
      << "the context boundary";
  EXPECT_EQ(inside.viewport.active_path_steps.size(), 1u);

  // A copy of the model's settings with only the shadows switched on. The plain frame carried no
  // sun, so the one found below comes from this preview.
  model::SunSettings sun = session.GetModel().GetSun();
  sun.shadows = true;
  ASSERT_TRUE(session.Apply(PreviewSunAction{sun}).has_value());
  const SessionFrame lit = session.BuildFrame();
  EXPECT_TRUE(lit.viewport.sun);
  EXPECT_GT(lit.viewport.sun_direction.z, 0);
  EXPECT_TRUE(lit.presentation.shadows);
}

}  // namespace
}  // namespace application::session_test
