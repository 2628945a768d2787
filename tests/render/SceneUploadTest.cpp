// Scene uploads through an initialised renderer on a headless device: which GPU meshes are built, shared or kept
// across uploads, what the uploaded scene records, when images leave the caches, and what a failed upload leaves.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "GfxTestSupport.h"
#include "PlacedInstances.h"
#include "detail/RendererState.h"
#include "foundation/image/PngEncode.h"
#include "foundation/parallel/WorkerPool.h"
#include "gfx/Device.h"
#include "render/Renderer.h"

namespace {

using drawing::MeshResource;
using drawing::RenderScene;
using drawing::SceneInstance;
using render::detail::GpuMesh;
using MeshPointer = std::shared_ptr<const MeshResource>;

// A triangle with one edge, at height z; textured with an opaque 2 x 2 image when `textured`.
MeshPointer SceneUploadTriangle(float z, bool textured) {
  MeshResource mesh;
  mesh.vertices.resize(3);
  mesh.vertices[0].position = {0.0f, 0.0f, z};
  mesh.vertices[1].position = {1.0f, 0.0f, z};
  mesh.vertices[2].position = {0.0f, 1.0f, z};
  mesh.indices = {0, 1, 2};
  mesh.edge_vertices = {mesh.vertices[0], mesh.vertices[1]};
  mesh.ranges.push_back({.first_index = 0, .index_count = 3, .kind = drawing::kSurfaceUnpainted});
  if (textured) {
    auto png = image::EncodePng(image::ImageBitmap{2, 2, std::vector<uint8_t>(16, 255)});
    EXPECT_TRUE(png.has_value());
    mesh.materials.push_back({.texture = std::make_shared<const model::ImageTexture>(
                                  model::ImageTexture{png.value_or(std::vector<uint8_t>{}), 1.0, 1.0})});
    mesh.ranges[0].kind = drawing::kSurfaceOpaque;
    mesh.ranges[0].material_index = 0;
  }
  return std::make_shared<const MeshResource>(std::move(mesh));
}

// One placement of each mesh, moved by its index along x; `adjust` may change each before the list is made.
RenderScene SceneUploadScene(uint64_t serial, std::vector<MeshPointer> meshes,
                             const std::function<void(render::test::PlacedInstance&)>& adjust = {}) {
  RenderScene scene;
  scene.model_serial = serial;
  scene.model_revision = 7;
  std::vector<render::test::PlacedInstance> instances;
  for (uint64_t index = 0; index < meshes.size(); ++index) {
    render::test::PlacedInstance& instance = instances.emplace_back();
    instance.mesh_index = index;
    instance.transform = cgmath::Affine3<double>::Translation({static_cast<double>(index), 0.0, 0.0});
    instance.ids = {index + 1};
    if (adjust) adjust(instance);
  }
  scene.instances = render::test::PlacementsOf(instances);
  scene.meshes = std::move(meshes);
  scene.mesh_keys.resize(scene.meshes.size());
  return scene;
}

gfx::Image SceneUploadTextureImage(const GpuMesh& gpu_mesh) {
  return gpu_mesh.materials.at(0).surface_image->image;
}

class SceneUploadTest : public gfx_test::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ASSERT_TRUE(renderer_.Initialize(1).has_value());
  }

  void Upload(RenderScene scene) {
    auto uploaded = renderer_.UploadScene(std::move(scene));
    ASSERT_TRUE(uploaded.has_value()) << uploaded.error().message;
  }

  const render::detail::RendererState& State() const { return renderer_.State(); }
  const render::detail::UploadedScene& Uploaded() const { return State().uploaded_scene.value(); }
  // The shadow key belongs to the shadow pass; the tests set one to see whether an upload drops it. The renderer
  // owns a mutable record, so casting the view of it back is sound.
  void SetShadowKey() {
    const_cast<render::detail::RendererState&>(renderer_.State()).cached_shadow_key = render::detail::ShadowKey{};
  }

  render::Renderer renderer_;
};

TEST(SceneUploadStandaloneTest, UploadBeforeInitialisationFailsAndChangesNothing) {
  render::Renderer renderer;
  const auto result = renderer.UploadScene(SceneUploadScene(1, {SceneUploadTriangle(0.0f, false)}));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (drawing::SceneError{drawing::SceneError::kRenderer, "renderer is not initialized"}));
  EXPECT_FALSE(renderer.State().uploaded_scene.has_value());
  EXPECT_TRUE(renderer.State().gpu_meshes.empty());
}

