// Draw batches of an uploaded scene (their keys, order and placement slices) and the world bounds of its placements,
// with bounds reuse across uploads of the same model.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PlacedInstances.h"
#include "detail/UploadedScene.h"

namespace {

using cgmath::Affine3;
using cgmath::BBox3;
using drawing::SceneInstance;
using render::detail::DrawBatch;
using render::detail::GpuMesh;
using render::detail::PlacementBounds;
using render::detail::UploadedScene;
using render::test::PlacedInstance;
using render::test::PlacementsOf;

using BoundsBox = BBox3<double>;

// Everything not set here keeps its default, so two such instances of one mesh differ in their
// path alone and tests can change one property at a time.
PlacedInstance BatchInstance(uint64_t mesh_index, std::vector<uint64_t> path) {
  PlacedInstance instance;
  instance.mesh_index = mesh_index;
  instance.ids = std::move(path);
  return instance;
}

// The batches of `instances`; `materials` gives instance materials by index, those it lacks are empty.
UploadedScene BatchScene(const std::vector<PlacedInstance>& instances,
                         std::vector<std::shared_ptr<render::detail::GpuMaterial>> materials = {}) {
  UploadedScene scene;
  // The material list runs parallel to the instances, so it is padded with null pointers to their
  // count. Both lists have to be in place before BuildBatches reads them.
  materials.resize(instances.size());
  scene.instances = PlacementsOf(instances);
  scene.instance_materials = std::move(materials);
  scene.BuildBatches();
  return scene;
}

// Each special instance differs from the plain ones in one property, so the order of the batches
// shows how the properties rank: camera-facing weighs most, then mesh, hidden, mirrored, material,
// translucency and clip planes. The plain value comes first each time.
TEST(DrawBatchesTest, BatchesFollowTheKeyOrderAndSortTheirPlacementsByPath) {
  // One negative scale factor makes the determinant negative, which is what marks a placement as
  // mirrored.
  const Affine3<double> mirror = Affine3<double>::Scaling(-1.0, 1.0, 1.0);
  auto material = std::make_shared<render::detail::GpuMaterial>();
  const drawing::ClipPlane plane{{0.0, 0.0, 1.0}, {0.0, 0.0, 1.0}};

  std::vector<PlacedInstance> instances;
  // The paths are deliberately out of order. Within the plain batch they compare element by
  // element with a prefix first: {3}, {3, 1}, {5}, {7}, which are instances 3, 2, 1 and 8.
  instances.push_back(BatchInstance(1, {9}));  // 0: mesh 1
  instances.push_back(BatchInstance(0, {5}));  // 1: mesh 0, with 2 and 3
  instances.push_back(BatchInstance(0, {3, 1}));
  instances.push_back(BatchInstance(0, {3}));
  instances.push_back(BatchInstance(0, {1}));  // 4: mirrored
  instances.back().transform = mirror;
  instances.push_back(BatchInstance(0, {2}));  // 5: hidden
  instances.back().hidden = true;
  instances.push_back(BatchInstance(0, {4}));  // 6: with a material
  instances.push_back(BatchInstance(0, {6}));  // 7: translucent
  instances.back().color = std::array<float, 4>{1.0f, 0.0f, 0.0f, 0.998f};
  instances.push_back(BatchInstance(0, {7}));  // 8: opaque enough
  // An alpha of 0.999 still counts as opaque and joins the plain batch, while 0.998 above gets a
  // batch of its own; the two values pin the threshold from both sides.
  instances.back().color = std::array<float, 4>{1.0f, 0.0f, 0.0f, 0.999f};
  instances.push_back(BatchInstance(0, {8}));  // 9: clipped
  instances.back().clip_planes = {plane};
  // Path {0} would sort before every other one, so this placement coming last shows that facing
  // outranks both path and mesh.
  instances.push_back(BatchInstance(0, {0}));  // 10: camera-facing
  instances.back().facing = SceneInstance::Facing{};
  std::vector<std::shared_ptr<render::detail::GpuMaterial>> materials(instances.size());
  materials[6] = material;

  const UploadedScene scene = BatchScene(instances, std::move(materials));

  // Each batch is a slice of placement_order: it starts where the one before ends (0 + 4 = 4, then
  // 5, 6 and so on), and its representative is the first placement of the slice.
  const std::vector<DrawBatch> expected{
      {.mesh_index = 0, .representative = 3, .first_placement = 0, .placement_count = 4},  // 3, 2, 1, 8
      {.mesh_index = 0, .representative = 9, .first_placement = 4, .placement_count = 1},
      {.mesh_index = 0, .representative = 7, .first_placement = 5, .placement_count = 1},
      {.mesh_index = 0, .representative = 6, .first_placement = 6, .placement_count = 1},
      {.mesh_index = 0, .representative = 4, .mirrored = true, .first_placement = 7, .placement_count = 1},
      {.mesh_index = 0, .representative = 5, .first_placement = 8, .placement_count = 1},
      {.mesh_index = 1, .representative = 0, .first_placement = 9, .placement_count = 1},
      {.mesh_index = 0, .representative = 10, .camera_facing = true, .first_placement = 10, .placement_count = 1},
  };
  EXPECT_EQ(scene.draw_batches, expected);
  EXPECT_EQ(scene.placement_order, (std::vector<uint64_t>{3, 2, 1, 8, 9, 7, 6, 4, 5, 0, 10}));
  // The camera-facing batch starts at position 10, so the ten placements before it are the
  // non-facing ones.
  EXPECT_EQ(scene.non_facing_placement_count, 10u);
}

// A material's colour travels with each placement, so only what else a draw reads of it splits a batch.
TEST(DrawBatchesTest, MaterialsThatDrawAlikeShareABatch) {
  using render::detail::GpuImage;
  using render::detail::GpuMaterial;
  // The two images hold the same default content, so only their being separate objects can tell
  // them apart.
  const auto image = std::make_shared<GpuImage>();
  const auto other_image = std::make_shared<GpuImage>();
  // Starts from a default material and applies one change, so whatever splits a pair below is the
  // property its case names.
  const auto material = [](auto change) {
    auto made = std::make_shared<GpuMaterial>();
    change(*made);
    return made;
  };
  const auto textured = [&](const std::shared_ptr<GpuImage>& surface, model::TextureSize size) {
    return material([&](GpuMaterial& m) {
      m.surface_image = surface;
      m.texture_size = size;
    });
  };
  struct Case {
    const char* name;
    std::shared_ptr<GpuMaterial> first;
    std::shared_ptr<GpuMaterial> second;
    bool shared;
  };
  // Each call makes a new object, so two plain materials sharing a batch shows that materials are
  // compared by content and not by pointer.
  const auto plain = [&] { return material([](GpuMaterial&) {}); };
  const Case cases[] = {
      {"two plain materials", plain(), plain(), true},
      {"plain ones of other texture sizes", material([](GpuMaterial& m) {
         // Without a texture the size has no effect on the draw, so it must not split the batch;
         // the textured pair further down differs in size and does split.
         m.texture_size = {2, 3};
       }),
       plain(), true},
      {"a plain material and none", plain(), nullptr, false},
      {"other metallic", plain(), material([](GpuMaterial& m) { m.metallic = 1.0f; }), false},
      {"other roughness", plain(), material([](GpuMaterial& m) { m.roughness = 0.2f; }), false},
      {"the same texture", textured(image, {2, 2}), textured(image, {2, 2}), true},
      {"another texture", textured(image, {2, 2}), textured(other_image, {2, 2}), false},
      {"the same texture at another size", textured(image, {2, 2}), textured(image, {1, 2}), false},
      {"a map", plain(), material([&](GpuMaterial& m) { m.maps[1] = image; }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PlacedInstance> instances{BatchInstance(0, {0}), BatchInstance(0, {1})};
    // The colours differ but both are fully opaque. Colour therefore cannot split the pair, and
    // neither can translucency, which leaves the materials to decide.
    instances[0].color = std::array<float, 4>{1.0f, 0.0f, 0.0f, 1.0f};
    instances[1].color = std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f};
    const UploadedScene scene = BatchScene(instances, {c.first, c.second});
    EXPECT_EQ(scene.draw_batches.size(), c.shared ? 1u : 2u);
  }
}

TEST(DrawBatchesTest, ClipPlaneListsSplitBatchesInOrderOfFirstAppearance) {
  const drawing::ClipPlane up{{0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}};
  const drawing::ClipPlane down{{0.0, 0.0, 0.0}, {0.0, 0.0, -1.0}};
  const drawing::ClipPlane nan{{std::nan(""), 0.0, 0.0}, {0.0, 0.0, 1.0}};
  std::vector<PlacedInstance> instances;
  for (const std::vector<drawing::ClipPlane>& planes :
       std::vector<std::vector<drawing::ClipPlane>>{{down}, {up}, {down}, {up, down}, {nan}, {nan}, {}}) {
    // The path is built before push_back adds the element, so each instance's path is its own
    // index and sorting by path keeps the order of the list.
    instances.push_back(BatchInstance(0, {instances.size()}));
    instances.back().clip_planes = planes;
  }
  const UploadedScene scene = BatchScene(instances);
  // down: 0, 2; up: 1; up + down: 3; a NaN plane matches nothing, not even itself: 4, 5; none: 6.
  EXPECT_EQ(scene.placement_order, (std::vector<uint64_t>{0, 2, 1, 3, 4, 5, 6}));
  // Seven placements give six batches, since only 0 and 2 have equal lists. The unclipped
  // placement comes last because its empty list appears last; an empty list has no fixed place at
  // the front.
  std::vector<uint64_t> representatives;
  for (const DrawBatch& batch : scene.draw_batches) representatives.push_back(batch.representative);
  EXPECT_EQ(representatives, (std::vector<uint64_t>{0, 1, 3, 4, 5, 6}));
}

TEST(DrawBatchesTest, NonFacingPlacementCountStopsAtTheFirstCameraFacingBatch) {
  struct Case {
    std::string name;
    std::vector<bool> facing;
    uint64_t expected;
  };
  // The count is the number of placements ahead of the first facing batch. In the mixed case
  // meshes 1 and 3 sort before the facing meshes 0 and 2, which gives 2; when all face the camera,
  // the first batch already stops the count at 0.
  const std::vector<Case> cases{
      {"none facing", {false, false, false}, 3},
      {"all facing", {true, true}, 0},
      {"mixed", {true, false, true, false}, 2},
      {"empty scene", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PlacedInstance> instances;
    for (bool facing : c.facing) {
      // Distinct meshes keep the facing instances in separate batches.
      instances.push_back(BatchInstance(instances.size(), {}));
      if (facing) instances.back().facing = SceneInstance::Facing{};
    }
    EXPECT_EQ(BatchScene(instances).non_facing_placement_count, c.expected);
  }
}

TEST(DrawBatchesTest, NanDeterminantCountsAsNotMirrored) {
  std::vector<PlacedInstance> instances{BatchInstance(0, {1}), BatchInstance(0, {0})};
  // The NaN scale makes the determinant NaN, and NaN is not less than zero. The placement
  // therefore has to land in the same batch as its untouched neighbour, which the single batch
  // below confirms.
  instances[0].transform = Affine3<double>::Scaling(std::nan(""), 1.0, 1.0);
  const UploadedScene scene = BatchScene(instances);
  ASSERT_EQ(scene.draw_batches.size(), 1u);
  EXPECT_FALSE(scene.draw_batches[0].mirrored);
}

// A mesh's vertex at each given point.
template <typename Vertex = drawing::MeshVertex>
std::vector<Vertex> BoundsVertices(const std::vector<std::array<float, 3>>& points) {
  std::vector<Vertex> vertices;
  // Only the position is set and the rest keeps its defaults, so this works for both full mesh
  // vertices and the smaller soft edge ends.
  for (const auto& point : points) vertices.push_back({.position = point});
  return vertices;
}

// Wraps the mesh without uploading it: the bounds are measured from the mesh data, so these tests
// need no graphics device.
std::shared_ptr<GpuMesh> BoundsGpuMesh(drawing::MeshResource mesh) {
  auto gpu = std::make_shared<GpuMesh>();
  gpu->mesh = std::make_shared<const drawing::MeshResource>(std::move(mesh));
  return gpu;
}

// One visible triangle at z = 0, one hidden triangle at z = 5, an edge up to x = 2 and a soft edge down to y = -3.
drawing::MeshResource BoundsMesh() {
  // The parts reach in different directions so that a box tells which of them it counted: visible
  // geometry gives (0, 0, 0) to (2, 1, 0), and all geometry gives (0, -3, 0) to (2, 1, 5). Soft
  // edges count only in the second box.
  drawing::MeshResource mesh;
  mesh.vertices = BoundsVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 5}, {1, 0, 5}, {0, 1, 5}});
  mesh.indices = {0, 1, 2, 3, 4, 5};
  mesh.ranges = {{.first_index = 0, .index_count = 3}, {.first_index = 3, .index_count = 3, .hidden = true}};
  mesh.edge_vertices = BoundsVertices({{0, 0, 0}, {2, 0, 0}});
  mesh.soft_edge_vertices = BoundsVertices<drawing::EdgeEnd>({{0, 0, 0}, {0, -3, 0}});
  return mesh;
}

