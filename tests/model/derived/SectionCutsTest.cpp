// Tests of the section cuts of whole models: cut lines, their clipping, and fills of closed solids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "SolidShapes.h"
#include "model/ModelBuilder.h"
#include "model/SectionCut.h"

namespace model {
namespace {

using A = cgmath::Affine3<double>;
using P = cgmath::Point3<double>;
using V = cgmath::Vector3<double>;
using Segment = std::pair<P, P>;

// Orders points by x, then y, then z. The comparison is exact, so points that may carry rounding
// noise have to be rounded first.
bool PointLess(const P& a, const P& b) {
  return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
}

// The segments of a cut as a sorted list of end pairs, each pair in order, so that lists compare whatever the
// order and direction in which the cut produced them. Coordinates are rounded to 1e-9 to hide rounding noise.
std::vector<Segment> SegmentsOf(const std::vector<P>& points) {
  auto round = [](const P& p) {
    // For example 1.4999999999996 becomes 1.5. Adding 0.0 turns a negative zero into a plain one.
    auto r = [](double v) { return std::round(v * 1e9) / 1e9 + 0.0; };
    return P{r(p.x), r(p.y), r(p.z)};
  };
  std::vector<Segment> segments;
  // Points 0 and 1 form the first segment, 2 and 3 the second. Testing i + 1 against the size also
  // copes with an empty list, where size() - 1 would wrap around.
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    P a = round(points[i]);
    P b = round(points[i + 1]);
    // The ends are put in order only after rounding; otherwise a difference such as 1e-17 in x
    // could decide which end comes first.
    if (PointLess(b, a)) std::swap(a, b);
    segments.emplace_back(a, b);
  }
  // Equal segments are not merged, so a segment that the cut produced twice makes the comparison
  // fail.
  std::ranges::sort(segments, [](const Segment& s, const Segment& t) {
    return PointLess(s.first, t.first) || (s.first == t.first && PointLess(s.second, t.second));
  });
  return segments;
}

std::vector<Segment> Sorted(std::vector<Segment> segments) {
  for (Segment& s : segments) {
    if (PointLess(s.second, s.first)) std::swap(s.first, s.second);
  }
  // The expected pairs are flattened to a point list and sent through SegmentsOf, so that both
  // sides of a comparison get the same rounding and order.
  return SegmentsOf([&] {
    std::vector<P> points;
    for (const Segment& s : segments) points.insert(points.end(), {s.first, s.second});
    return points;
  }());
}

// The square outline in the plane z = h of the box [x0, x1] x [y0, y1].
std::vector<Segment> SquareAt(double x0, double y0, double x1, double y1, double h) {
  return {
      {{x0, y0, h}, {x1, y0, h}}, {{x1, y0, h}, {x1, y1, h}}, {{x0, y1, h}, {x1, y1, h}}, {{x0, y0, h}, {x0, y1, h}}};
}

// Adds up half the length of each triangle's cross product. The lengths carry no sign, so
// overlapping triangles raise the sum instead of cancelling, and an overlap in the fill shows as
// too large an area.
double FillArea(const std::vector<P>& triangles) {
  double area = 0;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    area += 0.5 * cgmath::Length(cgmath::Cross(triangles[t + 1] - triangles[t], triangles[t + 2] - triangles[t]));
  }
  return area;
}

// Runs the callback on a fresh builder before building. Tests that need a handle later assign it
// to a captured variable inside the callback.
Model BuildOrFail(const std::function<void(ModelBuilder&, const Entities&)>& make) {
  ModelBuilder builder;
  make(builder, builder.RootEntities());
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  return std::move(*model);
}

// A failed computation is reported here and then yields an empty list, so tests check the number
// of cuts before they read the first one.
std::vector<SectionCut> CutsOf(const Model& model, bool with_fills) {
  auto cuts = ComputeSectionCuts(model, with_fills);
  EXPECT_TRUE(cuts.has_value());
  return cuts ? std::move(*cuts) : std::vector<SectionCut>{};
}

// The two flags at the end make the plane active and not hidden.
SectionPlane AddPlane(ModelBuilder& builder, const Entities& context, const P& point, const V& normal) {
  return builder.AddSectionPlane(context, point, normal, "plane", "A", true, false);
}