TEST_F(SceneUploadTest, UploadRecordsTheScenesSummaryAndDropsTheShadowKey) {
  RenderScene scene = SceneUploadScene(3, {SceneUploadTriangle(0.0f, false), SceneUploadTriangle(1.0f, false)},
                                       [](render::test::PlacedInstance& instance) {
                                         if (instance.mesh_index == 1)
                                           instance.color = std::array{1.0f, 0.0f, 0.0f, 1.0f};
                                       });
  scene.bounds = cgmath::BBox3<double>{{0, 0, 0}, {2, 1, 1}};
  scene.stats = {.mesh_count = 2, .instance_count = 2, .triangle_count = 2};
  scene.section_cut_fill = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  SetShadowKey();
  Upload(scene);

  const render::detail::UploadedScene& uploaded = Uploaded();
  EXPECT_FALSE(State().cached_shadow_key.has_value());
  EXPECT_EQ(uploaded.model_serial, 3u);
  EXPECT_EQ(uploaded.model_revision, 7u);
  EXPECT_EQ(uploaded.bounds, scene.bounds);
  EXPECT_EQ(uploaded.stats, scene.stats);
  EXPECT_FALSE(uploaded.any_camera_facing);
  ASSERT_EQ(uploaded.instances.size(), 2u);
  EXPECT_EQ(uploaded.instances[1].color, scene.instances[1].color);
  ASSERT_EQ(uploaded.instance_materials.size(), 2u);
  EXPECT_EQ(uploaded.non_facing_placement_count, 2u);
  EXPECT_TRUE(gfx::IsUsable(uploaded.placement_buffer.Get()));
  EXPECT_EQ(uploaded.facing_placement_buffer.Get().id, 0u);
  EXPECT_FALSE(uploaded.facing_cache.has_value());
  // Only fill points: an outline command without points and the two fills.
  ASSERT_EQ(uploaded.section_outline.size(), 1u);
  EXPECT_TRUE(std::get<drawing::OverlayWorldPath>(uploaded.section_outline[0]).points.empty());
  EXPECT_EQ(uploaded.section_fill.size(), 1u);
  EXPECT_EQ(uploaded.translucent_section_fill.size(), 1u);
  ASSERT_TRUE(uploaded.scene_boxes[0].has_value());
  EXPECT_EQ(uploaded.scene_boxes[0]->max.x, 2.0);  // the second triangle, moved by 1

  ASSERT_EQ(State().gpu_meshes.size(), 2u);
  for (const auto& gpu_mesh : State().gpu_meshes) {
    EXPECT_TRUE(gfx::IsUsable(gpu_mesh->surface_vertices));
    EXPECT_TRUE(gfx::IsUsable(gpu_mesh->indices));
    EXPECT_TRUE(gfx::IsUsable(gpu_mesh->edges.buffer));
  }
}

TEST_F(SceneUploadTest, GpuMeshesAreReusedOnlyForTheSameModelAndSharedWithinAScene) {
  const MeshPointer first = SceneUploadTriangle(0.0f, false);
  const MeshPointer second = SceneUploadTriangle(1.0f, false);
  Upload(SceneUploadScene(1, {first, second}));
  const std::vector<std::shared_ptr<GpuMesh>> before = State().gpu_meshes;

  Upload(SceneUploadScene(1, {second, first, second}));
  ASSERT_EQ(State().gpu_meshes.size(), 3u);
  EXPECT_EQ(State().gpu_meshes[0], before[1]);
  EXPECT_EQ(State().gpu_meshes[1], before[0]);
  EXPECT_EQ(State().gpu_meshes[2], before[1]);

  // Another model builds every GPU mesh anew, even for mesh objects both scenes hold.
  Upload(SceneUploadScene(2, {first, first}));
  ASSERT_EQ(State().gpu_meshes.size(), 2u);
  EXPECT_NE(State().gpu_meshes[0], before[0]);
  EXPECT_EQ(State().gpu_meshes[0]->mesh, first);
  EXPECT_EQ(State().gpu_meshes[1], State().gpu_meshes[0]);
}