TEST(PlacementBoundsTest, BoxesOfVisibleAndOfAllGeometryInWorldCoordinates) {
  drawing::MeshResource only_hidden = BoundsMesh();
  // The first three vertices stay in the mesh but no range uses them any more. The expected box
  // lies wholly at z = 5, so vertices count through the ranges that draw them.
  only_hidden.ranges.erase(only_hidden.ranges.begin());
  only_hidden.edge_vertices.clear();
  only_hidden.soft_edge_vertices.clear();
  drawing::MeshResource only_soft;
  only_soft.soft_edge_vertices = BoundsVertices<drawing::EdgeEnd>({{1, 1, 1}, {2, 2, 2}});
  drawing::MeshResource range_past_the_end = only_soft;
  range_past_the_end.vertices = BoundsVertices({{9, 9, 9}});
  range_past_the_end.indices = {0};
  // In 32 bits 0xffffffff + 2 wraps round to 1, which would pass as the end of a one-entry index
  // list. The range has to be ignored, so the vertex at (9, 9, 9) must not appear in the box.
  range_past_the_end.ranges = {{.first_index = 0xffffffffu, .index_count = 2}};
  const std::vector<std::shared_ptr<GpuMesh>> meshes{BoundsGpuMesh(BoundsMesh()), BoundsGpuMesh(only_hidden),
                                                     BoundsGpuMesh(only_soft), BoundsGpuMesh(range_past_the_end)};

  std::vector<PlacedInstance> instances;
  for (uint64_t mesh = 0; mesh < meshes.size(); ++mesh) instances.push_back(BatchInstance(mesh, {mesh}));
  // Moving the first placement by 10 shows that the boxes are in world coordinates: its x range 0
  // to 2 becomes 10 to 12.
  instances[0].transform = Affine3<double>::Translation({10.0, 0.0, 0.0});
  UploadedScene scene;
  scene.instances = PlacementsOf(instances);
  scene.BuildBounds(meshes, std::nullopt);

  // Each entry holds the box of visible geometry, then that of all geometry. A mesh that shows
  // nothing has no visible box at all, rather than an empty one at the origin.
  const std::vector<PlacementBounds> expected{
      {BoundsBox{{10, 0, 0}, {12, 1, 0}}, BoundsBox{{10, -3, 0}, {12, 1, 5}}},
      {std::nullopt, BoundsBox{{0, 0, 5}, {1, 1, 5}}},
      {std::nullopt, BoundsBox{{1, 1, 1}, {2, 2, 2}}},
      {std::nullopt, BoundsBox{{1, 1, 1}, {2, 2, 2}}},
  };
  EXPECT_EQ(scene.placement_bounds, expected);
}

