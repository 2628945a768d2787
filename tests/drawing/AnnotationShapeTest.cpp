/*
 * Checks how annotation shapes are built for screen texts, leader texts and linear dimensions, and
 * how label text is measured. Shape tests build from literal values and compare the label box,
 * line segments and arrowhead figures with numbers worked out through one fixed projection.
 * Another test goes through a built model, which brings in the transform, the unit settings and an
 * erased element. Expected label widths come from MeasureLabel instead of constants, so the checks
 * do not depend on the widths of a particular font.
 */
#include <gtest/gtest.h>

#include "drawing/AnnotationShape.h"
#include "drawing/MeasureLabel.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/ModelOperation.h"
#include "model/Text.h"

namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;
using Pixel = cgmath::Point2<float>;

// Looks down -z at the XY plane: a model point (x, y) is at pixel (100 + 10x, 100 - 10y); points with z below
// -1 are behind the eye and do not project.
class FlatView : public drawing::ScreenProjector {
 public:
  std::optional<Pixel> ProjectPoint(const Point& point) const override {
    if (point.z < -1) return std::nullopt;
    return Pixel{static_cast<float>(100 + 10 * point.x), static_cast<float>(100 - 10 * point.y)};
  }
  cgmath::Size<int32_t> GetSize() const override { return {200, 100}; }
};

model::TextStyle StyleOfSize(double size) {
  model::TextStyle style;
  style.size = size;
  return style;
}

TEST(AnnotationShapeTest, ScreenTextBoxStartsAtItsPositionWithPadding) {
  const auto shape = drawing::BuildScreenTextShape("Hello", {0.25f, 0.5f}, StyleOfSize(14));
  const drawing::LabelSize text = drawing::MeasureLabel("Hello", 14, "");
  EXPECT_EQ(shape.label_offset, (Pixel{0, 0}));
  // The padding at font size 14 adds 8 to the width and 2 to the height in total; it scales with
  // the font, so size 28 adds 16 and 4.
  EXPECT_FLOAT_EQ(shape.label_size.x, text.width + 8);
  EXPECT_FLOAT_EQ(shape.label_size.y, text.height + 2);
  const auto rect = drawing::GetLabelScreenRect(shape, FlatView{});
  ASSERT_TRUE(rect.has_value());
  // The position is a fraction of the view size: 0.25 of 200 and 0.5 of 100 both give 50, the top
  // left corner of the padded box.
  EXPECT_EQ(*rect, (drawing::LabelRect{50, 50, shape.label_size.x, shape.label_size.y}));
}

TEST(AnnotationShapeTest, PaddingGrowsWithTheFontSize) {
  const auto shape = drawing::BuildScreenTextShape("Hello", {0, 0}, StyleOfSize(28));
  EXPECT_FLOAT_EQ(shape.label_size.x, drawing::MeasureLabel("Hello", 28, "").width + 16);
  EXPECT_FLOAT_EQ(shape.label_size.y, 28 + 4);
}

TEST(AnnotationShapeTest, LeaderTextCentresOnTheLeaderEnd) {
  const auto with_leader = drawing::BuildLeaderTextShape("A", {1, 1, 0}, {2, 0, 0}, StyleOfSize(14));
  // Points come in pairs, one pair per line. The far end is the anchor plus the leader vector, (1,
  // 1, 0) + (2, 0, 0) = (3, 1, 0), which projects to pixel (130, 90), the centre expected of the
  // label below.
  EXPECT_EQ(with_leader.segments, (std::vector<Point>{{1, 1, 0}, {3, 1, 0}}));
  ASSERT_EQ(with_leader.figures.size(), 1u);
  EXPECT_EQ(with_leader.figures[0].placement.anchor, (Point{1, 1, 0}));
  EXPECT_EQ(with_leader.figures[0].triangles.size(), 30u);
  const auto rect = drawing::GetLabelScreenRect(with_leader, FlatView{});
  ASSERT_TRUE(rect.has_value());
  EXPECT_FLOAT_EQ(rect->x + rect->width / 2, 130);
  EXPECT_FLOAT_EQ(rect->y + rect->height / 2, 90);

  // A zero leader vector leaves no line and no figure, and the label is anchored at the text's own
  // point.
  const auto without_leader = drawing::BuildLeaderTextShape("A", {1, 1, 0}, {0, 0, 0}, StyleOfSize(14));
  EXPECT_TRUE(without_leader.segments.empty());
  EXPECT_TRUE(without_leader.figures.empty());
  EXPECT_EQ(without_leader.label_placement.anchor, (Point{1, 1, 0}));
}

TEST(AnnotationShapeTest, LabelWhoseAnchorDoesNotProjectHasNoRect) {
  // z = -5 lies below the -1 limit of FlatView, so the anchor has no pixel and the rectangle must
  // be absent instead of falling back to some default place.
  const auto shape = drawing::BuildLeaderTextShape("A", {0, 0, -5}, {0, 0, 0}, StyleOfSize(14));
  EXPECT_FALSE(drawing::GetLabelScreenRect(shape, FlatView{}).has_value());
}

