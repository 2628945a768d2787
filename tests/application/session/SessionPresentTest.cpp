// The frame's presentation as the session builds it, driven through actions and edits as the interface drives it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application/actions/SessionAction.h"
#include "application/presentation/ModelLists.h"
#include "application/presentation/PresentationText.h"
#include "application/presentation/PropertiesPresentation.h"
#include "application/selection/SelectionQueries.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Layer.h"
#include "model/Scene.h"
#include "session/SessionFixture.h"
#include "tools/Selection.h"

namespace application::session_test {
namespace {

// Root: a circle of twelve edges round the origin, two unit squares filled as faces at x = 5 and x = 8, and a
// loose edge at y = 5.
class SessionPresentTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Everything is drawn in one operation inside one edit task. The lambda returns a result, so
    // its checks are EXPECT; the ASSERT forms need a void function.
    ASSERT_TRUE(session.RunEditTask([this](document::DocumentTask& task) -> document::TaskResult {
      auto operation = task.model.BeginOperation("Shapes");
      const model::Entities root = task.model.GetRootEntities();
      std::vector<cgmath::Point3<double>> ring;
      // Thirteen points make twelve edges. Taking i % 12 gives the last point angle 0 again, so it
      // equals the first exactly; the sine of a full turn computed in floating point would miss
      // zero slightly and leave the ring open by that much.
      for (int i = 0; i <= 12; ++i) {
        const double angle = 2 * std::numbers::pi * (i % 12) / 12;
        ring.push_back({std::cos(angle), std::sin(angle), 0});
      }
      auto circle = root.AddCurve(*operation, ring, true, {});
      EXPECT_TRUE(circle.has_value());
      circle_ = circle->edges;
      for (const double x : {5.0, 8.0}) {
        const cgmath::Point3<double> corners[] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
        // The modulus joins the last corner back to the first: i = 3 draws from corner 3 to corner
        // 0. That edge closes the loop, and with fill set the square becomes a face.
        for (int i = 0; i < 4; ++i) {
          EXPECT_TRUE(root.AddEdge(*operation, corners[i], corners[(i + 1) % 4], std::nullopt, {.fill = true}));
        }
      }
      // Lies at y = 5, clear of the circle and the squares, so it bounds no face.
      auto loose = root.AddEdge(*operation, {0, 5, 0}, {2, 5, 0}, std::nullopt, {});
      EXPECT_TRUE(loose.has_value());
      loose_ = loose->edges.front();
      // The edits count as one history step once committed; the faces are read from the model
      // after that.
      EXPECT_TRUE(operation->Commit().has_value());
      return {};
    }));
    faces_ = session.GetModel().GetRootEntities().GetFaces();
    // Tests index both faces and the circle's edges directly, so a wrong count has to stop here.
    ASSERT_EQ(faces_.size(), 2u);
    ASSERT_EQ(circle_.size(), 12u);
  }

  // Replaces what was selected before, so each call states the whole selection. It goes straight
  // to the selection and not through an action.
  void Select(const std::vector<model::DrawingElement>& elements) {
    ASSERT_TRUE(session.GetSelection().Apply(elements, tools::SelectionMode::kReplace).has_value());
  }

  // The frame's answers about the selection equal answers computed afresh, whatever the caches kept.
  void ExpectCurrent(const PresentationState& state) {
    // Contents are compared, not pointers: the frame may hold a kept object or a new one, and
    // either is right as long as it says what a fresh computation says.
    const tools::Selection& selection = session.GetSelection();
    EXPECT_EQ(state.selection_summary, SummarizeSelection(selection.GetElements()));
    EXPECT_EQ(state.has_selection_bounds, SelectionBounds(selection).has_value());
    // The pointer checks are fatal because the lines after them dereference. They end only this
    // helper, not the calling test.
    ASSERT_NE(state.outliner_state.selection, nullptr);
    EXPECT_EQ(state.outliner_state.selection->GetElements(), selection.GetElements());
    ASSERT_NE(state.properties, nullptr);
    const PropertiesPresentation fresh = DescribeSelection(session.GetModel(), selection);
    EXPECT_EQ(state.properties->count, fresh.count);
    EXPECT_EQ(state.properties->title, fresh.title);
    EXPECT_EQ(state.properties->layer_position, fresh.layer_position);
    // Presence is compared first, so the names are read only when a material is expected.
    EXPECT_EQ(state.properties->material.has_value(), fresh.material.has_value());
    if (fresh.material) {
      EXPECT_EQ(state.properties->material->name, fresh.material->name);
    }
    ASSERT_NE(state.layers, nullptr);
    EXPECT_EQ(state.layers->size(), session.GetModel().GetLayers().size());
    ASSERT_NE(state.materials, nullptr);
    EXPECT_EQ(state.materials->size(), session.GetModel().GetMaterials().size());
  }

