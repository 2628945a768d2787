// GPU meshes of single render meshes: which buffers a mesh gets, edge segments from vertex pairs, ranges that a
// texture with transparent pixels makes translucent, and the failure when the device refuses the buffers.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "detail/SceneUploadMesh.h"
#include "foundation/image/PngEncode.h"
#include "gfx/Device.h"

namespace {

using drawing::MeshResource;
using drawing::MeshVertex;
using render::detail::GpuImage;
using render::detail::GpuMaterial;
using render::detail::GpuMesh;

// Puts vertex i at x = i, so consecutive points never coincide: four vertices give the segments
// 0-1 and 2-3 with a gap between them. It is a template because soft edges use another vertex
// type, which only needs a position of three floats.
template <typename Vertex = MeshVertex>
std::vector<Vertex> UploadMeshEdgeVertices(size_t count) {
  std::vector<Vertex> vertices(count);
  for (size_t i = 0; i < count; ++i) vertices[i].position = {static_cast<float>(i), 0.0f, 0.0f};
  return vertices;
}

// One triangle in one range of `kind` that uses surface material 0 when `material` is given.
MeshResource UploadMeshTriangle(int32_t kind, std::shared_ptr<const model::ImageTexture> texture) {
  MeshResource mesh;
  mesh.vertices = UploadMeshEdgeVertices(3);
  // The helper puts all points on the x axis. Moving the third one to (0, 1, 0) gives the triangle
  // an area.
  mesh.vertices[2].position = {0.0f, 1.0f, 0.0f};
  mesh.indices = {0, 1, 2};
  // This reads texture before the next statement moves it into the material and leaves the pointer
  // null. An index of -1 means that the range has no material.
  mesh.ranges.push_back({.first_index = 0, .index_count = 3, .kind = kind, .material_index = texture ? 0 : -1});
  if (texture) mesh.materials.push_back({.texture = std::move(texture)});
  return mesh;
}

// A 2 x 2 opaque white image whose first pixel has the alpha `first_alpha`.
std::shared_ptr<const model::ImageTexture> UploadMeshTexture(uint8_t first_alpha) {
  // Four pixels of four bytes make 16, so byte 3 is the alpha of the first pixel.
  image::ImageBitmap bitmap{2, 2, std::vector<uint8_t>(16, 255)};
  bitmap.pixels[3] = first_alpha;
  auto encoded = image::EncodePng(bitmap);
  // ASSERT_TRUE cannot be used in a function that returns a value. A failed encoding is therefore
  // recorded here, and the texture is built with empty bytes.
  EXPECT_TRUE(encoded.has_value());
  return std::make_shared<const model::ImageTexture>(
      model::ImageTexture{encoded.value_or(std::vector<uint8_t>{}), 1.0, 1.0});
}

class SceneUploadMeshTest : public gfx_test::GfxTest {
 protected:
  // Takes the mesh by value and moves it into shared ownership. A caller that passes a named mesh
  // without std::move keeps its own copy and can compare it with the upload afterwards.
  std::expected<std::shared_ptr<GpuMesh>, drawing::SceneError> Upload(MeshResource mesh) {
    return render::detail::UploadGpuMesh(std::make_shared<const MeshResource>(std::move(mesh)), map_images_,
                                         colour_images_);
  }

  // Both caches last as long as the test, so several uploads share them, and a test can ask them
  // later for the image that an upload used.
  render::detail::GpuImageCache map_images_{true};
  render::detail::GpuImageCache colour_images_{false};
};

TEST_F(SceneUploadMeshTest, EdgeSegmentsComeFromVertexPairs) {
  struct Case {
    size_t vertices;
    int32_t segments;
  };
  // The segment count is the vertex count halved and rounded down: 3 vertices give 1 segment and
  // the last point is dropped. With 0 or 1 vertices there is no segment, so no buffer is made and
  // its id stays 0.
  for (const Case& c : std::vector<Case>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {6, 3}}) {
    SCOPED_TRACE(c.vertices);
    MeshResource mesh;
    mesh.edge_vertices = UploadMeshEdgeVertices(c.vertices);
    auto uploaded = Upload(std::move(mesh));
    ASSERT_TRUE(uploaded.has_value());
    const render::detail::GpuEdgePoints& edges = (*uploaded)->edges;
    EXPECT_EQ(edges.segment_count, c.segments);
    if (c.segments == 0) {
      EXPECT_EQ(edges.buffer.id, 0u);
    } else {
      EXPECT_TRUE(gfx::IsUsable(edges.buffer));
    }
  }
}

