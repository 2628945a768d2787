// Tests of the inference marker: the screen shapes, the marker each kind of record chooses, held points and the
// broken line from the point another one lines up with.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "QueryFixtures.h"
#include "detail/InferenceMarker.h"
#include "detail/InputPointData.h"
#include "viewport/InputPoint.h"
#include "viewport/View.h"

namespace viewport::test {
namespace {

using detail::Inference;
using ScreenPoints = std::vector<cgmath::Point2<float>>;
using Color = drawing::OverlayColor;

// These are compared exactly with what the marker code records, so a change of shade there has to
// be repeated here.
constexpr Color kDark{0.08f, 0.08f, 0.08f, 1.0f};
constexpr Color kLight{0.95f, 0.95f, 0.95f, 1.0f};
constexpr Color kEndpointGreen{0.0f, 0.72f, 0.18f, 1.0f};
constexpr Color kMidpointCyan{0.0f, 0.78f, 0.88f, 1.0f};
constexpr Color kEdgeRed{0.9f, 0.05f, 0.05f, 1.0f};
constexpr Color kFaceBlue{0.1f, 0.35f, 0.95f, 1.0f};
constexpr Color kSectionOrange{1.0f, 0.5f, 0.0f, 1.0f};
constexpr Color kMagenta{0.78f, 0.1f, 0.72f, 1.0f};
// Colour of the broken line for an alignment along the green axis, unlike the darker green of the
// endpoint disc.
constexpr Color kAxisGreen{0.0f, 1.0f, 0.0f, 1.0f};
// Colour of the broken line when the alignment follows no axis.
constexpr Color kNeutralGrey{0.5f, 0.5f, 0.5f, 1.0f};

float Distance(cgmath::Point2<float> a, cgmath::Point2<float> b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

TEST(InferenceMarkerTest, SquaresAndDiamondsHaveTheirCornersAtTheHalfSize) {
  // Two triangles share the diagonal from the first corner to the third. With centre (10, 20) and
  // half size 2 the corners are 8 and 12 across, 18 and 22 down.
  EXPECT_EQ(detail::MarkerSquare({10, 20}, 2, false),
            (ScreenPoints{{8, 18}, {12, 18}, {12, 22}, {8, 18}, {12, 22}, {8, 22}}));
  // The same half size now reaches the tips, so the diamond fits inside the square above.
  EXPECT_EQ(detail::MarkerSquare({10, 20}, 2, true),
            (ScreenPoints{{10, 18}, {12, 20}, {10, 22}, {10, 18}, {10, 22}, {8, 20}}));
}

TEST(InferenceMarkerTest, ADiscFansTwentyFourTrianglesRoundItsRim) {
  const cgmath::Point2<float> centre{50, 40};
  const ScreenPoints disc = detail::MarkerDisc(centre, 6.5f);
  // 24 triangles of three points each: the centre, then two neighbouring rim points.
  ASSERT_EQ(disc.size(), 72u);
  for (size_t i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(disc[3 * i], centre);
    EXPECT_NEAR(Distance(disc[3 * i + 1], centre), 6.5f, 1e-5f);
    // The last triangle has no successor; looking for one would read index 73 of 72 points.
    if (i + 1 < 24) {
      EXPECT_EQ(disc[3 * i + 2], disc[3 * (i + 1) + 1]) << "neighbours share their rim point";
    }
  }
  EXPECT_EQ(disc[1], (cgmath::Point2<float>{56.5f, 40}));
  // A quarter of the way round the rim lies below the centre on the screen; the last point closes the rim.
  EXPECT_NEAR(disc[3 * 6 + 1].x, 50, 1e-5f);
  // Each triangle covers 15 degrees, so number 6 starts at 90. The y coordinate grows downwards,
  // which puts that point at 40 + 6.5.
  EXPECT_NEAR(disc[3 * 6 + 1].y, 46.5f, 1e-5f);
  // Compared with a tolerance, since the sine and cosine of a full turn need not round to exactly
  // the starting point.
  EXPECT_NEAR(Distance(disc[71], disc[1]), 0, 1e-5f);
}

TEST(InferenceMarkerTest, ACrossIsTwoDiagonalBars) {
  const float s = 0.70710677f;
  const float radius = 5;
  const float half_width = 1;
  // Chosen so that the bar's corners, not its centre line, reach the radius: a corner's larger
  // coordinate is (length + half_width) * s. Here the length is 5 / 0.7071 - 1, about 6.07, and
  // (6.07 + 1) * 0.7071 gives 5 again.
  const float length = radius / s - half_width;
  const ScreenPoints cross = detail::MarkerCross({0, 0}, radius, half_width);
  ASSERT_EQ(cross.size(), 12u);
  // Each bar's points in its own frame: along the bar, then across it.
  const cgmath::Point2<float> bar_frame[] = {{-length, -half_width}, {length, -half_width}, {length, half_width},
                                             {-length, -half_width}, {length, half_width},  {-length, half_width}};
  const struct {
    cgmath::Point2<float> along;
    // The two directions of each bar are perpendicular and of unit length, so the dot products
    // below turn a screen point back into the bar's own coordinates.
    cgmath::Point2<float> across;
  } bars[] = {{{s, s}, {-s, s}}, {{s, -s}, {s, s}}};
  for (size_t bar = 0; bar < 2; ++bar) {
    for (size_t k = 0; k < 6; ++k) {
      SCOPED_TRACE(testing::Message() << "bar " << bar << " point " << k);
      const cgmath::Point2<float> p = cross[6 * bar + k];
      EXPECT_NEAR(p.x * bars[bar].along.x + p.y * bars[bar].along.y, bar_frame[k].x, 1e-5f);
      EXPECT_NEAR(p.x * bars[bar].across.x + p.y * bars[bar].across.y, bar_frame[k].y, 1e-5f);
    }
  }
}

// A unit square face at the root for the records' handles, and a view looking down at it.
class InferenceMarkerDrawingTest : public testing::Test {
 protected:
  // root_ is made from model_, so model_ has to stay declared first: members are initialised in
  // the order of declaration, not of this list.
  InferenceMarkerDrawingTest() : model_(BuildSquare()), root_(*model::InstancePath::Root(model_)) {
    view_.GetCamera() = camera::Camera::MakeCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, true, 45);
    view_.SetViewportSize({200, 200}, {200, 200}, 1);
  }

  // Static because it runs while the members are still being initialised.
  static model::Model BuildSquare() {
    model::ModelBuilder builder;
    AddSquareFace(builder, builder.RootEntities(), {0, 0, 0}, 1);
    return BuildModel(builder);
  }

  // The vertex and edge records all start from this one edge, so they agree with each other.
  model::Edge FirstEdge() const { return model_.GetRootEntities().GetEdges().front(); }
  detail::InferredVertex VertexRecord() const { return {FirstEdge().GetStart(), FirstEdge(), root_, {}}; }
  detail::InferredEdge EdgeRecord() const { return {FirstEdge(), *root_.AttachLeaf(FirstEdge()), {}}; }

  // A record of `kind` with a payload of the right type.
  Inference Record(InferenceType kind) const {
    // The payload type has to fit the kind. Kinds that need none here, such as GuidePoint and
    // Parallel, fall through to the default and carry the kind alone.
    switch (kind) {
      case InferenceType::Origin:
        return Inference(kind, detail::InferredFrame{root_, {}});
      case InferenceType::Endpoint:
        return Inference(kind, VertexRecord());
      case InferenceType::Intersection:
      case InferenceType::Midpoint:
      case InferenceType::OnEdge:
        return Inference(kind, EdgeRecord());
      case InferenceType::OnFace: {
        const model::Face face = model_.GetRootEntities().GetFaces().front();
        return Inference(kind, detail::InferredFace{face, *root_.AttachLeaf(face), {}, {0, 0, 1}});
      }
      case InferenceType::OnLine:
      case InferenceType::OnSection:
        return Inference(kind, detail::InferredLine{{0, 0, 0}, {1, 0, 0}});
      case InferenceType::Perpendicular:
        return Inference(kind, detail::InferredPerpendicular{FirstEdge(), root_, {}, std::nullopt});
      case InferenceType::Snap:
        return Inference(kind, detail::InferredSnap{"corner"});
      default:
        return Inference(kind);
    }
  }

  // An empty axis stands for an alignment that follows none of the axes. The source's alternative
  // tells which kind of point it was.
  static Inference FromPoint(const P3& source_position, detail::FromPointSource source,
                             std::optional<InferenceType> axis) {
    return Inference(InferenceType::FromPoint, detail::InferredFromPoint{source_position, std::move(source), axis});
  }

  // Makes a valid point; a test that wants an invalid one clears the flag afterwards. The order of
  // the records is kept, because it decides which marker is drawn.
  static detail::InputPointData Point(const P3& position, std::vector<Inference> inferences, bool held = false) {
    detail::InputPointData data;
    data.valid = true;
    data.held = held;
    data.position = position;
    data.inferences = std::move(inferences);
    return data;
  }

  // Draws the point into a fresh overlay and returns what it recorded.
  const drawing::OverlayCommands& Draw(const detail::InputPointData& point) {
    // Clears what the previous call recorded. The result refers to the view's own commands, so a
    // test must finish with one result before it draws again.
    view_.ResetOverlay();
    InputPoint input;
    input.TakeData(point);
    input.Draw(view_);
    return view_.OverlayCommands();
  }

  // Dereferences the projection, so it is meant for points the view can project. The test with a
  // point behind the eye calls it for the source alone.
  cgmath::Point2<float> Screen(const P3& point) const { return *view_.ProjectPoint(point); }

  // Expects commands[at] and commands[at + 1] to be the filled outline and fill of a table marker.
  static void ExpectMarker(const drawing::OverlayCommands& commands, size_t at, const ScreenPoints& outline,
                           const Color& outline_color, const ScreenPoints& fill, const Color& fill_color) {
    // Both the outline and the fill must exist before they are read. A failure here leaves this
    // helper but not the test that called it.
    ASSERT_GT(commands.size(), at + 1);
    const auto& outer = std::get<drawing::OverlayScreenPath>(commands[at]);
    const auto& inner = std::get<drawing::OverlayScreenPath>(commands[at + 1]);
    EXPECT_EQ(outer.kind, drawing::kPathTriangles);
    EXPECT_EQ(outer.points, outline);
    EXPECT_EQ(outer.color, outline_color);
    EXPECT_EQ(inner.kind, drawing::kPathTriangles);
    EXPECT_EQ(inner.points, fill);
    EXPECT_EQ(inner.color, fill_color);
  }

  static void ExpectEndpointDisc(const drawing::OverlayCommands& commands, size_t at, cgmath::Point2<float> centre) {
    ExpectMarker(commands, at, detail::MarkerDisc(centre, 6.5f), kDark, detail::MarkerDisc(centre, 5), kEndpointGreen);
  }

  model::Model model_;
  model::InstancePath root_;
  View view_;
};

TEST_F(InferenceMarkerDrawingTest, EachSnappingKindHasItsShapeAndColours) {
  const P3 at{0.25, 0.5, 0};
  const cgmath::Point2<float> c = Screen(at);
  struct Case {
    InferenceType kind;
    ScreenPoints outline;
    Color outline_color;
    ScreenPoints fill;
    Color fill_color;
  };
  // Outlines are 1.5 pixels larger than fills all round: 6.5 against 5, and for the cross also 2.5
  // against 1 in half width. Origin is the one kind with a light outline round a dark fill, and a
  // guide point is dark in both.
  const Case cases[] = {
      {InferenceType::Origin, detail::MarkerDisc(c, 6.5f), kLight, detail::MarkerDisc(c, 5), kDark},
      {InferenceType::Endpoint, detail::MarkerDisc(c, 6.5f), kDark, detail::MarkerDisc(c, 5), kEndpointGreen},
      {InferenceType::Intersection, detail::MarkerCross(c, 6.5f, 2.5f), kDark, detail::MarkerCross(c, 5, 1), kEdgeRed},
      {InferenceType::Midpoint, detail::MarkerDisc(c, 6.5f), kDark, detail::MarkerDisc(c, 5), kMidpointCyan},
      {InferenceType::OnEdge, detail::MarkerSquare(c, 6.5f, false), kDark, detail::MarkerSquare(c, 5, false), kEdgeRed},
      {InferenceType::OnFace, detail::MarkerSquare(c, 6.5f, true), kDark, detail::MarkerSquare(c, 5, true), kFaceBlue},
      {InferenceType::GuidePoint, detail::MarkerDisc(c, 6.5f), kDark, detail::MarkerDisc(c, 5), kDark},
      {InferenceType::OnSection, detail::MarkerSquare(c, 6.5f, false), kDark, detail::MarkerSquare(c, 5, false),
       kSectionOrange},
      {InferenceType::Perpendicular, detail::MarkerDisc(c, 6.5f), kDark, detail::MarkerDisc(c, 5), kMagenta},
      {InferenceType::Snap, detail::MarkerSquare(c, 6.5f, true), kDark, detail::MarkerSquare(c, 5, true), kMagenta},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.kind));
    // A record that does not snap comes first and is passed over.
    const auto& commands = Draw(Point(at, {Record(InferenceType::OnLine), Record(k.kind)}));
    // One outline and one fill; the On Line record in front added nothing.
    ASSERT_EQ(commands.size(), 2u);
    ExpectMarker(commands, 0, k.outline, k.outline_color, k.fill, k.fill_color);
  }
}

