// Tests of filling the closed chains of cut segments, and of a fill the run stops.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FarFaceLoop.h"
#include "derived/detail/SectionFill.h"
#include "foundation/geometry/PolygonNormal.h"
#include "foundation/parallel/StopToken.h"
#include "model/StopCheck.h"

namespace model::detail {
namespace {

using P = cgmath::Point3<double>;

// The sides of a square in z = 0 as segments, each given from its start to its end.
std::vector<P> SquareSegments(double low, double high) {
  const std::vector<P> corners = {{low, low, 0}, {high, low, 0}, {high, high, 0}, {low, high, 0}};
  std::vector<P> segments;
  for (size_t i = 0; i < corners.size(); ++i) {
    segments.push_back(corners[i]);
    segments.push_back(corners[(i + 1) % corners.size()]);
  }
  return segments;
}

double Area(const std::vector<P>& triangles) {
  double area = 0;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    area += 0.5 * cgmath::Length(cgmath::Cross(triangles[t + 1] - triangles[t], triangles[t + 2] - triangles[t]));
  }
  return area;
}

std::vector<P> Joined(std::initializer_list<std::vector<P>> parts) {
  std::vector<P> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(SectionFillTest, NestedChainsAlternateBetweenFilledAndHollow) {
  struct Row {
    const char* name;
    std::vector<P> segments;
    double area;
  };
  std::vector<P> reversed_sides = SquareSegments(0, 2);
  std::swap(reversed_sides[2], reversed_sides[3]);  // the second side given from its end to its start
  std::vector<P> open = SquareSegments(0, 2);
  open.resize(6);
  const std::vector<Row> rows = {
      {"one square", SquareSegments(0, 2), 4},
      {"sides given either way round", reversed_sides, 4},
      {"a ring", Joined({SquareSegments(0, 6), SquareSegments(1, 5)}), 36 - 16},
      {"a solid in the ring's cavity", Joined({SquareSegments(0, 6), SquareSegments(1, 5), SquareSegments(2, 4)}),
       36 - 16 + 4},
      {"two squares side by side", Joined({SquareSegments(0, 1), SquareSegments(3, 5)}), 1 + 4},
      {"an open chain", open, 0},
      {"nothing", {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<P> triangles = SectionFillTriangles(row.segments, {0, 0, 1}, {}).value();
    EXPECT_EQ(triangles.size() % 3, 0u);
    EXPECT_NEAR(Area(triangles), row.area, 1e-9);
    for (const P& p : triangles) EXPECT_EQ(p.z, 0.0);
  }
}

TEST(SectionFillTest, EndsJoinAfterRoundingButKeepTheirExactPlace) {
  std::vector<P> segments = SquareSegments(0, 1);
  // The second side starts a hair away from where the first ends; the fill still closes, at the exact points.
  segments[2] = {1 + 2e-8, 0, 0};
  const std::vector<P> triangles = SectionFillTriangles(segments, {0, 0, 1}, {}).value();
  ASSERT_FALSE(triangles.empty());
  bool kept_exact = false;
  for (const P& p : triangles) kept_exact = kept_exact || p == P{1, 0, 0};
  EXPECT_TRUE(kept_exact);

  // Ends a rounding step apart do not join.
  segments[2] = {1 + 2e-7, 0, 0};
  EXPECT_TRUE(SectionFillTriangles(segments, {0, 0, 1}, {}).value().empty());
}

TEST(SectionFillTest, ClipPlanesCutTheFillAndItIsFannedAgain) {
  const std::vector<FillClipPlane> keep_right_half = {{{1, 0, 0}, {1, 0, 0}}};
  EXPECT_NEAR(Area(SectionFillTriangles(SquareSegments(0, 2), {0, 0, 1}, keep_right_half).value()), 2, 1e-12);
  const std::vector<FillClipPlane> keep_corner = {{{1, 0, 0}, {1, 0, 0}}, {{0, 1.5, 0}, {0, 1, 0}}};
  EXPECT_NEAR(Area(SectionFillTriangles(SquareSegments(0, 2), {0, 0, 1}, keep_corner).value()), 0.5, 1e-12);
  const std::vector<FillClipPlane> keep_nothing = {{{5, 0, 0}, {1, 0, 0}}};
  EXPECT_TRUE(SectionFillTriangles(SquareSegments(0, 2), {0, 0, 1}, keep_nothing).value().empty());
}

// A cut whose chain has a side of 1e-9 m, far from the origin and at it, in a tilted plane: its triangles cover it
// and meet side to side wherever it lies.
TEST(SectionFillTest, AFarChainWithANanometreSideIsFilledWhole) {
  for (const double x : {0.0, 1e4, 5e4, 99990.0}) {
    SCOPED_TRACE(x);
    const std::vector<P> loop = testing::FarFaceLoop(x);
    std::vector<P> segments;
    for (size_t k = 0; k < loop.size(); ++k) segments.insert(segments.end(), {loop[k], loop[(k + 1) % loop.size()]});
    const cgmath::Vector3<double> normal = geometry::PolygonNormal(loop).value();
    EXPECT_EQ(testing::CoverFaults(loop, SectionFillTriangles(segments, normal, {}).value()), "");
  }
}

TEST(SectionFillTest, AStoppedRunFailsTheFillInsteadOfLeavingItEmpty) {
  parallel::StopToken token;
  token.Stop(parallel::StopCause::kRequested);
  const parallel::StopScope scope(&token);
  EXPECT_EQ(SectionFillTriangles(SquareSegments(0, 2), {0, 0, 1}, {}), std::unexpected(StoppedError()));
}

}  // namespace
}  // namespace model::detail
