// The chunks of a large context end to end: uploaded together they share buffers and draw in one call where their
// ranges meet, showing the same picture as chunks drawn one by one; an edited chunk goes to the device alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "EndToEndFixture.h"
#include "PlacedInstances.h"
#include "detail/BakePlacements.h"
#include "detail/RendererState.h"
#include "gfx/Device.h"

namespace {

using drawing::MeshResource;
using MeshPointer = std::shared_ptr<const MeshResource>;

constexpr uint64_t kContext = 7;
constexpr int kChunks = 4;

// Unit square `index` of a strip along x centred on the origin, with its outline as edges.
MeshPointer StripSquare(int index, bool hidden = false) {
  const float x = static_cast<float>(index) - kChunks / 2.0f;
  MeshResource mesh;
  mesh.vertices.resize(4);
  mesh.vertices[0].position = {x, -0.5f, 0.0f};
  mesh.vertices[1].position = {x + 1.0f, -0.5f, 0.0f};
  mesh.vertices[2].position = {x + 1.0f, 0.5f, 0.0f};
  mesh.vertices[3].position = {x, 0.5f, 0.0f};
  for (drawing::MeshVertex& vertex : mesh.vertices) vertex.normal = {0.0f, 0.0f, 1.0f};
  mesh.indices = {0, 1, 2, 0, 2, 3};
  mesh.ranges.push_back({.first_index = 0, .index_count = 6, .kind = drawing::kSurfaceUnpainted, .hidden = hidden});
  for (int side = 0; side < 4; ++side) {
    mesh.edge_vertices.push_back(mesh.vertices[side]);
    mesh.edge_vertices.push_back(mesh.vertices[(side + 1) % 4]);
  }
  return std::make_shared<const MeshResource>(std::move(mesh));
}

std::vector<MeshPointer> Strip(std::optional<int> hidden = std::nullopt) {
  std::vector<MeshPointer> meshes;
  for (int index = 0; index < kChunks; ++index) meshes.push_back(StripSquare(index, hidden == index));
  return meshes;
}

// `rows` placements of every mesh, one above the other from where it lies; the meshes are chunks of one context
// when `chunked`, else each a context's one mesh.
drawing::RenderScene StripScene(uint64_t serial, std::vector<MeshPointer> meshes, bool chunked, int rows = 1) {
  drawing::RenderScene scene;
  scene.model_serial = serial;
  scene.model_revision = 1;
  std::vector<render::test::PlacedInstance> instances;
  for (uint64_t index = 0; index < meshes.size(); ++index) {
    for (int row = 0; row < rows; ++row) {
      render::test::PlacedInstance& instance = instances.emplace_back();
      instance.mesh_index = index;
      instance.transform = cgmath::Affine3<double>::Translation({0, 1.5 * row, 0});
      if (rows > 1) instance.ids = {static_cast<uint64_t>(row) + 1};
    }
    scene.mesh_keys.push_back(chunked ? drawing::MeshKey{kContext, index} : drawing::MeshKey{kContext + 1 + index});
  }
  scene.instances = render::test::PlacementsOf(instances);
  scene.meshes = std::move(meshes);
  return scene;
}

class EndToEndChunkBuffersTest : public end_to_end::EndToEndTest {
 protected:
  void UploadStrip(uint64_t serial, std::vector<MeshPointer> meshes, bool chunked, int rows = 1) {
    auto uploaded = renderer_.UploadScene(StripScene(serial, std::move(meshes), chunked, rows));
    ASSERT_TRUE(uploaded.has_value()) << uploaded.error().message;
    serial_ = serial;
  }

  // The strip from `height` above, with nothing behind it: pixels it leaves keep alpha 0.
  drawing::FrameSnapshot StripFrame(double height = 10) const {
    drawing::FrameSnapshot frame = Frame(model::Model(), {0, 0, height}, {0, 0, 0});
    frame.model_serial = serial_;
    frame.model_revision = 1;
    frame.transparent_background = true;
    return frame;
  }
  std::vector<uint8_t> RenderStrip(double height = 10) { return Render(StripFrame(height)); }

  const std::vector<std::shared_ptr<render::detail::GpuMesh>>& GpuMeshes() { return renderer_.State().gpu_meshes; }

