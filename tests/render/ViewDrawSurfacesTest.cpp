// The order of a view's surface draws: opaque runs grouped by winding and mesh; transparent placements from the
// farthest to the nearest.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlacedInstances.h"
#include "detail/ViewDrawSurfaces.h"
#include "render/ViewConstants.h"

namespace {

using render::detail::CollectSurfaceEntries;
using render::detail::GpuMesh;
using render::detail::OpaqueEntry;
using render::detail::SurfaceEntries;
using render::detail::VisibleBatch;
using SurfaceAffine = cgmath::Affine3<double>;

// Mesh 0: an opaque range, a hidden opaque range and a translucent range centred at the origin. Mesh 1: one opaque
// range. Batch 0 draws mesh 1; batch 1 a mirrored placement of mesh 0; batch 2 two placements of mesh 0, the second
// 5 units farther from the eye.
struct SurfaceScene {
  render::detail::UploadedScene scene;
  std::vector<std::shared_ptr<GpuMesh>> meshes;
  // The batch numbers index draw_batches and the placement numbers index placement_order. Here
  // each visible entry has the same position as its batch, so visible_batch in the expected
  // entries can be read as the batch number.
  std::vector<VisibleBatch> visible{
      {.batch = 0, .first_placement = 0, .placement_count = 1},
      {.batch = 1, .first_placement = 1, .placement_count = 1},
      {.batch = 2, .first_placement = 2, .placement_count = 2},
  };
  drawing::FrameSnapshot frame;
  // The translucent range's centre is the origin, so the squared distance is 10 * 10 = 100 for
  // placements 1 and 2, as mirroring in x leaves the origin in place. Placement 3 moves it to y =
  // 5, which gives 15 * 15 = 225.
  cgmath::Point3<double> eye{0, -10, 0};

  SurfaceScene() {
    meshes = {std::make_shared<GpuMesh>(), std::make_shared<GpuMesh>()};
    // Entries refer to ranges by position: 0 is opaque, 1 hidden and 2 translucent. Inserting a
    // range would shift the numbers the tests expect.
    meshes[0]->ranges = {{.kind = drawing::kSurfaceOpaque},
                         {.kind = drawing::kSurfaceOpaque, .hidden = true},
                         {.kind = drawing::kSurfaceTranslucent, .centre = {0, 0, 0}}};
    meshes[1]->ranges = {{.kind = drawing::kSurfaceOpaque}};
    // Mesh index and transform of each placement. The position in this list is the placement slot
    // that the batches and the transparent entries refer to.
    const std::vector<std::pair<uint64_t, SurfaceAffine>> placements{
        {1, SurfaceAffine{}},
        {0, SurfaceAffine::Scaling(-1, 1, 1)},
        {0, SurfaceAffine{}},
        {0, SurfaceAffine::Translation({0, 5, 0})},
    };
    std::vector<render::test::PlacedInstance> instances;
    for (const auto& [mesh, transform] : placements) {
      render::test::PlacedInstance& instance = instances.emplace_back();
      instance.mesh_index = mesh;
      instance.transform = transform;
      scene.instance_materials.push_back(nullptr);
      // The size is read before the element is added, so this appends 0, 1, 2, 3 and slots equal
      // instance indices.
      scene.placement_order.push_back(scene.placement_order.size());
    }
    scene.instances = render::test::PlacementsOf(instances);
    // The batches must cover the slots without gap or overlap: 0, then 1, then 2 and 3. The
    // mirrored flag is set by hand and has to match the negative x scale of slot 1.
    scene.draw_batches = {
        {.mesh_index = 1, .representative = 0, .first_placement = 0, .placement_count = 1},
        {.mesh_index = 0, .representative = 1, .mirrored = true, .first_placement = 1, .placement_count = 1},
        {.mesh_index = 0, .representative = 2, .first_placement = 2, .placement_count = 2},
    };
  }

