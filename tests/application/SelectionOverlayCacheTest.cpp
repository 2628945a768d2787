/*
 * Each test keeps one SelectionOverlay alive over several frames and changes the model, the
 * selection or the view in between, so that anything the overlay carries from frame to frame would
 * show up as a stale highlight. A first frame is recorded before the change; without it there
 * would be nothing old to reuse. Frames are compared by the world points of their segment list,
 * either exactly or by the box round them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "SelectionScene.h"
#include "application/presentation/SelectionOverlay.h"

namespace application::test {
namespace {

// The recorder is new on each call, so only `overlay` carries state from one frame to the next. An
// empty result stands both for a segment list without points and for no list at all.
std::vector<P3> FrameSegments(SelectionOverlay& overlay, const tools::EditContext& context,
                              const viewport::View& view) {
  drawing::OverlayRecorder recorder;
  overlay.Record(recorder, context, &view, units::UnitSettings{});
  const auto lines = WorldPathsOfKind(recorder.GetCommands(), drawing::kPathSegments);
  return lines.empty() ? std::vector<P3>{} : lines.front().points;
}

// The box of the scene's `plain` when placed at `y`: a flat unit square, so -7 gives (0, -7, 0) to
// (1, -6, 0).
Box PlainBoxAt(double y) {
  return {{0, y, 0}, {1, y + 1, 0}};
}

// While a tool holds an operation open the model's revision stands still, yet the highlight follows each frame.
TEST(SelectionOverlayCacheTest, LiveEditIsFollowedEveryFrame) {
  SelectionScene scene = BuildSelectionScene();
  const tools::EditContext context = Selecting(scene.Root(), {scene.plain});
  viewport::View view;
  SetTopView(view);
  SelectionOverlay overlay;
  ExpectNearBox(BoundsOf(FrameSegments(overlay, context, view)), PlainBoxAt(-5));

  auto operation = scene.model.BeginOperation("move");
  ASSERT_TRUE(operation.has_value());
  // Two steps are needed: an overlay that kept the first live frame would pass at -7 and be caught
  // at -8.
  for (double y : {-7.0, -8.0}) {
    SCOPED_TRACE(y);
    // The placement is replaced, not added to, so the second step lands at -8 and not at -15.
    ASSERT_TRUE(scene.plain.SetTransformation(*operation, Transform::Translation({0, y, 0})).has_value());
    ExpectNearBox(BoundsOf(FrameSegments(overlay, context, view)), PlainBoxAt(y));
  }
  // Abandoning the edit brings back the model at the revision cached before it: the live frames must not stick.
  operation->Abort();
  ExpectNearBox(BoundsOf(FrameSegments(overlay, context, view)), PlainBoxAt(-5));
}

// Each part of the cache key, changed alone after a frame, must show in the next frame.
TEST(SelectionOverlayCacheTest, AnyChangeOfTheKeyCollectsAnew) {
  const struct {
    const char* name;
    // Pointers to members, because each case builds its own scene and the edges have to come from
    // that one.
    std::vector<model::Edge SelectionScene::*> selected;
    std::function<void(SelectionScene&, tools::EditContext&, viewport::View&)> change;
    std::vector<P3> before, after;
  } cases[] = {
      {"selection",
       {&SelectionScene::soft_edge},
       [](SelectionScene& scene, tools::EditContext& context, viewport::View&) {
         // The soft edge lies at z = 2 and the face's edge at z = 0, so the height tells which
         // edge was drawn.
         context = Selecting(scene.Root(), {scene.face_edge});
       },
       {{0, 0, 2}, {1, 0, 2}},
       {{0, 0, 0}, {1, 0, 0}}},
      {"selection order",
       {&SelectionScene::face_edge, &SelectionScene::soft_edge},
       [](SelectionScene& scene, tools::EditContext& context, viewport::View&) {
         // The same two edges swapped. Segments come out in selection order, so comparing the
         // selections as sets would miss this change.
         context = Selecting(scene.Root(), {scene.soft_edge, scene.face_edge});
       },
       {{0, 0, 0}, {1, 0, 0}, {0, 0, 2}, {1, 0, 2}},
       {{0, 0, 2}, {1, 0, 2}, {0, 0, 0}, {1, 0, 0}}},
      {"committed edit",
       {&SelectionScene::soft_edge},
       [](SelectionScene& scene, tools::EditContext&, viewport::View&) {
         auto operation = scene.model.BeginOperation("lift");
         ASSERT_TRUE(operation.has_value());
         const std::vector<model::DrawingElement> lifted{scene.soft_edge};
         // The context is left alone here and still selects the same edge; only the committed move
         // from z = 2 to z = 3 tells the frames apart.
         ASSERT_TRUE(scene.model.GetRootEntities()
                         .TransformEntities(*operation, lifted, Transform::Translation({0, 0, 1}))
                         .has_value());
         ASSERT_TRUE(operation->Commit().has_value());
       },
       {{0, 0, 2}, {1, 0, 2}},
       {{0, 0, 3}, {1, 0, 3}}},
      {"hidden geometry shown",
       {&SelectionScene::soft_edge},
       [](SelectionScene&, tools::EditContext&, viewport::View& view) { view.SetShowHiddenGeometry(false); },
       {{0, 0, 2}, {1, 0, 2}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SelectionScene scene = BuildSelectionScene();
    tools::EditContext context(scene.Root());
    for (model::Edge SelectionScene::*edge : c.selected) ASSERT_TRUE(context.selection.Add(scene.*edge).has_value());
    viewport::View view;
    SetTopView(view);
    // Soft edges are drawn only with hidden geometry shown, so it must be on for the first frame;
    // the last case then switches it off.
    view.SetShowHiddenGeometry(true);
    SelectionOverlay overlay;
    EXPECT_EQ(FrameSegments(overlay, context, view), c.before);
    c.change(scene, context, view);
    EXPECT_EQ(FrameSegments(overlay, context, view), c.after);
  }
}

// The highlight holds only handles: once the model is gone there is nothing to draw.
TEST(SelectionOverlayCacheTest, ClosedModelDrawsNothing) {
  // Held by pointer so that the scene can be destroyed while the context and the overlay live on.
  auto scene = std::make_unique<SelectionScene>(BuildSelectionScene());
  const tools::EditContext context = Selecting(scene->Root(), {scene->face, scene->plain, scene->facing});
  viewport::View view;
  SetTopView(view);
  SelectionOverlay overlay;
  drawing::OverlayRecorder recorder;
  overlay.Record(recorder, context, &view, units::UnitSettings{});
  // Makes sure that the selection did draw something, or the checks after the reset would prove
  // nothing.
  EXPECT_FALSE(recorder.GetCommands().empty());
  scene.reset();
  recorder.Reset();
  overlay.Record(recorder, context, &view, units::UnitSettings{});
  EXPECT_TRUE(WorldPathsOfKind(recorder.GetCommands(), drawing::kPathTriangles).empty());
  // The segment list is recorded every frame, now without a segment.
  for (const drawing::OverlayWorldPath& lines : WorldPathsOfKind(recorder.GetCommands(), drawing::kPathSegments)) {
    EXPECT_TRUE(lines.points.empty());
  }
}

}  // namespace
}  // namespace application::test