TEST_F(InferenceMarkerDrawingTest, PointsWithoutASnapToGeometryOrValidityRecordNothing) {
  detail::InputPointData invalid = Point({0, 0, 0}, {Record(InferenceType::Endpoint)});
  invalid.valid = false;
  EXPECT_TRUE(Draw(invalid).empty());
  // Records are present and the point is valid, but neither kind has a marker.
  EXPECT_TRUE(Draw(Point({0, 0, 0}, {Record(InferenceType::OnLine), Record(InferenceType::Parallel)})).empty());
  EXPECT_TRUE(Draw(Point({0, 0, 0}, {})).empty());
}

TEST_F(InferenceMarkerDrawingTest, RecordOrderDecidesAndAHeldPointShowsAnEndpoint) {
  const P3 at{0.5, 0.5, 0};
  // The face comes first in the list and wins, although an Endpoint follows it.
  const auto& face_first = Draw(Point(at, {Record(InferenceType::OnFace), Record(InferenceType::Endpoint)}));
  ASSERT_EQ(face_first.size(), 2u);
  EXPECT_EQ(std::get<drawing::OverlayScreenPath>(face_first[1]).color, kFaceBlue);

  // Being held overrides the records: the first is On Face, yet an endpoint disc is expected, and
  // the alignment that follows is left out.
  const auto& held = Draw(
      Point(at, {Record(InferenceType::OnFace), FromPoint({0, 0, 0}, VertexRecord(), InferenceType::OnRedAxis)}, true));
  ASSERT_EQ(held.size(), 2u) << "no From Point line for a held point";
  ExpectEndpointDisc(held, 0, Screen(at));
}