// The meshes' records are made a batch of the pool's width at a time: with more meshes than two batches, each of a
// different number of edges and some listed twice within a batch and across batches, every GPU mesh holds its own
// mesh's buffers and a mesh listed again shares the first one's.
TEST_F(SceneUploadTest, MeshesOfManyBatchesEachGetTheirOwnBuffers) {
  const size_t batch = parallel::WorkerPool::Shared().WorkerCount() + 1;
  std::vector<MeshPointer> meshes;
  std::vector<int32_t> segments;
  for (size_t index = 0; index < 2 * batch + 3; ++index) {
    MeshResource mesh = *SceneUploadTriangle(static_cast<float>(index), false);
    mesh.edge_vertices.clear();
    for (size_t edge = 0; edge <= index % 3; ++edge) {
      mesh.edge_vertices.push_back(mesh.vertices[edge]);
      mesh.edge_vertices.push_back(mesh.vertices[(edge + 1) % 3]);
    }
    meshes.push_back(std::make_shared<const MeshResource>(std::move(mesh)));
    segments.push_back(static_cast<int32_t>(index % 3) + 1);
  }
  meshes.insert(meshes.begin() + 1, meshes[0]);
  segments.insert(segments.begin() + 1, segments[0]);
  meshes.push_back(meshes[2]);
  segments.push_back(segments[2]);
  Upload(SceneUploadScene(1, meshes));

  const std::vector<std::shared_ptr<GpuMesh>>& gpu_meshes = State().gpu_meshes;
  ASSERT_EQ(gpu_meshes.size(), meshes.size());
  for (size_t index = 0; index < meshes.size(); ++index) {
    EXPECT_EQ(gpu_meshes[index]->mesh, meshes[index]) << index;
    EXPECT_EQ(gpu_meshes[index]->edges.segment_count, segments[index]) << index;
    EXPECT_TRUE(gfx::IsUsable(gpu_meshes[index]->surface_vertices)) << index;
  }
  EXPECT_EQ(gpu_meshes[1], gpu_meshes[0]);
  EXPECT_EQ(gpu_meshes.back(), gpu_meshes[2]);
}

TEST_F(SceneUploadTest, DroppedMeshesGoAtTheEndOfTheUploadAndTheirImagesAtTheNextPurge) {
  const MeshPointer kept = SceneUploadTriangle(0.0f, false);
  const MeshPointer dropped = SceneUploadTriangle(1.0f, true);
  Upload(SceneUploadScene(1, {kept, dropped}));
  const gfx::Buffer dropped_vertices = State().gpu_meshes[1]->surface_vertices;
  const gfx::Image texture = SceneUploadTextureImage(*State().gpu_meshes[1]);
  ASSERT_TRUE(gfx::IsUsable(texture));

  Upload(SceneUploadScene(1, {kept}));
  EXPECT_EQ(gfx::QueryState(dropped_vertices), gfx::ResourceState::kInvalid);
  // The purge ran while the dropped mesh still held its image.
  EXPECT_TRUE(gfx::IsUsable(texture));

  Upload(SceneUploadScene(1, {kept}));
  EXPECT_EQ(gfx::QueryState(texture), gfx::ResourceState::kInvalid);
}

TEST_F(SceneUploadTest, TheSamePlacementListKeepsItsBatchesAndPlacementBufferAndMeasuresOnlyChangedMeshes) {
  const MeshPointer kept = SceneUploadTriangle(0.0f, false);
  const RenderScene scene = SceneUploadScene(1, {kept, SceneUploadTriangle(1.0f, false)});
  Upload(scene);
  const gfx::Buffer placements = Uploaded().placement_buffer.Get();
  const std::vector<render::detail::DrawBatch> batches = Uploaded().draw_batches;
  const render::detail::PlacementBounds kept_bounds = Uploaded().placement_bounds[0];

  // A geometry edit: the second mesh is rebuilt higher up, the placement list is handed on.
  RenderScene edited = scene;
  edited.model_revision = 8;
  edited.meshes[1] = SceneUploadTriangle(3.0f, false);
  Upload(edited);
  EXPECT_TRUE(Uploaded().instances.SharesListWith(scene.instances));
  EXPECT_EQ(Uploaded().placement_buffer.Get().id, placements.id);
  EXPECT_EQ(Uploaded().draw_batches, batches);
  EXPECT_EQ(Uploaded().instance_materials.size(), 2u);
  EXPECT_EQ(Uploaded().placement_bounds[0], kept_bounds);
  ASSERT_TRUE(Uploaded().placement_bounds[1].visible.has_value());
  EXPECT_EQ(Uploaded().placement_bounds[1].visible->max.z, 3.0);

  // The same placements in a list of their own are uploaded anew.
  Upload(SceneUploadScene(1, {kept, edited.meshes[1]}));
  EXPECT_NE(Uploaded().placement_buffer.Get().id, placements.id);
  EXPECT_EQ(gfx::QueryState(placements), gfx::ResourceState::kInvalid);
}