  // The edges in the order the curve returned them; leaving out the last one makes a partial
  // circle.
  std::vector<model::Edge> circle_;
  std::vector<model::Face> faces_;
  // Empty until SetUp has drawn the edge.
  std::optional<model::Edge> loose_;
};

// Runs on the base fixture, without the shapes, so the document is still as the session created
// it.
TEST_F(SessionTest, TheFirstFrameShowsAnEmptyUnsavedDocument) {
  const PresentationState state = session.BuildPresentation();
  EXPECT_EQ(state.window_title, "Quarvel");
  EXPECT_EQ(state.document_name, "");
  EXPECT_FALSE(state.modified);
  EXPECT_TRUE(state.editable && state.document_available && state.session_idle);
  EXPECT_FALSE(state.can_undo || state.can_redo || state.has_selection || state.has_selection_bounds);
  EXPECT_EQ(state.edit_path_label, "Model");
  EXPECT_EQ(state.selection_summary, "");
  EXPECT_TRUE(state.scene_names.empty());
  EXPECT_FALSE(state.current_scene.has_value());
  EXPECT_EQ(state.model_serial, session.GetModel().GetSerial());
  EXPECT_EQ(state.model_revision, session.GetModel().GetRevision());
  // With nothing selected there is still a description to point to, one with a count of zero and
  // an empty title, so a reader needs no null case.
  ASSERT_NE(state.properties, nullptr);
  EXPECT_EQ(state.properties->count, 0u);
  EXPECT_EQ(state.properties->title, "");
  // Index 0 is the variant's first alternative, the one held while no kind of element is
  // described.
  EXPECT_EQ(state.properties->details.index(), 0u);
  ASSERT_NE(state.materials, nullptr);
  EXPECT_TRUE(state.materials->empty());
  ASSERT_NE(state.layers, nullptr);
  EXPECT_EQ(state.active_tool, "Select");
}

TEST_F(SessionTest, TheTitleNamesTheSavedFileAndMarksAnEdit) {
  // A folder of its own under the test directory keeps the saved file apart from other tests'
  // files; it is removed at the end.
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "session_present_title";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(session.SaveAs(folder / "F.qrvl").has_value());
  EXPECT_EQ(session.BuildPresentation().window_title, "Quarvel - F.qrvl");
  // A single edit after saving is enough to add the star to the title and set the modified flag.
  ASSERT_TRUE(DrawEdge(0).has_value());
  const PresentationState state = session.BuildPresentation();
  EXPECT_EQ(state.window_title, "Quarvel - F.qrvl *");
  EXPECT_TRUE(state.modified);
  EXPECT_EQ(state.undo_name, "Line");
  std::filesystem::remove_all(folder);
}

TEST_F(SessionTest, TheCurrentSceneNeedsTheCameraExactly) {
  const camera::Camera view = session.GetCamera();
  // Built from the view's own values, so this scene matches the camera without rounding. The other
  // differs from it only in its field of view.
  const model::SceneCamera same{view.Eye(), view.Target(), view.Up(), view.IsPerspective(), view.FieldOfView()};
  model::SceneCamera wider = same;
  wider.field_of_view += 1;
  ASSERT_TRUE(session.RunEditTask([&](document::DocumentTask& task) -> document::TaskResult {
    auto operation = task.model.BeginOperation("Scenes");
    // The near match stands first in the list, so the answer 1 below shows that it was passed over
    // and not taken as close enough.
    EXPECT_TRUE(
        task.model.SetScenes(*operation, {{.name = "wider", .camera = wider}, {.name = "same", .camera = same}}));
    EXPECT_TRUE(operation->Commit().has_value());
    return {};
  }));
  EXPECT_EQ(session.BuildPresentation().current_scene, 1u);

  camera::Camera narrower = view;
  // One less than the view, and so equal to neither scene: there is no current scene then, rather
  // than the nearest one.
  narrower.SetFieldOfView(view.FieldOfView() - 1);
  ASSERT_TRUE(session.SetCamera(narrower).has_value());
  EXPECT_FALSE(session.BuildPresentation().current_scene.has_value());
  camera::Camera widened = view;
  // Uses the scene's stored value, which makes the comparison exact, and the first scene becomes
  // current.
  widened.SetFieldOfView(wider.field_of_view);
  ASSERT_TRUE(session.SetCamera(widened).has_value());
  EXPECT_EQ(session.BuildPresentation().current_scene, 0u);
}

