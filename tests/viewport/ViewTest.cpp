/*
 * Checks the state a View keeps by itself: sizes, display flags, the inference lock, plugin
 * selection, projection and the overlay. Each test makes its own View, changes it through setters
 * or through the references that GetCamera and GetInferenceState return, and reads the result
 * back. Several setters also touch state that other setters own, such as a display flag that
 * clears the tooltip, so tests fill that state first and then look at what survived. Only the
 * frame snapshot test installs a query scene; the others work without one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "BuilderShapes.h"
#include "detail/InferenceState.h"
#include "detail/InputPointData.h"
#include "detail/QueryScene.h"
#include "model/Model.h"
#include "viewport/InputPoint.h"
#include "viewport/View.h"

namespace {

using camera::Camera;
using viewport::InferenceType;
using viewport::View;
using viewport::detail::Inference;
using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// Two points make a single segment, whether drawn as a strip or as separate lines, and one draw
// call records one overlay command.
const std::vector<Point> kStrip{{0, 0, 0}, {1, 0, 0}};

// Gives the view and its framebuffer the same size at scale 1. Tests that project need this,
// because a new view is 0 by 0 and cannot project.
View SizedView(cgmath::Size<int32_t> size = {800, 600}) {
  View view;
  view.SetViewportSize(size, size, 1);
  return view;
}

TEST(ViewTest, NewViewDefaults) {
  const View view;
  EXPECT_EQ(view.GetCamera(), camera::Camera{});
  EXPECT_EQ(view.GetSize(), (cgmath::Size<int32_t>{0, 0}));
  EXPECT_EQ(view.GetPixelScale(), 1.0f);
  EXPECT_EQ(view.GetFaceStyle(), viewport::kFaceStyleShaded);
  EXPECT_TRUE(view.ShowsGuides() && view.ShowsAxes() && view.ShowsSectionPlanes() && view.ShowsSectionCuts() &&
              view.ShowsSectionFill());
  EXPECT_FALSE(view.ShowsHiddenGeometry() || view.ShowsHiddenObjects());
  EXPECT_FALSE(view.IsInferenceLocked());
  EXPECT_TRUE(view.GetTooltip().empty());
  // Revision 0 stands for having no query scene; DropQueries brings it back.
  EXPECT_EQ(view.QueriesRevision(), 0u);
}

// Each side is clamped on its own: -5 becomes 0 while 300 stays, and a scale of 0.001 is raised to
// 0.01. One side of 0 is enough to make the view empty. Each call then reports it in its own way:
// no value, a result marked not valid, or an error with a message.
TEST(ViewTest, SizesAreClampedAndAnEmptyViewCannotProject) {
  View view;
  view.SetViewportSize({-5, 300}, {-1, -1}, 0.001f);
  EXPECT_EQ(view.GetSize(), (cgmath::Size<int32_t>{0, 300}));
  EXPECT_EQ(view.GetFramebufferSize(), (cgmath::Size<int32_t>{0, 0}));
  EXPECT_EQ(view.GetPixelScale(), 0.01f);
  EXPECT_FALSE(view.ProjectPoint({0, 0, 0}).has_value());
  EXPECT_FALSE(view.ProjectWithDepth({0, 0, 0}).valid);
  const auto ray = view.PickRay({0, 0});
  ASSERT_FALSE(ray.has_value());
  EXPECT_EQ(ray.error().message, "view dimensions must be non-empty");
}

TEST(ViewTest, ResettingFlagsClearLockOverlayAndTooltipOnlyOnChange) {
  struct Case {
    const char* name;
    void (View::*set)(bool);
    // The flag's value in a new View. Setting it again must change nothing, so a row has to follow
    // the default if that default changes.
    bool current;
  };
  const Case cases[] = {
      {"guides", &View::SetShowGuides, true},
      {"hidden geometry", &View::SetShowHiddenGeometry, false},
      {"hidden objects", &View::SetShowHiddenObjects, false},
      {"section planes", &View::SetShowSectionPlanes, true},
      {"section cuts", &View::SetShowSectionCuts, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh view for each case, since the flag under test must start at its default and the
    // second set call clears the rest.
    View view = SizedView();
    view.SetTooltip("Pick a point");
    view.SetInferenceLock(2);
    view.DrawOverlayLineStrip(kStrip);
    (view.*c.set)(c.current);
    EXPECT_EQ(view.GetTooltip(), "Pick a point");
    EXPECT_EQ(view.OverlayCommands().size(), 1u);
    EXPECT_TRUE(view.IsInferenceLocked());
    (view.*c.set)(!c.current);
    EXPECT_TRUE(view.GetTooltip().empty());
    EXPECT_TRUE(view.OverlayCommands().empty());
    EXPECT_FALSE(view.IsInferenceLocked());
  }
}

// These setters only store their value. Unlike the flags in the test above they leave the tooltip
// alone, even though the values here differ from the defaults.
TEST(ViewTest, StoringFlagsKeepTheTooltip) {
  View view;
  view.SetTooltip("Pick a point");
  view.SetShowSectionFill(false);
  view.SetShowAxes(false);
  view.SetFaceStyle(viewport::kFaceStyleWireframe);
  EXPECT_EQ(view.GetTooltip(), "Pick a point");
  EXPECT_EQ(view.GetFaceStyle(), viewport::kFaceStyleWireframe);
}

TEST(ViewTest, SetInferenceLockRefusesPerpendicularAndForgetsTheLockPoint) {
  View view;
  view.GetInferenceState().lockPoint = Point{1, 2, 3};
  view.GetInferenceState().acquiredDirection = viewport::detail::AcquiredDirection{{0, 0, 0}, {1, 0, 0}};
  // Kind 5 is the perpendicular lock, which SetLockFromInputPoint sets together with a direction.
  // A bare number brings no direction, so the call is refused and the view stays unlocked.
  view.SetInferenceLock(5);
  EXPECT_FALSE(view.IsInferenceLocked());
  view.SetInferenceLock(2);
  EXPECT_EQ(view.GetInferenceLock(), 2);
  // Choosing a lock by number drops the point of an earlier lock but keeps the acquired direction;
  // only the reset below clears that.
  EXPECT_FALSE(view.GetInferenceState().lockPoint.has_value());
  EXPECT_TRUE(view.GetInferenceState().acquiredDirection.has_value());
  view.ResetInferenceLock();
  EXPECT_FALSE(view.GetInferenceState().acquiredDirection.has_value());
}

TEST(ViewTest, LockFromInputPointPrefersAxesAndPerpendicularsOverFaces) {
  model::ModelBuilder builder;
  const model::Face face = model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(0, 0, 1)});
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value());
  const model::InstancePath root = *model::InstancePath::Root(*model);
  const Inference on_face(InferenceType::OnFace,
                          viewport::detail::InferredFace{face, *root.AttachLeaf(face), {}, {0, 0, 2}});
  const Inference on_blue(InferenceType::OnBlueAxis, viewport::detail::InferredLine{{1, 1, 1}, {0, 0, 1}});
  const Inference perpendicular(InferenceType::PerpendicularToEdge,
                                viewport::detail::InferredLine{{2, 2, 2}, {0, 1, 0}});
  const Inference on_line(InferenceType::OnLine, viewport::detail::InferredLine{{3, 3, 3}, {1, 0, 0}});

  struct Case {
    const char* name;
    std::vector<Inference> inferences;
    int32_t kind;
    std::optional<Point> lock_point;
    std::optional<Vector> normal;
    std::optional<Vector> direction;
  };
  // An axis wins over a face even when the face comes first. Axis and perpendicular locks take
  // their point from the inferred line, (1, 1, 1) and (2, 2, 2), while a face lock takes the input
  // point's own position and the face's normal as given, with its length of 2. An inference of
  // none of these kinds removes the lock.
  const Case cases[] = {
      {"face then axis", {on_face, on_blue}, 3, Point{1, 1, 1}, std::nullopt, std::nullopt},
      {"face only", {on_face}, 4, Point{0.5, 0.5, 0}, Vector{0, 0, 2}, std::nullopt},
      {"perpendicular", {on_line, perpendicular}, 5, Point{2, 2, 2}, std::nullopt, Vector{0, 1, 0}},
      {"neither", {on_line}, 0, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewport::detail::InputPointData data;
    data.valid = true;
    data.position = {0.5, 0.5, 0};
    data.inferences = c.inferences;
    viewport::InputPoint point;
    point.TakeData(std::move(data));
    View view;
    // Starts from another lock with a normal, so that the rows expecting no normal or kind 0 show
    // that old values are cleared and not just never set.
    view.SetInferenceLock(1);
    view.GetInferenceState().lockNormal = Vector{1, 0, 0};
    view.SetLockFromInputPoint(point);
    EXPECT_EQ(view.GetInferenceLock(), c.kind);
    EXPECT_EQ(view.GetInferenceState().lockPoint, c.lock_point);
    EXPECT_EQ(view.GetInferenceState().lockNormal, c.normal);
    EXPECT_EQ(view.GetInferenceState().lockDirection, c.direction);
  }
}

// Only the id matters to the selection, so the other two members stay empty.
viewport::PluginPickableItem Item(std::string id) {
  return {std::move(id), {}, {}};
}

TEST(ViewTest, PluginSelectionKeepsOnlyIdsOfStoredItems) {
  View view;
  view.SetPluginPickableItems({Item("a"), Item("b"), Item("c")});
  view.SetPluginSelection({"a", "b", "c", "x"});
  EXPECT_EQ(view.GetPluginSelection(), (std::vector<std::string>{"a", "b", "c"}));
  // Replacing the items also prunes the selection: b is gone from the items and so from the
  // selection. The ids left read a, c although the new items come as c, a.
  view.SetPluginPickableItems({Item("c"), Item("a")});
  EXPECT_EQ(view.GetPluginSelection(), (std::vector<std::string>{"a", "c"}));
  // Neither id is stored, so the new selection is empty; the former one is replaced, not kept.
  view.SetPluginSelection({"y", ""});
  EXPECT_TRUE(view.GetPluginSelection().empty());
}

TEST(ViewTest, ProjectSegmentCutsAtTheEyePlane) {
  View view = SizedView();
  view.GetCamera() = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
  // The eye is at y = -10 looking along +y, so both ends, at y = -20 and y = -11, lie behind it
  // and nothing is left to draw.
  EXPECT_FALSE(view.ProjectSegment({0, -20, 0}, {1, -11, 0}).has_value());
  // From behind the eye to in front: the near end is cut at depth 1e-6, far off to the side of the screen.
  const auto crossing = view.ProjectSegment({1, -12, 0}, {1, 0, 0});
  ASSERT_TRUE(crossing.has_value());
  // The cut end keeps x = 1 at a depth of 1e-6, and dividing by that depth sends it hundreds of
  // millions of pixels to the right. The end in front is not cut and must land where ProjectPoint
  // puts it.
  EXPECT_GT(crossing->first.x, 1e5f);
  EXPECT_NEAR(crossing->second.x, view.ProjectPoint({1, 0, 0})->x, 1e-3f);
}

TEST(ViewTest, PixelsToModelLength) {
  View view = SizedView({800, 600});
  view.GetCamera() = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 90);
  // At depth 10 with a 90 degree view the 600 pixels span 20 units.
  EXPECT_NEAR(view.PixelsToModelLength({0, 0, 0}, 30), 1.0, 1e-12);
  // The point is the eye itself, at depth 0, where the length would come out as 0; the result is
  // held at 1e-6 so that it stays positive.
  EXPECT_EQ(view.PixelsToModelLength({0, -10, 0}, 30), 1e-6);
  view.GetCamera().SetPerspective(false);
  // Without perspective depth no longer matters. The point is 60 from the eye, which in
  // perspective would give 6, but the height still spans 20 units, so 30 pixels remain 1.
  EXPECT_NEAR(view.PixelsToModelLength({0, 50, 0}, 30), 1.0, 1e-12);
}

TEST(ViewTest, OverlayForwardsToTheRecorder) {
  View view;
  view.SetOverlayColor({1, 0, 0, 1});
  // Negative widths and point sizes are stored as 0.
  view.SetOverlayLineWidth(-2);
  view.SetOverlayStyleFlag(true);
  view.DrawOverlayLines(kStrip);
  const std::vector<Point> points{{0, 0, 0}};
  view.DrawOverlayPoints(points, -1);
  // Commands are kept in drawing order, lines at 0 and points at 1. The style set before the draw
  // call is recorded with the command.
  const auto& lines = std::get<drawing::OverlayWorldPath>(view.OverlayCommands().at(0));
  EXPECT_EQ(lines.style.line_width, 0.0f);
  EXPECT_TRUE(lines.style.on_top);
  EXPECT_EQ(std::get<drawing::OverlayPoints>(view.OverlayCommands().at(1)).size, 0.0f);

  // Resetting drops the style along with the commands, so the next strip carries the default one.
  view.ResetOverlay();
  EXPECT_TRUE(view.OverlayCommands().empty());
  view.DrawOverlayLineStrip(kStrip);
  EXPECT_EQ(std::get<drawing::OverlayWorldPath>(view.OverlayCommands().at(0)).style, drawing::OverlayStyle{});
}

TEST(ViewTest, FrameSnapshotTakesTheViewPartAndTheScenesModel) {
  model::ModelBuilder builder;
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value());
  View view = SizedView({640, 480});
  // Builds the scene directly from the model and installs it by hand, the two steps that
  // RebuildQueries takes in one call.
  auto scene = viewport::detail::BuildQueryScene(*model, nullptr, nullptr);
  ASSERT_TRUE(scene.has_value());
  view.InstallQueries(std::move(*scene));
  view.SetShowSectionFill(false);
  view.SetShowGuides(false);
  view.DrawOverlayLineStrip(kStrip);
  view.SetActivePath(*model::InstancePath::Root(*model));

  drawing::FrameSnapshot snapshot;
  // Set to the opposite of the view's value, so that reading false afterwards proves the fill
  // overwrote it.
  snapshot.section_fill = true;
  view.FillFrameSnapshot(snapshot);
  EXPECT_EQ(snapshot.size, (cgmath::Size<int32_t>{640, 480}));
  EXPECT_EQ(snapshot.model_revision, model->GetRevision());
  EXPECT_EQ(snapshot.model_serial, model->GetSerial());
  EXPECT_EQ(view.QueriesRevision(), model->GetRevision());
  EXPECT_FALSE(snapshot.section_fill);
  EXPECT_EQ(snapshot.overlay.size(), 1u);
  // The active path is the root, which has no steps.
  EXPECT_TRUE(snapshot.active_path_steps.empty());

  view.DropQueries();
  EXPECT_EQ(view.QueriesRevision(), 0u);
  // Filling the same snapshot again must replace the earlier model revision with 0, not leave it
  // in place.
  view.FillFrameSnapshot(snapshot);
  EXPECT_EQ(snapshot.model_revision, 0u);
}

}  // namespace