// Meshes readied ahead are taken by the next upload whatever its model, and only until the empty call lets them go.
TEST_F(SceneUploadTest, PreloadedGpuMeshesAreTakenByUploadsUntilLetGo) {
  const MeshPointer shown = SceneUploadTriangle(0.0f, false);
  const MeshPointer coming = SceneUploadTriangle(1.0f, true);
  Upload(SceneUploadScene(1, {shown}));
  const std::shared_ptr<GpuMesh> shown_gpu = State().gpu_meshes[0];

  renderer_.PreloadMeshes(std::vector{coming, coming, shown});
  ASSERT_EQ(State().preloaded_meshes.size(), 3u);
  const std::shared_ptr<GpuMesh> coming_gpu = State().preloaded_meshes[0];
  EXPECT_EQ(coming_gpu->mesh, coming);
  EXPECT_EQ(State().preloaded_meshes[1], coming_gpu);
  EXPECT_EQ(State().preloaded_meshes[2], shown_gpu);  // already uploaded: not built again
  EXPECT_TRUE(gfx::IsUsable(SceneUploadTextureImage(*coming_gpu)));

  // An upload in between that does not hold it keeps it readied, its image included.
  Upload(SceneUploadScene(1, {shown}));
  Upload(SceneUploadScene(1, {shown}));
  EXPECT_TRUE(gfx::IsUsable(SceneUploadTextureImage(*coming_gpu)));

  Upload(SceneUploadScene(2, {shown, coming, SceneUploadTriangle(2.0f, false)}));
  EXPECT_EQ(State().gpu_meshes[0], shown_gpu);
  EXPECT_EQ(State().gpu_meshes[1], coming_gpu);
  EXPECT_TRUE(gfx::IsUsable(State().gpu_meshes[2]->surface_vertices));

  renderer_.PreloadMeshes({});
  EXPECT_TRUE(State().preloaded_meshes.empty());
  Upload(SceneUploadScene(3, {coming}));
  EXPECT_NE(State().gpu_meshes[0], coming_gpu);
}

TEST(SceneUploadStandaloneTest, PreloadBeforeInitialisationReadiesNothing) {
  render::Renderer renderer;
  renderer.PreloadMeshes(std::vector{SceneUploadTriangle(0.0f, false)});
  EXPECT_TRUE(renderer.State().preloaded_meshes.empty());
}

