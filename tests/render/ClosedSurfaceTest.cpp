// Which triangle meshes close around solids with every face outward, so that their back faces never show.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "SolidShapes.h"
#include "detail/ClosedSurface.h"
#include "drawing/scene/BuildRenderScene.h"
#include "model/ModelBuilder.h"

namespace {

using render::detail::IsClosedOutwardSurface;
using Corner = std::array<float, 3>;
using Triangle = std::array<Corner, 3>;

// Every triangle with vertices of its own, as faces with their own normals give them.
struct TriangleMesh {
  std::vector<drawing::MeshVertex> vertices;
  std::vector<uint32_t> indices;

  // Corners are never shared between triangles, so index i names vertex i and the check under test
  // can join neighbours only by comparing positions.
  void Add(const Triangle& triangle) {
    for (const Corner& corner : triangle) {
      indices.push_back(static_cast<uint32_t>(vertices.size()));
      vertices.push_back({.position = corner});
    }
  }
  void Add(const std::vector<Triangle>& triangles) {
    for (const Triangle& triangle : triangles) Add(triangle);
  }
};

// Triangles turned counter-clockwise seen from outside.
std::vector<Triangle> Tetrahedron(float x = 0.0f) {
  // The order of each triple sets its outward side: for {a, c, b}, (c - a) x (b - a) = (0, 1, 0) x
  // (1, 0, 0) = (0, 0, -1), which points down and out of the solid.
  const Corner a{x, 0, 0};
  const Corner b{x + 1, 0, 0};
  const Corner c{x, 1, 0};
  const Corner d{x, 0, 1};
  return {{a, c, b}, {a, b, d}, {a, d, c}, {b, c, d}};
}

std::vector<Triangle> Box(float x0, float side, bool skip_top = false) {
  // The bits of k choose the far side along x, y and z: corner 5 has bits 1 and 4 set, so it is
  // (x0 + side, 0, side).
  const auto corner = [&](int k) -> Corner {
    return {x0 + ((k & 1) ? side : 0.0f), (k & 2) ? side : 0.0f, (k & 4) ? side : 0.0f};
  };
  // The order of the sides matters to callers: side 0 is the bottom, side 1 is the top that
  // skip_top leaves out, and each side gives two consecutive triangles.
  constexpr std::array<std::array<int, 4>, 6> kSides = {
      {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
  std::vector<Triangle> triangles;
  for (size_t side_index = 0; side_index < kSides.size(); ++side_index) {
    if (skip_top && side_index == 1) continue;
    const std::array<int, 4>& q = kSides[side_index];
    // Both halves follow the quad's own turn, so they run along the diagonal q[0]-q[2] in opposite
    // directions, as neighbours on a closed surface do.
    triangles.push_back({corner(q[0]), corner(q[1]), corner(q[2])});
    triangles.push_back({corner(q[0]), corner(q[2]), corner(q[3])});
  }
  return triangles;
}

std::vector<Triangle> Lowered(std::vector<Triangle> triangles, float depth) {
  for (Triangle& triangle : triangles) {
    for (Corner& corner : triangle) corner[2] -= depth;
  }
  return triangles;
}

// Swapping two corners turns a triangle's normal round and keeps its positions, so a reversed
// shell still has no holes and only its orientation is wrong.
std::vector<Triangle> Reversed(std::vector<Triangle> triangles) {
  for (Triangle& triangle : triangles) std::swap(triangle[1], triangle[2]);
  return triangles;
}

TEST(ClosedSurfaceTest, OnlyWholeOutwardShellsCount) {
  struct Case {
    std::string name;
    std::vector<std::vector<Triangle>> parts;
    bool closed;
  };
  const std::vector<Triangle> square{{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, {{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}}};
  // Summed volume alone could not settle these cases: the box of side 2 and the inside-out box of
  // side 1 give 8 - 1 = 7, still positive, yet the second shell faces inward. The doubled square
  // has no hole either, but it encloses nothing.
  const std::vector<Case> cases{
      {"tetrahedron", {Tetrahedron()}, true},
      {"box", {Box(0, 1)}, true},
      {"two boxes apart", {Box(0, 1), Box(3, 1)}, true},
      {"tetrahedron turned inside out", {Reversed(Tetrahedron())}, false},
      {"box and an inside-out box apart", {Box(0, 2), Reversed(Box(5, 1))}, false},
      {"box without its top", {Box(0, 1, true)}, false},
      {"tetrahedron without a side", {{Tetrahedron()[0], Tetrahedron()[1], Tetrahedron()[2]}}, false},
      // The second box meets the first along the edge x = 1, z = 0, diagonally across it.
      {"boxes sharing an edge", {Box(0, 1), Lowered(Box(1, 1), 1)}, false},
      {"square doubled back to back", {square, Reversed(square)}, false},
      {"box with a face doubled", {Box(0, 1), {Box(0, 1)[0], Box(0, 1)[1]}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TriangleMesh mesh;
    for (const std::vector<Triangle>& part : c.parts) mesh.Add(part);
    EXPECT_EQ(IsClosedOutwardSurface(mesh.vertices, mesh.indices), c.closed);
  }
}

TEST(ClosedSurfaceTest, CornersMatchByValueWithSignedZeros) {
  TriangleMesh mesh;
  std::vector<Triangle> box = Box(0, 1);
  // The first face writes its zeros negative; they are the same corners as the other faces' positive zeros.
  for (Triangle& triangle : std::span(box).first(2)) {
    // The first two triangles are the bottom side, where every z is zero. -0.0f equals 0.0f but
    // has other bits, so matching corners by their bytes would tear this side off the box.
    for (Corner& corner : triangle) {
      for (float& value : corner) value = value == 0.0f ? -0.0f : value;
    }
  }
  mesh.Add(box);
  EXPECT_TRUE(IsClosedOutwardSurface(mesh.vertices, mesh.indices));
}

TEST(ClosedSurfaceTest, MalformedIndexListsCountAsOpen) {
  TriangleMesh mesh;
  mesh.Add(Box(0, 1));
  std::vector<uint32_t> partial = mesh.indices;
  // A box has 12 triangles and so 36 indices; 35 leave the last triangle without its third corner.
  partial.pop_back();
  EXPECT_FALSE(IsClosedOutwardSurface(mesh.vertices, partial));
  std::vector<uint32_t> past_the_end = mesh.indices;
  // The vertex count is the smallest index out of range: 36 here, where 35 is the last valid one.
  past_the_end.back() = static_cast<uint32_t>(mesh.vertices.size());
  EXPECT_FALSE(IsClosedOutwardSurface(mesh.vertices, past_the_end));
  EXPECT_FALSE(IsClosedOutwardSurface(mesh.vertices, {}));
}

// The meshes a model's faces become match their corners exactly, so a modelled box is found closed.
TEST(ClosedSurfaceTest, ModelledBoxIsClosedAndOpenedBoxIsNot) {
  for (const bool opened : {false, true}) {
    SCOPED_TRACE(opened ? "opened" : "whole");
    model::ModelBuilder builder;
    model::test::SolidShapes shapes(builder, builder.RootEntities());
    shapes.AddBox({0, 0, 0}, {1.5, 2, 0.7}, opened ? std::optional<int>(3) : std::nullopt);
    auto model = builder.Build();
    ASSERT_TRUE(model.has_value()) << model.error().message;
    auto scene = drawing::BuildRenderScene(*model, nullptr, nullptr, nullptr);
    ASSERT_TRUE(scene.has_value()) << scene.error().message;
    // The check below reads only the first mesh, so it speaks for the whole box only while the box
    // becomes a single mesh.
    ASSERT_EQ(scene->meshes.size(), 1u);
    const drawing::MeshResource& mesh = *scene->meshes[0];
    EXPECT_EQ(IsClosedOutwardSurface(mesh.vertices, mesh.indices), !opened);
  }
}

}  // namespace
