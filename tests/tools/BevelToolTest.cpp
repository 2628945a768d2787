// Tests of the fillet, chamfer and bevel tools on a box in the drawing fixture's view: choosing edges, setting the
// value with the pointer or by typing, the keys, the limit that a short neighbouring edge sets, repeating, undoing,
// and the preview's fill.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingToolFixture.h"
#include "FarFaceLoop.h"
#include "MeshShapes.h"
#include "detail/PolygonOverlay.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Vertex.h"
#include "tools/BevelTool.h"
#include "tools/Selection.h"

namespace tools::test {
namespace {

using model::BevelProfile;

// A clock the test moves by hand, so that two clicks make a double click only when the test says so.
struct ManualClock {
  // Advanced by the tests in two sizes: 2'000'000'000 keeps two clicks apart, 100'000'000 lets
  // them count as a double click.
  int64_t now = 1'000'000'000;
  // The returned function keeps a pointer to this clock, so the clock must stay in place and
  // outlive the tool. The fixture's member does, as the tools are local to the tests.
  std::function<int64_t()> Reader() {
    return [this] { return now; };
  }
};

// Holds the clock and the steps the tests share. The box and the tool are made in each test, since
// the depth and the profile differ.
class BevelToolTest : public DrawingToolFixture {
 protected:
  // A closed box of 1 × `depth` × 1 m at the origin.
  void BuildBox(double depth = 1) {
    BuildModel([depth](model::ModelBuilder& builder) {
      model::test::AddMesh(builder, {model::test::BoxCorners(0, 0, 0, 1, depth, 1), model::test::BoxFaces()});
    });
  }
  // Finds the edge by its two ends, in either direction, with exact comparison; this works for box
  // corners given as whole numbers. Without a match it records a failure and returns the first
  // edge, so the model must have at least one.
  model::Edge EdgeAt(const P3& a, const P3& b) const {
    for (const model::Edge& edge : Edges()) {
      const P3 s = edge.GetStart().GetPosition();
      const P3 e = edge.GetEnd().GetPosition();
      if ((s == a && e == b) || (s == b && e == a)) return edge;
    }
    ADD_FAILURE() << "no such edge";
    return Edges().front();
  }
  // The distance from the ray through the point's pixel to the line of the top front edge.
  double RayDistanceToTopFront(const P3& point) {
    const auto ray = view.PickRay(Screen(point));
    EXPECT_TRUE(ray.has_value());
    const V3 along{1, 0, 0};
    // The ray and the edge's line usually don't meet. The cross product of their directions is
    // square to both, and the offset between a point on each, projected on it, is their shortest
    // distance. A ray parallel to the edge would give a zero normal.
    const V3 normal = cgmath::Cross(ray->direction, along);
    return std::abs(cgmath::Dot(ray->origin - P3{0, 0, 1}, normal) / cgmath::Length(normal));
  }
  ToolResult PressAt(BevelTool& tool, const P3& point) { return ButtonDown(tool, Screen(point)); }
  ToolResult ReleaseAt(BevelTool& tool, const P3& point) { return ButtonUp(tool, Screen(point)); }
  // Click and release on the top front edge: the tool starts setting the value.
  void StartOnTopFront(BevelTool& tool) {
    // Press and release at the same point make a click, which leaves the tool setting the value.
    // Moving in between would make a drag that applies on release. A failed ASSERT at the end
    // leaves just this helper.
    ExpectConsumed(Move(tool, kTopFrontMiddle));
    ExpectConsumed(PressAt(tool, kTopFrontMiddle));
    ExpectConsumed(ReleaseAt(tool, kTopFrontMiddle));
    ASSERT_EQ(tool.GetPhase(), BevelTool::Phase::kSetValue);
  }
  bool IsClosed() const { return model::test::IsClosedOriented(*model); }