// A placement that only moves its mesh moves the mesh's own boxes; any other is measured from the vertices. Either
// way the hidden range and the soft edges count only in the box of everything.
TEST_F(SceneUploadTest, PlacementBoundsFollowTheirTransform) {
  MeshResource mesh = *SceneUploadTriangle(0.0f, false);
  mesh.vertices.push_back({.position = {0.0f, 0.0f, 5.0f}});
  mesh.indices.insert(mesh.indices.end(), {0, 1, 3});
  mesh.ranges.push_back({.first_index = 3, .index_count = 3, .kind = drawing::kSurfaceUnpainted, .hidden = true});
  mesh.soft_edge_vertices = {{.position = {0.0f, 0.0f, -1.0f}}, {.position = {1.0f, 0.0f, -1.0f}}};
  const MeshPointer shared = std::make_shared<const MeshResource>(std::move(mesh));
  using Box = cgmath::BBox3<double>;
  struct Case {
    const char* name;
    cgmath::Affine3<double> transform;
    Box visible;
    Box all;
  };
  const Case cases[] = {
      {"moved",
       cgmath::Affine3<double>::Translation({10, 20, 30}),
       {{10, 20, 30}, {11, 21, 30}},
       {{10, 20, 29}, {11, 21, 35}}},
      {"turned a quarter about z",
       cgmath::Affine3<double>::Translation({10, 20, 30})
           .Compose(cgmath::Affine3<double>::Rotation({0, 0, 0}, {0, 0, 1}, 90.0)),
       {{9, 20, 30}, {10, 21, 30}},
       {{9, 20, 29}, {10, 21, 35}}},
      {"scaled", cgmath::Affine3<double>::Scaling(2, 3, 4), {{0, 0, 0}, {2, 3, 0}}, {{0, 0, -4}, {2, 3, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Upload(SceneUploadScene(1, {shared},
                            [&](render::test::PlacedInstance& instance) { instance.transform = c.transform; }));
    ASSERT_EQ(Uploaded().placement_bounds.size(), 1u);
    const render::detail::PlacementBounds& bounds = Uploaded().placement_bounds[0];
    ASSERT_TRUE(bounds.visible && bounds.all);
    for (const auto& [box, expected] : {std::pair{*bounds.visible, c.visible}, std::pair{*bounds.all, c.all}}) {
      for (const auto& [got, want] : {std::pair{box.min, expected.min}, std::pair{box.max, expected.max}}) {
        EXPECT_NEAR(got.x, want.x, 1e-12);
        EXPECT_NEAR(got.y, want.y, 1e-12);
        EXPECT_NEAR(got.z, want.z, 1e-12);
      }
    }
  }
}

TEST_F(SceneUploadTest, EmptySceneOfAnotherModelEmptiesEverything) {
  Upload(SceneUploadScene(1, {SceneUploadTriangle(0.0f, true)}));
  const gfx::Image texture = SceneUploadTextureImage(*State().gpu_meshes[0]);
  const gfx::Buffer placements = Uploaded().placement_buffer.Get();

  Upload(SceneUploadScene(2, {}));
  const render::detail::UploadedScene& uploaded = Uploaded();
  EXPECT_TRUE(State().gpu_meshes.empty());
  EXPECT_TRUE(uploaded.draw_batches.empty());
  EXPECT_EQ(uploaded.placement_buffer.Get().id, 0u);
  EXPECT_TRUE(uploaded.section_outline.empty());
  EXPECT_TRUE(uploaded.section_fill.empty());
  EXPECT_TRUE(uploaded.translucent_section_fill.empty());
  for (const auto& box : uploaded.scene_boxes) EXPECT_FALSE(box.has_value());
  EXPECT_EQ(gfx::QueryState(placements), gfx::ResourceState::kInvalid);
  EXPECT_EQ(gfx::QueryState(texture), gfx::ResourceState::kInvalid);
}

TEST_F(SceneUploadTest, OnlyCameraFacingInstancesMakeNoPlacementBuffer) {
  RenderScene scene = SceneUploadScene(
      1, {SceneUploadTriangle(0.0f, false), SceneUploadTriangle(1.0f, false)},
      [](render::test::PlacedInstance& instance) { instance.facing = SceneInstance::Facing{.path_length = 1}; });
  Upload(std::move(scene));
  EXPECT_TRUE(Uploaded().any_camera_facing);
  EXPECT_EQ(Uploaded().non_facing_placement_count, 0u);
  EXPECT_EQ(Uploaded().placement_buffer.Get().id, 0u);
  EXPECT_EQ(Uploaded().draw_batches.size(), 2u);
}

TEST_F(SceneUploadTest, FailedUploadLeavesThePreviousUploadAndShadowKey) {
  const MeshPointer mesh = SceneUploadTriangle(0.0f, false);
  Upload(SceneUploadScene(1, {mesh}));
  const std::vector<std::shared_ptr<GpuMesh>> meshes = State().gpu_meshes;
  const gfx::Buffer placements = Uploaded().placement_buffer.Get();
  SetShadowKey();

  // Without a device every buffer is refused: a new mesh fails first, a reused one at its placements.
  gfx::Shutdown();
  struct Case {
    std::string name;
    RenderScene scene;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"a new mesh", SceneUploadScene(1, {mesh, SceneUploadTriangle(1.0f, false)}), "failed to upload a model mesh"});
  cases.push_back({"the placements", SceneUploadScene(1, {mesh}), "failed to upload the model's placements"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = renderer_.UploadScene(std::move(c.scene));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), (drawing::SceneError{drawing::SceneError::kRenderer, c.message}));
    EXPECT_EQ(State().gpu_meshes, meshes);
    EXPECT_EQ(Uploaded().placement_buffer.Get().id, placements.id);
    EXPECT_EQ(Uploaded().instances.size(), 1u);
    EXPECT_TRUE(State().cached_shadow_key.has_value());
  }
}

}  // namespace
