// Per-appearance meshes of a drawing context: cycles from edge uses, passes per side, texture coordinates, sharing.
#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "openskp/MaterialMeshes.h"

namespace openskp {
namespace {

using scenetest::AddFace;
using scenetest::AddMaterial;
using scenetest::Rectangle;

constexpr SceneColour kGrey{136, 136, 136, 255};

// Any material with a texture gets index 7, a fixed value the expected keys can name. The null
// check matters because a side may have no material.
MeshMaterialSource Source(SceneColour colour = kGrey) {
  return {.texture_index = [](const std::shared_ptr<RawMaterial>& m) -> std::optional<uint64_t> {
            if (m && m->texture) return 7;
            return std::nullopt;
          },
          .default_colour = colour};
}

TEST(MaterialMeshes, CyclesFromEdgeUses) {
  RawParsed parsed;
  GeometryBuilder g;
  // No usable edge use: an edge that does not exist, and one whose chosen end has no id.
  g.edges[50] = {.start_vertex_id = 1, .has_start = false, .end_vertex_id = 2, .has_end = true};
  // Edge 49 is not in the map, and edge 50 used forwards asks for its start, which is not set.
  // Both uses are skipped without an error, and a face left with no ids adds no key.
  g.faces[60].loops = {{{49, 1}, {50, 1}}};
  EXPECT_TRUE(build_material_meshes(parsed, g, Source()).empty());
  // Reversed uses take the end; a cycle of two ids makes a key with an empty part.
  g.vertices[1] = {0, 0, 0};
  g.vertices[2] = {1, 0, 0};
  g.faces[60].loops = {{{50, -1}, {50, 1}}};  // ids 2, then none: the cycle is {2}
  // Edge 50 backwards gives vertex 2 and edge 51 forwards gives vertex 1. Two ids are too few for
  // a triangle, yet the appearance still gets its part.
  g.faces[61].loops = {{{50, -1}, {51, 1}}};
  g.edges[51] = {.start_vertex_id = 1, .has_start = true};
  const auto parts = build_material_meshes(parsed, g, Source());
  ASSERT_EQ(parts.size(), 1U);
  EXPECT_TRUE(parts.begin()->second.triangles.empty());
}

TEST(MaterialMeshes, FacesOfOneAppearanceShareVerticesAndSumNormals) {
  RawParsed parsed;
  GeometryBuilder g;
  AddFace(g, {Rectangle(0, 0, 1, 1)});
  AddFace(g, {Rectangle(1, 0, 2, 1)});
  // Make the second face use the first one's corner vertices at x = 1 (same position, same u, v).
  auto& second = g.faces.rbegin()->second;
  const int64_t shared_bottom = 2, shared_top = 3;  // (1,0,0) and (1,1,0) of the first face
  // Vertices are merged by id and texture coordinates, not by position, so equal corners with ids
  // of their own would stay apart. Both ends of each edge are redirected, because a use may read
  // either one, depending on its direction.
  for (auto& use : second.loops[0]) {
    auto& edge = g.edges.at(use.edge_id);
    for (int64_t* end : {&edge.start_vertex_id, &edge.end_vertex_id}) {
      if (g.vertices.at(*end) == Vec3{1, 0, 0}) *end = shared_bottom;
      if (g.vertices.at(*end) == Vec3{1, 1, 0}) *end = shared_top;
    }
  }
  const auto parts = build_material_meshes(parsed, g, Source());
  ASSERT_EQ(parts.size(), 1U);
  const auto& [key, part] = *parts.begin();
  EXPECT_EQ(key, (MeshKey{kGrey, true, std::nullopt}));
  // Two rectangles have eight corners, and the two shared ones count once.
  EXPECT_EQ(part.positions.size(), 6U);
  EXPECT_EQ(part.triangles.size(), 4U);
  // The normal is added once per triangle corner: (1, 0, 0) corners one triangle of the first quad and both of the
  // second.
  const uint64_t shared = part.vertex_index.at({shared_bottom, 1.0, 0.0});
  // The sum is not normalised: three unit normals along z give a length of 3.
  EXPECT_EQ(part.normal_sums[shared], (std::array<double, 3>{0, 0, 3}));
}

TEST(MaterialMeshes, SidesAndPasses) {
  RawParsed parsed;
  const auto red = AddMaterial(parsed, 1, "Red", {255, 0, 0, 255});
  const auto red_textured = AddMaterial(parsed, 2, "RedTextured", {255, 0, 0, 255});
  scenetest::SetTexture(*red_textured, scenetest::PngLike(16, 0));
  AddMaterial(parsed, 3, "HalfBlue", {0, 0, 255, 255}, 0.5);
  struct Case {
    const char* name;
    std::optional<int64_t> front, back;
    std::vector<MeshKey> keys;
  };
  // The colours of the two sides decide the number of passes, with the default standing in for a
  // missing material. Equal colours give one double-sided pass. In the last case 255 times 0.5 is
  // 127.5, rounded to alpha 128, and the unpainted back stays grey, so two passes remain.
  const std::vector<Case> cases{
      {"no materials: one double-sided pass in the default colour", {}, {}, {{kGrey, true, {}}}},
      {"equal colours: one pass with the front's texture, not the back's", 1, 2, {{{255, 0, 0, 255}, true, {}}}},
      {"the front's texture when both agree", 2, 1, {{{255, 0, 0, 255}, true, 7}}},
      {"different colours: two single-sided passes", 3, {}, {{{0, 0, 255, 128}, false, {}}, {kGrey, false, {}}}},
  };
  for (const Case& c : cases) {
    GeometryBuilder g;
    AddFace(g, {Rectangle(0, 0, 1, 1)}, {0, 0, 1}, c.front, c.back);
    std::vector<MeshKey> keys;
    for (const auto& [key, part] : build_material_meshes(parsed, g, Source())) keys.push_back(key);
    // Both lists are sorted so that the test does not depend on the order in which the parts are
    // stored.
    std::ranges::sort(keys);
    std::vector<MeshKey> expected = c.keys;
    std::ranges::sort(expected);
    EXPECT_EQ(keys, expected) << c.name;
  }
}

TEST(MaterialMeshes, BackSideReversesWindingAndNegatesNormal) {
  RawParsed parsed;
  AddMaterial(parsed, 1, "Red", {255, 0, 0, 255});
  GeometryBuilder g;
  AddFace(g, {Rectangle(0, 0, 1, 1)}, {0, 0, 1}, 1, std::nullopt);
  const auto parts = build_material_meshes(parsed, g, Source());
  const MeshPart& front = parts.at({{255, 0, 0, 255}, false, {}});
  const MeshPart& back = parts.at({kGrey, false, {}});
  ASSERT_EQ(front.triangles.size(), back.triangles.size());
  // Compares positions rather than indices, so the two parts may number their vertices
  // differently.
  const auto corner = [](const MeshPart& part, size_t triangle, size_t c) {
    return part.positions[part.triangles[triangle][c]];
  };
  // The first corner stays and the other two change places: a, b, c on the front is a, c, b on the
  // back.
  for (size_t t = 0; t < front.triangles.size(); ++t) {
    EXPECT_EQ(corner(front, t, 0), corner(back, t, 0));
    EXPECT_EQ(corner(front, t, 1), corner(back, t, 2));
    EXPECT_EQ(corner(front, t, 2), corner(back, t, 1));
  }
  for (const auto& sum : back.normal_sums) EXPECT_LT(sum[2], 0.0);
  for (const auto& sum : front.normal_sums) EXPECT_GT(sum[2], 0.0);
}

TEST(MaterialMeshes, TextureCoordinates) {
  RawParsed parsed;
  const auto tiled = AddMaterial(parsed, 1, "Tiled", {9, 9, 9, 255});
  scenetest::SetTexture(*tiled, scenetest::PngLike(16, 0), "t.png", 4.0, 0.0);  // height 0 counts as 1
  struct Case {
    const char* name;
    Vec3 normal;
    std::optional<int64_t> material;
    std::optional<std::array<double, 9>> matrix;
    Vec3 point;
    std::array<float, 2> uv;
  };
  // With a texture 4 wide and a height counted as 1, the point (8, 5) gives (2, 5). A matrix is
  // applied as its inverse, so scales of 2 and 4 turn (3, 5) into (1.5, 1.25). The all-zero matrix
  // has no inverse and changes nothing.
  const std::vector<Case> cases{
      {"up: U = x, V = y", {0, 0, 1}, {}, {}, {3, 5, 0}, {3, 5}},
      {"down: U = -x", {0, 0, -1}, {}, {}, {3, 5, 0}, {-3, 5}},
      {"facing -y: U = (1, 0, 0), V = z", {0, -1, 0}, {}, {}, {3, 0, 5}, {3, 5}},
      {"texture size divides", {0, 0, 1}, 1, {}, {8, 5, 0}, {2, 5}},
      {"singular matrix: unchanged", {0, 0, 1}, {}, std::array<double, 9>{}, {3, 5, 0}, {3, 5}},
      {"scaling matrix: inverted",
       {0, 0, 1},
       {},
       std::array<double, 9>{2, 0, 0, 0, 4, 0, 0, 0, 1},
       {3, 5, 0},
       {1.5F, 1.25F}},
  };
  for (const Case& c : cases) {
    GeometryBuilder g;
    // A triangle through the point; the test reads the point's coordinates.
    const int64_t face =
        AddFace(g, {{c.point, {c.point[0] + 1, c.point[1], c.point[2]}, {c.point[0], c.point[1] + 1, c.point[2] + 1}}},
                c.normal, c.material, c.material);
    g.faces[face].front_texture_matrix = c.matrix;
    const auto parts = build_material_meshes(parsed, g, Source());
    ASSERT_EQ(parts.size(), 1U) << c.name;
    const MeshPart& part = parts.begin()->second;
    // An exact match works because parts keep the file's coordinates, without conversion to metres
    // or Y up.
    const auto found = std::ranges::find(part.positions, c.point);
    ASSERT_NE(found, part.positions.end()) << c.name;
    EXPECT_EQ(part.texcoords[static_cast<size_t>(found - part.positions.begin())], c.uv) << c.name;
  }
}

TEST(MaterialMeshes, AVertexWithTwoTextureCoordinatesBecomesTwo) {
  RawParsed parsed;
  GeometryBuilder g;
  AddFace(g, {Rectangle(0, 0, 1, 1)}, {0, 0, 1});
  const int64_t second = AddFace(g, {Rectangle(0, 0, 1, 1)}, {0, 0, 1});
  // The same vertices, the second face's texture shifted by a matrix.
  g.faces[second].loops = g.faces.begin()->second.loops;
  g.faces[second].front_texture_matrix = std::array<double, 9>{1, 0, 0, 0, 1, 0, 0.5, 0, 1};
  const auto parts = build_material_meshes(parsed, g, Source());
  // Four ids with two coordinate pairs each. The shift is half a unit, so corners at u = 0 and 1
  // never land on each other's values.
  EXPECT_EQ(parts.begin()->second.positions.size(), 8U);
}

TEST(MaterialMeshes, MissingVertexEndsTheBuild) {
  RawParsed parsed;
  GeometryBuilder g;
  AddFace(g, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
  // The edges still name the erased vertex. Unlike a missing edge, which is skipped, this ends the
  // build with an exception.
  g.vertices.erase(g.vertices.begin());
  EXPECT_THROW(build_material_meshes(parsed, g, Source()), std::out_of_range);
  // The geometry still lacks its vertex, yet the empty texture function is what throws, so the
  // material is looked up before the vertices are read.
  EXPECT_THROW(build_material_meshes(parsed, g, {}), std::bad_function_call);
}

}  // namespace
}  // namespace openskp