  static constexpr P3 kTopFrontMiddle{0.5, 0, 1};
  ManualClock clock;
};

TEST_F(BevelToolTest, TheValueFollowsThePointerAndASecondClickAppliesOneFillet) {
  BuildBox();
  BevelTool tool(BevelProfile::kFillet, clock.Reader());
  ExpectConsumed(Move(tool, kTopFrontMiddle));
  EXPECT_EQ(tool.GetPhase(), BevelTool::Phase::kChooseEdges);
  StartOnTopFront(tool);
  ASSERT_EQ(tool.Edges().size(), 1u);
  EXPECT_EQ(tool.Edges().front(), EdgeAt({0, 0, 1}, {1, 0, 1}));

  // Two positions show that the value keeps following the pointer and is not fixed by the first
  // move.
  for (const P3& pointer : {P3{0.5, 0.1, 1}, P3{0.5, 0.25, 1}}) {
    ExpectConsumed(Move(tool, pointer));
    // The expected value comes from the ray through the pointer's pixel and not from the 3D point,
    // as the tool sees just the screen position.
    EXPECT_NEAR(tool.Options().distance, RayDistanceToTopFront(pointer), 1e-9);
    EXPECT_TRUE(tool.Plan()) << tool.Status().message;
  }
  // Without this step the second click would come at the same time as the first and could pass for
  // a double click.
  clock.now += 2'000'000'000;
  ExpectConsumed(PressAt(tool, {0.5, 0.25, 1}));
  const ToolResult applied = ReleaseAt(tool, {0.5, 0.25, 1});
  ExpectConsumed(applied);
  EXPECT_TRUE(applied->changes.has_value());
  EXPECT_EQ(model->GetUndoCount(), 1u);
  EXPECT_EQ(model->GetUndoName(), "Fillet");
  EXPECT_EQ(tool.GetPhase(), BevelTool::Phase::kApplied);
  EXPECT_EQ(tool.Status().message, "Type a value to adjust, or click another edge.");
  // The rounding adds six faces to the box's six; a chamfer in the same place adds one.
  EXPECT_EQ(Faces().size(), 6u + 6u);
  EXPECT_TRUE(IsClosed());
}

TEST_F(BevelToolTest, PressDragAndReleaseAppliesInOneGesture) {
  BuildBox();
  BevelTool tool(BevelProfile::kChamfer, clock.Reader());
  ExpectConsumed(Move(tool, kTopFrontMiddle));
  ExpectConsumed(PressAt(tool, kTopFrontMiddle));
  // The button is still down, so this move sets the value and the release applies it without a
  // second click.
  ExpectConsumed(Move(tool, P3{0.5, 0.2, 1}));
  ExpectConsumed(ReleaseAt(tool, {0.5, 0.2, 1}));
  EXPECT_EQ(model->GetUndoName(), "Chamfer");
  EXPECT_EQ(Faces().size(), 7u);
  EXPECT_TRUE(IsClosed());
}

TEST_F(BevelToolTest, PressingOnNothingIsNotConsumedAndSelectedFacesChooseAllTheirEdges) {
  BuildBox();
  BevelTool tool(BevelProfile::kFillet, clock.Reader());
  // The point is off the box and nothing is selected yet, so there is no edge to choose and the
  // press is left to others.
  const ToolResult missed = PressAt(tool, {3, 3, 0});
  ASSERT_TRUE(missed.has_value());
  EXPECT_FALSE(missed->consumed);
  EXPECT_EQ(tool.GetPhase(), BevelTool::Phase::kChooseEdges);

  for (const model::Face& face : Faces()) {
    const auto normal = face.GetNormal();
    // Picks the top face (normal up) and the front face (normal towards -y), which meet in the top
    // front edge. A face without a normal is skipped.
    if (normal && (normal->z > 0.5 || normal->y < -0.5)) {
      ASSERT_TRUE(edit_context->selection.Add(face).has_value());
    }
  }
  // Wherever the press lands, the two faces' seven edges are chosen, the shared one once.
  ExpectConsumed(PressAt(tool, {3, 3, 0}));
  // Four edges of each face make eight, less the one they share.
  EXPECT_EQ(tool.Edges().size(), 7u);
}

TEST_F(BevelToolTest, TypedValuesApplyAndAmendTheSameHistoryEntry) {
  BuildBox();
  BevelTool tool(BevelProfile::kFillet, clock.Reader());
  StartOnTopFront(tool);
  ExpectConsumed(Type(tool, "20cm"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(model->GetUndoCount(), 1u);
  EXPECT_DOUBLE_EQ(tool.Options().distance, 0.2);
  // Kept for the refused value below: the segment count doesn't change, so the restored bevel must
  // have the same number of faces.
  const size_t faces_after_first = Faces().size();

  // Typing after the apply amends the bevel: the old one is taken back and the new one takes its
  // place, so the undo count stays at 1.
  ExpectConsumed(Type(tool, "10cm"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(model->GetUndoCount(), 1u) << "the new value replaces the bevel";
  EXPECT_DOUBLE_EQ(tool.Options().distance, 0.1);
  EXPECT_EQ(tool.GetPhase(), BevelTool::Phase::kApplied);
  EXPECT_TRUE(IsClosed());

  // A value that does not plan puts the earlier bevel back.
  ExpectConsumed(Type(tool, "3m"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(model->GetUndoCount(), 1u);
  EXPECT_EQ(tool.GetPhase(), BevelTool::Phase::kApplied);
  // The box is 1 m wide, so 3 m can't be planned. The bevel must come back whole, neither lost nor
  // half undone.
  EXPECT_EQ(Faces().size(), faces_after_first);
  EXPECT_TRUE(IsClosed());

  ASSERT_TRUE(model->Undo().has_value());
  ASSERT_TRUE(view.RebuildQueries(*model).has_value());
  // One undo leads straight to the plain box, since the amended values left no entries of their
  // own.
  EXPECT_EQ(Faces().size(), 6u);
  // Undo right after the apply: the next event starts over.
  const ToolResult moved = Move(tool, P3{0.5, 0.3, 1});
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(tool.GetPhase(), BevelTool::Phase::kChooseEdges);
}

TEST_F(BevelToolTest, SegmentSuffixSetsTheFilletSegmentsAndPlusAndMinusStayInRange) {
  BuildBox();
  BevelTool tool(BevelProfile::kFillet, clock.Reader());
  StartOnTopFront(tool);
  ExpectConsumed(Type(tool, "8s"));
  EXPECT_EQ(tool.MeasurementLabel(), "Segments");
  EXPECT_EQ(tool.MeasurementState().state, MeasurementBox::State::kTypedValid);
  EXPECT_EQ(tool.MeasurementState().message, "→ 8 segments");
  EXPECT_FALSE(tool.Status().error) << "a count waits for Enter";
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(tool.Options().segments, 8);
  // Once applied, the count must leave the box; what remains is empty or a value without the
  // suffix.
  EXPECT_TRUE(tool.MeasurementValue().empty() || tool.MeasurementValue().find('s') == std::string::npos);

  ExpectConsumed(Type(tool, "65s"));
  EXPECT_EQ(tool.MeasurementState().message, "Segments must be 1 to 64");
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(tool.Status().message, "Enter 1 to 64 segments, e.g. 8s.");
  EXPECT_EQ(tool.Options().segments, 8);
  // The refused "65s" stays in the box, so three Backspaces clear it before the next count is
  // typed.
  for (int i = 0; i < 3; ++i) ExpectConsumed(Press(tool, Key::kBackspace));

  ExpectConsumed(Type(tool, "64s"));
  ExpectConsumed(Press(tool, Key::kEnter));
  // At the upper end Plus is still consumed but leaves 64 as it is; Minus does the same at 1
  // further down.
  ExpectConsumed(Press(tool, Key::kPlus));
  EXPECT_EQ(tool.Options().segments, 64);
  ExpectConsumed(Type(tool, "1s"));
  ExpectConsumed(Press(tool, Key::kEnter));
  ExpectConsumed(Press(tool, Key::kMinus, true));
  EXPECT_EQ(tool.Options().segments, 1);
  ExpectConsumed(Press(tool, Key::kPlus, true));
  EXPECT_EQ(tool.Options().segments, 2);
}

TEST_F(BevelToolTest, TypedTextReadsByProfile) {
  BuildBox();
  struct Case {
    BevelProfile profile;
    const char* text;
    MeasurementBox::State state;
    std::string message;
  };
  // The same kind of text is read by profile: a count is refused for a chamfer, and a comma is
  // accepted for a bevel. An unfinished "20mm," counts as valid, so that the user gets a hint and
  // not an error while typing. Both 0 and 180 are outside the range of angles.
  const std::vector<Case> cases{
      {BevelProfile::kChamfer, "8s", MeasurementBox::State::kTypedInvalid, "Not a positive length"},
      {BevelProfile::kChamfer, "20mm,", MeasurementBox::State::kTypedInvalid, "Not a positive length"},
      {BevelProfile::kFillet, "20mm", MeasurementBox::State::kTypedValid, "→ 0.020 m"},
      {BevelProfile::kBevel, "20mm, 30", MeasurementBox::State::kTypedValid, "→ 0.020 m at 30°"},
      {BevelProfile::kBevel, "20mm,  30deg ", MeasurementBox::State::kTypedValid, "→ 0.020 m at 30°"},
      {BevelProfile::kBevel, "20mm, 10mm", MeasurementBox::State::kTypedValid, "→ 0.020 m × 0.010 m"},
      {BevelProfile::kBevel, "20mm,", MeasurementBox::State::kTypedValid, "Add an angle or second distance"},
      {BevelProfile::kBevel, "20mm, 0", MeasurementBox::State::kTypedInvalid, "Angle must be 0 to 180"},
      {BevelProfile::kBevel, "20mm, 180", MeasurementBox::State::kTypedInvalid, "Angle must be 0 to 180"},
      {BevelProfile::kBevel, "20mm, -5", MeasurementBox::State::kTypedInvalid, "Angle must be 0 to 180"},
      {BevelProfile::kBevel, "20mm, abc", MeasurementBox::State::kTypedInvalid, "Not an angle or distance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new tool for each row, with an empty box and the row's profile. Nothing is applied, so the
    // rows can share one box.
    BevelTool tool(c.profile, clock.Reader());
    StartOnTopFront(tool);
    ExpectConsumed(Type(tool, c.text));
    const MeasurementBox box = tool.MeasurementState();
    EXPECT_EQ(box.state, c.state);
    EXPECT_EQ(box.message, c.message);
  }
  BevelTool tool(BevelProfile::kBevel, clock.Reader());
  StartOnTopFront(tool);
  ExpectConsumed(Type(tool, "20mm, 30"));
  const auto angled = tool.ParseTyped();
  ASSERT_TRUE(angled.has_value());
  // 30° is π / 6: the parsed angle is in radians although it is typed in degrees.
  EXPECT_NEAR(angled->angle, std::numbers::pi / 6, 1e-15);
  EXPECT_FALSE(angled->second_distance.has_value());
  // Removes "30" and leaves "20mm, ", so the text becomes "20mm, 10mm" and the second part is read
  // as a distance of 0.01 m.
  for (int i = 0; i < 2; ++i) ExpectConsumed(Press(tool, Key::kBackspace));
  ExpectConsumed(Type(tool, "10mm"));
  const auto two_distances = tool.ParseTyped();
  ASSERT_TRUE(two_distances.has_value());
  EXPECT_EQ(two_distances->second_distance, 0.01);
}

TEST_F(BevelToolTest, AltSwapsTheReferenceFaceOfABevel) {
  BuildBox();
  BevelTool tool(BevelProfile::kBevel, clock.Reader());
  StartOnTopFront(tool);
  ASSERT_EQ(tool.ReferenceFaces().size(), 1u);
  // The reference face is the one of the edge's two faces that the first distance or the angle is
  // measured from. Alt changes to the other, and a second Alt must come back to this one.
  const model::Face first = tool.ReferenceFaces().front();
  ExpectConsumed(Press(tool, Key::kAlt));
  ASSERT_EQ(tool.ReferenceFaces().size(), 1u);
  EXPECT_NE(tool.ReferenceFaces().front(), first);
  EXPECT_TRUE(tool.Status().toggles[0].on);
  ExpectConsumed(Press(tool, Key::kAlt));
  EXPECT_EQ(tool.ReferenceFaces().front(), first);
}

TEST_F(BevelToolTest, AShortNeighbouringEdgeLimitsThePointerAndRefusesATypedValue) {
  // The depth of 0.3 m makes the edges along y short. At a right angle a fillet uses as much of
  // them as its radius, so 0.3 m is the limit.
  BuildBox(0.3);
  BevelTool tool(BevelProfile::kFillet, clock.Reader());
  StartOnTopFront(tool);
  // The counter is compared by difference, since starting the tool may have planned already.
  const uint64_t before = tool.PlanCount();
  ExpectConsumed(Move(tool, P3{0.5, 0.3, 1.5}));
  // One failing plan, at most 19 halving, 30 bisecting and one more, then the clamped plan.
  EXPECT_LE(tool.PlanCount() - before, 1u + 19u + 30u + 1u + 1u);
  ASSERT_TRUE(tool.Plan());
  // The tool stays a thousandth below the limit: 0.999 × 0.3 = 0.2997, which the message shows as
  // 0.300 m.
  EXPECT_NEAR(tool.Options().distance, 0.999 * 0.3, 0.3 * 1e-6);
  EXPECT_EQ(tool.Status().message, "Limited to 0.300 m by the short edge in red.");
  EXPECT_TRUE(tool.Status().error);
  EXPECT_EQ(tool.MeasurementState().message, "Limited by the edge in red");
  ASSERT_FALSE(tool.LimitEdges().empty());
  // The edges named as the cause must be the short ones along y, not the edge being rounded.
  for (const model::Edge& edge : tool.LimitEdges()) {
    EXPECT_NEAR(cgmath::Distance(edge.GetStart().GetPosition(), edge.GetEnd().GetPosition()), 0.3, 1e-12);
  }

  // Further out, the cached limit answers without a new search.
  const uint64_t cached = tool.PlanCount();
  ExpectConsumed(Move(tool, P3{0.5, 0.3, 2}));
  // Two plans: the value asked for, which fails, and the clamped one.
  EXPECT_EQ(tool.PlanCount() - cached, 2u);
  EXPECT_TRUE(tool.Plan());

  // The pointer is clamped to the limit, but a typed value is not changed silently: 0.5 m gives no
  // plan, and Enter adds nothing to the history.
  ExpectConsumed(Type(tool, "50cm"));
  EXPECT_FALSE(tool.Plan());
  EXPECT_EQ(tool.Status().message, "Too large: the edge in red allows a radius of at most 0.300 m.");
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(model->GetUndoCount(), 0u);
}

TEST_F(BevelToolTest, AFailureNoSmallerValueCuresGivesTheKernelsMessageAndNoLimit) {
  BuildModel([](model::ModelBuilder& builder) {
    // A single square face, so each edge borders one face instead of two and no value can work.
    model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(0, 0, 1)});
  });
  BevelTool tool(BevelProfile::kChamfer, clock.Reader());
  ExpectConsumed(Move(tool, P3{0.5, 0, 0}));
  ExpectConsumed(PressAt(tool, {0.5, 0, 0}));
  ExpectConsumed(ReleaseAt(tool, {0.5, 0, 0}));
  ExpectConsumed(Move(tool, P3{0.5, 0.3, 0}));
  EXPECT_FALSE(tool.Plan());
  // No edge may be marked red here, because a smaller value would not help.
  EXPECT_TRUE(tool.LimitEdges().empty());
  EXPECT_EQ(tool.Status().message, "Bevel needs edges that join exactly two faces.");
}

TEST_F(BevelToolTest, ADoubleClickOnAFurtherEdgeRepeatsTheLastValue) {
  BuildBox();
  BevelTool tool(BevelProfile::kFillet, clock.Reader());
  StartOnTopFront(tool);
  ExpectConsumed(Type(tool, "15cm"));
  ExpectConsumed(Press(tool, Key::kEnter));
  ASSERT_EQ(model->GetUndoCount(), 1u);

  // The middle of the upright edge from (1, 1, 0) to (1, 1, 1), which the first fillet doesn't
  // touch.
  const P3 right_vertical{1, 1, 0.5};
  // Keeps the coming click apart from the earlier ones, so that it counts as the first of the
  // pair.
  clock.now += 2'000'000'000;
  ExpectConsumed(Move(tool, right_vertical));
  ExpectConsumed(PressAt(tool, right_vertical));
  ExpectConsumed(ReleaseAt(tool, right_vertical));
  // A short step, so that this click and the one before make a double click, which applies the
  // last value of 0.15 m to the new edge.
  clock.now += 100'000'000;
  ExpectConsumed(PressAt(tool, right_vertical));
  ExpectConsumed(ReleaseAt(tool, right_vertical));
  EXPECT_EQ(model->GetUndoCount(), 2u);
  EXPECT_DOUBLE_EQ(tool.Options().distance, 0.15);
  EXPECT_TRUE(IsClosed());
}

double TriangleArea(const P3& a, const P3& b, const P3& c) {
  // Half the length of the cross product. It has no sign, so triangles of opposite winding add up
  // instead of cancelling out.
  return cgmath::Length(cgmath::Cross(b - a, c - a)) / 2;
}

TEST(BevelPreviewFillTest, AConcavePolygonIsFilledExactlyOverItsArea) {
  // An L of area 3, whose fan from the first corner would paint outside it.
  const std::vector<std::vector<P3>> rings{{{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}}};
  std::vector<P3> triangles;
  ASSERT_TRUE(detail::AppendPolygonTriangles(rings, triangles));
  ASSERT_EQ(triangles.size() % 3, 0u);
  double area = 0;
  for (size_t i = 0; i < triangles.size(); i += 3) {
    area += TriangleArea(triangles[i], triangles[i + 1], triangles[i + 2]);
    // The total area alone would miss a triangle in the notch that makes up for a gap elsewhere,
    // so each triangle's centre is checked too. The polygon lies in z = 0, hence the fixed 0.
    const P3 centre{(triangles[i].x + triangles[i + 1].x + triangles[i + 2].x) / 3,
                    (triangles[i].y + triangles[i + 1].y + triangles[i + 2].y) / 3, 0};
    EXPECT_FALSE(centre.x < 1 && centre.y > 1) << "a triangle lies in the L's notch";
  }
  // The square of 2 × 2 less the notch of 1 × 1.
  EXPECT_NEAR(area, 3, 1e-12);
}

// A face with a side of 1e-9 m is filled whole far from the origin as at it.
TEST(BevelPreviewFillTest, AFarPolygonWithANanometreSideIsFilledWhole) {
  // Doubles near 99990 are about 1.5e-11 apart, so a side of 1e-9 m spans fewer than 70 steps
  // there, and rounding counts far more than at 0.
  for (const double x : {0.0, 1e4, 5e4, 99990.0}) {
    SCOPED_TRACE(x);
    const std::vector<std::vector<P3>> rings{model::testing::FarFaceLoop(x)};
    std::vector<P3> triangles;
    ASSERT_TRUE(detail::AppendPolygonTriangles(rings, triangles));
    EXPECT_EQ(model::testing::CoverFaults(rings.front(), triangles), "");
  }
}

TEST_F(BevelToolTest, ThePreviewFillCoversThePlannedSurfaces) {
  BuildBox();
  BevelTool tool(BevelProfile::kFillet, clock.Reader());
  StartOnTopFront(tool);
  ExpectConsumed(Move(tool, P3{0.5, 0.2, 1}));
  ASSERT_TRUE(tool.Plan());
  double planned = 0;
  for (const auto& polygon : model::GetBevelPreview(*tool.Plan())) {
    const auto& loop = polygon.front();
    // Sums a fan from the loop's first corner, which gives the right area for convex loops. A loop
    // with fewer than three points adds nothing.
    for (size_t i = 1; i + 1 < loop.size(); ++i) planned += TriangleArea(loop[0], loop[i], loop[i + 1]);
  }
  // Clears what was drawn before, so that the sum holds the fill of a single draw.
  view.ResetOverlay();
  ToolContext context = Context();
  tool.Draw(context);
  double filled = 0;
  for (const drawing::OverlayCommand& command : view.OverlayCommands()) {
    const auto* path = std::get_if<drawing::OverlayWorldPath>(&command);
    // The preview may also hold other commands and paths that are not triangles; they have no area
    // to count.
    if (path == nullptr || path->kind != drawing::kPathTriangles) continue;
    for (size_t i = 0; i + 2 < path->points.size(); i += 3) {
      filled += TriangleArea(path->points[i], path->points[i + 1], path->points[i + 2]);
    }
  }
  // Rules out that two empty sums agree and let the comparison pass.
  EXPECT_GT(planned, 0);
  EXPECT_NEAR(filled, planned, 1e-9);
}

}  // namespace
}  // namespace tools::test