  // Collects afresh on each call, so a test can change the frame between two calls and see the
  // effect.
  SurfaceEntries Collect() const { return CollectSurfaceEntries(scene, meshes, visible, {}, frame, eye); }
};

// Each opaque range is one entry, drawn with both sides at once.
TEST(ViewDrawSurfacesTest, OpaqueEntriesGoOnePerRangeUnmirroredFirstThenByMesh) {
  SurfaceScene surfaces;
  // Batch 2 comes first as unmirrored mesh 0, then batch 0 with mesh 1, and the mirrored batch 1
  // last although its mesh is 0: winding outranks mesh. Batch 2 gives one entry despite its two
  // placements.
  const std::vector<OpaqueEntry> expected{
      {.visible_batch = 2, .range = 0},
      {.visible_batch = 0, .range = 0},
      {.visible_batch = 1, .range = 0},
  };
  EXPECT_EQ(surfaces.Collect().opaque, expected);

  // Shown hidden geometry adds the hidden range after each first range of mesh 0.
  surfaces.frame.hidden_geometry = true;
  const std::vector<OpaqueEntry> with_hidden{
      {.visible_batch = 2, .range = 0}, {.visible_batch = 2, .range = 1}, {.visible_batch = 0, .range = 0},
      {.visible_batch = 1, .range = 0}, {.visible_batch = 1, .range = 1},
  };
  EXPECT_EQ(surfaces.Collect().opaque, with_hidden);
}

TEST(ViewDrawSurfacesTest, TransparentEntriesGoPlacementByPlacementFarthestFirst) {
  SurfaceScene surfaces;
  const SurfaceEntries entries = surfaces.Collect();
  // Placements 1 and 2 put the translucent range 10 units from the eye, placement 3 puts it 15 units away.
  ASSERT_EQ(entries.transparent.size(), 6u);
  // Six entries are three placements of mesh 0 times two sides. Mesh 1 has no translucent range
  // and adds none.
  for (size_t i = 0; i < entries.transparent.size(); ++i) {
    const render::detail::TransparentEntry& entry = entries.transparent[i];
    EXPECT_EQ(entry.range, 2u);
    if (i < 2) {
      EXPECT_EQ(entry.placement_slot, 3u);
      EXPECT_EQ(entry.visible_batch, 2u);
      EXPECT_EQ(entry.distance_squared, 225.0);
    } else {
      // Both placements are equally far away, so their order among themselves is left open.
      EXPECT_TRUE(entry.placement_slot == 1 || entry.placement_slot == 2) << entry.placement_slot;
      EXPECT_EQ(entry.distance_squared, 100.0);
    }
  }
  // The farthest placement must give both of its sides, not one side twice. Which of them comes
  // first is not fixed here.
  EXPECT_NE(entries.transparent[0].side, entries.transparent[1].side);
}

TEST(ViewDrawSurfacesTest, XRayDrawsEveryRangeTransparent) {
  SurfaceScene surfaces;
  // Hidden geometry stays off, so mesh 0's hidden range is left out even in x-ray and the total is
  // 14.
  surfaces.frame.face_style = 1;
  const SurfaceEntries entries = surfaces.Collect();
  EXPECT_TRUE(entries.opaque.empty());
  // Two sides of: mesh 1's range once, and mesh 0's two visible ranges for three placements.
  EXPECT_EQ(entries.transparent.size(), 2u * (1 + 2 * 3));
}

// One closed mesh with one opaque range, drawn by a run of two placements, seen from z = 10.
struct ClosedScene {
  GpuMesh mesh;
  std::vector<render::test::PlacedInstance> placed{2};
  // One box for each placement, in slot order. They are given by hand and do not follow from the
  // instances' transforms, so a case can move a box without moving its instance.
  std::vector<render::detail::PlacementBounds> bounds{
      {.visible = cgmath::BBox3<double>{{-1, -1, -1}, {1, 1, 1}},
       .all = cgmath::BBox3<double>{{-1, -1, -1}, {1, 1, 1}}},
      {.visible = cgmath::BBox3<double>{{2, -1, -1}, {4, 1, 1}}, .all = cgmath::BBox3<double>{{2, -1, -1}, {4, 1, 1}}},
  };
  bool camera_facing = false;
  drawing::FrameSnapshot frame;

  ClosedScene() {
    mesh.closed = true;
    mesh.ranges = {{.kind = drawing::kSurfaceOpaque}};
    // The eye looks down from z = 10 and the boxes end at z = 1, which leaves them well in front
    // of the near plane until a case changes that.
    frame.camera = camera::Camera::MakeCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, true, 60);
    frame.framebuffer_size = {100, 100};
  }

