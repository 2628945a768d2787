// Which batches are baked into world-space chunks, how their placements are split into chunks, and which chunks an
// upload keeps from the one before.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "PlacedInstances.h"
#include "detail/BakePlacements.h"
#include "detail/GpuImage.h"
#include "detail/SceneUploadMesh.h"
#include "gfx/BufferRefusals.h"

namespace {

using render::detail::BakedChunks;
using render::detail::BakeDrawBatches;
using render::detail::GpuMesh;
using render::detail::UploadedScene;
using render::test::PlacedInstance;
using BakeAffine = cgmath::Affine3<double>;

// One unit triangle with one edge, `extra_vertices` more vertices left unused.
std::shared_ptr<const drawing::MeshResource> BakeTriangle(size_t extra_vertices = 0) {
  auto mesh = std::make_shared<drawing::MeshResource>();
  const auto vertex = [](float x, float y) {
    drawing::MeshVertex v;
    v.position = {x, y, 0.0f};
    v.normal = {0.0f, 0.0f, 1.0f};
    return v;
  };
  mesh->vertices = {vertex(0, 0), vertex(1, 0), vertex(0, 1)};
  mesh->vertices.resize(3 + extra_vertices, vertex(0, 0));
  mesh->indices = {0, 1, 2};
  mesh->ranges = {{.first_index = 0, .index_count = 3, .centre = {0.5, 0.5, 0}}};
  mesh->edge_vertices = {vertex(0, 0), vertex(1, 0)};
  mesh->bounds = cgmath::BBox3<double>::FromCorners({0, 0, 0}, {1, 1, 0});
  mesh->has_bounds = true;
  mesh->triangle_count = 1;
  mesh->edge_count = 1;
  return mesh;
}

class BakePlacementsTest : public gfx_test::GfxTest {
 protected:
  std::shared_ptr<GpuMesh> Upload(std::shared_ptr<const drawing::MeshResource> mesh) {
    auto made = render::detail::UploadGpuMesh(std::move(mesh), map_images_, colour_images_);
    EXPECT_TRUE(made.has_value());
    return made.value_or(nullptr);
  }

  // The batches and bounds of `placed`, all placements of mesh 0.
  static UploadedScene SceneOf(const std::vector<PlacedInstance>& placed,
                               const std::vector<std::shared_ptr<GpuMesh>>& meshes) {
    UploadedScene scene;
    scene.instances = render::test::PlacementsOf(placed);
    scene.instance_materials.resize(placed.size());
    scene.BuildBatches();
    scene.BuildBounds(meshes, std::nullopt);
    return scene;
  }

