/*
 * Builds a small model, records overlay commands from it and checks their order, colours and
 * geometry. A FrameScene supplies model and view to each test, which sets switches on the view
 * first and records afterwards. RecordViewportFrame gives a whole snapshot, while annotations can
 * also be recorded alone by updating an OverlayOccurrences and passing it to RecordAnnotations.
 * CommandsOf picks the commands of one type out of a recorded list, so a test can index them once
 * it has checked their number.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "BuilderShapes.h"
#include "OverlayCommandsOf.h"
#include "application/presentation/FrameRecording.h"
#include "application/presentation/OverlayOccurrences.h"
#include "application/presentation/SelectionOverlay.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/SunDirection.h"
#include "viewport/View.h"

namespace application::frame_recording_test {
namespace {

using P3 = cgmath::Point3<double>;
using V3 = cgmath::Vector3<double>;
using Color = drawing::OverlayColor;

// Has to equal the style colour that FrameScene gives its texts; change both together.
constexpr Color kTextColor{0.2f, 0.3f, 0.4f, 1.0f};
// This colour and the three after it are not set in the scene: they are what the recorder is
// expected to choose for a dimension, a hidden element and a section plane.
constexpr Color kDimensionColor{0.12f, 0.12f, 0.12f, 1.0f};
constexpr Color kHiddenColor{0.55f, 0.55f, 0.55f, 1.0f};
constexpr Color kActivePlaneColor{1.0f, 0.5f, 0.0f, 1.0f};
constexpr Color kInactivePlaneColor{0.45f, 0.45f, 0.5f, 1.0f};

// Root: a unit square face; a text in kTextColor and a hidden one; a dimension; section planes "A" (active), "B" and
// a hidden "C"; a guide line along x through the origin, a hidden guide point at (1, 1, 1) and a guide line on a
// switched-off layer; and a group "turned" (a quarter turn about z, moved to (0, 0, 5)) holding a guide point at
// (1, 0, 0) and a guide line along x through its origin.
struct FrameScene {
  model::Model model;
  // Placeholder handles with a default id, replaced in the constructor by the ones the builder
  // returns.
  model::Face face{{}, model::EntityId()};
  model::Group turned{{}, model::EntityId()};
  viewport::View view;

  // Checks here are EXPECT, since the ASSERT macros of GoogleTest return from the function and
  // cannot be used in a constructor.
  explicit FrameScene(const model::SunSettings& sun = {}) {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    face = model::test::AddPolygonFace(builder, root, {model::test::Square(0, 0, 1)});
    model::TextStyle style;
    style.color = {0.2f, 0.3f, 0.4f, 1.0f};
    builder.AddText(root, "note", {0, 0, 0}, {0, 0, 1}, std::nullopt, false, style);
    // Carries the same style colour as the shown text, so a grey path in the results comes from
    // the hidden state and not from the style.
    builder.AddText(root, "secret", {0, 0, 0}, {0, 1, 1}, std::nullopt, true, style);
    builder.AddLinearDimension(root, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "", false);
    builder.AddSectionPlane(root, {0, 0, 0.5}, {0, 0, 1}, "A", "A", true, false);
    builder.AddSectionPlane(root, {0, 0, 0.25}, {0, 0, 1}, "B", "B", false, false);
    builder.AddSectionPlane(root, {0, 0, 0.75}, {0, 0, 1}, "C", "C", false, true);
    builder.AddGuide(root, {0, 0, 0}, {1, 0, 0}, false);
    // A zero direction makes the guide a point instead of a line; the last argument hides it.
    builder.AddGuide(root, {1, 1, 1}, {0, 0, 0}, true);
    // Hidden as well as on a layer that is off: when hidden geometry is shown, the layer alone
    // still has to keep this line out of the results.
    const model::Guide switched_off = builder.AddGuide(root, {0, 3, 0}, {1, 0, 0}, true);
    EXPECT_TRUE(builder.SetElementLayer(switched_off, builder.AddLayer("off", {}, false)).has_value());
    const model::ComponentDefinition definition = builder.AddComponentDefinition("");
    builder.AddGuide(definition.GetEntities(), {1, 0, 0}, {0, 0, 0}, false);
    builder.AddGuide(definition.GetEntities(), {0, 0, 0}, {1, 0, 0}, false);
    // The axes send x to y and y to -x, then the origin moves to (0, 0, 5). The guide point (1, 0,
    // 0) thus lands at (0, 1, 5), which the guide test expects.
    turned = builder.AddGroup(root, "turned", definition, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 5}}, std::nullopt,
                              false);
    EXPECT_TRUE(builder.SetSun(sun).has_value());
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
    model = std::move(*built);
    // Looking down at the origin from z = 20.
    view.GetCamera() = camera::Camera::MakeCamera({0, 0, 20}, {0, 0, 0}, {0, 1, 0}, true, 45);
    view.SetViewportSize({200, 200}, {200, 200}, 1);
  }

  model::InstancePath Root() const { return *model::InstancePath::Root(model); }
};

using test::CommandsOf;

// The colours of the world paths, each run of one colour once.
std::vector<Color> WorldPathColors(const drawing::OverlayCommands& commands) {
  std::vector<Color> colors;
  for (const drawing::OverlayWorldPath& path : CommandsOf<drawing::OverlayWorldPath>(commands)) {
    // Compares with the previous entry alone, so a colour that comes back after another one is
    // listed again. The hidden colour appears twice that way, once for a text and once for a
    // section plane.
    if (colors.empty() || colors.back() != path.style.color) colors.push_back(path.style.color);
  }
  return colors;
}

TEST(FrameRecordingTest, AnnotationsTakeTheColoursOfTheirStateAndHiddenOnesShowOnlyWithHiddenGeometry) {
  const struct {
    const char* name;
    bool hidden_geometry;
    bool section_planes;
    // Expected in recording order: texts, the dimension, then section planes. Plane "C" is hidden
    // and adds its colour at the end when hidden geometry is shown.
    std::vector<Color> colors;
  } cases[] = {
      {"plain", false, true, {kTextColor, kDimensionColor, kActivePlaneColor, kInactivePlaneColor}},
      {"hidden geometry shown",
       true,
       true,
       {kTextColor, kHiddenColor, kDimensionColor, kActivePlaneColor, kInactivePlaneColor, kHiddenColor}},
      {"section planes hidden", false, false, {kTextColor, kDimensionColor}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FrameScene s;
    s.view.SetShowHiddenGeometry(c.hidden_geometry);
    s.view.SetShowSectionPlanes(c.section_planes);
    drawing::OverlayRecorder recorder;
    OverlayOccurrences occurrences;
    // Has to come after the view's switches are set and before RecordAnnotations, which is given
    // no model and draws from these occurrences.
    occurrences.Update(s.model, s.view);
    RecordAnnotations(recorder, occurrences, s.model.GetUnitSettings(), s.view);
    EXPECT_EQ(WorldPathColors(recorder.GetCommands()), c.colors);
  }
}

TEST(FrameRecordingTest, GuidesOfEveryShownContextAreGatheredIntoOneLineAndOnePointCommand) {
  for (const bool hidden_geometry : {false, true}) {
    SCOPED_TRACE(hidden_geometry ? "hidden geometry shown" : "hidden geometry not shown");
    FrameScene s;
    s.view.SetShowHiddenGeometry(hidden_geometry);
    // Guides are switched off just when hidden geometry is on. The commands below are expected in
    // both rounds, so the switch shows in guides_on and does not empty the recorded guides.
    s.view.SetShowGuides(!hidden_geometry);
    const tools::EditContext context(s.Root());
    const drawing::FrameSnapshot snapshot =
        RecordViewportFrame(s.view, FrameDocument{s.model, context}, nullptr, std::nullopt);
    EXPECT_EQ(snapshot.guides_on, !hidden_geometry);
    const auto lines = CommandsOf<drawing::OverlayInfiniteLines>(snapshot.guides);
    const auto points = CommandsOf<drawing::OverlayPoints>(snapshot.guides);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(points.size(), 1u);
    // One command of each type and two in total, so no third kind of command is mixed in.
    ASSERT_EQ(snapshot.guides.size(), 2u);
    ASSERT_EQ(lines[0].lines.size(), 2u);
    EXPECT_EQ(lines[0].lines[0].point, (P3{0, 0, 0}));
    EXPECT_EQ(lines[0].lines[0].direction, (V3{1, 0, 0}));
    // Inside the group the direction turns with the group but does not move with it.
    EXPECT_EQ(lines[0].lines[1].point, (P3{0, 0, 5}));
    EXPECT_EQ(lines[0].lines[1].direction, (V3{0, 1, 0}));
    EXPECT_EQ(lines[0].color, (Color{0.35f, 0.35f, 0.35f, 1.0f}));
    EXPECT_EQ(lines[0].line_width, 1);
    EXPECT_EQ(lines[0].line_style, 1);
    // Points of the root come before those of the group, and the hidden one joins when hidden
    // geometry is shown.
    const std::vector<P3> expected_points =
        hidden_geometry ? std::vector<P3>{{1, 1, 1}, {0, 1, 5}} : std::vector<P3>{{0, 1, 5}};
    EXPECT_EQ(points[0].points, expected_points);
    EXPECT_EQ(points[0].size, 7);
  }
}

TEST(FrameRecordingTest, TheSelectionHighlightIsAWorkingMarkApartFromTheAnnotations) {
  FrameScene s;
  tools::EditContext context(s.Root());
  ASSERT_TRUE(context.selection.Add(s.face).has_value());
  // Recorded apart from the frame as a reference: if the highlight leaked into the snapshot's
  // annotations, the colour lists compared below would differ.
  drawing::OverlayRecorder annotations;
  OverlayOccurrences occurrences;
  occurrences.Update(s.model, s.view);
  RecordAnnotations(annotations, occurrences, s.model.GetUnitSettings(), s.view);
  SelectionOverlay overlay;
  const drawing::FrameSnapshot snapshot =
      RecordViewportFrame(s.view, FrameDocument{s.model, context}, &overlay, std::nullopt);
  EXPECT_EQ(WorldPathColors(snapshot.annotations), WorldPathColors(annotations.GetCommands()));
  ASSERT_FALSE(snapshot.working_marks.empty());
  // get_if gives null when the first mark is another kind of command, so the ASSERT has to precede
  // the reads through the pointer.
  const auto* highlight = std::get_if<drawing::OverlayWorldPath>(&snapshot.working_marks.front());
  ASSERT_NE(highlight, nullptr);
  EXPECT_EQ(highlight->kind, drawing::kPathTriangles);
  EXPECT_EQ(highlight->style.color, kSelectionFaceColor);
}

TEST(FrameRecordingTest, WithoutADocumentOnlyTheViewsOwnOverlayIsRecorded) {
  FrameScene s;
  s.view.DrawOverlayLines(std::vector<P3>{{0, 0, 0}, {1, 0, 0}});
  s.view.SetPluginPickableItems({{"a", {{0, 0, 0}, {1, 0, 0}}, {}}});
  s.view.SetPluginSelection({"a"});
  // The preview asks for shadows, yet the snapshot is expected to have no sun because there is no
  // document.
  const drawing::FrameSnapshot snapshot =
      RecordViewportFrame(s.view, std::nullopt, nullptr, model::SunSettings{.shadows = true});
  EXPECT_TRUE(snapshot.annotations.empty());
  EXPECT_TRUE(snapshot.working_marks.empty());
  EXPECT_TRUE(snapshot.guides.empty());
  EXPECT_FALSE(snapshot.sun);
  // The earlier line is gone; the selected plugin item is drawn.
  ASSERT_EQ(snapshot.overlay.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<drawing::OverlayScreenPath>(snapshot.overlay.front()));
}

TEST(FrameRecordingTest, SelectedPluginItemsDrawTheirWholeSegmentsAndSquaresForPointsInFront) {
  FrameScene s;
  // The camera stands at z = 20 looking down, so the point at z = 30 gets no square. The third
  // segment point has no partner and is dropped, and "other" is not selected. That leaves two
  // paths: one of segments, one of squares.
  s.view.SetPluginPickableItems({
      // Three segment points make one segment; the second point is behind the camera.
      {"picked", {{0, 0, 0}, {1, 0, 0}, {5, 5, 5}}, {{0, 0, 0}, {0, 0, 30}}},
      {"other", {{0, 0, 0}, {0, 1, 0}}, {{1, 1, 0}}},
  });
  s.view.SetPluginSelection({"picked"});
  const drawing::FrameSnapshot snapshot = RecordViewportFrame(s.view, std::nullopt, nullptr, std::nullopt);
  const auto paths = CommandsOf<drawing::OverlayScreenPath>(snapshot.overlay);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].kind, drawing::kPathSegments);
  ASSERT_EQ(paths[0].points.size(), 2u);
  EXPECT_EQ(paths[0].points[0], *s.view.ProjectPoint({0, 0, 0}));
  EXPECT_EQ(paths[1].kind, drawing::kPathTriangles);
  // Two triangles of three points each make the single square.
  ASSERT_EQ(paths[1].points.size(), 6u);
  const cgmath::Point2<float> centre = *s.view.ProjectPoint({0, 0, 0});
  // Points 0 and 2 are opposite corners and point 5 is a third one. Offsets of 4.5 either way give
  // a square 9 wide around the projected point.
  EXPECT_EQ(paths[1].points[0], (cgmath::Point2<float>{centre.x - 4.5f, centre.y - 4.5f}));
  EXPECT_EQ(paths[1].points[2], (cgmath::Point2<float>{centre.x + 4.5f, centre.y + 4.5f}));
  EXPECT_EQ(paths[1].points[5], (cgmath::Point2<float>{centre.x - 4.5f, centre.y + 4.5f}));
  for (const drawing::OverlayScreenPath& path : paths) {
    EXPECT_EQ(path.color, (Color{1.0f, 0.45f, 0.0f, 1.0f}));
    EXPECT_EQ(path.line_width, 3);
  }
  // Later drawing into the view starts from thin black lines.
  EXPECT_EQ(s.view.Overlay().GetStyle().line_width, 1);
  EXPECT_EQ(s.view.Overlay().GetStyle().color, (Color{0.0f, 0.0f, 0.0f, 1.0f}));
}

TEST(FrameRecordingTest, TheSunShinesOnlyWithShadowsAndAPreviewOverridesTheModel) {
  const model::SunSettings shadows{.shadows = true, .azimuth = 90, .elevation = 30};
  const model::SunSettings no_shadows{.shadows = false, .azimuth = 90, .elevation = 30};
  // Angles differ from those of the model's settings, so a direction taken from the wrong source
  // would not match.
  const model::SunSettings preview{.shadows = true, .azimuth = 180, .elevation = 60};
  const struct {
    const char* name;
    model::SunSettings model_sun;
    // Empty means that the model's own settings decide. A preview that is present wins even when
    // it turns shadows off, as the last case shows.
    std::optional<model::SunSettings> preview;
    std::optional<model::SunSettings> expected;
  } cases[] = {{"model with shadows", shadows, std::nullopt, shadows},
               {"model without shadows", no_shadows, std::nullopt, std::nullopt},
               {"preview with shadows", no_shadows, preview, preview},
               {"preview without shadows", shadows, no_shadows, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FrameScene s(c.model_sun);
    const drawing::FrameSnapshot snapshot =
        RecordViewportFrame(s.view, FrameDocument{s.model, tools::EditContext(s.Root())}, nullptr, c.preview);
    EXPECT_EQ(snapshot.sun, c.expected.has_value());
    // The direction is compared just for the cases that expect a sun.
    if (c.expected) {
      EXPECT_EQ(snapshot.sun_direction, model::SunDirection(*c.expected));
    }
  }
}

TEST(FrameRecordingTest, TheContextBoundaryIsADashedBoxAfterWhatIsAlreadyRecorded) {
  FrameScene s;
  drawing::FrameSnapshot snapshot;
  // Seeds the snapshot with a mark and a stale step. At the root with an empty boundary the mark
  // must stay alone, while the step has to be cleared.
  snapshot.working_marks.push_back(drawing::OverlayLabel{});
  snapshot.active_path_steps = {model::EntityId(99)};
  RecordContextBoundary(snapshot, tools::EditContext(s.Root()), ContextBoundary{});
  EXPECT_EQ(snapshot.working_marks.size(), 1u);
  EXPECT_TRUE(snapshot.active_path_steps.empty());

  const ContextBoundary boundary{cgmath::BBox3<double>::FromCorners({0, 0, 0}, {1, 1, 1}),
                                 cgmath::Affine3<double>::Translation({0, 0, 5})};
  // Same snapshot again, now inside the group: the steps become the group's id, and the box is
  // appended at index 1, behind the label.
  RecordContextBoundary(snapshot, tools::EditContext(*s.Root().Append(s.turned)), boundary);
  EXPECT_EQ(snapshot.active_path_steps, std::vector{s.turned.GetId()});
  EXPECT_TRUE(snapshot.annotations.empty());
  ASSERT_EQ(snapshot.working_marks.size(), 2u);
  const auto* box = std::get_if<drawing::OverlayWorldPath>(&snapshot.working_marks[1]);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->kind, drawing::kPathSegments);
  EXPECT_EQ(box->points, boundary.EdgeSegments());
  EXPECT_EQ(box->style.color, (Color{0.25f, 0.25f, 0.25f, 1.0f}));
  EXPECT_EQ(box->style.line_style, 1);
  EXPECT_EQ(box->style.line_width, 1);
}

}  // namespace
}  // namespace application::frame_recording_test