// Edges without a material of their own are black; the joined runs, drawn solid, know the colour all their points
// share, whether they are the edges' own buffer or one of their own.
TEST_F(SceneUploadMeshTest, EdgeRunsKnowTheColourAllTheirPointsShare) {
  constexpr std::array<float, 4> kBlack{0.0f, 0.0f, 0.0f, 1.0f};
  constexpr std::array<float, 4> kTeal{0.0f, 0.5f, 0.5f, 1.0f};
  // Works on a copy of the vertices, so touching serves several cases unchanged. A first_vertex of
  // 2 colours only the second segment, 0 colours both.
  const auto coloured = [](std::vector<MeshVertex> vertices, size_t first_vertex, std::array<float, 4> colour) {
    for (size_t i = first_vertex; i < vertices.size(); ++i) {
      vertices[i].has_material = 1;
      vertices[i].colour = colour;
    }
    return vertices;
  };
  // Vertices 0-1 and 2-3 leave a gap; 0-1 and 1-2 join into one run.
  std::vector<MeshVertex> touching = UploadMeshEdgeVertices(4);
  // The points now lie at x = 0, 1, 1, 2, so the second segment starts exactly where the first one
  // ends.
  touching[2].position = touching[1].position;
  touching[3].position = {2.0f, 0.0f, 0.0f};
  struct Case {
    const char* name;
    std::vector<MeshVertex> edge_vertices;
    bool joined;
    std::optional<std::array<float, 4>> shared;
  };
  // Touching segments join only if their colours agree. In the fourth case a black segment meets a
  // teal one: they stay two segments, and no shared colour is reported.
  const std::vector<Case> cases{
      {"apart, no materials", UploadMeshEdgeVertices(4), false, kBlack},
      {"joined, no materials", touching, true, kBlack},
      {"one edge of its own colour", coloured(UploadMeshEdgeVertices(4), 2, kTeal), false, std::nullopt},
      {"joined, one of its own colour", coloured(touching, 2, kTeal), false, std::nullopt},
      {"all of one colour", coloured(UploadMeshEdgeVertices(4), 0, kTeal), false, kTeal},
      {"joined, all of one colour", coloured(touching, 0, kTeal), true, kTeal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshResource mesh;
    mesh.edge_vertices = c.edge_vertices;
    auto uploaded = Upload(std::move(mesh));
    ASSERT_TRUE(uploaded.has_value()) << uploaded.error().message;
    const GpuMesh& gpu = **uploaded;
    // The touching segments from 0 to 1 and from 1 to 2 become one from 0 to 2, which needs a
    // buffer of its own. When nothing joins, both segments remain and the runs name the buffer of
    // the edges instead of a second copy.
    EXPECT_EQ(gpu.edge_runs.segment_count, c.joined ? 1 : 2);
    EXPECT_EQ(gpu.edge_runs.buffer.id != gpu.edges.buffer.id, c.joined);
    EXPECT_EQ(gpu.edge_runs.shared_color, c.shared);
  }
}

TEST_F(SceneUploadMeshTest, MeshGetsTheBuffersOfWhatItHolds) {
  MeshResource edges_only;
  edges_only.edge_vertices = UploadMeshEdgeVertices(4);
  // The third soft point has no partner, so one segment comes out of three points.
  edges_only.soft_edge_vertices = UploadMeshEdgeVertices<drawing::EdgeEnd>(3);
  MeshResource faces_only = UploadMeshTriangle(drawing::kSurfaceUnpainted, nullptr);

  auto lines = Upload(edges_only);
  ASSERT_TRUE(lines.has_value()) << lines.error().message;
  EXPECT_EQ((*lines)->surface_vertices.id, 0u);
  EXPECT_EQ((*lines)->indices.id, 0u);
  EXPECT_TRUE(gfx::IsUsable((*lines)->edges.buffer));
  EXPECT_EQ((*lines)->edges.segment_count, 2);
  EXPECT_TRUE(gfx::IsUsable((*lines)->soft_edges.buffer));
  EXPECT_EQ((*lines)->soft_edges.segment_count, 1);

  auto faces = Upload(faces_only);
  ASSERT_TRUE(faces.has_value()) << faces.error().message;
  EXPECT_TRUE(gfx::IsUsable((*faces)->surface_vertices));
  EXPECT_TRUE(gfx::IsUsable((*faces)->indices));
  EXPECT_EQ((*faces)->edges.buffer.id, 0u);
  EXPECT_EQ((*faces)->soft_edges.buffer.id, 0u);
  // No texture is involved, so the ranges reach the GPU mesh with their kinds unchanged.
  EXPECT_EQ((*faces)->ranges, faces_only.ranges);

  // The last reference destroys the buffers.
  const gfx::Buffer vertices = (*faces)->surface_vertices;
  const gfx::Buffer edges = (*lines)->edges.buffer;
  // This resets the shared_ptr inside the std::expected, not the std::expected itself. The buffer
  // handles had to be copied first, because the GpuMesh that held them goes away here.
  faces->reset();
  lines->reset();
  EXPECT_EQ(gfx::QueryState(vertices), gfx::ResourceState::kInvalid);
  EXPECT_EQ(gfx::QueryState(edges), gfx::ResourceState::kInvalid);
}

TEST_F(SceneUploadMeshTest, TextureWithATransparentPixelMakesItsRangeTranslucentInTheGpuCopyOnly) {
  struct Case {
    std::string name;
    std::shared_ptr<const model::ImageTexture> texture;
    int32_t drawn_kind;
  };
  // A single pixel one step below full alpha is enough to make the whole range translucent. Bytes
  // that do not decode as an image neither fail the upload nor change the range.
  const std::vector<Case> cases{
      {"one pixel of alpha 254", UploadMeshTexture(254), drawing::kSurfaceTranslucent},
      {"opaque", UploadMeshTexture(255), drawing::kSurfaceOpaque},
      {"not an image", std::make_shared<const model::ImageTexture>(model::ImageTexture{{'x'}, 1.0, 1.0}),
       drawing::kSurfaceOpaque},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mesh is held here instead of going through the fixture's Upload, so that its own range
    // can be checked after the upload. That range has to stay opaque, since the source mesh is
    // shared and const.
    auto mesh = std::make_shared<const MeshResource>(UploadMeshTriangle(drawing::kSurfaceOpaque, c.texture));
    auto gpu_mesh = render::detail::UploadGpuMesh(mesh, map_images_, colour_images_);
    ASSERT_TRUE(gpu_mesh.has_value()) << gpu_mesh.error().message;
    ASSERT_EQ((*gpu_mesh)->ranges.size(), 1u);
    EXPECT_EQ((*gpu_mesh)->ranges[0].kind, c.drawn_kind);
    EXPECT_EQ(mesh->ranges[0].kind, drawing::kSurfaceOpaque);
    ASSERT_EQ((*gpu_mesh)->materials.size(), 1u);
    // Asking the colour cache again for the same texture has to give what the upload stored. This
    // ties the surface image to colour_images_ and not to map_images_.
    EXPECT_EQ((*gpu_mesh)->materials[0].surface_image, colour_images_.Acquire(c.texture));
  }
}

TEST_F(SceneUploadMeshTest, RefusedBuffersFailTheMesh) {
  MeshResource faces = UploadMeshTriangle(drawing::kSurfaceUnpainted, nullptr);
  MeshResource edges;
  edges.edge_vertices = UploadMeshEdgeVertices(2);
  MeshResource soft_edges;
  soft_edges.soft_edge_vertices = UploadMeshEdgeVertices<drawing::EdgeEnd>(2);
  MeshResource lone_point;  // no segment: nothing to refuse
  lone_point.edge_vertices = UploadMeshEdgeVertices(1);

  // The meshes are plain data in memory, so they outlast the device. Each of the three needs a
  // different kind of buffer (surface, edge or soft edge), so each kind has to report the refusal
  // by itself. The lone point asks for no buffer and therefore still succeeds.
  gfx::Shutdown();
  for (const MeshResource& mesh : {faces, edges, soft_edges}) {
    auto failed = Upload(mesh);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), (drawing::SceneError{drawing::SceneError::kRenderer, "failed to upload a model mesh"}));
  }
  EXPECT_TRUE(Upload(lone_point).has_value());
}