TEST_F(SessionTest, ACameraGlideAskedForGoesStraightWhileScenesOrbit) {
  ASSERT_TRUE(session.RunEditTask([](document::DocumentTask& task) -> document::TaskResult {
    auto operation = task.model.BeginOperation("Transition");
    // Scenes are set to another way of moving and to a time of 1, so a glide that wrongly took the
    // scenes' settings would end elsewhere.
    EXPECT_TRUE(task.model.SetSceneTransition(*operation, {.mode = 0, .glide_time = 1, .second_duration = 1}));
    EXPECT_TRUE(operation->Commit().has_value());
    return {};
  }));
  std::chrono::steady_clock::time_point now{std::chrono::seconds(50)};
  // The session reads the time through this reference, so adding to now moves its clock without
  // waiting.
  session.SetClock([&now] { return now; });
  const camera::Camera start = session.GetCamera();
  // Across the target and a little higher: an orbit would swing round it, a straight glide passes beside it.
  const cgmath::Point3<double> far_eye =
      start.Target() + (start.Target() - start.Eye()) + cgmath::Vector3<double>{0, 0, 2};
  const camera::Camera goal =
      camera::Camera::MakeCamera(far_eye, start.Target(), start.Up(), start.IsPerspective(), start.FieldOfView());
  ASSERT_TRUE(session.GlideToCamera(goal, 2).has_value());
  // One second of the two asked for is half the glide. The camera moves only when Update runs, so
  // the clock alone would change nothing.
  now += std::chrono::seconds(1);
  session.Update(800, 600, 1.0f);
  const cgmath::Point3<double> eye = session.GetCamera().Eye();
  // Halfway between the two eyes: with start eye E and target T the goal is 2T - E plus 2 in z,
  // and the mean of that and E is T plus 1 in z.
  const cgmath::Point3<double> expected = start.Target() + cgmath::Vector3<double>{0, 0, 1};
  EXPECT_NEAR(eye.x, expected.x, 1e-9);
  EXPECT_NEAR(eye.y, expected.y, 1e-9);
  EXPECT_NEAR(eye.z, expected.z, 1e-9);
  // Half the time is left, so the glide is still reported.
  EXPECT_TRUE(session.BuildPresentation().camera_gliding);
}

TEST_F(SessionPresentTest, TwoFacesAndAnEdgeAreSummarisedByKind) {
  // The edge is given first, yet the summary names the faces first: its order follows the kinds,
  // not the selection.
  Select({*loose_, faces_[1], faces_[0]});
  const PresentationState state = session.BuildPresentation();
  EXPECT_EQ(state.selection_summary, "2 faces, 1 edge");
  EXPECT_TRUE(state.has_selection);
  ASSERT_NE(state.properties, nullptr);
  EXPECT_EQ(state.properties->title, "3 Entities");
  // Flags that belong to edges are left out once the selection also holds faces.
  EXPECT_FALSE(state.properties->edge_flags.has_value());
  ASSERT_TRUE(state.properties->material.has_value());
  // None of the three has a material, so they agree and share the default one's name.
  EXPECT_EQ(state.properties->material->name, "Default Material");
}

TEST_F(SessionPresentTest, TheTwelveEdgesOfACircleAreOneCurveOnTheSecondLayer) {
  std::optional<model::Layer> second;
  ASSERT_TRUE(session.RunEditTask([&](document::DocumentTask& task) -> document::TaskResult {
    auto operation = task.model.BeginOperation("Layers");
    EXPECT_TRUE(task.model.CreateLayer(*operation, "first", {1, 0, 0, 1}).has_value());
    auto created = task.model.CreateLayer(*operation, "second", {0, 1, 0, 1});
    EXPECT_TRUE(created.has_value());
    // Kept outside the task, since the checks after it need the layer.
    second = *created;
    for (const model::Edge& edge : circle_) EXPECT_TRUE(edge.SetLayer(*operation, *second).has_value());
    EXPECT_TRUE(operation->Commit().has_value());
    return {};
  }));
  Select({circle_.begin(), circle_.end()});
  const PresentationState state = session.BuildPresentation();
  ASSERT_NE(state.properties, nullptr);
  const PropertiesPresentation& properties = *state.properties;
  EXPECT_EQ(properties.title, "Curve");
  // Positions count from one, so the second layer is 2 and the list is indexed with one less.
  EXPECT_EQ(properties.layer_position, 2u);
  ASSERT_NE(state.layers, nullptr);
  EXPECT_EQ(state.layers->at(*properties.layer_position - 1).layer, *second);
  // get_if gives null unless the details describe a curve, so this also checks the kind.
  const auto* curve = std::get_if<PropertiesPresentation::CurveDetails>(&properties.details);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->segments, 12u);
  EXPECT_FALSE(properties.dimensions.has_value());
  ASSERT_TRUE(properties.material.has_value());
  EXPECT_EQ(properties.material->color, (model::Color{0, 0, 0, 1}));
  // The title treats the twelve edges as one curve, while the summary still counts the edges.
  EXPECT_EQ(state.selection_summary, "12 edges");

  // With one edge missing the selection is no longer the whole curve, and the title falls back to
  // counting.
  Select({circle_.begin(), circle_.end() - 1});
  EXPECT_EQ(session.BuildPresentation().properties->title, "11 Edges");
}

