#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "SelectionScene.h"
#include "application/presentation/SelectionOverlay.h"
#include "drawing/SectionPlaneShape.h"

namespace application::test {
namespace {

using drawing::OverlayInfiniteLines;
using drawing::OverlayPoints;
using drawing::OverlayScreenPath;
using drawing::OverlayWorldPath;

struct Recorded {
  drawing::OverlayCommands commands;

  std::vector<OverlayWorldPath> Fills() const { return WorldPathsOfKind(commands, drawing::kPathTriangles); }
  std::vector<OverlayWorldPath> Lines() const { return WorldPathsOfKind(commands, drawing::kPathSegments); }
  // The points of the one segment list, or none when nothing drew lines.
  std::vector<P3> LinePoints() const {
    const std::vector<OverlayWorldPath> lines = Lines();
    EXPECT_LE(lines.size(), 1u);
    return lines.empty() ? std::vector<P3>{} : lines.front().points;
  }
};

// One frame of a fresh overlay.
Recorded RecordOnce(const tools::EditContext& context, const viewport::View* view) {
  SelectionOverlay overlay;
  drawing::OverlayRecorder recorder;
  overlay.Record(recorder, context, view, units::UnitSettings{});
  return {recorder.GetCommands()};
}

// Inside "parts" (a quarter turn about z, then (5, 0, 0)) the unit square lands on x 4 to 5, y 0 to 1.
TEST(SelectionOverlayTest, FacesFillStippledUnlessWireframeWhileSelectedEdgesStillShow) {
  const SelectionScene scene = BuildSelectionScene();
  const model::Edge parts_face_edge = scene.parts_face.GetOuterLoop().GetEdgeUses().front().GetEdge();
  const tools::EditContext context = Selecting(scene.Into(scene.parts), {scene.parts_face, parts_face_edge});
  const struct {
    const char* name;
    std::optional<int32_t> face_style;  // none: no view
    bool fill;
  } cases[] = {
      {"no view", std::nullopt, true},
      {"shaded", viewport::kFaceStyleShaded, true},
      {"x-ray", viewport::kFaceStyleXray, true},
      {"wireframe", viewport::kFaceStyleWireframe, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    viewport::View view;
    SetTopView(view);
    if (c.face_style) view.SetFaceStyle(*c.face_style);
    const Recorded recorded = RecordOnce(context, c.face_style ? &view : nullptr);

    const std::vector<OverlayWorldPath> fills = recorded.Fills();
    ASSERT_EQ(fills.size(), c.fill ? 1u : 0u);
    if (c.fill) {
      EXPECT_EQ(fills[0].style.color, kSelectionFaceColor);
      EXPECT_EQ(fills[0].style.fill_style, 1);
      ASSERT_EQ(fills[0].points.size(), 6u);  // two triangles
      ExpectNearBox(BoundsOf(fills[0].points), {{4, 0, 0}, {5, 1, 0}});
    }
    const std::vector<OverlayWorldPath> lines = recorded.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<P3>{{5, 0, 0}, {5, 1, 0}}));
    EXPECT_EQ(lines[0].style.color, kSelectionLineColor);
    EXPECT_EQ(lines[0].style.line_width, 2.0f);
    EXPECT_EQ(lines[0].style.line_style, 0);
    EXPECT_EQ(lines[0].style.fill_style, 0);
  }
}

// Soft edges and hidden faces belong to hidden geometry: shown with it, and always without a view.
TEST(SelectionOverlayTest, SoftEdgesAndHiddenFacesShowOnlyWithHiddenGeometry) {
  const SelectionScene scene = BuildSelectionScene();
  const tools::EditContext context = Selecting(scene.Into(scene.parts), {scene.parts_soft_edge, scene.hidden_face});
  const struct {
    const char* name;
    bool with_view;
    bool hidden_geometry;
    bool shown;
  } cases[] = {
      {"no view", false, false, true},
      {"hidden geometry off", true, false, false},
      {"hidden geometry on", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    viewport::View view;
    SetTopView(view);
    view.SetShowHiddenGeometry(c.hidden_geometry);
    const Recorded recorded = RecordOnce(context, c.with_view ? &view : nullptr);
    EXPECT_EQ(recorded.LinePoints(), c.shown ? (std::vector<P3>{{5, 0, 1}, {5, 1, 1}}) : std::vector<P3>{});
    const std::vector<OverlayWorldPath> fills = recorded.Fills();
    ASSERT_EQ(fills.size(), c.shown ? 1u : 0u);
    if (c.shown) ExpectNearBox(BoundsOf(fills[0].points), {{4, 2, 0}, {5, 3, 0}});
  }
}

// A guide line stays infinite: a turned point and direction. A guide point is a cross of 9 pixels.
TEST(SelectionOverlayTest, GuidesFollowTheViewsGuideSwitch) {
  const SelectionScene scene = BuildSelectionScene();
  const tools::EditContext context = Selecting(scene.Into(scene.parts), {scene.guide_line, scene.guide_point});
  const struct {
    const char* name;
    bool with_view;
    bool guides;
  } cases[] = {{"no view", false, false}, {"guides shown", true, true}, {"guides hidden", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    viewport::View view;
    SetTopView(view);
    view.SetShowGuides(c.guides);
    const Recorded recorded = RecordOnce(context, c.with_view ? &view : nullptr);
    const auto lines = CommandsOf<OverlayInfiniteLines>(recorded.commands);
    const auto points = CommandsOf<OverlayPoints>(recorded.commands);
    const bool shown = !c.with_view || c.guides;
    ASSERT_EQ(lines.size(), shown ? 1u : 0u);
    ASSERT_EQ(points.size(), shown ? 1u : 0u);
    if (!shown) continue;
    ASSERT_EQ(lines[0].lines.size(), 1u);
    EXPECT_EQ(lines[0].lines[0].point, (P3{3, 1, 3}));
    EXPECT_EQ(lines[0].lines[0].direction, (V3{0, 1, 0}));
    EXPECT_EQ(lines[0].color, kSelectionLineColor);
    EXPECT_EQ(lines[0].line_width, 2.0f);
    EXPECT_EQ(points[0].points, (std::vector<P3>{{3, 3, 1}}));
    EXPECT_EQ(points[0].size, 9.0f);
    EXPECT_EQ(points[0].color, kSelectionLineColor);
  }
}

// The segment list has its place in every frame's stream, between the face fill and the guides, even when the
// selection gives it no segment.
TEST(SelectionOverlayTest, SegmentListIsRecordedEvenWithoutSegments) {
  const SelectionScene scene = BuildSelectionScene();
  const auto names = [](const drawing::OverlayCommands& commands) {
    std::vector<std::string> found;
    for (const drawing::OverlayCommand& command : commands) {
      if (const auto* path = std::get_if<OverlayWorldPath>(&command)) {
        found.push_back(path->kind == drawing::kPathTriangles ? "fill" : "lines");
      } else if (std::holds_alternative<OverlayPoints>(command)) {
        found.push_back("points");
      } else {
        found.push_back("other");
      }
    }
    return found;
  };
  const struct {
    const char* name;
    tools::EditContext context;
    std::vector<std::string> expected;
  } cases[] = {
      {"nothing selected", Selecting(scene.Root(), {}), {"lines"}},
      {"a face alone", Selecting(scene.Root(), {scene.face}), {"fill", "lines"}},
      {"a guide point alone", Selecting(scene.Into(scene.parts), {scene.guide_point}), {"lines", "points"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Recorded recorded = RecordOnce(c.context, nullptr);
    EXPECT_EQ(names(recorded.commands), c.expected);
    const std::vector<OverlayWorldPath> lines = recorded.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].points.empty());
    EXPECT_EQ(lines[0].style.color, kSelectionLineColor);
    EXPECT_EQ(lines[0].style.line_width, 2.0f);
  }
}

// Boxes of groups and components are their definitions' bounds under the world placement, not re-boxed in world.
TEST(SelectionOverlayTest, ContainersShowTheirDefinitionsBoxUnderTheirPlacement) {
  const SelectionScene scene = BuildSelectionScene();
  viewport::View view;
  SetTopView(view);
  const std::vector<P3> points = RecordOnce(Selecting(scene.Root(), {scene.plain, scene.parts}), &view).LinePoints();
  ASSERT_EQ(points.size(), 48u);  // twelve edges each
  EXPECT_EQ(points[0], (P3{0, -5, 0}));
  EXPECT_EQ(points[1], (P3{1, -5, 0}));
  ExpectNearBox(BoundsOf({points.begin(), points.begin() + 24}), {{0, -5, 0}, {1, -4, 0}});
  const Box parts_bounds = *scene.parts.GetDefinition().GetBounds();
  const Transform to_world = SelectionScene::PartsTransform();
  // The turned box's first edge runs along its own x axis, which the turn lays along world y.
  EXPECT_EQ(points[24], to_world(parts_bounds.Corner(0)));
  EXPECT_EQ(points[25], to_world(parts_bounds.Corner(1)));
  ExpectNearBox(BoundsOf({points.begin() + 24, points.end()}), to_world.TransformBox(parts_bounds));
}

TEST(SelectionOverlayTest, SectionPlaneShapeFollowsTheViewsSectionPlaneSwitch) {
  const SelectionScene scene = BuildSelectionScene();
  const tools::EditContext context = Selecting(scene.Root(), {scene.section_plane});
  const drawing::SectionPlaneShape shape =
      drawing::BuildSectionPlaneShape({0, 0, 0.5}, {0, 0, 1}, scene.model.GetRootEntities().GetBounds(), {});
  viewport::View view;
  SetTopView(view);
  SelectionOverlay overlay;
  drawing::OverlayRecorder recorder;
  overlay.Record(recorder, context, &view, units::UnitSettings{});
  EXPECT_EQ(Recorded{recorder.GetCommands()}.LinePoints(), shape.lines);

  // The same selection at the same revision: only the switch changed, and the cached plane must go.
  view.SetShowSectionPlanes(false);
  recorder.Reset();
  overlay.Record(recorder, context, &view, units::UnitSettings{});
  EXPECT_EQ(Recorded{recorder.GetCommands()}.LinePoints(), std::vector<P3>{});
}

// A text is outlined round its label box, which needs a view to place; the box hangs at the leader's world end.
TEST(SelectionOverlayTest, TextsAreOutlinedOnlyWithAView) {
  const SelectionScene scene = BuildSelectionScene();
  const auto outlines = [](const drawing::OverlayCommands& commands) {
    std::vector<OverlayScreenPath> found;
    for (const OverlayScreenPath& path : CommandsOf<OverlayScreenPath>(commands)) {
      if (path.kind == drawing::kPathSegments) found.push_back(path);
    }
    return found;
  };
  const struct {
    const char* name;
    tools::EditContext context;
    P3 anchor;
  } cases[] = {
      {"at the top level", Selecting(scene.Root(), {scene.text}), {0, 0, 1}},
      {"inside a turned and moved group", Selecting(scene.Into(scene.parts), {scene.parts_text}), {5, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    viewport::View view;
    SetTopView(view);
    const std::vector<OverlayScreenPath> with_view = outlines(RecordOnce(c.context, &view).commands);
    ASSERT_EQ(with_view.size(), 1u);
    EXPECT_EQ(with_view[0].color, kSelectionLineColor);
    EXPECT_EQ(with_view[0].line_width, 2.0f);
    EXPECT_EQ(with_view[0].placement.anchor, c.anchor);
    EXPECT_TRUE(outlines(RecordOnce(c.context, nullptr).commands).empty());
  }
}

// Hidden containers need hidden objects shown; erased elements contribute nothing, with or without a view.
TEST(SelectionOverlayTest, HiddenAndErasedElementsAreLeftOut) {
  SelectionScene scene = BuildSelectionScene();
  // Selected first: an erased element could not be selected, it can only stay listed until the next prune.
  const tools::EditContext context = Selecting(scene.Root(), {scene.plain, scene.soft_edge});
  {
    auto operation = scene.model.BeginOperation("hide and erase");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(scene.plain.SetHidden(*operation, true).has_value());
    ASSERT_TRUE(scene.model.GetRootEntities().EraseEntity(*operation, scene.soft_edge).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  const struct {
    const char* name;
    bool with_view;
    bool hidden_objects;
    bool box_shown;
  } cases[] = {
      {"no view", false, false, true},
      {"hidden objects off", true, false, false},
      {"hidden objects on", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    viewport::View view;
    SetTopView(view);
    view.SetShowHiddenGeometry(true);
    view.SetShowHiddenObjects(c.hidden_objects);
    const std::vector<P3> points = RecordOnce(context, c.with_view ? &view : nullptr).LinePoints();
    // The box alone: the erased soft edge adds no segment.
    EXPECT_EQ(points.size(), c.box_shown ? 24u : 0u);
  }
}

}  // namespace
}  // namespace application::test