TEST(SectionCutsTest, ABoxCutThroughItsMiddleGivesItsSquareOutlineAndFill) {
  // Filled in by the callback while the model is built, hence optional: there is no plane to hold
  // before that.
  std::optional<SectionPlane> plane;
  const Model model = BuildOrFail([&](ModelBuilder& b, const Entities& root) {
    test::SolidShapes(b, root).AddBox({0, 0, 0}, {2, 1, 3});
    plane = AddPlane(b, root, {0, 0, 1.5}, {0, 0, 1});
  });
  // Asking for fills must not change the cut lines, so the line checks run in both rounds.
  for (const bool with_fills : {false, true}) {
    SCOPED_TRACE(with_fills ? "with fills" : "without fills");
    const std::vector<SectionCut> cuts = CutsOf(model, with_fills);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].plane, *plane);
    // The path lists the containers that lead to the plane; a plane placed directly in the root
    // has none.
    EXPECT_TRUE(cuts[0].path.empty());
    EXPECT_EQ(cuts[0].point, (P{0, 0, 1.5}));
    EXPECT_EQ(cuts[0].normal, (V{0, 0, 1}));
    // Four sides with two ends each; segments do not share their end points.
    EXPECT_EQ(cuts[0].segments.size(), 8u);
    EXPECT_EQ(SegmentsOf(cuts[0].segments), Sorted(SquareAt(0, 0, 2, 1, 1.5)));
    if (!with_fills) {
      EXPECT_TRUE(cuts[0].fill_triangles.empty());
      continue;
    }
    // A four-cornered outline is covered by two triangles, which makes 6 points, and their area is
    // 2 * 1 = 2.
    EXPECT_EQ(cuts[0].fill_triangles.size(), 6u);
    EXPECT_NEAR(FillArea(cuts[0].fill_triangles), 2.0, 1e-12);
    // Compared without a tolerance: the fill's corners must lie exactly on the plane.
    for (const P& corner : cuts[0].fill_triangles) EXPECT_EQ(corner.z, 1.5);
  }
}

TEST(SectionCutsTest, ATiltedPlaneCutsABoxAlongItsSlantedOutline) {
  const Model model = BuildOrFail([](ModelBuilder& b, const Entities& root) {
    test::SolidShapes(b, root).AddBox({0, 0, 0}, {1, 1, 1});
    // With this r the normal (0, -r, r) has length 1, as 0.5 + 0.5 = 1.
    const double r = std::sqrt(0.5);
    AddPlane(b, root, {0.5, 0.5, 0.5}, {0, -r, r});  // keeps z >= y
  });
  const std::vector<SectionCut> cuts = CutsOf(model, true);
  ASSERT_EQ(cuts.size(), 1u);
  // The diagonal plane z = y holds the bottom front edge and the top back edge. The faces behind them on the
  // removed side (bottom and back) cross it along those edges, the left and right faces along their diagonals;
  // the front and top faces lie on the kept side and add nothing.
  EXPECT_EQ(SegmentsOf(cuts[0].segments),
            Sorted({{{0, 0, 0}, {1, 0, 0}}, {{0, 1, 1}, {1, 1, 1}}, {{0, 0, 0}, {0, 1, 1}}, {{1, 0, 0}, {1, 1, 1}}}));
  // The cut is a rectangle 1 wide along x and as long as the diagonal of a unit square, the root
  // of 2.
  EXPECT_NEAR(FillArea(cuts[0].fill_triangles), std::sqrt(2.0), 1e-12);
}