TEST_F(SessionPresentTest, AnUnchangedFrameSharesItsPresentationsAndEveryChangeRefreshesThem) {
  Select({faces_[0]});
  const PresentationState first = session.BuildPresentation();
  ExpectCurrent(first);
  const PresentationState again = session.BuildPresentation();
  // These compare pointers: an equal one means the object of the frame before was used again and
  // not rebuilt with the same contents.
  EXPECT_EQ(again.properties, first.properties);
  EXPECT_EQ(again.layers, first.layers);
  EXPECT_EQ(again.materials, first.materials);
  EXPECT_EQ(again.outliner_state.selection, first.outliner_state.selection);

  // A selection change: the lists stay, the description and the selection's answers follow.
  Select({faces_[0], faces_[1], *loose_});
  const PresentationState selected = session.BuildPresentation();
  ExpectCurrent(selected);
  EXPECT_EQ(selected.selection_summary, "2 faces, 1 edge");
  EXPECT_NE(selected.properties, first.properties);
  EXPECT_EQ(selected.layers, first.layers);
  EXPECT_EQ(selected.materials, first.materials);

  // A material change through the model: the lists and the description are built again.
  ASSERT_TRUE(session.RunEditTask([&](document::DocumentTask& task) -> document::TaskResult {
    auto operation = task.model.BeginOperation("Paint");
    auto red = task.model.CreateMaterial(*operation, "red", {1, 0, 0, 1}, std::nullopt);
    EXPECT_TRUE(red.has_value());
    EXPECT_TRUE(faces_[0].SetMaterial(*operation, *red).has_value());
    EXPECT_TRUE(operation->Commit().has_value());
    return {};
  }));
  const PresentationState painted = session.BuildPresentation();
  ExpectCurrent(painted);
  EXPECT_EQ(painted.materials->size(), 1u);
  // One face is red while the other face and the edge have no material, so the selection
  // disagrees.
  EXPECT_EQ(painted.properties->material->name, "Multiple Materials");
  // The layer list is rebuilt although only materials changed; a change to the model renews both
  // lists.
  EXPECT_NE(painted.layers, selected.layers);

  // A layer change through an action.
  ASSERT_TRUE(session.Apply(AddLayerAction{}).has_value());
  const PresentationState layered = session.BuildPresentation();
  ExpectCurrent(layered);
  ASSERT_FALSE(layered.layers->empty());
  // The new layer is the last in the list, and the whole selection moves onto it. Counted from
  // one, its position then equals the list's size.
  ASSERT_TRUE(session.Apply(SetSelectionLayerAction{layered.layers->back().layer}).has_value());
  const PresentationState moved = session.BuildPresentation();
  ExpectCurrent(moved);
  EXPECT_EQ(moved.properties->layer_position, moved.layers->size());

  // An edit that erases a selected element, then its undo.
  ASSERT_TRUE(session.Apply(DeleteSelectionAction{}).has_value());
  const PresentationState deleted = session.BuildPresentation();
  ExpectCurrent(deleted);
  EXPECT_EQ(deleted.selection_summary, "");
  EXPECT_FALSE(deleted.has_selection);
  ASSERT_TRUE(session.Apply(UndoAction{}).has_value());
  const PresentationState undone = session.BuildPresentation();
  ExpectCurrent(undone);
  // An undo changes the model too, so what was built for the deleted state may not be shown again.
  EXPECT_NE(undone.properties, deleted.properties);
  EXPECT_NE(undone.layers, deleted.layers);

  // A context change: the group made of the first face is entered.
  Select({faces_[0]});
  // Making the group also selects it, which is why the summary below reads one group.
  ASSERT_TRUE(session.Apply(MakeGroupAction{}).has_value());
  const PresentationState grouped = session.BuildPresentation();
  ExpectCurrent(grouped);
  EXPECT_EQ(grouped.selection_summary, "1 group");
  EXPECT_TRUE(grouped.has_selection);
  const model::Group group = session.GetModel().GetRootEntities().GetGroups().front();
  ASSERT_TRUE(session.Apply(EnterContextAction{*model::InstancePath::Root(session.GetModel())->Append(group)}));
  const PresentationState inside = session.BuildPresentation();
  ExpectCurrent(inside);
  // rfind from position 0 tests only the start of the label, leaving the group's name open.
  EXPECT_EQ(inside.edit_path_label.rfind("Model / ", 0), 0u);
  ASSERT_TRUE(session.Apply(LeaveContextAction{}).has_value());
  ExpectCurrent(session.BuildPresentation());
}

}  // namespace
}  // namespace application::session_test
