#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "SceneTestShapes.h"
#include "drawing/scene/SmoothNormals.h"
#include "drawing/scene/TriangulateFace.h"

namespace {

using scene_test::EdgeFlags;
using scene_test::P3;
using scene_test::SharedEdgeShapes;
using scene_test::V3;

V3 Unit(const V3& v) {
  return v / cgmath::Length(v);
}

void ExpectNormal(const V3& got, const V3& expected) {
  EXPECT_NEAR(got.x, expected.x, 1e-12);
  EXPECT_NEAR(got.y, expected.y, 1e-12);
  EXPECT_NEAR(got.z, expected.z, 1e-12);
}

struct SmoothNormalsTest : testing::Test {
  // Adds every face with its render normal, then computes.
  void AddAll(const std::vector<model::Face>& faces) {
    for (const model::Face& face : faces) normals.AddFace(face, drawing::FaceRenderNormal(face).value());
    normals.Compute();
  }

  // A wavy grid of `cells` by `cells` squares, each made of two triangles; its diagonals and edges along y are
  // smooth, and the edge along x from cell (x, y) where `smooth_along_x(x, y)` says so.
  struct WavyGrid {
    std::vector<P3> points;
    std::vector<model::Face> faces;
    std::vector<std::vector<size_t>> corners;  // of each face, as indices into `points`
    size_t At(size_t x, size_t y) const { return y * (cells + 1) + x; }
    size_t cells;
  };
  template <typename SmoothAlongX>
  WavyGrid AddWavyGrid(size_t cells, SmoothAlongX smooth_along_x) {
    WavyGrid grid{.cells = cells};
    for (size_t y = 0; y <= cells; ++y) {
      for (size_t x = 0; x <= cells; ++x) {
        grid.points.push_back({double(x), double(y), std::sin(0.3 * double(x)) * std::cos(0.2 * double(y))});
      }
    }
    SharedEdgeShapes shapes(builder, root, grid.points);
    const auto at = [&](size_t x, size_t y) { return grid.At(x, y); };
    for (size_t y = 0; y < cells; ++y) {
      for (size_t x = 0; x < cells; ++x) {
        shapes.SetSmooth(at(x, y), at(x + 1, y + 1));
        if (smooth_along_x(x, y)) shapes.SetSmooth(at(x, y), at(x + 1, y));
        shapes.SetSmooth(at(x, y), at(x, y + 1));
      }
    }
    for (size_t y = 0; y < cells; ++y) {
      for (size_t x = 0; x < cells; ++x) {
        for (const std::vector<size_t>& triangle : {std::vector{at(x, y), at(x + 1, y), at(x + 1, y + 1)},
                                                    std::vector{at(x, y), at(x + 1, y + 1), at(x, y + 1)}}) {
          grid.faces.push_back(shapes.AddFace({triangle}));
          grid.corners.push_back(triangle);
        }
      }
    }
    return grid;
  }

  // The corners of an all-smooth wavy grid of `cells` by `cells` squares whose normals, added many at once, are not
  // the unit sums of the normals of the faces at their vertex.
  size_t CornersOffTheirVertexSums(size_t cells) {
    const WavyGrid grid = AddWavyGrid(cells, [](size_t, size_t) { return true; });
    const auto& [points, faces, corners, grid_cells] = grid;
    std::vector<V3> face_normals;
    std::vector<V3> vertex_sums(points.size());
    for (size_t f = 0; f < faces.size(); ++f) {
      face_normals.push_back(drawing::FaceRenderNormal(faces[f]).value());
      for (const size_t corner : corners[f]) vertex_sums[corner] += face_normals.back();
    }
    normals.AddFaces(faces, [&](size_t i) -> const V3& { return face_normals[i]; });
    normals.Compute();

    size_t differing = 0;
    for (uint32_t f = 0; f < faces.size(); ++f) {
      for (const size_t corner : corners[f]) {
        const V3 got = normals.NormalAtIndex(f, points[corner]);
        if (cgmath::Length(got - Unit(vertex_sums[corner])) > 1e-9) ++differing;
      }
    }
    return differing;
  }

