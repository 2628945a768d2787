/*
 * Drives the arc tool with clicks, pointer moves and keys in the fixture's view, then checks its
 * status, measurement box, preview and the model's edges and undo history. The first click sets
 * the start, the second the end, and a third click or Enter sets the bulge and draws, which brings
 * the tool back to its first step. Drawing a fillet also leaves a remembered radius, which gives a
 * second click on the same spot a new meaning. When a test changes the model by key or undo, it
 * rebuilds the view's queries before it sends the next event.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "BuilderShapes.h"
#include "DrawingToolFixture.h"
#include "drawing/OverlayCommand.h"
#include "model/Curve.h"
#include "model/Edge.h"
#include "model/Vertex.h"
#include "tools/ArcTool.h"
#include "tools/TypedValue.h"
#include "viewport/InferenceType.h"

namespace tools::test {
namespace {

// The first step's message while no fillet is remembered. It comes back after a drawn arc and
// after an undo, so the tests use it to see that no arc is in progress.
constexpr std::string_view kStartMessage = "Click the start of the arc.";

// Holds one tool with default settings. GoogleTest builds a new fixture for each test, so segment
// counts and remembered fillets don't carry over.
class ArcToolTest : public DrawingToolFixture {
 protected:
  // Looks at the ends of edges, so a vertex without an edge is not found. Tests pass a wider
  // tolerance such as 1e-3 where the point came from a click on the screen.
  bool HasVertexAt(const P3& point, double tolerance = 1e-6) const {
    for (const model::Edge& edge : Edges()) {
      if (cgmath::Distance(edge.GetStart().GetPosition(), point) < tolerance ||
          cgmath::Distance(edge.GetEnd().GetPosition(), point) < tolerance) {
        return true;
      }
    }
    return false;
  }

  // Formats with the model's own units, so the expected text follows the unit settings instead of
  // a fixed string.
  std::string Length(double meters) const {
    TypedValue formatter;
    formatter.units = model->GetUnitSettings();
    return formatter.FormatLength(meters);
  }

  ToolResult Enter() { return Press(tool, Key::kEnter); }

  // The style of the first world-space path of a freshly drawn preview.
  std::optional<drawing::OverlayStyle> PreviewStyle() {
    // Without the reset, a path from an earlier draw could be found first and its style returned.
    view.ResetOverlay();
    ToolContext context = Context();
    tool.Draw(context);
    for (const auto& command : view.OverlayCommands()) {
      if (const auto* path = std::get_if<drawing::OverlayWorldPath>(&command)) return path->style;
    }
    return std::nullopt;
  }

  // Starts with 24 segments, the number that the edge counts below rest on.
  ArcTool tool;
};

TEST_F(ArcToolTest, ThreeClicksAddOneCurveThroughTheThreePoints) {
  EXPECT_EQ(tool.Status().message, kStartMessage);
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  EXPECT_EQ(tool.Status().current_step, 1u);
  ExpectConsumed(Click(tool, P3{2, 0, 0}));
  EXPECT_EQ(tool.Status().message, "Click to set the bulge.");
  // The first two clicks set just the chord; the model stays untouched until the bulge is given.
  EXPECT_TRUE(Edges().empty());
  ExpectConsumed(Move(tool, P3{1, 1, 0}));
  EXPECT_EQ(tool.MeasurementLabel(), "Bulge");
  // A half circle is as high as half its chord.
  EXPECT_EQ(tool.MeasurementValue(), Length(1));

  const ToolResult drawn = Click(tool, P3{1, 1, 0});
  ExpectConsumed(drawn);
  // The result carries the model changes of the click that commits.
  EXPECT_TRUE(drawn->changes.has_value());
  ASSERT_EQ(Edges().size(), 24u);
  const std::optional<model::Curve> curve = Edges().front().GetCurve();
  ASSERT_TRUE(curve.has_value());
  // The 24 edges must share one curve, so that they count as a single arc and not as loose
  // segments.
  for (const model::Edge& edge : Edges()) EXPECT_EQ(edge.GetCurve(), curve);
  // The bulge is a vertex because 24 is even: the apex is the end of the 12th segment. An odd
  // count would have the middle of a segment there.
  for (const P3& point : {P3{0, 0, 0}, P3{2, 0, 0}, P3{1, 1, 0}}) EXPECT_TRUE(HasVertexAt(point, 1e-3));
  for (const model::Edge& edge : Edges()) {
    EXPECT_NEAR(cgmath::Distance(edge.GetStart().GetPosition(), {1, 0, 0}), 1, 1e-3);
  }
  EXPECT_EQ(model->GetUndoName(), "Draw arc");
  // The whole arc is one undo step, not one for each edge.
  EXPECT_EQ(model->GetUndoCount(), 1u);
  EXPECT_EQ(tool.Status().message, kStartMessage);
}

TEST_F(ArcToolTest, ClicksOnTheStartAndDragsPlaceNoPoint) {
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  // A second click on the start, without a remembered fillet, keeps the end step.
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  EXPECT_EQ(tool.Status().current_step, 1u);
  ToolContext context = Context();
  // The button goes down at (2, 0, 0) and up 2 m away, which makes it a drag. Neither place may
  // become the chord's end, so the step stays at 1.
  ExpectConsumed(tool.OnLeftButtonDown(context, 0, Screen({2, 0, 0})));
  ExpectConsumed(tool.OnLeftButtonUp(context, 0, Screen({2, 2, 0})));
  EXPECT_EQ(tool.Status().current_step, 1u);
  EXPECT_EQ(tool.MeasurementLabel(), "Chord");
}

TEST_F(ArcToolTest, TheChordPreviewTakesTheAxisColour) {
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  ExpectConsumed(Move(tool, P3{2, 0, 0}));
  EXPECT_EQ(tool.MeasurementValue(), Length(2));
  std::optional<drawing::OverlayStyle> style = PreviewStyle();
  ASSERT_TRUE(style.has_value());
  // A chord along the red axis is drawn in red and thicker; the pointer at (2, 1.3, 0) is off the
  // axes and gives the thin dark line.
  EXPECT_EQ(style->color, (drawing::OverlayColor{0.85f, 0.1f, 0.1f, 1}));
  EXPECT_EQ(style->line_width, 3);
  ExpectConsumed(Move(tool, P3{2, 1.3, 0}));
  style = PreviewStyle();
  ASSERT_TRUE(style.has_value());
  EXPECT_EQ(style->color, (drawing::OverlayColor{0.1f, 0.1f, 0.1f, 1}));
  EXPECT_EQ(style->line_width, 1.5f);
}

TEST_F(ArcToolTest, PlusAndMinusStepTheSegmentsWithinBounds) {
  struct Case {
    Key key;
    int presses;
    int32_t expected;
  };
  // Counting from 24: five up give 29, thirty down would give -6 and stop at 2, and four hundred
  // up would give 424 and stop at 360.
  for (const Case& c : {Case{Key::kPlus, 5, 29}, Case{Key::kMinus, 30, 2}, Case{Key::kPlus, 400, 360}}) {
    // A new tool for each case, so that the count starts from 24 again.
    ArcTool arc;
    for (int i = 0; i < c.presses; ++i) ExpectConsumed(Press(arc, c.key));
    EXPECT_EQ(arc.SegmentCount(), c.expected);
    EXPECT_EQ(arc.MeasurementValue(), std::to_string(c.expected));
  }
  // The character event of the key is swallowed instead of typed.
  ToolContext context = Context();
  // This key press already raises the count to 25; the four presses further down bring it to the
  // 29 edges expected at the end.
  ExpectConsumed(tool.OnKeyDown(context, Key::kPlus, false, 0));
  ExpectConsumed(Type(tool, "+"));
  EXPECT_FALSE(tool.IsTyping());
  ASSERT_TRUE(tool.OnKeyUp(context, Key::kPlus, 0).has_value());
  for (int i = 0; i < 4; ++i) ExpectConsumed(Press(tool, Key::kPlus));

  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  ExpectConsumed(Click(tool, P3{2, 0, 0}));
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  EXPECT_EQ(Edges().size(), 29u);
}

TEST_F(ArcToolTest, TypedSegmentCountsApplyWithEnterWithinBounds) {
  EXPECT_EQ(tool.MeasurementLabel(), "Segments");
  EXPECT_EQ(tool.MeasurementValue(), "24");
  // The suffix s marks a segment count. Typing merely validates it; the count changes with Enter.
  ExpectConsumed(Type(tool, "12s"));
  EXPECT_EQ(tool.MeasurementState().state, MeasurementBox::State::kTypedValid);
  EXPECT_EQ(tool.MeasurementState().message, "→ 12 segments");
  ExpectConsumed(Enter());
  EXPECT_EQ(tool.SegmentCount(), 12);
  EXPECT_FALSE(tool.IsTyping());

  // One count below the range and one above it. Enter is consumed but leaves the 12 set before.
  for (const std::string_view count : {"1s", "400s"}) {
    ExpectConsumed(Type(tool, count));
    EXPECT_EQ(tool.MeasurementState().state, MeasurementBox::State::kTypedInvalid);
    EXPECT_EQ(tool.MeasurementState().message, "Segments must be 2 to 360");
    ExpectConsumed(Enter());
    EXPECT_EQ(tool.SegmentCount(), 12) << count;
    EXPECT_EQ(tool.MeasurementValue(), count);
    // Refused text stays in the box, so it is erased character by character; otherwise the next
    // count would be appended to it.
    for (size_t i = 0; i < count.size(); ++i) ExpectConsumed(Press(tool, Key::kBackspace));
  }

  // A count typed in the bulge step applies there too, and the next arc uses it.
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  ExpectConsumed(Click(tool, P3{2, 0, 0}));
  ExpectConsumed(Type(tool, "6s"));
  EXPECT_EQ(tool.MeasurementLabel(), "Segments");
  // A click while a count is typed draws nothing.
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  EXPECT_TRUE(Edges().empty());
  // With a count in the box, Enter applies the count and doesn't draw. The tool stays in the bulge
  // step, and the following click draws with 6 segments.
  ExpectConsumed(Enter());
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  EXPECT_EQ(Edges().size(), 6u);
}

TEST_F(ArcToolTest, APlainNumberBeforeTheBulgeStepBlocksClicks) {
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  // Without the suffix the number is no segment count, and before the bulge step it is no bulge
  // either. The box shows a hint rather than an error, but the text still holds back the click.
  ExpectConsumed(Type(tool, "3"));
  EXPECT_EQ(tool.MeasurementState().state, MeasurementBox::State::kTypedValid);
  EXPECT_EQ(tool.MeasurementState().message, "Add s to set segments");
  ExpectConsumed(Click(tool, P3{2, 0, 0}));
  EXPECT_EQ(tool.Status().current_step, 1u);
  // One Backspace empties the box, after which the same click sets the end.
  ExpectConsumed(Press(tool, Key::kBackspace));
  ExpectConsumed(Click(tool, P3{2, 0, 0}));
  EXPECT_EQ(tool.Status().current_step, 2u);
}

TEST_F(ArcToolTest, ATypedBulgeAndEnterDrawOnThePointersSide) {
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  ExpectConsumed(Click(tool, P3{2, 0, 0}));
  // The pointer gives the side and the typed text gives the height: below the chord by 0.5 m puts
  // the apex at (1, -0.5, 0).
  ExpectConsumed(Move(tool, P3{1, -1, 0}));
  ExpectConsumed(Type(tool, "50cm"));
  const MeasurementBox box = tool.MeasurementState();
  EXPECT_EQ(box.state, MeasurementBox::State::kTypedValid);
  EXPECT_EQ(box.message, "→ " + Length(0.5));
  const ToolResult drawn = Enter();
  ExpectConsumed(drawn);
  EXPECT_TRUE(drawn->changes.has_value());
  EXPECT_EQ(Edges().size(), 24u);
  // The height was typed and not taken from a pixel, so the tight tolerance holds here.
  EXPECT_TRUE(HasVertexAt({1, -0.5, 0}, 1e-6));
  EXPECT_EQ(model->GetUndoName(), "Draw arc");
}

TEST_F(ArcToolTest, TypedBulgesThatGiveNoArcAddNothing) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  // A 1 followed by 300 zeros still fits a double, but its square doesn't. The string must outlive
  // the loop, since the case keeps just a view of it.
  const std::string huge = "1" + std::string(300, '0');
  for (const Case& c : {Case{"0", "Not a positive length"}, Case{huge, "Bulge out of range"}}) {
    // A refused bulge leaves its tool in the bulge step with the text in the box, so each case
    // gets its own tool.
    ArcTool arc;
    ExpectConsumed(Click(arc, P3{0, 0, 0}));
    ExpectConsumed(Click(arc, P3{2, 0, 0}));
    ExpectConsumed(Type(arc, c.text));
    EXPECT_EQ(arc.MeasurementState().state, MeasurementBox::State::kTypedInvalid) << c.text;
    EXPECT_EQ(arc.MeasurementState().message, c.message) << c.text;
    // Neither Enter nor a click may draw while the box holds an invalid bulge, even though the
    // click alone would give a valid half circle.
    ExpectConsumed(Press(arc, Key::kEnter));
    ExpectConsumed(Click(arc, P3{1, 1, 0}));
    EXPECT_TRUE(Edges().empty()) << c.text;
    EXPECT_EQ(arc.Status().current_step, 2u);
  }
}

TEST_F(ArcToolTest, AHeldEnterCommitsOnce) {
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  ExpectConsumed(Click(tool, P3{2, 0, 0}));
  ExpectConsumed(Move(tool, P3{1, 1, 0}));
  ToolContext context = Context();
  // The third argument marks a repeated key event. It is consumed in the bulge step but draws
  // nothing, so a key held since an earlier action can't commit the arc.
  ExpectConsumed(tool.OnKeyDown(context, Key::kEnter, true, 0));
  EXPECT_TRUE(Edges().empty());
  ExpectConsumed(tool.OnKeyDown(context, Key::kEnter, false, 0));
  // The new edges changed the model, so the view's queries are rebuilt before the next context is
  // used.
  ASSERT_TRUE(view.RebuildQueries(*model).has_value());
  ToolContext after = Context();
  // After the commit the key is still held; its repeats find no arc in progress and are passed on.
  EXPECT_FALSE(tool.OnKeyDown(after, Key::kEnter, true, 0)->consumed);
  EXPECT_EQ(model->GetUndoCount(), 1u);
}

TEST_F(ArcToolTest, UndoResetsTheArcInProgress) {
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  ExpectConsumed(Click(tool, P3{2, 0, 0}));
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  // Starts a second arc after the first was drawn, so that the undo happens while an arc is in
  // progress.
  ExpectConsumed(Click(tool, P3{0, 3, 0}));
  ASSERT_TRUE(model->Undo().has_value());
  ASSERT_TRUE(view.RebuildQueries(*model).has_value());
  ToolContext context = Context();
  // The tool gets no direct notice of the undo in this test; it must drop the started arc by the
  // next event, which leaves nothing for Enter to do.
  EXPECT_FALSE(tool.OnKeyDown(context, Key::kEnter, false, 0)->consumed);
  EXPECT_EQ(tool.Status().message, kStartMessage);
}

// A right-angle corner of loose edges at the origin with 3 m legs along red and green, and at (6, 0, 0) either
// another such corner with legs of `second_leg` or, when `square`, a 3 m square face.
class ArcFilletTest : public ArcToolTest {
 protected:
  // `second_leg` has no effect when `square` is true. Both variants keep the corner at the origin,
  // which DrawFirstFillet needs.
  void Build(double second_leg, bool square = false) {
    BuildModel([&](model::ModelBuilder& builder) {
      const model::Entities root = builder.RootEntities();
      const auto vertex = [&](P3 at) { return builder.AddVertex(root, at); };
      // Both edges start at the same vertex `c`; the shared vertex joins them to a corner.
      const auto corner = [&](P3 at, double leg) {
        const model::Vertex c = vertex(at);
        builder.AddEdge(root, c, vertex(at + V3{leg, 0, 0}), std::nullopt, false, false, false);
        builder.AddEdge(root, c, vertex(at + V3{0, leg, 0}), std::nullopt, false, false, false);
      };
      corner({0, 0, 0}, 3);
      if (square) {
        const model::Loop loop = model::test::AddLoopThrough(
            builder, root, {vertex({6, 0, 0}), vertex({9, 0, 0}), vertex({9, 3, 0}), vertex({6, 3, 0})});
        builder.AddFace(root, std::vector{loop}, std::nullopt, false, std::nullopt);
      } else {
        corner({6, 0, 0}, second_leg);
      }
    });
  }

  // Draws the quarter circle of radius 1 rounding the corner at the origin through the arc's own snaps.
  void DrawFirstFillet() {
    // The start lies 1 m from the corner along red. The pointer then goes near (0, 1, 0), the
    // point at the same distance along green, and misses it slightly so that the snap has to do
    // the work.
    ExpectConsumed(Click(tool, P3{1, 0, 0}));
    const ToolResult near_end = Move(tool, P3{0.02, 1.01, 0});
    ExpectConsumed(near_end);
    ASSERT_TRUE(near_end->inference.has_value());
    EXPECT_EQ(near_end->inference->types,
              std::vector<int32_t>{static_cast<int32_t>(viewport::InferenceType::EqualCornerDistance)});
    EXPECT_EQ(view.GetTooltip(), "Equal Corner Distance");
    ExpectConsumed(Click(tool, P3{0.02, 1.01, 0}));
    // About 0.293: the circle of radius 1 about (1, 1, 0) comes closest to the corner at this x
    // and y. There the arc is tangent to both legs.
    const double side = 1 - std::numbers::sqrt2 / 2;
    const ToolResult near_fillet = Move(tool, P3{side + 0.01, side, 0});
    ExpectConsumed(near_fillet);
    EXPECT_EQ(view.GetTooltip(), "Tangent to Both Edges");
    const std::optional<drawing::OverlayStyle> style = PreviewStyle();
    ASSERT_TRUE(style.has_value());
    EXPECT_EQ(style->color, (drawing::OverlayColor{0.65f, 0.15f, 0.65f, 1}));
    ASSERT_TRUE(near_fillet->inference.has_value());
    EXPECT_EQ(near_fillet->inference->types,
              std::vector<int32_t>{static_cast<int32_t>(viewport::InferenceType::TangentToBothEdges)});
    ExpectConsumed(Click(tool, P3{side + 0.01, side, 0}));
    // A failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_TRUE(tool.RememberedFilletRadius().has_value());
    // The start comes from a clicked pixel, so the radius is close to 1 but not exact. Tests
    // therefore compute with the remembered value.
    EXPECT_NEAR(*tool.RememberedFilletRadius(), 1, 2e-2);
  }
};

TEST_F(ArcFilletTest, ADoubleClickRepeatsTheFilletOnAnotherCorner) {
  Build(3);
  DrawFirstFillet();
  EXPECT_EQ(tool.Status().message, "Click the start of the arc, or double-click a corner to round it the same.");
  const double radius = *tool.RememberedFilletRadius();
  EXPECT_EQ(model->GetUndoCount(), 1u);

  // The first click starts an arc at the corner; the second, on the same spot, takes the place of
  // the end click and rounds the corner with the remembered radius.
  ExpectConsumed(Click(tool, P3{6, 0, 0}));
  const ToolResult rounded = Click(tool, P3{6, 0, 0});
  ExpectConsumed(rounded);
  EXPECT_TRUE(rounded->changes.has_value());
  EXPECT_EQ(model->GetUndoCount(), 2u);
  EXPECT_EQ(model->GetUndoName(), "Draw arc");
  // At a right angle the arc touches each leg one radius away from the corner.
  EXPECT_TRUE(HasVertexAt({6 + radius, 0, 0}));
  EXPECT_TRUE(HasVertexAt({6, radius, 0}));
  EXPECT_TRUE(
      HasVertexAt({6 + radius - radius * std::numbers::sqrt2 / 2, radius - radius * std::numbers::sqrt2 / 2, 0}, 1e-6));
  // The arc begun by the first of the two clicks must be gone as well.
  EXPECT_EQ(tool.Status().current_step, 0u);
}

TEST_F(ArcFilletTest, ADoubleClickOnAFaceRoundsItsNearestCorner) {
  Build(0, true);
  DrawFirstFillet();
  const double radius = *tool.RememberedFilletRadius();
  // The point lies about 0.64 m from the corner at (6, 0, 0) and more than 2.5 m from the other
  // three, so the choice is clear.
  ExpectConsumed(Click(tool, P3{6.4, 0.5, 0}));
  const ToolResult rounded = Click(tool, P3{6.4, 0.5, 0});
  ExpectConsumed(rounded);
  EXPECT_TRUE(rounded->changes.has_value());
  EXPECT_EQ(model->GetUndoName(), "Draw arc");
  EXPECT_TRUE(HasVertexAt({6 + radius, 0, 0}));
  EXPECT_TRUE(HasVertexAt({6, radius, 0}));
}

TEST_F(ArcFilletTest, AFilletThatDoesNotFitIsRefusedWithItsRadius) {
  // A radius of about 1 needs about 1 m of each leg, and these legs are 0.5 m long.
  Build(0.5);
  DrawFirstFillet();
  const uint64_t undo_count = model->GetUndoCount();
  ExpectConsumed(Click(tool, P3{6, 0, 0}));
  ExpectConsumed(Click(tool, P3{6, 0, 0}));
  EXPECT_EQ(model->GetUndoCount(), undo_count);
  const ToolStatus status = tool.Status();
  EXPECT_TRUE(status.error);
  EXPECT_EQ(status.message,
            "A fillet with a radius of " + Length(*tool.RememberedFilletRadius()) + " doesn't fit this corner.");
  // The start set by the first click is kept, so the user can go on and draw an ordinary arc from
  // there.
  EXPECT_EQ(status.current_step, 1u);
  // The next pointer move clears the refusal.
  ExpectConsumed(Move(tool, P3{7, 1, 0}));
  EXPECT_FALSE(tool.Status().error);
}

TEST_F(ArcFilletTest, ADoubleClickOnAPointWithoutCornerIsRefused) {
  Build(3);
  DrawFirstFillet();
  // Bare ground away from the edges. The fillet drawn before is needed: without a remembered
  // radius the second click would be ignored and give no error.
  ExpectConsumed(Click(tool, P3{4, 4, 0}));
  ExpectConsumed(Click(tool, P3{4, 4, 0}));
  EXPECT_EQ(tool.Status().message, "Double-click a corner where two edges meet to repeat the fillet.");
  EXPECT_TRUE(tool.Status().error);
}

// An edge along red from the origin to (2, 0, 0), a wall face standing on the plane y = 5, and an edge above the
// ground from (1, 0, 1) along green.
class ArcSnapTest : public ArcToolTest {
 protected:
  // The raised edge starts 1 m above the middle of the red edge, which gives the tilt test a point
  // to snap to off the ground.
  void SetUp() override {
    BuildModel([](model::ModelBuilder& builder) {
      const model::Entities root = builder.RootEntities();
      const auto vertex = [&](P3 p) { return builder.AddVertex(root, p); };
      builder.AddEdge(root, vertex({0, 0, 0}), vertex({2, 0, 0}), std::nullopt, false, false, false);
      builder.AddEdge(root, vertex({1, 0, 1}), vertex({1, 2, 1}), std::nullopt, false, false, false);
      const model::Loop wall = model::test::AddLoopThrough(
          builder, root, {vertex({4, 5, 0}), vertex({7, 5, 0}), vertex({7, 5, 3}), vertex({4, 5, 3})});
      builder.AddFace(root, std::vector{wall}, std::nullopt, false, std::nullopt);
    });
  }

  // The report's single type and position after moving the pointer to `point`.
  std::pair<int32_t, P3> SnapAt(const P3& point) {
    const ToolResult moved = Move(tool, point);
    // An EXPECT, because ASSERT needs a function that returns void. The next line then returns a
    // neutral pair instead of reading an empty result.
    EXPECT_TRUE(moved.has_value() && moved->inference.has_value());
    if (!moved || !moved->inference || moved->inference->types.empty()) return {0, {}};
    return {moved->inference->types.front(), moved->inference->position};
  }
};

TEST_F(ArcSnapTest, AnArcLeavingAnEdgeSnapsTangentToIt) {
  struct Case {
    std::string_view name;
    P3 start;
    P3 end;
    P3 pointer;
    P3 tangent;
    std::string_view tooltip;
  };
  // In the first row the chord of 2 m stands square to the edge, so the tangent arc is the half
  // circle about (2, 1, 0) with its apex at (3, 1, 0). Each pointer is 0.02 m off its apex, so
  // that the snap must move it.
  const Case cases[] = {
      // From the edge's end vertex the arc must continue the edge, so only the far side is offered.
      {"at the vertex", {2, 0, 0}, {2, 2, 0}, {3.02, 1, 0}, {3, 1, 0}, "Tangent at Vertex"},
      // From inside the edge either side is tangent.
      {"on the edge, left", {1, 0, 0}, {1, 2, 0}, {0.02, 1, 0}, {0, 1, 0}, "Tangent to Edge"},
      {"on the edge, right", {1, 0, 0}, {1, 2, 0}, {1.98, 1, 0}, {2, 1, 0}, "Tangent to Edge"},
  };
  for (const Case& c : cases) {
    ExpectConsumed(Click(tool, c.start));
    ExpectConsumed(Click(tool, c.end));
    const auto [type, position] = SnapAt(c.pointer);
    // Both kinds of tangency report the same inference type; the tooltip tells them apart.
    EXPECT_EQ(type, static_cast<int32_t>(viewport::InferenceType::TangentAtVertex)) << c.name;
    EXPECT_LE(cgmath::Distance(position, c.tangent), 1e-2) << c.name;
    EXPECT_EQ(view.GetTooltip(), c.tooltip) << c.name;
    const std::optional<drawing::OverlayStyle> style = PreviewStyle();
    ASSERT_TRUE(style.has_value());
    EXPECT_EQ(style->color, (drawing::OverlayColor{0, 0.65f, 0.85f, 1})) << c.name;
    // Drops the unfinished arc, so that the next case's first click sets a start. Nothing was
    // drawn, so the model is the same for each case.
    Cancel(tool);
  }
  // The inside of the vertex's circle is not tangent to the edge.
  ExpectConsumed(Click(tool, P3{2, 0, 0}));
  ExpectConsumed(Click(tool, P3{2, 2, 0}));
  EXPECT_NE(SnapAt({1.02, 1, 0}).first, static_cast<int32_t>(viewport::InferenceType::TangentAtVertex));
}

TEST_F(ArcSnapTest, AnArcAcrossAFaceLiesInItsPlane) {
  ExpectConsumed(Click(tool, P3{5, 5, 0}));
  ExpectConsumed(Click(tool, P3{7, 5, 1.5}));
  ExpectConsumed(Click(tool, P3{5.5, 5, 1}));
  ASSERT_FALSE(Edges().empty());
  for (const model::Edge& edge : Edges()) {
    // Edges without a curve belong to the scene and may lie off the wall. The undo name checked
    // below shows that an arc was drawn, which this loop alone would not.
    if (edge.GetCurve()) {
      EXPECT_NEAR(edge.GetStart().GetPosition().y, 5, 1e-6);
    }
  }
  EXPECT_EQ(model->GetUndoName(), "Draw arc");
}

TEST_F(ArcSnapTest, AnEndpointOffThePlaneTiltsTheArcThroughIt) {
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  ExpectConsumed(Click(tool, P3{2, 0, 0}));
  ExpectConsumed(Click(tool, P3{1, 0, 1}));
  EXPECT_EQ(model->GetUndoName(), "Draw arc");
  EXPECT_TRUE(HasVertexAt({1, 0, 1}));
  for (const model::Edge& edge : Edges()) {
    if (edge.GetCurve()) {
      // The two ends and the bulge at (1, 0, 1) span the plane y = 0. An arc left on the ground
      // would bulge along green and fail here.
      EXPECT_NEAR(edge.GetStart().GetPosition().y, 0, 1e-6);
    }
  }
}

}  // namespace
}  // namespace tools::test