// Materials made by hand: the images' ids name no device object, so releasing them destroys nothing.
TEST(SceneUploadDrawnRangesTest, OnlyAViewedSurfaceImageWithTransparentPixelsMakesARangeTranslucent) {
  // A view id of 0 stands for an image that has no view and cannot be drawn with.
  const auto image = [](uint32_t view, bool transparent) {
    auto result = std::make_shared<GpuImage>();
    result->view = {view};
    result->has_transparent_pixels = transparent;
    return result;
  };
  // Four records make 3 the last valid index, so the case with index 4 lies just past the end.
  std::vector<GpuMaterial> materials(4);
  materials[0].surface_image = image(7, true);
  materials[1].surface_image = image(0, true);
  materials[2].surface_image = image(7, false);
  // materials[3] has no surface image.

  struct Case {
    std::string name;
    int32_t material_index;
    int32_t drawn_kind;
  };
  // Only record 0 has both a view and transparent pixels. The indices -1 and 4 name no record, so
  // they must leave the range opaque without reading the list.
  const std::vector<Case> cases{
      {"viewed and transparent", 0, drawing::kSurfaceTranslucent},
      {"no view", 1, drawing::kSurfaceOpaque},
      {"no transparent pixel", 2, drawing::kSurfaceOpaque},
      {"no surface image", 3, drawing::kSurfaceOpaque},
      {"no material", -1, drawing::kSurfaceOpaque},
      {"index past the records", 4, drawing::kSurfaceOpaque},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const drawing::SurfaceRange range{
        .index_count = 3, .kind = drawing::kSurfaceOpaque, .material_index = c.material_index};
    const std::vector<drawing::SurfaceRange> drawn = render::detail::DrawnRanges(std::span(&range, 1), materials);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].kind, c.drawn_kind);
    EXPECT_EQ(drawn[0].material_index, c.material_index);
  }
}

}  // namespace