TEST_F(InferenceMarkerDrawingTest, AnAlignedPointDrawsABrokenLineAndTheSourcesMarkerFirst) {
  const P3 source{0, 0, 0};
  const P3 at{1, 0, 0};
  // The axis given is green although the two points differ along x. The line's colour must
  // therefore come from the record and not from the geometry.
  const auto& commands =
      Draw(Point(at, {FromPoint(source, VertexRecord(), InferenceType::OnGreenAxis), Record(InferenceType::Endpoint)}));
  // One line, then an outline and a fill for the source, then the same pair for the point itself.
  // Later commands are expected on top, so the markers cover the ends of the line.
  ASSERT_EQ(commands.size(), 5u);
  const auto& line = std::get<drawing::OverlayWorldPath>(commands[0]);
  EXPECT_EQ(line.kind, drawing::kPathSegments);
  EXPECT_EQ(line.points, (std::vector<P3>{source, at}));
  EXPECT_EQ(line.style.color, kAxisGreen);
  EXPECT_EQ(line.style.line_width, 1);
  EXPECT_EQ(line.style.line_style, 2);
  ExpectEndpointDisc(commands, 1, Screen(source));
  ExpectEndpointDisc(commands, 3, Screen(at));
  // Otherwise whatever is drawn next in the overlay would come out broken as well.
  EXPECT_EQ(view_.Overlay().GetStyle().line_style, 0) << "the line style is solid again";
}

