// Which placements a view draws: the frustum test and the runs of placements that one instanced draw covers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlacedInstances.h"
#include "detail/ViewDrawCulling.h"
#include "detail/ViewDrawPath.h"
#include "render/ViewConstants.h"

namespace {

using render::detail::CollectVisibleBatches;
using render::detail::IsBoxOutsideView;
using render::detail::VisibleBatch;
using CullBox = cgmath::BBox3<double>;

// Clip space is world space: the view holds the cube from -1 to 1.
constexpr render::Matrix4 kCullIdentity = render::kIdentityMatrix;

TEST(ViewDrawCullingTest, BoxOutsideAnyOfTheSixPlanesIsCulled) {
  struct Case {
    std::string name;
    CullBox box;
    bool outside;
  };
  const std::vector<Case> cases{
      {"inside", {{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}}, false},
      {"straddling a plane", {{0.5, 0, 0}, {3, 1, 1}}, false},
      {"around the whole view", {{-9, -9, -9}, {9, 9, 9}}, false},
      {"touching x = 1", {{1, 0, 0}, {2, 1, 1}}, false},
      {"within the tolerance beyond x = 1", {{1.000001, 0, 0}, {2, 1, 1}}, false},
      {"beyond x = 1", {{1.001, 0, 0}, {2, 1, 1}}, true},
      {"beyond x = -1", {{-3, 0, 0}, {-1.001, 1, 1}}, true},
      {"beyond y = 1", {{0, 1.5, 0}, {1, 2, 1}}, true},
      {"beyond y = -1", {{0, -2, 0}, {1, -1.5, 1}}, true},
      {"beyond z = 1", {{0, 0, 1.5}, {1, 1, 2}}, true},
      {"beyond z = -1", {{0, 0, -2}, {1, 1, -1.5}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsBoxOutsideView(kCullIdentity, c.box), c.outside);
  }
}

TEST(ViewDrawCullingTest, PerspectiveViewCullsWhatLiesBehindTheEye) {
  // Looking from z = 5 down at the origin with reversed depth; a box above the eye is behind it.
  drawing::FrameSnapshot frame;
  frame.camera = camera::Camera::MakeCamera({0, 0, 5}, {0, 0, 0}, {0, 1, 0}, true, 60);
  frame.framebuffer_size = {100, 100};
  const render::ViewConstants view = render::ComputeViewConstants(CullBox{{-1, -1, -1}, {1, 1, 1}}, frame, true);
  EXPECT_FALSE(IsBoxOutsideView(view.view_projection, {{-1, -1, -1}, {1, 1, 1}}));
  EXPECT_TRUE(IsBoxOutsideView(view.view_projection, {{-1, -1, 6}, {1, 1, 7}}));
  EXPECT_TRUE(IsBoxOutsideView(view.view_projection, {{20, -1, -1}, {21, 1, 1}}));
}

TEST(ViewDrawCullingTest, OnlyBoxesClearOfTheNearPlaneLieBeyondIt) {
  // Looking from z = 5 down at the origin; the near plane is fitted in front of the unit box.
  drawing::FrameSnapshot frame;
  frame.camera = camera::Camera::MakeCamera({0, 0, 5}, {0, 0, 0}, {0, 1, 0}, true, 60);
  frame.framebuffer_size = {100, 100};
  const render::ViewConstants view = render::ComputeViewConstants(CullBox{{-1, -1, -1}, {1, 1, 1}}, frame, true);
  const double near_z = 5.0 - view.near_plane;
  struct Case {
    std::string name;
    CullBox box;
    bool beyond;
  };
  const std::vector<Case> cases{
      {"the fitted box", {{-1, -1, -1}, {1, 1, 1}}, true},
      {"wide but beyond", {{-50, -50, -3}, {50, 50, near_z - 0.01}}, true},
      {"touching the near plane", {{-1, -1, -1}, {1, 1, near_z}}, false},
      {"within the tolerance before it", {{-1, -1, -1}, {1, 1, near_z - 1e-7}}, false},
      {"crossing it", {{-1, -1, -1}, {1, 1, 4.5}}, false},
      {"around the eye", {{-1, -1, 4}, {1, 1, 6}}, false},
      {"behind the eye", {{-1, -1, 6}, {1, 1, 7}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(render::detail::IsBoxBeyondNearPlane(view.view_projection, c.box), c.beyond);
  }
}

// Far from the origin the planes' terms are large, and the tolerance follows the device's rounding of them: a looser
// one took the field the near plane was fitted to, some 6 cm clear of it at the edge of the coordinate range, for a
// field the plane cuts.
TEST(ViewDrawCullingTest, TheFittedFieldLiesBeyondTheNearPlaneAtTheEdgeOfTheRange) {
  for (const double x : {0.0, 99990.0}) {
    SCOPED_TRACE(testing::Message() << "at x = " << x);
    const cgmath::Vector3<double> at{x, 0, 0};
    const cgmath::Point3<double> target = cgmath::Point3<double>{} + at;
    const cgmath::Point3<double> eye = target + cgmath::Vector3<double>{3, -9, 8};
    const CullBox field{target + cgmath::Vector3<double>{-4.5, -1.5, 0},
                        target + cgmath::Vector3<double>{3.8, 3.8, 0.8}};
    drawing::FrameSnapshot frame;
    frame.camera = camera::Camera::MakeCamera(eye, target, {0, 0, 1}, true, 45);
    frame.framebuffer_size = {64, 64};
    const render::ViewConstants view = render::ComputeViewConstants(field, frame, true);
    EXPECT_TRUE(render::detail::IsBoxBeyondNearPlane(view.view_projection, field));
    EXPECT_FALSE(render::detail::IsBoxBeyondNearPlane(view.view_projection, CullBox{field.min, eye}));
  }
}

TEST(ViewDrawCullingTest, ContextFadeMarksInstancesOutsideTheActivePath) {
  struct Case {
    std::vector<uint64_t> active;
    std::vector<uint64_t> path;
    float fade;
  };
  const std::vector<Case> cases{
      {{}, {}, 0.0f},   {{}, {3, 4}, 0.0f},   {{3}, {3, 4}, 0.0f},  {{3, 4}, {3, 4}, 0.0f},
      {{3}, {}, 0.65f}, {{3}, {5, 3}, 0.65f}, {{3, 4}, {3}, 0.65f}, {{3, 4}, {3, 5, 4}, 0.65f},
  };
  for (const Case& c : cases) {
    drawing::ScenePaths paths;
    const uint32_t path = paths.Add(c.path);
    EXPECT_EQ(render::detail::ContextFade(c.active, paths, path), c.fade)
        << testing::PrintToString(c.active) << " against " << testing::PrintToString(c.path);
  }
}

// Batch 0: four placements of which the third lies outside the active context. Batch 1: three placements, the middle
// one outside the view. Batch 2: a hidden instance. Batch 3: camera-facing.
struct CullScene {
  render::detail::UploadedScene scene;

  CullScene() {
    const CullBox inside{{0, 0, 0}, {0.5, 0.5, 0.5}};
    const CullBox outside{{5, 5, 5}, {6, 6, 6}};
    const std::vector<std::vector<uint64_t>> paths{{10, 1}, {10, 2}, {20},    {10, 3}, {10, 4},
                                                   {10, 5}, {10, 6}, {10, 7}, {10, 8}};
    std::vector<render::test::PlacedInstance> instances;
    for (size_t i = 0; i < paths.size(); ++i) {
      instances.emplace_back().ids = paths[i];
      scene.placement_bounds.push_back({.visible = inside, .all = inside});
      scene.placement_order.push_back(i);
    }
    scene.placement_bounds[5] = {.visible = outside, .all = outside};
    instances[7].hidden = true;
    instances[8].facing = drawing::SceneInstance::Facing{};
    scene.instances = render::test::PlacementsOf(instances);
    scene.draw_batches = {
        {.representative = 0, .first_placement = 0, .placement_count = 4},
        {.mesh_index = 1, .representative = 4, .first_placement = 4, .placement_count = 3},
        {.mesh_index = 2, .representative = 7, .first_placement = 7, .placement_count = 1},
        {.mesh_index = 3, .representative = 8, .camera_facing = true, .first_placement = 8, .placement_count = 1},
    };
    scene.non_facing_placement_count = 8;
  }
};

TEST(ViewDrawCullingTest, VisiblePlacementsMergeIntoRunsOfOneBatchAndFade) {
  CullScene cull;
  drawing::FrameSnapshot frame;
  frame.active_path_steps = {model::EntityId{10}};
  const std::vector<VisibleBatch> expected{
      {.batch = 0, .first_placement = 0, .placement_count = 2, .context_fade = 0.0f},
      {.batch = 0, .first_placement = 2, .placement_count = 1, .context_fade = 0.65f},
      {.batch = 0, .first_placement = 3, .placement_count = 1, .context_fade = 0.0f},
      {.batch = 1, .first_placement = 4, .placement_count = 1, .context_fade = 0.0f},
      {.batch = 1, .first_placement = 6, .placement_count = 1, .context_fade = 0.0f},
  };
  EXPECT_EQ(CollectVisibleBatches(cull.scene, frame, kCullIdentity), expected);

  // Shown hidden instances add their batch.
  frame.hidden_objects = true;
  const std::vector<VisibleBatch> with_hidden = CollectVisibleBatches(cull.scene, frame, kCullIdentity);
  ASSERT_EQ(with_hidden.size(), expected.size() + 1);
  EXPECT_EQ(with_hidden.back(), (VisibleBatch{.batch = 2, .first_placement = 7, .placement_count = 1}));
}

TEST(ViewDrawCullingTest, BoxChoiceFollowsTheHiddenGeometrySwitch) {
  // The placement's visible geometry is absent, but it has hidden geometry.
  CullScene cull;
  cull.scene.placement_bounds[0] = {.visible = std::nullopt, .all = CullBox{{0, 0, 0}, {1, 1, 1}}};
  drawing::FrameSnapshot frame;
  EXPECT_EQ(CollectVisibleBatches(cull.scene, frame, kCullIdentity).front(),
            (VisibleBatch{.batch = 0, .first_placement = 1, .placement_count = 3}));
  frame.hidden_geometry = true;
  EXPECT_EQ(CollectVisibleBatches(cull.scene, frame, kCullIdentity).front(),
            (VisibleBatch{.batch = 0, .first_placement = 0, .placement_count = 4}));
}

}  // namespace