TEST(PlacementBoundsTest, HiddenInstancesCountOnlyInTheSceneBoxesThatShowThem) {
  const std::vector<std::shared_ptr<GpuMesh>> meshes{BoundsGpuMesh(BoundsMesh())};
  std::vector<PlacedInstance> instances{BatchInstance(0, {1}), BatchInstance(0, {2})};
  instances[1].hidden = true;
  instances[1].transform = Affine3<double>::Translation({0.0, 0.0, -10.0});
  UploadedScene scene;
  scene.instances = PlacementsOf(instances);
  scene.BuildBounds(meshes, std::nullopt);

  // The boxes are, in order: visible geometry of shown instances, all geometry of shown instances,
  // then the same two with hidden instances included. The hidden copy sits 10 lower, so its full z
  // range is -10 to -5 and the last box runs from -10 to 5.
  const std::array<std::optional<BoundsBox>, 4> expected{
      BoundsBox{{0, 0, 0}, {2, 1, 0}},
      BoundsBox{{0, -3, 0}, {2, 1, 5}},
      BoundsBox{{0, 0, -10}, {2, 1, 0}},
      BoundsBox{{0, -3, -10}, {2, 1, 5}},
  };
  EXPECT_EQ(scene.scene_boxes, expected);
}

TEST(PlacementBoundsTest, CameraFacingInstanceBoxHoldsEveryTurnAboutItsAxis) {
  const std::vector<std::shared_ptr<GpuMesh>> meshes{BoundsGpuMesh(BoundsMesh())};
  std::vector<PlacedInstance> instances{BatchInstance(0, {1})};
  instances[0].facing = SceneInstance::Facing{.frame = {}, .path_length = 1};
  UploadedScene scene;
  scene.instances = PlacementsOf(instances);
  scene.BuildBounds(meshes, std::nullopt);
  const std::optional<BoundsBox>& visible = scene.placement_bounds[0].visible;
  ASSERT_TRUE(visible.has_value());
  // The edge reaches x = 2, so any turn reaches 2 along every horizontal direction.
  EXPECT_LE(visible->min.x, -2.0);
  // Unturned, the visible geometry spans only 0 to 1 in y, so reaching 2 both ways comes from the
  // turn. The checks are inequalities because a box larger than needed is still correct.
  EXPECT_LE(visible->min.y, -2.0);
  EXPECT_GE(visible->max.y, 2.0);
}

