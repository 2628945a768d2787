/*
 * Checks the filled triangles that draw a label's glyphs: they stay within the box that
 * MeasureLabel reports, leave enclosed blanks open, and repeat on a second line at a lower
 * position. The tests treat the result as a flat point list, three points to a triangle, and
 * examine it through a coverage test and a bounding box.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "drawing/LabelTriangles.h"
#include "drawing/MeasureLabel.h"

namespace {

using Pixel = cgmath::Point2<float>;

// The sign tells on which side of the line from a to b the point p lies; zero means on the line.
float Cross(const Pixel& a, const Pixel& b, const Pixel& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// A point is inside when all three signs agree. Either sign is accepted, so the winding does not
// matter, and a point on an edge counts as covered.
bool Covers(std::span<const Pixel> triangles, const Pixel& p) {
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const float d0 = Cross(triangles[i], triangles[i + 1], p);
    const float d1 = Cross(triangles[i + 1], triangles[i + 2], p);
    const float d2 = Cross(triangles[i + 2], triangles[i], p);
    if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) return true;
  }
  return false;
}

// Starts inside out, so the first point replaces both corners; with no points it stays inverted.
struct PixelBox {
  Pixel min{1e9f, 1e9f};
  Pixel max{-1e9f, -1e9f};
};

PixelBox BoxOf(std::span<const Pixel> points) {
  PixelBox box;
  for (const Pixel& p : points) {
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
  }
  return box;
}

TEST(LabelTrianglesTest, GlyphsFillTheMeasuredBoxAndLeaveBlanksOut) {
  for (const char* label : {"Hello", "gyp", "Wide text\nWide"}) {
    SCOPED_TRACE(label);
    const std::vector<Pixel> triangles = drawing::LabelTriangles(label, 20, "");
    ASSERT_FALSE(triangles.empty());
    EXPECT_EQ(triangles.size() % 3, 0u);
    const drawing::LabelSize size = drawing::MeasureLabel(label, 20, "");
    const PixelBox box = BoxOf(triangles);
    EXPECT_GE(box.min.x, -1);
    EXPECT_GE(box.min.y, 0);
    EXPECT_LE(box.max.x, size.width + 1);
    EXPECT_LE(box.max.y, size.height);
  }
  EXPECT_TRUE(drawing::LabelTriangles("", 20, "").empty());
  EXPECT_TRUE(drawing::LabelTriangles("  \n ", 20, "").empty());
}

// The counter of an O stays open while its ring is filled: holes go with the outline around them.
TEST(LabelTrianglesTest, HolesStayUnfilled) {
  const std::vector<Pixel> triangles = drawing::LabelTriangles("O", 100, "");
  const PixelBox box = BoxOf(triangles);
  const Pixel centre{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2};
  EXPECT_FALSE(Covers(triangles, centre));
  EXPECT_TRUE(Covers(triangles, {box.min.x + 3, centre.y}));
  EXPECT_TRUE(Covers(triangles, {centre.x, box.max.y - 3}));
}

TEST(LabelTrianglesTest, LaterLinesRepeatOneLineHeightLower) {
  const std::vector<Pixel> one = drawing::LabelTriangles("A", 20, "");
  const std::vector<Pixel> two = drawing::LabelTriangles("A\nA", 20, "");
  ASSERT_EQ(two.size(), 2 * one.size());
  // A single line is as tall as the font size, so taking 20 off the two-line height leaves the
  // step between lines.
  const float line_height = drawing::MeasureLabel("A\nA", 20, "").height - 20;
  for (size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(two[i], one[i]);
    EXPECT_NEAR(two[one.size() + i].x, one[i].x, 1e-4);
    EXPECT_NEAR(two[one.size() + i].y, one[i].y + line_height, 1e-4);
  }
}

}  // namespace