  model::ModelBuilder builder;
  model::Entities root = builder.RootEntities();
  drawing::SmoothNormals normals;
};

// A horizontal square and a second face along its edge from point 1 to point 2.
TEST_F(SmoothNormalsTest, CornersAcrossAnEdgeShareANormalOnlyWhenItIsSmooth) {
  const std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {2, 0, 1}, {2, 1, 1}, {0, 0, 0}, {0, 1, 0}};
  const V3 up{0, 0, 1};
  const V3 slope = Unit({-1, 0, 1});
  const V3 shared = Unit(up + slope);
  struct Case {
    const char* name;
    EdgeFlags flags;
    std::vector<size_t> second;
    V3 first_at_shared;
    V3 second_at_shared;
  };
  const Case cases[] = {
      {"smooth fold", {.smooth = true}, {1, 4, 5, 2}, shared, shared},
      {"plain fold", {}, {1, 4, 5, 2}, up, slope},
      {"soft but not smooth", {.soft = true}, {1, 4, 5, 2}, up, slope},
      // Both faces run the edge the same way: the second counts negated and gets the average turned to its side.
      {"smooth fold onto a reversed face", {.smooth = true}, {2, 5, 4, 1}, shared, -shared},
      // Folded flat back over the first: the normals cancel and each face keeps its own.
      {"smooth fold back onto itself", {.smooth = true}, {2, 1, 6, 7}, up, -up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::ModelBuilder shape_builder;
    SharedEdgeShapes shapes(shape_builder, shape_builder.RootEntities(), points);
    shapes.SetFlags(1, 2, c.flags);
    const model::Face first = shapes.AddFace({{0, 1, 2, 3}});
    const model::Face second = shapes.AddFace({c.second});
    drawing::SmoothNormals fold;
    for (const model::Face& face : {first, second}) fold.AddFace(face, drawing::FaceRenderNormal(face).value());
    fold.Compute();
    for (const size_t corner : {1, 2}) {
      ExpectNormal(fold.NormalAtIndex(0, points[corner]), c.first_at_shared);
      ExpectNormal(fold.NormalAtIndex(1, points[corner]), c.second_at_shared);
    }
    ExpectNormal(fold.NormalAtIndex(0, points[0]), up);
    // Not a vertex of the face.
    ExpectNormal(fold.NormalAtIndex(0, {0.5, 0.5, 0}), up);
  }
}

TEST_F(SmoothNormalsTest, RingOfFacesSharesOneNormalThroughItsSmoothEdges) {
  // A pyramid's sides around the apex (point 4); every side edge is smooth but the one up from point 3.
  SharedEdgeShapes shapes(builder, root, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}});
  for (const size_t corner : {0, 1, 2}) shapes.SetSmooth(corner, 4);
  const std::vector<model::Face> sides = {shapes.AddFace({{0, 1, 4}}), shapes.AddFace({{1, 2, 4}}),
                                          shapes.AddFace({{2, 3, 4}}), shapes.AddFace({{3, 0, 4}})};
  AddAll(sides);
  for (uint32_t side = 0; side < 4; ++side) ExpectNormal(normals.NormalAtIndex(side, {0.5, 0.5, 1}), {0, 0, 1});
  // At a base corner only the two sides across its smooth edge meet.
  const V3 front = drawing::FaceRenderNormal(sides[0]).value();
  const V3 right = drawing::FaceRenderNormal(sides[1]).value();
  ExpectNormal(normals.NormalAtIndex(0, {1, 0, 0}), Unit(front + right));
  // Point 3 lies on no smooth edge.
  ExpectNormal(normals.NormalAtIndex(2, {0, 1, 0}), drawing::FaceRenderNormal(sides[2]).value());
}

TEST_F(SmoothNormalsTest, FacesMeetingAtAVertexOnlyKeepTheirOwnNormals) {
  SharedEdgeShapes shapes(builder, root, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 1}, {0, -1, 1}});
  for (const auto& [a, b] : {std::pair{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 4}, {4, 0}}) shapes.SetSmooth(a, b);
  const model::Face flat = shapes.AddFace({{0, 1, 2}});
  const model::Face tilted = shapes.AddFace({{0, 3, 4}});
  AddAll({flat, tilted});
  ExpectNormal(normals.NormalAtIndex(0, {0, 0, 0}), {0, 0, 1});
  ExpectNormal(normals.NormalAtIndex(1, {0, 0, 0}), drawing::FaceRenderNormal(tilted).value());
}