  // Builds the scene from the members at the time of the call, so whatever a case changed in the
  // mesh, placements, boxes or frame takes effect.
  bool ShowsNoBackFaces() const {
    render::detail::UploadedScene scene;
    scene.instances = render::test::PlacementsOf(placed);
    scene.instance_materials = {nullptr, nullptr};
    scene.placement_order = {0, 1};
    scene.placement_bounds = bounds;
    scene.draw_batches = {
        {.representative = 0, .camera_facing = camera_facing, .first_placement = 0, .placement_count = 2}};
    // The box for the view is fixed and spans the two original placements, so a case that changes
    // a placement's box does not shift the view along with it.
    const render::ViewConstants view =
        render::ComputeViewConstants(cgmath::BBox3<double>{{-1, -1, -1}, {4, 1, 1}}, frame, true);
    return render::detail::ShowsNoBackFaces(scene, mesh, {.batch = 0, .first_placement = 0, .placement_count = 2},
                                            frame, view.view_projection);
  }
};

TEST(ViewDrawSurfacesTest, OnlyWholeOpaqueClosedRunsBeyondTheNearPlaneSkipBackFaces) {
  struct Case {
    std::string name;
    std::function<void(ClosedScene&)> change;
    bool front_sides_only;
  };
  // Puts a section plane on both placements. Two cases share it: with section cuts switched off
  // the planes must not matter, with the frame's default they open the mesh and show its inside.
  const auto planes = [](ClosedScene& s) {
    for (render::test::PlacedInstance& instance : s.placed) instance.clip_planes = {{.normal = {0, 0, 1}}};
  };
  const std::vector<Case> cases{
      {"closed and opaque", [](ClosedScene&) {}, true},
      {"section planes while cuts are off",
       [&](ClosedScene& s) {
         planes(s);
         s.frame.section_cuts = false;
       },
       true},
      {"open", [](ClosedScene& s) { s.mesh.closed = false; }, false},
      {"with a hidden range",
       [](ClosedScene& s) { s.mesh.ranges.push_back({.kind = drawing::kSurfaceOpaque, .hidden = true}); }, false},
      {"with a translucent range",
       [](ClosedScene& s) { s.mesh.ranges.push_back({.kind = drawing::kSurfaceTranslucent}); }, false},
      {"unpainted under a translucent tint",
       [](ClosedScene& s) {
         // The range has to be unpainted for the tint to count, since an opaque range ignores its
         // instance's colour. Alpha 0.5 then makes it blended, and back faces show through.
         s.mesh.ranges = {{.kind = drawing::kSurfaceUnpainted}};
         for (render::test::PlacedInstance& instance : s.placed) instance.color = std::array{1.0f, 0.0f, 0.0f, 0.5f};
       },
       false},
      {"in x-ray", [](ClosedScene& s) { s.frame.face_style = 1; }, false},
      {"hidden and shown",
       [](ClosedScene& s) {
         // Both settings are needed for this case: the placements are hidden, and the frame shows
         // hidden objects nevertheless.
         for (render::test::PlacedInstance& instance : s.placed) instance.hidden = true;
         s.frame.hidden_objects = true;
       },
       false},
      {"cut by a section plane", planes, false},
      {"a placement around the eye",
       [](ClosedScene& s) {
         // The box now runs from z = 9 to 11 around the eye at 10, so the near plane can cut the
         // mesh open. One such placement is enough to rule out the whole run, as the answer is
         // given for the run and not for single placements.
         s.bounds[1].all = cgmath::BBox3<double>{{-1, -1, 9}, {1, 1, 11}};
       },
       false},
      {"a placement without a box", [](ClosedScene& s) { s.bounds[1].all.reset(); }, false},
      {"camera-facing", [](ClosedScene& s) { s.camera_facing = true; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh scene for each case keeps one case's change from leaking into the next.
    ClosedScene scene;
    c.change(scene);
    EXPECT_EQ(scene.ShowsNoBackFaces(), c.front_sides_only);
  }
}

}  // namespace