  uint64_t serial_ = 0;
};

TEST_F(EndToEndChunkBuffersTest, ChunksShareBuffersAndJoinTheirDrawsIntoTheSamePicture) {
  struct Case {
    const char* name;
    std::optional<int> hidden;
    uint64_t draws_saved;  // of the surfaces and the edges
  };
  // A hidden range between two chunks breaks the surfaces' run: the joined draw must not draw it.
  for (const Case& c : {Case{"every square shown", std::nullopt, 2 * (kChunks - 1)},
                        Case{"the second square hidden", 1, (kChunks - 3) + (kChunks - 1)}}) {
    SCOPED_TRACE(c.name);
    const std::vector<MeshPointer> meshes = Strip(c.hidden);
    UploadStrip(1, meshes, false);
    const std::vector<uint8_t> apart = RenderStrip();
    const uint64_t draws_apart = gfx::QueryDrawStats().draw_calls;

    UploadStrip(2, meshes, true);
    for (const auto& gpu_mesh : GpuMeshes()) {
      ASSERT_TRUE(gpu_mesh->buffers);
      EXPECT_EQ(gpu_mesh->buffers, GpuMeshes().front()->buffers);
    }
    const std::vector<uint8_t> together = RenderStrip();
    EXPECT_EQ(draws_apart - gfx::QueryDrawStats().draw_calls, c.draws_saved);
    EXPECT_EQ(together, apart);
    // About 7.7 pixels per unit: the second square's centre is near column 28.
    EXPECT_EQ(end_to_end::At(together, 28, end_to_end::kViewSize / 2).a, c.hidden ? 0 : 255);
  }
}

// Replacing one chunk uploads it alone and leaves the others' GPU meshes, and the buffers they share, as they were;
// once most of the chunks were replaced, the rest are uploaded again and the old buffers go.
TEST_F(EndToEndChunkBuffersTest, AnEditedChunkGoesAloneUntilMostOfItsBuffersWereReplaced) {
  std::vector<MeshPointer> meshes = Strip();
  UploadStrip(1, meshes, true);
  std::vector<const render::detail::GpuMesh*> first;
  for (const auto& gpu_mesh : GpuMeshes()) first.push_back(gpu_mesh.get());
  const render::detail::SharedMeshBuffers* shared = GpuMeshes().front()->buffers.get();
  const gfx::Buffer shared_vertices = GpuMeshes().front()->surface_vertices;

  meshes[1] = StripSquare(1);
  UploadStrip(1, meshes, true);
  for (int index : {0, 2, 3}) EXPECT_EQ(GpuMeshes()[index].get(), first[index]) << index;
  EXPECT_NE(GpuMeshes()[1]->buffers.get(), shared);
  EXPECT_TRUE(gfx::IsUsable(shared_vertices));

  meshes[0] = StripSquare(0);
  meshes[2] = StripSquare(2);
  UploadStrip(1, meshes, true);
  EXPECT_EQ(gfx::QueryState(shared_vertices), gfx::ResourceState::kInvalid);
  EXPECT_TRUE(gfx::IsUsable(GpuMeshes()[3]->surface_vertices));
  const std::vector<uint8_t> after_edits = RenderStrip();

  UploadStrip(2, Strip(), true);
  EXPECT_EQ(after_edits, RenderStrip());
}

// Under the sun the chunks cast their shadows in one draw too, and the strip looks as it does drawn chunk by chunk.
TEST_F(EndToEndChunkBuffersTest, ChunksCastTheirShadowsInOneDraw) {
  const auto sunlit = [&] {
    drawing::FrameSnapshot frame = StripFrame();
    frame.sun = true;
    frame.sun_direction = {std::sqrt(0.5), 0, std::sqrt(0.5)};
    renderer_.RenderShadowMap(frame);
    const uint64_t shadow_draws = gfx::QueryDrawStats().draw_calls;
    return std::pair(shadow_draws, Render(frame));
  };
  const std::vector<MeshPointer> meshes = Strip();
  UploadStrip(1, meshes, false);
  const auto [apart_draws, apart] = sunlit();
  UploadStrip(2, meshes, true);
  const auto [together_draws, together] = sunlit();
  EXPECT_EQ(apart_draws, static_cast<uint64_t>(kChunks));
  EXPECT_EQ(together_draws, 1u);
  EXPECT_EQ(together, apart);
}

// Chunks small enough and placed often enough are baked, each from its own indices in the buffers it shares.
TEST_F(EndToEndChunkBuffersTest, SmallChunksPlacedManyTimesBakeTheSamePicture) {
  constexpr int kRows = 2 * static_cast<int>(render::detail::kMinBakedPlacements);
  const std::vector<MeshPointer> meshes = Strip();
  UploadStrip(1, meshes, false, kRows);
  const std::vector<uint8_t> apart = RenderStrip(40);

  UploadStrip(2, meshes, true, kRows);
  ASSERT_EQ(renderer_.State().uploaded_scene->baked.size(), meshes.size());
  for (const render::detail::BakedChunks& chunks : renderer_.State().uploaded_scene->baked)
    EXPECT_FALSE(chunks.empty());
  EXPECT_EQ(RenderStrip(40), apart);
}

}  // namespace