// A wall stands on one smooth edge of a square hole; however the hole's loop is stored, it bounds the face the
// usual way, so the wall and the face meet with the same orientation.
TEST_F(SmoothNormalsTest, HoleTurningWithItsFaceCountsAsTurningAgainstIt) {
  const std::vector<P3> points = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0},
                                  {1, 3, 0}, {3, 3, 0}, {3, 1, 0}, {3, 1, 1}, {1, 1, 1}};
  struct Case {
    const char* name;
    std::vector<size_t> hole;
  };
  const Case cases[] = {{"hole turning against the face", {4, 5, 6, 7}}, {"hole turning with the face", {7, 6, 5, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::ModelBuilder shape_builder;
    SharedEdgeShapes shapes(shape_builder, shape_builder.RootEntities(), points);
    shapes.SetSmooth(4, 7);
    const model::Face holed = shapes.AddFace({{0, 1, 2, 3}, c.hole});
    const model::Face wall = shapes.AddFace({{4, 7, 8, 9}});
    drawing::SmoothNormals smooth;
    for (const model::Face& face : {holed, wall}) smooth.AddFace(face, drawing::FaceRenderNormal(face).value());
    smooth.Compute();
    ExpectNormal(smooth.NormalAtIndex(0, points[4]), Unit({0, -1, 1}));
    ExpectNormal(smooth.NormalAtIndex(1, points[7]), Unit({0, -1, 1}));
  }
}

TEST_F(SmoothNormalsTest, NormalAtFindsTheFaceByIdInAnyOrderOfAdding) {
  SharedEdgeShapes shapes(builder, root, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 1}, {2, 1, 1}});
  shapes.SetSmooth(1, 2);
  const model::Face flat = shapes.AddFace({{0, 1, 2, 3}});
  const model::Face slope = shapes.AddFace({{1, 4, 5, 2}});
  const model::Face elsewhere = shapes.AddFace({{0, 1, 3}});
  const V3 shared = Unit(V3{0, 0, 1} + Unit({-1, 0, 1}));
  struct Case {
    const char* name;
    std::vector<model::Face> order;
  };
  const Case cases[] = {{"ascending ids", {flat, slope}}, {"descending ids", {slope, flat}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawing::SmoothNormals smooth;
    for (const model::Face& face : c.order) smooth.AddFace(face, drawing::FaceRenderNormal(face).value());
    smooth.Compute();
    ExpectNormal(smooth.NormalAt({1, 0, 0}, flat), shared);
    ExpectNormal(smooth.NormalAt({0, 0, 0}, flat), {0, 0, 1});
    ExpectNormal(smooth.NormalAt({2, 0, 1}, slope), Unit({-1, 0, 1}));
    EXPECT_THROW((void)smooth.NormalAt({0, 0, 0}, elsewhere), std::out_of_range);
  }
}

// A polygon on the ground with a wall on every side, joined by smooth edges: at each corner the polygon and its two
// walls share one normal, whether the polygon has few corners or many.
TEST_F(SmoothNormalsTest, PolygonWithManySmoothCornersAnswersLikeOneWithFew) {
  for (const size_t sides : {5u, 24u}) {
    SCOPED_TRACE(sides);
    std::vector<P3> points;
    for (size_t i = 0; i < sides; ++i) {
      const double angle = 2 * M_PI * static_cast<double>(i) / static_cast<double>(sides);
      points.push_back({std::cos(angle), std::sin(angle), 0});
    }
    // Each wall has its own top corners, so walls meet only at the polygon's corners.
    for (size_t i = 0; i < sides; ++i) {
      points.push_back(points[i] + V3{0, 0, 1});
      points.push_back(points[(i + 1) % sides] + V3{0, 0, 1});
    }
    model::ModelBuilder shape_builder;
    SharedEdgeShapes shapes(shape_builder, shape_builder.RootEntities(), points);
    std::vector<size_t> polygon;
    for (size_t i = 0; i < sides; ++i) {
      polygon.push_back(i);
      shapes.SetSmooth(i, (i + 1) % sides);
    }
    std::vector<model::Face> faces = {shapes.AddFace({polygon})};
    for (size_t i = 0; i < sides; ++i) {
      faces.push_back(shapes.AddFace({{(i + 1) % sides, i, sides + 2 * i, sides + 2 * i + 1}}));
    }
    drawing::SmoothNormals smooth;
    std::vector<V3> own;
    for (const model::Face& face : faces) {
      own.push_back(drawing::FaceRenderNormal(face).value());
      smooth.AddFace(face, own.back());
    }
    smooth.Compute();
    for (size_t i = 0; i < sides; ++i) {
      const V3 sum = own[0] + own[1 + i] + own[1 + (i + sides - 1) % sides];
      ExpectNormal(smooth.NormalAtIndex(0, points[i]), Unit(sum));
      ExpectNormal(smooth.NormalAtIndex(static_cast<uint32_t>(1 + i), points[i]), Unit(sum));
    }
    ExpectNormal(smooth.NormalAtIndex(0, {0, 0, 0}), {0, 0, 1});
  }
}