TEST(SectionCutsTest, OnlyVisibleFacesCrossingThePlaneAddSegments) {
  struct Row {
    const char* name;
    std::function<void(test::SolidShapes&)> shapes;
    std::vector<Segment> expected;
  };
  // A wall standing across the plane z = 0 beside every row's shape, so that the context's box straddles it.
  const std::vector<Segment> wall = {{{10, 0, 0}, {11, 0, 0}}};
  const std::vector<Row> rows = {
      {"a face lying in the plane",
       [](test::SolidShapes& s) {
         // All corners have z = 0, so no side passes from one side of the plane to the other and
         // the face's outline must not show up as cut lines.
         s.AddFace({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}});
       },
       wall},
      {"a face touching the plane at a corner from the kept side",
       [](test::SolidShapes& s) {
         // Only the corner at the origin is on the plane. A contact in a single point must not
         // leave a segment of zero length.
         s.AddFace({{{0, 0, 0}, {1, 0, 1}, {0, 1, 1}}});
       },
       wall},
      {"a face touching the plane at a corner from the removed side",
       [](test::SolidShapes& s) {
         s.AddFace({{{0, 0, 0}, {1, 0, -1}, {0, 1, -1}}});
       },
       wall},
      {"a face with a hole",
       [](test::SolidShapes& s) {
         // The face stands in y = 0 from x 0 to 4 and its hole reaches from x 1 to 3. At z = 0 the
         // hole splits the line into 0 to 1 and 3 to 4.
         s.AddFace({{{0, 0, -2}, {4, 0, -2}, {4, 0, 2}, {0, 0, 2}}, {{1, 0, -1}, {1, 0, 1}, {3, 0, 1}, {3, 0, -1}}});
       },
       {{{10, 0, 0}, {11, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{3, 0, 0}, {4, 0, 0}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Model model = BuildOrFail([&](ModelBuilder& b, const Entities& root) {
      test::SolidShapes shapes(b, root);
      // This wall gives the line from x 10 to 11 in every row. Without it, a shape that touches
      // the plane only from the kept side would yield no cut at all, and there would be no first
      // cut to examine.
      shapes.AddFace({{{10, 0, -1}, {11, 0, -1}, {11, 0, 1}, {10, 0, 1}}});
      row.shapes(shapes);
      AddPlane(b, root, {0, 0, 0}, {0, 0, 1});
    });
    const std::vector<SectionCut> cuts = CutsOf(model, true);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(SegmentsOf(cuts[0].segments), Sorted(row.expected));
    // Fills were asked for, but loose faces enclose no volume.
    EXPECT_TRUE(cuts[0].fill_triangles.empty());
  }
}

TEST(SectionCutsTest, FillsNeedAClosedSolidWhoseCutChainCloses) {
  struct Row {
    const char* name;
    std::function<void(test::SolidShapes&)> shapes;
    // Counted in segments; the cut stores two points for each, hence the doubling in the check
    // below.
    size_t segment_count;
    double fill_area;
  };
  const std::vector<Row> rows = {
      {"closed box",
       [](test::SolidShapes& s) {
         s.AddBox({0, 0, 0}, {1, 1, 1});
       },
       4, 1},
      {"box without its top",
       [](test::SolidShapes& s) {
         // The third argument leaves out one face, here the top. The plane at z = 0.5 still meets
         // all four sides and their lines close, so the missing fill comes from the solid being
         // open, not from the chain.
         s.AddBox({0, 0, 0}, {1, 1, 1}, 1);
       },
       4, 0},
      {"box with a hidden side: not cut, still closing the solid, leaving the chain open",
       [](test::SolidShapes& s) {
         // Face 4, the side at x = 0, is left out here and added again as a hidden face by the
         // next call. The solid is closed again, but only three sides give lines.
         s.AddBox({0, 0, 0}, {1, 1, 1}, 4);
         s.AddFace({{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}}, true);
       },
       3, 0},
      {"a closed ring: the fill covers the ring only",
       [](test::SolidShapes& s) {
         // A 3 by 3 square frame around a 1 by 1 hole, 1 high.
         s.AddFace({{{0, 0, 0}, {0, 3, 0}, {3, 3, 0}, {3, 0, 0}}, {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}}});
         // Bottom and top wind opposite ways, and each hole winds against its outline, so that
         // both normals point out of the solid.
         s.AddFace({{{0, 0, 1}, {3, 0, 1}, {3, 3, 1}, {0, 3, 1}}, {{1, 1, 1}, {1, 2, 1}, {2, 2, 1}, {2, 1, 1}}});
         const std::vector<std::vector<P>> outer_walls = {{{0, 0, 0}, {3, 0, 0}, {3, 0, 1}, {0, 0, 1}},
                                                          {{0, 3, 0}, {0, 3, 1}, {3, 3, 1}, {3, 3, 0}},
                                                          {{0, 0, 0}, {0, 0, 1}, {0, 3, 1}, {0, 3, 0}},
                                                          {{3, 0, 0}, {3, 3, 0}, {3, 3, 1}, {3, 0, 1}}};
         // These walls face into the hole, which is outside the solid. With the outer walls they
         // give 4 + 4 = 8 segments, and the filled area is 9 - 1 = 8.
         const std::vector<std::vector<P>> inner_walls = {{{1, 1, 0}, {1, 1, 1}, {2, 1, 1}, {2, 1, 0}},
                                                          {{1, 2, 0}, {2, 2, 0}, {2, 2, 1}, {1, 2, 1}},
                                                          {{1, 1, 0}, {1, 2, 0}, {1, 2, 1}, {1, 1, 1}},
                                                          {{2, 1, 0}, {2, 1, 1}, {2, 2, 1}, {2, 2, 0}}};
         for (const auto& wall : outer_walls) s.AddFace({wall});
         for (const auto& wall : inner_walls) s.AddFace({wall});
       },
       8, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Model model = BuildOrFail([&](ModelBuilder& b, const Entities& root) {
      test::SolidShapes shapes(b, root);
      row.shapes(shapes);
      AddPlane(b, root, {0, 0, 0.5}, {0, 0, 1});
    });
    const std::vector<SectionCut> cuts = CutsOf(model, true);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].segments.size(), 2 * row.segment_count);
    EXPECT_NEAR(FillArea(cuts[0].fill_triangles), row.fill_area, 1e-12);
  }
}

TEST(SectionCutsTest, HiddenContainersAndBoxesOnOneSideAddNothing) {
  struct Row {
    const char* name;
    bool hidden;
    bool layer_visible;
    P plane_point;
    // Whether a cut exists and whether it has lines are separate matters: a plane passing through
    // a hidden group's box still yields a cut, only one without segments.
    size_t cut_count;
    size_t segment_count;
  };
  // In the last row the box spans z from 0 to 1 and the plane lies at z = 0. Nothing is on the
  // removed side, so touching alone yields no cut.
  const std::vector<Row> rows = {
      {"visible group", false, true, {0, 0, 0.5}, 1, 4},
      {"hidden group", true, true, {0, 0, 0.5}, 1, 0},
      {"group on a hidden layer", false, false, {0, 0, 0.5}, 1, 0},
      {"plane above the box", false, true, {0, 0, 5}, 0, 0},
      {"plane touching the box from the kept side", false, true, {0, 0, 0}, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Model model = BuildOrFail([&](ModelBuilder& b, const Entities& root) {
      const ComponentDefinition definition = b.AddComponentDefinition("box");
      test::SolidShapes(b, definition.GetEntities()).AddBox({0, 0, 0}, {1, 1, 1});
      const Group group = b.AddGroup(root, "g", definition, {}, std::nullopt, row.hidden);
      const Layer layer = b.AddLayer("l", {1, 1, 1, 1}, row.layer_visible);
      EXPECT_TRUE(b.SetElementLayer(group, layer).has_value());
      AddPlane(b, root, row.plane_point, {0, 0, 1});
    });
    const std::vector<SectionCut> cuts = CutsOf(model, false);
    ASSERT_EQ(cuts.size(), row.cut_count);
    // Rows that expect no cut have passed the size check with an empty list, so the first cut may
    // be read only when there is one.
    if (!cuts.empty()) {
      EXPECT_EQ(cuts[0].segments.size(), 2 * row.segment_count);
    }
  }
}

TEST(SectionCutsTest, ARootPlaneGathersEveryPlacementWhileADefinitionPlaneCutsOncePerPath) {
  std::optional<ComponentInstance> first;
  std::optional<ComponentInstance> second;
  const Model model = BuildOrFail([&](ModelBuilder& b, const Entities& root) {
    const ComponentDefinition definition = b.AddComponentDefinition("box");
    test::SolidShapes(b, definition.GetEntities()).AddBox({0, 0, 0}, {1, 1, 1});
    // This plane keeps x >= 0.5 in the definition, which becomes x >= 0.5 in the first placement
    // and x >= 5.5 in the second.
    AddPlane(b, definition.GetEntities(), {0.5, 0, 0}, {1, 0, 0});
    first = b.AddComponentInstance(root, "first", definition, {}, std::nullopt, false);
    second = b.AddComponentInstance(root, "second", definition, A::Translation({5, 0, 0}), std::nullopt, false);
    AddPlane(b, root, {0, 0, 0.25}, {0, 0, 1});
  });
  const std::vector<SectionCut> cuts = CutsOf(model, true);
  // One cut for the root's plane and one for each of the two instances that place the definition's
  // plane.
  ASSERT_EQ(cuts.size(), 3u);

  // The root plane, met first at the root context, gathers both placements, each clipped by its own x >= 0.5.
  EXPECT_TRUE(cuts[0].path.empty());
  std::vector<Segment> root_lines;
  // Three sides per box, not four: the definition's plane shortens the outline at dx + 0.5 but
  // adds no line of its own there.
  for (const double dx : {0.0, 5.0}) {
    root_lines.insert(root_lines.end(), {{{dx + 0.5, 0, 0.25}, {dx + 1, 0, 0.25}},
                                         {{dx + 1, 0, 0.25}, {dx + 1, 1, 0.25}},
                                         {{dx + 0.5, 1, 0.25}, {dx + 1, 1, 0.25}}});
  }
  EXPECT_EQ(SegmentsOf(cuts[0].segments), Sorted(root_lines));
  // Each box keeps half of its unit square. The fill is there although the clipped lines no longer
  // form a closed chain.
  EXPECT_NEAR(FillArea(cuts[0].fill_triangles), 2 * 0.5, 1e-12);

  // The definition's plane, once per placing instance, clipped by the root plane's z >= 0.25.
  for (size_t c = 1; c < 3; ++c) {
    SCOPED_TRACE(c);
    const double dx = c == 1 ? 0.0 : 5.0;
    // The cuts follow the order in which the instances were added, and each path holds the id of
    // the instance through which the plane was reached.
    EXPECT_EQ(cuts[c].path, std::vector<EntityId>{(c == 1 ? *first : *second).GetId()});
    EXPECT_EQ(cuts[c].point, (P{dx + 0.5, 0, 0}));
    // The lower side is missing because the root plane clips at z = 0.25 without drawing a line.
    // What remains filled is 1 wide and 0.75 high.
    EXPECT_EQ(SegmentsOf(cuts[c].segments), Sorted({{{dx + 0.5, 0, 0.25}, {dx + 0.5, 0, 1}},
                                                    {{dx + 0.5, 0, 1}, {dx + 0.5, 1, 1}},
                                                    {{dx + 0.5, 1, 0.25}, {dx + 0.5, 1, 1}}}));
    EXPECT_NEAR(FillArea(cuts[c].fill_triangles), 0.75, 1e-12);
  }
}

TEST(SectionCutsTest, AModelWithoutActivePlanesHasNoCuts) {
  const Model model = BuildOrFail([](ModelBuilder& b, const Entities& root) {
    test::SolidShapes(b, root).AddBox({0, 0, 0}, {1, 1, 1});
    // The first of the two flags is false, so the plane is inactive although it would pass through
    // the middle of the box.
    b.AddSectionPlane(root, {0, 0, 0.5}, {0, 0, 1}, "off", "A", false, false);
  });
  EXPECT_TRUE(CutsOf(model, true).empty());

  Model moved = BuildOrFail([](ModelBuilder&, const Entities&) {});
  // Moving the contents out leaves a model without a valid state. The computation must report that
  // as an error, which differs from the empty list that a valid model without active planes gives.
  const Model taken = std::move(moved);
  const auto cuts = ComputeSectionCuts(moved, true);
  ASSERT_FALSE(cuts.has_value());
  EXPECT_EQ(cuts.error().message, "model is not valid");
}

}  // namespace
}  // namespace model