TEST_F(InferenceMarkerDrawingTest, OnlyTheFirstAlignmentGetsALineAndAloneItShowsAnOpenSquare) {
  const P3 at{0.5, 0, 0};
  const auto& commands =
      Draw(Point(at, {FromPoint({0, 0, 0}, detail::FromPointSource(std::in_place_index<2>, EdgeRecord()), std::nullopt),
                      FromPoint({1, 1, 0}, VertexRecord(), InferenceType::OnBlueAxis)}));
  // One line, two commands for the first source's marker and one for the open square. The second
  // alignment adds nothing.
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(std::get<drawing::OverlayWorldPath>(commands[0]).style.color, kNeutralGrey);
  // The source was a midpoint (alternative 2).
  EXPECT_EQ(std::get<drawing::OverlayScreenPath>(commands[2]).color, kMidpointCyan);
  const auto& square = std::get<drawing::OverlayScreenPath>(commands[3]);
  const cgmath::Point2<float> c = Screen(at);
  EXPECT_EQ(square.kind, drawing::kPathStrip);
  // Five points for four corners: a strip does not close itself, so the first corner is repeated.
  EXPECT_EQ(square.points,
            (ScreenPoints{
                {c.x - 5, c.y - 5}, {c.x + 5, c.y - 5}, {c.x + 5, c.y + 5}, {c.x - 5, c.y + 5}, {c.x - 5, c.y - 5}}));
  EXPECT_EQ(square.color, kDark);
  EXPECT_EQ(square.line_width, 1.5f);
  EXPECT_EQ(view_.Overlay().GetStyle().color, kDark) << "the last colour set stays";
}

TEST_F(InferenceMarkerDrawingTest, APointBehindTheEyeStillShowsItsAlignmentButNoMarkerOfItsOwn) {
  // The eye is at z = 10 looking down, so z = 20 is behind it and has no place on the screen.
  const P3 behind{0, 0, 20};
  const detail::FromPointSource origin(std::in_place_index<0>, detail::InferredFrame{root_, {}});
  const auto& commands =
      Draw(Point(behind, {FromPoint({0, 0, 0}, origin, InferenceType::OnBlueAxis), Record(InferenceType::Endpoint)}));
  // The line is recorded in world coordinates and needs no projected end. The other two commands
  // are the source's marker; the Endpoint record would have added two more.
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<drawing::OverlayWorldPath>(commands[0]));
  const cgmath::Point2<float> c = Screen({0, 0, 0});
  ExpectMarker(commands, 1, detail::MarkerDisc(c, 6.5f), kLight, detail::MarkerDisc(c, 5), kDark);
}

}  // namespace
}  // namespace viewport::test
