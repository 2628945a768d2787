/*
 * Checks how faces and edges become mesh data: ranges by material, vertex attributes, edge lists,
 * bounds, and the error for a face that cannot be triangulated. The steps have a fixed order:
 * TriangulateFaces enters the faces into a SmoothNormals, Compute finishes the normals, and
 * BuildMeshResource then reads both. The fixture wraps that order for a whole list of faces and
 * for a single face assembled under an index base. The last test compares the chunks prepared for
 * a large model with one mesh built through the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "BuilderShapes.h"
#include "SceneTestShapes.h"
#include "drawing/scene/BuildMeshResource.h"
#include "drawing/scene/BuildRenderScene.h"
#include "model/MeshPolygon.h"

namespace {

using model::test::AddPolygonFace;
using model::test::Square;
using scene_test::EdgeFlags;
using scene_test::P3;
using scene_test::SharedEdgeShapes;
using scene_test::V3;

// Narrows to float as the mesh's stored positions do, so that positions can be compared exactly.
std::array<float, 3> Floats(const P3& p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

struct MeshResourceTest : testing::Test {
  // Triangulates the faces into fresh smooth normals and assembles them with base 0, as for a whole context.
  drawing::MeshResource Build(const std::vector<model::Face>& faces, const std::vector<model::Edge>& edges = {}) {
    drawing::SmoothNormals normals;
    const auto triangulations = drawing::TriangulateFaces(faces, normals);
    // A fatal assertion returns without a value, which a function returning a mesh does not allow,
    // so these helpers use the non-fatal form.
    EXPECT_TRUE(triangulations.has_value());
    // Must run after the last face is entered and before the mesh is built, because the normal at
    // a smoothed corner depends on the faces on both sides of the edge.
    normals.Compute();
    auto mesh = drawing::BuildMeshResource(faces, triangulations.value(), 0, normals, edges);
    EXPECT_TRUE(mesh.has_value());
    return std::move(mesh).value();
  }

  // Triangulates both faces into shared smooth normals and assembles the second alone under face index 1, as a chunk
  // after another is assembled.
  drawing::MeshResource BuildSecondOfTwo(const model::Face& first, const model::Face& second) {
    drawing::SmoothNormals normals;
    const auto triangulations = drawing::TriangulateFaces(std::vector{first, second}, normals);
    EXPECT_TRUE(triangulations.has_value());
    normals.Compute();
    // The two shifts belong together: subspan(1) pairs the single face with its own triangulation,
    // and base 1 makes it look up its own entry among the shared normals, where entry 0 is the
    // first face.
    auto mesh =
        drawing::BuildMeshResource(std::vector{second}, std::span(triangulations.value()).subspan(1), 1, normals, {});
    EXPECT_TRUE(mesh.has_value());
    return std::move(mesh).value();
  }

  // Only alpha varies, which decides between the opaque and the translucent kind. Having neither
  // texture nor finish, such a material gets index -1 in its range until a test sets a finish on
  // it.
  model::Material Plain(float alpha) { return builder.AddMaterial("plain", {0.2f, 0.4f, 0.6f, alpha}); }

  // Must stay the first member: root and hidden_layer are initialised from it, and members are
  // initialised in the order of their declaration.
  model::ModelBuilder builder;
  model::Entities root = builder.RootEntities();
  model::Layer hidden_layer = builder.AddLayer("off", {1, 1, 1, 1}, false);
};

// The two plain alphas lie on either side of the limit between the kinds: 0.999 still counts as
// opaque, 0.998 as translucent. The faces are made in mixed order, so the expected order can come
// only from sorting.
TEST_F(MeshResourceTest, RangesFollowMaterialClassThenMaterialIndex) {
  const model::Material textured =
      builder.AddMaterial("bricks", {1, 1, 1, 1}, model::ImageTexture{{1, 2, 3}, 2.0, 0.5});
  const model::Material finished = Plain(0.5f);
  ASSERT_TRUE(builder.SetMaterialFinish(finished, 0.25, 0.5).has_value());
  // Face k is the unit square at x = 2k, so a range's centre tells its faces apart.
  const struct {
    std::optional<model::Material> material;
    bool hidden;
  } faces_made[] = {
      {std::nullopt, false},   // face 0: unpainted
      {Plain(0.998f), false},  // face 1: translucent
      {textured, false},       // face 2: opaque, surface material 0
      {Plain(0.999f), false},  // face 3: opaque without surface material
      {textured, false},       // face 4: shares the range of face 2
      {finished, true},        // face 5: hidden translucent, surface material 1
      {std::nullopt, true},    // face 6: hidden unpainted
  };
  std::vector<model::Face> faces;
  for (const auto& made : faces_made) {
    const double x = static_cast<double>(faces.size()) * 2;
    faces.push_back(builder.AddFace(root, std::vector{model::test::AddPolygonLoop(builder, root, Square(x, 0, 1))},
                                    made.material, made.hidden, std::nullopt));
  }
  const drawing::MeshResource mesh = Build(faces);

  struct ExpectedRange {
    uint32_t first_index, index_count;
    int32_t kind;
    double centre_x;
    bool hidden;
    int32_t material_index;
  };
  // Visible ranges precede hidden ones; within each group the order is opaque, translucent,
  // unpainted, and within a kind index -1 comes before 0. Each square takes 6 indices. Faces 2 and
  // 4 share a range of 12, centred at (4.5 + 8.5) / 2 = 6.5. That equals the centre of face 3, so
  // the index count tells these two ranges apart.
  const ExpectedRange expected[] = {
      {0, 6, drawing::kSurfaceOpaque, 6.5, false, -1},        // face 3
      {6, 12, drawing::kSurfaceOpaque, 6.5, false, 0},        // faces 2 and 4
      {18, 6, drawing::kSurfaceTranslucent, 2.5, false, -1},  // face 1
      {24, 6, drawing::kSurfaceUnpainted, 0.5, false, -1},    // face 0
      {30, 6, drawing::kSurfaceTranslucent, 10.5, true, 1},   // face 5
      {36, 6, drawing::kSurfaceUnpainted, 12.5, true, -1},    // face 6
  };
  ASSERT_EQ(mesh.ranges.size(), std::size(expected));
  for (size_t i = 0; i < mesh.ranges.size(); ++i) {
    SCOPED_TRACE(i);
    const drawing::SurfaceRange& range = mesh.ranges[i];
    EXPECT_EQ(range.first_index, expected[i].first_index);
    EXPECT_EQ(range.index_count, expected[i].index_count);
    EXPECT_EQ(range.kind, expected[i].kind);
    EXPECT_EQ(range.centre.x, expected[i].centre_x);
    EXPECT_EQ(range.centre.y, 0.5);
    EXPECT_EQ(range.hidden, expected[i].hidden);
    EXPECT_EQ(range.material_index, expected[i].material_index);
  }
  // The indices of each range refer only to its own vertices, laid out range after range.
  uint32_t vertices_before = 0;
  // A square has 4 vertices for its 6 indices, so a range of 12 indices owns 12 / 6 * 4 = 8
  // vertices. The running sum must end at the size of the vertex list, with no vertex left over.
  for (const drawing::SurfaceRange& range : mesh.ranges) {
    for (uint32_t i = range.first_index; i < range.first_index + range.index_count; ++i) {
      EXPECT_GE(mesh.indices[i], vertices_before);
      EXPECT_LT(mesh.indices[i], vertices_before + range.index_count / 6 * 4);
    }
    vertices_before += range.index_count / 6 * 4;
  }
  EXPECT_EQ(vertices_before, mesh.vertices.size());

  // Only the textured and the finished material get an entry; the plain ones are covered by the
  // vertex colour. The finished one has no texture, and its texture size is then 1 by 1.
  ASSERT_EQ(mesh.materials.size(), 2u);
  EXPECT_EQ(mesh.materials[0].texture_size, (model::TextureSize{2.0, 0.5}));
  ASSERT_NE(mesh.materials[0].texture, nullptr);
  EXPECT_EQ(mesh.materials[1].texture_size, (model::TextureSize{1.0, 1.0}));
  EXPECT_EQ(mesh.materials[1].metallic, 0.25f);
  EXPECT_EQ(mesh.materials[1].roughness, 0.5f);
  // Seven squares of two triangles each: unlike the bounds below, this count includes the hidden
  // faces.
  EXPECT_EQ(mesh.triangle_count, 14u);
  // Hidden faces stay out of the bounds.
  ASSERT_TRUE(mesh.has_bounds);
  // The last visible face, number 4, spans x from 8 to 9; counting the hidden faces 5 and 6 would
  // stretch the box to 13.
  EXPECT_EQ(mesh.bounds, (cgmath::BBox3<double>{{0, 0, 0}, {9, 1, 0}}));
}

TEST_F(MeshResourceTest, VerticesCarryColourTextureCoordinatesAndSmoothNormals) {
  const model::Material textured =
      builder.AddMaterial("bricks", {0.5f, 0.25f, 1, 1}, model::ImageTexture{{1, 2, 3}, 2.0, 0.5});
  // Points 1 and 2 form the edge at x = 1 where the flat square meets a slope rising at 45
  // degrees. Smoothing is set on that edge alone, so the corners at x = 0 keep the flat normal.
  SharedEdgeShapes shapes(builder, root, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 1}, {2, 1, 1}});
  shapes.SetSmooth(1, 2);
  const model::Face flat = shapes.AddFace({{0, 1, 2, 3}}, textured);
  const model::Face slope = shapes.AddFace({{1, 4, 5, 2}});
  const drawing::MeshResource mesh = Build({flat, slope});

  // The smoothed normal is the sum of both unit normals, scaled back to length 1: (-0.707, 0,
  // 1.707) becomes about (-0.383, 0, 0.924).
  const V3 shared = (V3{0, 0, 1} + V3{-1, 0, 1} / std::sqrt(2.0));
  const V3 unit_shared = shared / cgmath::Length(shared);
  // Guards against a loop that passes without having met a vertex on the shared edge.
  bool saw_shared_corner = false;
  for (const drawing::MeshVertex& vertex : mesh.vertices) {
    const P3 p{vertex.position[0], vertex.position[1], vertex.position[2]};
    EXPECT_EQ(vertex.w, 1.0f);
    if (vertex.has_material == 1) {
      EXPECT_EQ(vertex.colour, (std::array<float, 4>{0.5f, 0.25f, 1, 1}));
      // One repeat covers 2 by 0.5 along the default axes of a face facing up.
      EXPECT_FLOAT_EQ(vertex.u, static_cast<float>(p.x / 2.0));
      // With y running from 0 to 1 and a repeat of 0.5, v runs from 0 to 2, while u only reaches
      // 0.5.
      EXPECT_FLOAT_EQ(vertex.v, static_cast<float>(p.y / 0.5));
    }
    if (p.x == 1) {
      saw_shared_corner = true;
      EXPECT_FLOAT_EQ(vertex.normal[0], static_cast<float>(unit_shared.x));
      EXPECT_FLOAT_EQ(vertex.normal[2], static_cast<float>(unit_shared.z));
    } else if (p.x == 0) {
      EXPECT_EQ(vertex.normal, (std::array<float, 3>{0, 0, 1}));
    }
  }
  EXPECT_TRUE(saw_shared_corner);
}

TEST_F(MeshResourceTest, EdgesSplitIntoOrdinaryAndSoftOrHidden) {
  // All four edges start at point 0 and end at distinct points, so the end position shows which
  // edge landed in which list. The one on the switched-off layer must appear in neither.
  SharedEdgeShapes shapes(builder, root, {{0, 0, 0}, {1, 0, 0}, {5, 5, 5}, {-3, -3, -3}, {0, 0, 9}});
  shapes.SetFlags(0, 2, {.soft = true});
  shapes.SetFlags(0, 3, {.hidden = true});
  const model::Edge ordinary = shapes.EdgeBetween(0, 1);
  const model::Edge soft = shapes.EdgeBetween(0, 2);
  const model::Edge hidden = shapes.EdgeBetween(0, 3);
  const model::Edge off_layer = shapes.EdgeBetween(0, 4);
  ASSERT_TRUE(builder.SetElementLayer(off_layer, hidden_layer).has_value());

  const drawing::MeshResource mesh = Build({}, {ordinary, soft, hidden, off_layer});
  ASSERT_EQ(mesh.edge_vertices.size(), 2u);
  // Fields not named here keep their defaults, so the comparison also checks that an edge vertex
  // carries nothing but its position.
  EXPECT_EQ(mesh.edge_vertices[0], (drawing::MeshVertex{.position = {0, 0, 0}}));
  EXPECT_EQ(mesh.edge_vertices[1], (drawing::MeshVertex{.position = {1, 0, 0}}));
  ASSERT_EQ(mesh.soft_edge_vertices.size(), 4u);
  EXPECT_EQ(mesh.soft_edge_vertices[1].position, Floats({5, 5, 5}));
  EXPECT_EQ(mesh.soft_edge_vertices[3].position, Floats({-3, -3, -3}));
  EXPECT_EQ(mesh.edge_count, 1u);
  EXPECT_TRUE(mesh.has_bounds);
  // Only the ordinary edge counts; the soft and hidden ones would stretch the box to (5, 5, 5) and
  // (-3, -3, -3).
  EXPECT_EQ(mesh.bounds, (cgmath::BBox3<double>{{0, 0, 0}, {1, 0, 0}}));

  // Soft and hidden edges alone give no bounds and an edge count of 0, yet the mesh does have
  // geometry. Neither of those two values can therefore stand in for HasGeometry.
  const drawing::MeshResource only_soft = Build({}, {soft, hidden});
  EXPECT_FALSE(only_soft.has_bounds);
  EXPECT_EQ(only_soft.edge_count, 0u);
  EXPECT_TRUE(only_soft.HasGeometry());
}

TEST_F(MeshResourceTest, FacesOnHiddenLayersAreLeftOutButStillShadeTheirNeighbours) {
  SharedEdgeShapes shapes(builder, root, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 1}, {2, 1, 1}});
  shapes.SetSmooth(1, 2);
  const model::Face off = shapes.AddFace({{0, 1, 2, 3}});
  const model::Face slope = shapes.AddFace({{1, 4, 5, 2}});
  const model::Face hidden_off = AddPolygonFace(builder, root, {Square(5, 5, 1)});
  ASSERT_TRUE(builder.SetElementLayer(off, hidden_layer).has_value());
  ASSERT_TRUE(builder.SetElementLayer(hidden_off, hidden_layer).has_value());

  // The edge itself is not on the hidden layer, so it is still counted although the face beside it
  // is left out.
  const drawing::MeshResource alone = Build({off, hidden_off}, {shapes.EdgeBetween(0, 1)});
  EXPECT_TRUE(alone.vertices.empty());
  EXPECT_TRUE(alone.ranges.empty());
  EXPECT_EQ(alone.triangle_count, 0u);
  EXPECT_EQ(alone.edge_count, 1u);

  // Only the slope's two triangles are drawn, but its corners at x = 1 still lean toward the face
  // that is left out: normal x is about -0.383, where the slope alone would give -0.707.
  const drawing::MeshResource both = Build({off, slope});
  EXPECT_EQ(both.triangle_count, 2u);
  const V3 shared = V3{0, 0, 1} + V3{-1, 0, 1} / std::sqrt(2.0);
  for (const drawing::MeshVertex& vertex : both.vertices) {
    if (vertex.position[0] != 1) continue;
    EXPECT_FLOAT_EQ(vertex.normal[0], static_cast<float>(shared.x / cgmath::Length(shared)));
  }
}

// A chunk's faces are numbered from the base under which its first face joined the shared smooth normals.
TEST_F(MeshResourceTest, FaceIndexBaseSelectsTheFacesNormals) {
  // No edge is smoothed here, so each face keeps its own normal. The slope must give (-0.707, 0,
  // 0.707); reading entry 0 by mistake would give the flat face's (0, 0, 1).
  SharedEdgeShapes shapes(builder, root, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 1}, {2, 1, 1}});
  const model::Face flat = shapes.AddFace({{0, 1, 2, 3}});
  const model::Face slope = shapes.AddFace({{1, 4, 5, 2}});
  const drawing::MeshResource mesh = BuildSecondOfTwo(flat, slope);
  const float component = static_cast<float>(1 / std::sqrt(2.0));
  for (const drawing::MeshVertex& vertex : mesh.vertices) {
    EXPECT_EQ(vertex.normal, (std::array<float, 3>{-component, 0, component}));
  }
}

// Texture coordinates follow each face's own plane, found under the face's index among the smooth normals: a tilted
// face assembled as the second of two must not take the axes of the flat one before it.
TEST_F(MeshResourceTest, TextureCoordinatesFollowThePlaneOfTheFaceAtItsIndex) {
  const model::Material textured =
      builder.AddMaterial("bricks", {1, 1, 1, 1}, model::ImageTexture{{1, 2, 3}, 2.0, 0.5});
  SharedEdgeShapes shapes(builder, root, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 3}, {2, 1, 3}});
  const model::Face flat = shapes.AddFace({{0, 1, 2, 3}}, textured);
  const model::Face tilted = shapes.AddFace({{1, 4, 5, 2}}, textured);
  const drawing::MeshResource mesh = BuildSecondOfTwo(flat, tilted);
  ASSERT_FALSE(mesh.vertices.empty());
  for (const drawing::MeshVertex& vertex : mesh.vertices) {
    // The model's own coordinates serve as the reference. The slope rises 3 over a run of 1, so
    // its plane is far from the flat face's.
    const cgmath::Point2<double> expected =
        tilted.GetTextureCoordinates({vertex.position[0], vertex.position[1], vertex.position[2]});
    EXPECT_FLOAT_EQ(vertex.u, static_cast<float>(expected.x));
    EXPECT_FLOAT_EQ(vertex.v, static_cast<float>(expected.y));
  }
}

TEST_F(MeshResourceTest, TriangulationStopsAtTheFirstFailingFaceWhateverItsLayer) {
  const model::Face good = AddPolygonFace(builder, root, {Square(0, 0, 1)});
  // Three points on one line span no area, which makes the normal degenerate. The next face has
  // only two points, but the error must name this one, as it comes first in the list. Its hidden
  // layer does not excuse it from triangulation.
  const model::Face flat_line = AddPolygonFace(builder, root, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}});
  const model::Face later = AddPolygonFace(builder, root, {{{0, 0, 0}, {1, 0, 0}}});
  ASSERT_TRUE(builder.SetElementLayer(flat_line, hidden_layer).has_value());
  drawing::SmoothNormals normals;
  const auto result = drawing::TriangulateFaces(std::vector{good, flat_line, later}, normals);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message,
            "face " + std::to_string(flat_line.GetId().GetValue()) + " has a degenerate normal");
}

// Thousands of faces triangulate on several threads; the error is still the first failing face's in order, wherever
// the later failures fall.
TEST_F(MeshResourceTest, ManyFacesStillFailAtTheFirstFailingFaceInOrder) {
  std::vector<model::Face> faces;
  for (int i = 0; i < 6000; ++i) faces.push_back(AddPolygonFace(builder, root, {Square(2.0 * i, 0, 1)}));
  // Three faces on a line, at 2500, 4100 and 5500 in order, made in the reverse order.
  std::vector<model::Face> degenerate;
  // The highest position is filled first, so the face made last comes first in the list. This
  // separates the first failure in list order from the first one created.
  for (const size_t at : {size_t{5500}, size_t{4100}, size_t{2500}}) {
    const auto x = static_cast<double>(at);
    degenerate.push_back(AddPolygonFace(builder, root, {{{x, 5, 0}, {x + 1, 5, 0}, {x + 2, 5, 0}}}));
    faces.insert(faces.begin() + static_cast<std::ptrdiff_t>(at), degenerate.back());
  }
  const auto failure_of = [](const model::Face& face) {
    return "face " + std::to_string(face.GetId().GetValue()) + " has a degenerate normal";
  };
  drawing::SmoothNormals normals;
  const auto result = drawing::TriangulateFaces(faces, normals);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, failure_of(degenerate[2]));
  // With the first failing face taken out, the next one in order must be reported. A new
  // SmoothNormals keeps the failed run from carrying over into this one.
  std::erase(faces, degenerate[2]);
  drawing::SmoothNormals again;
  const auto later = drawing::TriangulateFaces(faces, again);
  ASSERT_FALSE(later.has_value());
  EXPECT_EQ(later.error().message, failure_of(degenerate[1]));
}

}  // namespace

namespace {

using Triangle = std::array<drawing::MeshVertex, 3>;

// Holds references, not copies, so a key must not outlive its vertex; the sort below uses keys
// only within one comparison.
auto VertexKey(const drawing::MeshVertex& v) {
  return std::tie(v.position, v.normal, v.colour, v.has_material, v.u, v.v, v.w);
}

// The mesh's triangles, each with its corners as drawn, in one order whatever the ranges and chunks they came in.
std::vector<Triangle> SortedTriangles(const std::vector<std::shared_ptr<const drawing::MeshResource>>& meshes) {
  std::vector<Triangle> triangles;
  for (const auto& mesh : meshes) {
    // Corners are resolved through the indices, because vertex numbers differ between chunks.
    // Their order within a triangle is kept, so both sides must also agree on the winding and the
    // first corner.
    for (size_t k = 0; k + 2 < mesh->indices.size(); k += 3) {
      triangles.push_back({mesh->vertices[mesh->indices[k]], mesh->vertices[mesh->indices[k + 1]],
                           mesh->vertices[mesh->indices[k + 2]]});
    }
  }
  std::ranges::sort(triangles, [](const Triangle& a, const Triangle& b) {
    return std::tuple(VertexKey(a[0]), VertexKey(a[1]), VertexKey(a[2])) <
           std::tuple(VertexKey(b[0]), VertexKey(b[1]), VertexKey(b[2]));
  });
  return triangles;
}

// A context past one mesh is triangulated into shared runs and assembled chunk by chunk; every triangle must carry
// the corners, smooth normals, colours and texture coordinates that triangulating face by face into one mesh gives.
TEST_F(MeshResourceTest, ALargeContextsChunksDrawTheTrianglesOfOneMeshBuiltFaceByFace) {
  constexpr uint32_t kSide = 50;  // 2 * 50 * 50 = 5,000 triangles, past the single-mesh limit
  // The grid has 51 by 51 points. The waves tilt neighbouring triangles differently, so a normal
  // computed from only part of the neighbours would show up.
  std::vector<P3> points;
  for (uint32_t y = 0; y <= kSide; ++y) {
    for (uint32_t x = 0; x <= kSide; ++x)
      points.push_back({double(x), double(y), std::sin(0.3 * x) * std::cos(0.2 * y)});
  }
  const model::Material red = Plain(1.0f);
  const model::Material textured =
      builder.AddMaterial("bricks", {1, 1, 1, 1}, model::ImageTexture{{1, 2, 3}, 2.0, 0.5});
  std::vector<model::MeshPolygon> polygons;
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      // Index of the cell's lower left corner; a row holds 51 points, so the corner above is a +
      // 51 and the diagonal one a + 52. The first cell is split into 0, 1, 52 and 0, 52, 51.
      const uint32_t a = y * (kSide + 1) + x;
      // Column 0 is divisible by both 7 and 11 and takes red, as that test comes first. The second
      // triangle of each cell stays unpainted, which mixes the range kinds throughout the grid.
      const std::optional<model::Material> paint = x % 7 == 0    ? std::optional(red)
                                                   : x % 11 == 0 ? std::optional(textured)
                                                                 : std::nullopt;
      polygons.push_back({{a, a + 1, a + kSide + 2}, paint});
      polygons.push_back({{a, a + kSide + 2, a + kSide + 1}, std::nullopt});
    }
  }
  ASSERT_TRUE(builder.AddMesh(root, points, polygons, {.smooth_angle = 0.6}).has_value());
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  const model::Entities context = model->GetRootEntities();

  const auto chunked = drawing::PrepareContextMeshes(context);
  ASSERT_TRUE(chunked.has_value());
  // With a single chunk the comparison below would say nothing about assembling from shared runs.
  ASSERT_GT(chunked->size(), 1u);
  const auto whole = std::make_shared<const drawing::MeshResource>(Build(context.GetFaces(), context.GetEdges()));
  const std::vector<Triangle> expected = SortedTriangles({whole});
  ASSERT_EQ(expected.size(), 2u * kSide * kSide);
  // The comparison is exact, without tolerance: both ways of building must give identical floats.
  EXPECT_TRUE(SortedTriangles(*chunked) == expected);
}

}  // namespace