// Bounds reuse: the previous upload's bounds are replaced by a marker, so a copied placement shows the marker.
class PlacementBoundsReuseTest : public ::testing::Test {
 protected:
  // Bounds are carried over only between uploads with the same serial, so the fixture gives it to
  // both scenes and one case changes it.
  static constexpr uint64_t kSerial = 7;
  // Measuring the test mesh cannot produce this value: its visible box is never a single point,
  // and its box of all geometry always exists, while here it is missing.
  const PlacementBounds marker_{BoundsBox{{-1, -1, -1}, {-1, -1, -1}}, std::nullopt};

  PlacementBoundsReuseTest() {
    // Both meshes have the same geometry but are separate objects, so placements on the shared
    // path {4, 2} can be told apart only by which mesh they use.
    previous_meshes_ = {BoundsGpuMesh(BoundsMesh()), BoundsGpuMesh(BoundsMesh())};
    previous_.model_serial = kSerial;
    // A context cut into two chunks: one path, two meshes.
    placed_ = {BatchInstance(0, {1}), BatchInstance(0, {4, 2}), BatchInstance(1, {4, 2})};
    previous_.instances = PlacementsOf(placed_);
    // The marker is written straight in, without BuildBounds, so no measured box is left in the
    // previous upload to be mistaken for a copied one.
    previous_.placement_bounds.assign(previous_.instances.size(), marker_);
  }