  render::detail::GpuImageCache map_images_{true};
  render::detail::GpuImageCache colour_images_{false};
};

// `count` placements along x from `x0`, `step` apart, with paths from `first_id`.
std::vector<PlacedInstance> BakeRow(int count, double x0, uint64_t first_id, double step = 1.0) {
  std::vector<PlacedInstance> row;
  for (int i = 0; i < count; ++i) {
    PlacedInstance placed;
    placed.transform = BakeAffine::Translation({x0 + step * i, 0, 0});
    placed.ids = {first_id + static_cast<uint64_t>(i)};
    row.push_back(std::move(placed));
  }
  return row;
}

std::vector<PlacedInstance> JoinedRows(std::vector<PlacedInstance> a, const std::vector<PlacedInstance>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(BakePlacementsTest, OnlyManyShownPlacementsOfASmallMeshAreBaked) {
  struct Case {
    std::string name;
    std::function<void(std::vector<PlacedInstance>&)> adjust;
    size_t extra_vertices = 0;
    bool baked = true;
  };
  const auto unchanged = [](std::vector<PlacedInstance>&) {};
  const std::vector<Case> cases{
      {"many placements", unchanged},
      {"too few placements",
       [](std::vector<PlacedInstance>& placed) { placed.resize(render::detail::kMinBakedPlacements - 1); }, 0, false},
      {"hidden placements",
       [](std::vector<PlacedInstance>& placed) {
         for (PlacedInstance& p : placed) p.hidden = true;
       },
       0, false},
      {"camera-facing placements",
       [](std::vector<PlacedInstance>& placed) {
         for (PlacedInstance& p : placed) p.facing = drawing::SceneInstance::Facing{.path_length = 1};
       },
       0, false},
      {"too large a mesh", unchanged, render::detail::kBakedMeshVertexLimit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::shared_ptr<GpuMesh>> meshes{Upload(BakeTriangle(c.extra_vertices))};
    std::vector<PlacedInstance> placed = BakeRow(2 * render::detail::kMinBakedPlacements, 0, 1);
    c.adjust(placed);
    const UploadedScene scene = SceneOf(placed, meshes);
    const std::vector<BakedChunks> baked = BakeDrawBatches(scene, meshes, {}, false);
    ASSERT_EQ(baked.size(), scene.draw_batches.size());
    EXPECT_EQ(!baked.front().empty(), c.baked);
  }
}

// Chunks follow a world grid and a crowded cell splits, so a chunk holds placements near one another and a bounded
// number of them; the chunks together hold every placement once.
TEST_F(BakePlacementsTest, ChunksHoldNearbyPlacementsAndABoundedNumberOfThem) {
  const std::vector<std::shared_ptr<GpuMesh>> meshes{Upload(BakeTriangle())};
  constexpr int kCrowd = static_cast<int>(render::detail::kMaxBakedChunkPlacements) + 1;
  const double far = 10 * render::detail::kBakedCellSpan;
  const UploadedScene scene = SceneOf(JoinedRows(BakeRow(kCrowd, 0, 1, 0.01), BakeRow(10, far, kCrowd + 1)), meshes);
  const std::vector<BakedChunks> baked = BakeDrawBatches(scene, meshes, {}, false);
  ASSERT_EQ(baked.size(), 1u);
  size_t held = 0;
  bool any_far = false;
  for (const auto& chunk : baked.front()) {
    EXPECT_LE(chunk->transforms.size(), render::detail::kMaxBakedChunkPlacements);
    // A chunk never spans the two groups.
    EXPECT_TRUE(chunk->bounds.max.x < far || chunk->bounds.min.x >= far) << chunk->bounds.min.x;
    any_far = any_far || chunk->bounds.min.x >= far;
    held += chunk->transforms.size();
  }
  EXPECT_TRUE(any_far);
  EXPECT_EQ(held, static_cast<size_t>(kCrowd + 10));
}

// A batch larger than the bake holds at once is baked group after group: every chunk gets the buffers of its own
// members, whichever group and piece wrote them. Cells of different sizes make a chunk given another's records show.
TEST_F(BakePlacementsTest, EveryChunkOfALargeBatchHoldsTheRecordsOfItsOwnMembers) {
  const std::vector<std::shared_ptr<GpuMesh>> meshes{Upload(BakeTriangle())};
  const double cell = render::detail::kBakedCellSpan;
  const std::vector<int> cell_sizes{static_cast<int>(render::detail::kMaxBakedChunkPlacements), 3000, 2500, 1000, 9};
  int total = 0;
  for (int size : cell_sizes) total += size;
  ASSERT_GT(total, static_cast<int>(render::detail::kBakeGroupPlacements));
  std::vector<PlacedInstance> placed;
  uint64_t id = 1;
  for (size_t c = 0; c < cell_sizes.size(); ++c) {
    placed = JoinedRows(std::move(placed), BakeRow(cell_sizes[c], 10 * cell * c, id, 0.01));
    id += static_cast<uint64_t>(cell_sizes[c]);
  }
  const UploadedScene scene = SceneOf(placed, meshes);
  const std::vector<BakedChunks> baked = BakeDrawBatches(scene, meshes, {}, false);
  ASSERT_EQ(baked.size(), 1u);
  ASSERT_EQ(baked.front().size(), cell_sizes.size());
  for (size_t c = 0; c < cell_sizes.size(); ++c) {
    SCOPED_TRACE(c);
    const auto& chunk = baked.front()[c];
    ASSERT_NE(chunk, nullptr);
    const auto members = static_cast<uint32_t>(cell_sizes[c]);
    EXPECT_EQ(chunk->transforms.size(), members);
    EXPECT_GE(chunk->bounds.min.x, 10 * cell * static_cast<double>(c));
    EXPECT_TRUE(gfx::IsUsable(chunk->surface_vertices.Get()));
    EXPECT_TRUE(gfx::IsUsable(chunk->indices.Get()));
    ASSERT_EQ(chunk->ranges.size(), 1u);
    EXPECT_EQ(chunk->ranges.front().first_index, 0u);
    EXPECT_EQ(chunk->ranges.front().index_count, 3 * members);
  }
}

// Placements standing on one spot draw the same pixels as the last of them alone when everything the chunk draws is
// opaque, so a chunk keeps only the last placement of each transform, in their order; a translucent edge blends once
// more with every copy, so then every placement stays.
TEST_F(BakePlacementsTest, AChunkKeepsTheLastOfThePlacementsStandingOnOneSpot) {
  const std::vector<int> spots{0, 1, 2, 0, 1, 0, 3, 3, 3, 3};
  std::vector<PlacedInstance> placed;
  for (size_t i = 0; i < spots.size(); ++i) {
    PlacedInstance at;
    at.transform = BakeAffine::Translation({2.0 * spots[i], 0, 0});
    at.ids = {i + 1};
    placed.push_back(std::move(at));
  }
  struct Case {
    std::string name;
    float edge_alpha = 1.0f;
    std::vector<int> kept;  // the spots of the chunk's members, in order
  };
  const std::vector<Case> cases{
      {"opaque edges", 1.0f, {2, 1, 0, 3}},
      {"translucent edges", 0.5f, spots},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = std::make_shared<drawing::MeshResource>(*BakeTriangle());
    drawing::MeshVertex edge_end;
    edge_end.has_material = 1;
    edge_end.colour = {0.2f, 0.3f, 0.4f, c.edge_alpha};
    mesh->edge_vertices.assign(4, edge_end);
    mesh->edge_vertices[1].position = {1, 0, 0};
    mesh->edge_vertices[2].position = {1, 0, 0};
    mesh->edge_vertices[3].position = {0, 1, 0};
    const std::vector<std::shared_ptr<GpuMesh>> meshes{Upload(mesh)};
    const UploadedScene scene = SceneOf(placed, meshes);
    const std::vector<BakedChunks> baked = BakeDrawBatches(scene, meshes, {}, false);
    ASSERT_EQ(baked.size(), 1u);
    ASSERT_EQ(baked.front().size(), 1u);
    const auto& chunk = *baked.front().front();
    std::vector<int> kept;
    for (const BakeAffine& transform : chunk.transforms)
      kept.push_back(static_cast<int>(transform.Translation().x / 2));
    EXPECT_EQ(kept, c.kept);
    ASSERT_EQ(chunk.ranges.size(), 1u);
    EXPECT_EQ(chunk.ranges.front().index_count, 3 * c.kept.size());
  }
}

// An upload keeps every chunk whose mesh, colour and placements stayed, and bakes the rest again: moving one
// placement rebakes its chunk only, and an upload that kept the batches rebakes a batch only when its mesh changed.
TEST_F(BakePlacementsTest, AnUploadBakesAgainOnlyTheChunksThatChanged) {
  const std::shared_ptr<const drawing::MeshResource> triangle = BakeTriangle();
  const std::vector<std::shared_ptr<GpuMesh>> meshes{Upload(triangle)};
  const double far = 10 * render::detail::kBakedCellSpan;
  const std::vector<PlacedInstance> near_row = BakeRow(10, 0, 1);
  const std::vector<PlacedInstance> far_row = BakeRow(10, far, 11);
  const UploadedScene first = SceneOf(JoinedRows(near_row, far_row), meshes);
  const std::vector<BakedChunks> before = BakeDrawBatches(first, meshes, {}, false);
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(before.front().size(), 2u);
  // Cells come in grid order: the near one first.
  const auto& near_chunk = before.front()[0];
  const auto& far_chunk = before.front()[1];

  std::vector<PlacedInstance> moved = near_row;
  moved[3].transform = BakeAffine::Translation({3, 0.5, 0});
  const std::vector<BakedChunks> after_move =
      BakeDrawBatches(SceneOf(JoinedRows(moved, far_row), meshes), meshes, before, false);
  ASSERT_EQ(after_move.front().size(), 2u);
  EXPECT_NE(after_move.front()[0], near_chunk);
  EXPECT_EQ(after_move.front()[1], far_chunk);

  const std::vector<BakedChunks> kept = BakeDrawBatches(first, meshes, before, true);
  EXPECT_EQ(kept.front(), before.front());

  const std::vector<std::shared_ptr<GpuMesh>> rebuilt{Upload(triangle)};
  const std::vector<BakedChunks> after_mesh_change = BakeDrawBatches(first, rebuilt, before, true);
  ASSERT_EQ(after_mesh_change.front().size(), 2u);
  for (const auto& chunk : after_mesh_change.front()) EXPECT_EQ(chunk->source, rebuilt.front());
}

// A chunk the device refuses leaves its whole batch drawn instanced, never baked in part, while the other batches stay
// baked; the next upload over it bakes the batch again once the device takes its buffers.
TEST_F(BakePlacementsTest, ARefusedChunkLeavesItsBatchInstancedUntilTheDeviceTakesIt) {
  const std::vector<std::shared_ptr<GpuMesh>> meshes{Upload(BakeTriangle()), Upload(BakeTriangle(1))};
  const double far = 10 * render::detail::kBakedCellSpan;
  // Mesh 0 in two cells, mesh 1 in one.
  std::vector<PlacedInstance> placed = JoinedRows(BakeRow(10, 0, 1), BakeRow(10, far, 11));
  for (PlacedInstance& other : BakeRow(10, 0, 21)) {
    other.mesh_index = 1;
    placed.push_back(std::move(other));
  }
  const UploadedScene scene = SceneOf(placed, meshes);
  ASSERT_EQ(scene.draw_batches.size(), 2u);
  const size_t split = scene.draw_batches[0].mesh_index == 0 ? 0 : 1;
  const size_t whole = 1 - split;

  // Batches upload in order: whichever comes first, the second surface buffer is one of mesh 0's chunks.
  int surface_buffers = 0;
  gfx::SetBufferRefusalHook(
      [&](const gfx::BufferDesc& desc) { return desc.label == "baked-surface-vertices" && ++surface_buffers == 2; });
  const std::vector<BakedChunks> refused = BakeDrawBatches(scene, meshes, {}, false);
  gfx::SetBufferRefusalHook({});
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_TRUE(refused[split].empty());
  ASSERT_EQ(refused[whole].size(), 1u);
  EXPECT_TRUE(gfx::IsUsable(refused[whole].front()->surface_vertices.Get()));

  const std::vector<BakedChunks> retried = BakeDrawBatches(scene, meshes, refused, true);
  ASSERT_EQ(retried.size(), 2u);
  ASSERT_EQ(retried[split].size(), 2u);
  for (const auto& chunk : retried[split]) EXPECT_TRUE(gfx::IsUsable(chunk->surface_vertices.Get()));
  EXPECT_EQ(retried[whole], refused[whole]);
}

}  // namespace