TEST(AnnotationShapeTest, DimensionLinesAndArrowheads) {
  struct Case {
    const char* name;
    Point start, end;
    Vector offset;
    size_t segment_points;
    size_t figures;
  };
  // With an offset there are three lines, six points; without one only the line from start to end
  // is left. In the last two cases the line has no usable direction on screen: (0, 0, 0) and (0,
  // 0, 1) both land on pixel (100, 100), and z = -3 does not project. The model line is still
  // kept, but the arrowheads are dropped.
  const Case cases[] = {
      {"offset", {0, 0, 0}, {4, 0, 0}, {0, 1, 0}, 6, 2},
      {"no offset", {0, 0, 0}, {4, 0, 0}, {0, 0, 0}, 2, 2},
      {"ends on one pixel", {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, 2, 0},
      {"end behind the eye", {0, 0, 0}, {0, 0, -3}, {0, 0, 0}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto shape = drawing::BuildDimensionShape(c.start, c.end, c.offset, "4 m", FlatView{});
    EXPECT_EQ(shape.segments.size(), c.segment_points);
    EXPECT_EQ(shape.figures.size(), c.figures);
    EXPECT_FALSE(shape.has_style);
    // The label sits at the middle of the shifted line: the first case gives (0, 1, 0) + (4, 0, 0)
    // * 0.5 = (2, 1, 0).
    EXPECT_EQ(shape.label_placement.anchor, c.start + c.offset + (c.end - c.start) * 0.5);
  }
  // Heads point outward: the start's triangle reaches toward the end.
  const auto shape = drawing::BuildDimensionShape({0, 0, 0}, {4, 0, 0}, {0, 0, 0}, "4 m", FlatView{});
  // Triangle corners are pixel offsets, not screen positions: the start projects to (100, 100),
  // yet its corner is (9, -3). The head at the other end is the same figure turned half round, so
  // both signs flip.
  EXPECT_EQ(shape.figures[0].triangles[1], (Pixel{9, -3}));
  EXPECT_EQ(shape.figures[1].triangles[1], (Pixel{-9, 3}));
}

TEST(AnnotationShapeTest, BuildsFromModelTextsAndDimensionsOnly) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::Text text = builder.AddText(root, "Note", {1, 0, 0}, {0, 1, 0}, std::nullopt, false, StyleOfSize(20));
  const model::LinearDimension dimension = builder.AddLinearDimension(root, {0, 0, 0}, {2, 0, 0}, {0, 0, 0}, "", false);
  const model::Guide guide = builder.AddGuide(root, {0, 0, 0}, {1, 0, 0}, false);
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;

  const auto shift = cgmath::Affine3<double>::Translation({0, 0, 1});
  const auto text_shape = drawing::BuildAnnotationShape(text, shift, model->GetUnitSettings(), FlatView{});
  ASSERT_TRUE(text_shape.has_value());
  EXPECT_EQ(text_shape->label, "Note");
  EXPECT_EQ(text_shape->font_size, 20.0f);
  // Anchor, leader and transform add up: (1, 0, 0) + (0, 1, 0) + (0, 0, 1) = (1, 1, 1).
  EXPECT_EQ(text_shape->label_placement.anchor, (Point{1, 1, 1}));

  const auto dimension_shape = drawing::BuildAnnotationShape(dimension, shift, model->GetUnitSettings(), FlatView{});
  ASSERT_TRUE(dimension_shape.has_value());
  // The label is the distance between the end points, 2 along x, written out with the unit
  // settings passed in.
  EXPECT_EQ(dimension_shape->label, "2.000 m");

  EXPECT_FALSE(drawing::BuildAnnotationShape(guide, shift, model->GetUnitSettings(), FlatView{}).has_value());

  auto operation = model->BeginOperation("Erase");
  ASSERT_TRUE(operation.has_value());
  // The handle taken before the erase is used again afterwards: once the operation is committed,
  // the same text must give no shape.
  const model::DrawingElement erased[] = {text};
  ASSERT_TRUE(model->GetRootEntities().EraseElements(*operation, erased).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  EXPECT_FALSE(drawing::BuildAnnotationShape(text, shift, model->GetUnitSettings(), FlatView{}).has_value());
}

TEST(MeasureLabelTest, WidthFollowsTheTextAndHeightItsLines) {
  const drawing::LabelSize one = drawing::MeasureLabel("Wide text", 14, "");
  const drawing::LabelSize two = drawing::MeasureLabel("Wide text\nWide", 14, "");
  const drawing::LabelSize shorter = drawing::MeasureLabel("Wide", 14, "");
  EXPECT_GT(one.width, shorter.width);
  EXPECT_GT(shorter.width, 0);
  EXPECT_EQ(one.height, 14);
  // The widest line sets the width, so a shorter second line changes only the height.
  EXPECT_EQ(two.width, one.width);
  EXPECT_GE(two.height, 14 + 14);  // a line is at least as tall as the font size
  // Covers two rules at once: the width grows in exact proportion to the font size, and an unknown
  // font name still measures with the same widths as the calls above.
  EXPECT_EQ(drawing::MeasureLabel("Wide text", 28, "no such font").width, 2 * one.width);
  EXPECT_EQ(drawing::MeasureLabel("", 14, "").width, 0);
  // Malformed UTF-8 measures as replacement characters instead of being skipped.
  EXPECT_GT(drawing::MeasureLabel("\xC3", 14, "").width, 0);
}

}  // namespace