  // The previous instances again in a list of their own, over the same GPU meshes, with `change` applied.
  UploadedScene Rebuild(const std::function<void(UploadedScene&, std::vector<PlacedInstance>&)>& change) const {
    UploadedScene next;
    next.model_serial = kSerial;
    std::vector<PlacedInstance> placed = placed_;
    // The change runs after the serial is set and before the placement list is made, so it can
    // override the one and still edit the other.
    change(next, placed);
    // The list is a new one, so reuse has to be found by comparing paths, meshes and transforms
    // and cannot rest on the two uploads sharing a list.
    next.instances = PlacementsOf(placed);
    next.BuildBounds(previous_meshes_, render::detail::PreviousUpload{previous_, previous_meshes_});
    return next;
  }

  std::vector<std::shared_ptr<GpuMesh>> previous_meshes_;
  std::vector<PlacedInstance> placed_;
  UploadedScene previous_;
};

TEST_F(PlacementBoundsReuseTest, UnchangedPlacementsCopyTheirBoundsAndChangedOnesAreComputed) {
  // This is the smallest positive double. Such a move is far too small to alter the computed box
  // noticeably, so only the lost marker shows that the transform is compared exactly.
  const double one_bit_more = std::nextafter(0.0, 1.0);
  struct Case {
    std::string name;
    std::function<void(UploadedScene&, std::vector<PlacedInstance>&)> change;
    std::vector<bool> reused;
  };
  // Each flag says whether the placement at that index keeps the marker. A change to one placement
  // must leave the others reused, even 1 and 2, which share a path; only another model serial
  // discards all three.
  const std::vector<Case> cases{
      {"nothing changed, chunks found by scanning one path", [](UploadedScene&, auto&) {}, {true, true, true}},
      {"moved by the last bit",
       [&](UploadedScene&, std::vector<PlacedInstance>& placed) {
         placed[0].transform = Affine3<double>::Translation({one_bit_more, 0, 0});
       },
       {false, true, true}},
      {"NaN transform",
       [](UploadedScene&, std::vector<PlacedInstance>& placed) {
         placed[1].transform = Affine3<double>::Translation({std::nan(""), 0, 0});
       },
       {true, false, true}},
      {"turned to face the camera",
       [](UploadedScene&, std::vector<PlacedInstance>& placed) { placed[2].facing = SceneInstance::Facing{}; },
       {true, true, false}},
      {"another model", [](UploadedScene& s, auto&) { s.model_serial = kSerial + 1; }, {false, false, false}},
      {"a path the previous upload lacks",
       [](UploadedScene&, std::vector<PlacedInstance>& placed) { placed[0].ids = {3}; },
       {false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UploadedScene next = Rebuild(c.change);
    // The loop below reads the bounds by index, so a list that is too short has to end the test
    // here.
    ASSERT_EQ(next.placement_bounds.size(), c.reused.size());
    for (size_t i = 0; i < c.reused.size(); ++i) {
      EXPECT_EQ(next.placement_bounds[i] == marker_, c.reused[i]) << "placement " << i;
    }
  }
}

// The same list handed on: only the placements of a replaced mesh are measured again.
TEST_F(PlacementBoundsReuseTest, PlacementOfAnotherMeshOnThePathIsComputed) {
  std::vector<std::shared_ptr<GpuMesh>> meshes = previous_meshes_;
  // The replacement has equal geometry, so its measured box would be the same as before; a new
  // mesh object alone is enough to have its placement measured again.
  meshes[1] = BoundsGpuMesh(BoundsMesh());
  UploadedScene next;
  next.model_serial = kSerial;
  // Unlike Rebuild, this hands on the previous placement list itself, so nothing about the
  // placements differs and only the mesh list can.
  next.instances = previous_.instances;
  next.BuildBounds(meshes, render::detail::PreviousUpload{previous_, previous_meshes_});
  // Placement 1 lies on the same path {4, 2} as placement 2 but uses mesh 0, which was kept, so
  // replacing mesh 1 must not cost it its bounds.
  EXPECT_EQ(next.placement_bounds[1], marker_);
  EXPECT_NE(next.placement_bounds[2], marker_);
}

}  // namespace