// Faces added many at once are read on several threads in chunks; the normals are those of adding them one by one.
// A wavy grid of smooth edges, large enough for several chunks, with one corner of every cell on a hard edge.
TEST_F(SmoothNormalsTest, FacesAddedManyAtOnceGetTheNormalsOfAddingThemOneByOne) {
  constexpr size_t kCells = 92;  // 2 * 92 * 92 faces: a few chunks and a part of one
  const WavyGrid grid = AddWavyGrid(kCells, [](size_t x, size_t y) { return (x + y) % 3 != 0; });
  const auto& [points, faces, corners, cells] = grid;
  std::vector<V3> face_normals;
  for (const model::Face& face : faces) face_normals.push_back(drawing::FaceRenderNormal(face).value());
  AddAll(faces);
  drawing::SmoothNormals together;
  together.AddFaces(faces, [&](size_t i) -> const V3& { return face_normals[i]; });
  together.Compute();

  size_t differing = 0;
  for (uint32_t f = 0; f < faces.size(); ++f) {
    for (const size_t corner : corners[f]) {
      const P3& p = points[corner];
      if (together.NormalAtIndex(f, p) != normals.NormalAtIndex(f, p)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0u);
  // The grid's smoothing did join corners: an inner vertex's normal is not its face's own.
  EXPECT_NE(together.NormalAtIndex(0, points[grid.At(1, 1)]), face_normals[0]);
}

// Faces whose smooth edge uses a reader gathered in its own walk of their loops, in runs of uneven sizes, some
// left empty, after a few faces added one by one: the normals are those of adding every face one by one.
TEST_F(SmoothNormalsTest, FacesAddedInRunsOfTheirReadersGetTheNormalsOfAddingThemOneByOne) {
  constexpr size_t kCells = 92;
  const WavyGrid grid = AddWavyGrid(kCells, [](size_t x, size_t y) { return (x + y) % 3 != 0; });
  const auto& [points, faces, corners, cells] = grid;
  std::vector<V3> face_normals;
  for (const model::Face& face : faces) face_normals.push_back(drawing::FaceRenderNormal(face).value());
  AddAll(faces);

  constexpr size_t kAddedAlone = 5;
  drawing::SmoothNormals in_runs;
  for (size_t i = 0; i < kAddedAlone; ++i) in_runs.AddFace(faces[i], face_normals[i]);
  const std::span<const model::Face> rest = std::span(faces).subspan(kAddedAlone);
  std::vector<drawing::SmoothNormals::FaceRun> runs(5);
  std::vector<model::SmoothEdgeUse> uses;
  for (size_t k = 0; k < rest.size(); ++k) {
    uses.clear();
    (void)rest[k].LoopPolygons({}, uses);
    runs[k < 1000 ? 0 : k < 1007 ? 2 : 3].Add(rest[k], face_normals[kAddedAlone + k], k, uses);
  }
  in_runs.AddFaces(
      rest, [&](size_t i) -> const V3& { return face_normals[kAddedAlone + i]; }, runs);
  in_runs.Compute();

  size_t differing = 0;
  for (uint32_t f = 0; f < faces.size(); ++f) {
    for (const size_t corner : corners[f]) {
      const P3& p = points[corner];
      if (in_runs.NormalAtIndex(f, p) != normals.NormalAtIndex(f, p)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_NE(in_runs.NormalAtIndex(0, points[grid.At(1, 1)]), face_normals[0]);
}

// Enough smooth edge uses that they are sorted in several ranges: with every edge of a wavy grid smooth, each
// corner's normal is the sum of the normals of all faces at its vertex, made unit.
TEST_F(SmoothNormalsTest, ManySmoothEdgeUsesJoinEveryCornerAtAVertex) {
  EXPECT_EQ(CornersOffTheirVertexSums(100), 0u);  // 60,000 uses of smooth edges: three ranges and more
}

// Past the sizes from which the corners are counted, numbered, given their roots and summed side by side.
TEST_F(SmoothNormalsTest, ContextsOfHundredsOfThousandsOfCornersJoinEveryCornerAtAVertex) {
  EXPECT_EQ(CornersOffTheirVertexSums(150), 0u);  // 45,000 faces, 135,000 corners, 270,000 asks
}

}  // namespace
