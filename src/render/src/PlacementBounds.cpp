// Computing each placement's world box for culling, reusing the previous upload's where nothing changed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "detail/UploadedScene.h"
#include "foundation/camera/FaceCameraTransform.h"

namespace render::detail {

namespace {

// The first previous placement of each path, by the hash of its ids; a path whose hash another took first finds a
// placement of other ids, which the lookup tells apart, and is measured again.
using PlacementPathMap = std::unordered_map<uint64_t, uint64_t>;

class PlacementBoxBuilder {
 public:
  explicit PlacementBoxBuilder(const cgmath::Affine3<double>& transform) : transform_(transform) {}

  void Add(const std::array<float, 3>& position) {
    box_.Grow(transform_.TransformPoint({position[0], position[1], position[2]}));
    set_ = true;
  }

  std::optional<cgmath::BBox3<double>> Box() const {
    if (!set_) return std::nullopt;
    return box_;
  }

 private:
  const cgmath::Affine3<double>& transform_;
  cgmath::BBox3<double> box_ = cgmath::BBox3<double>::Empty();
  bool set_ = false;
};

std::optional<cgmath::BBox3<double>> MeshBox(const drawing::MeshResource& mesh,
                                             const cgmath::Affine3<double>& transform, bool all) {
  PlacementBoxBuilder builder(transform);
  for (const drawing::SurfaceRange& range : mesh.ranges) {
    if (range.hidden && !all) continue;
    const uint64_t end = uint64_t{range.first_index} + range.index_count;
    // A range reaching past the index list adds nothing rather than reading beyond it.
    if (range.index_count == 0 || end > (uint64_t{1} << 32) || end > mesh.indices.size()) continue;
    for (uint64_t position = range.first_index; position < end; ++position) {
      builder.Add(mesh.vertices[mesh.indices[position]].position);
    }
  }
  for (const drawing::MeshVertex& vertex : mesh.edge_vertices) builder.Add(vertex.position);
  if (all) {
    for (const drawing::EdgeEnd& end : mesh.soft_edge_vertices) builder.Add(end.position);
  }
  return builder.Box();
}

// A translation keeps a box's corners its extremes, and rounding each coordinate after the same addition keeps
// their order, so moving the mesh's own box gives the box of the moved vertices exactly.
std::optional<cgmath::BBox3<double>> PlacementBox(const GpuMesh& gpu_mesh, const drawing::SceneInstance& instance,
                                                  bool all) {
  std::optional<cgmath::BBox3<double>> box;
  if (gpu_mesh.own_bounds && instance.transform.IsTranslationOnly()) {
    if (const std::optional<cgmath::BBox3<double>>& own =
            all ? gpu_mesh.own_bounds->all : gpu_mesh.own_bounds->visible) {
      box = cgmath::BBox3<double>{instance.transform.TransformPoint(own->min),
                                  instance.transform.TransformPoint(own->max)};
    }
  } else {
    box = MeshBox(*gpu_mesh.mesh, instance.transform, all);
  }
  if (!box || !instance.facing) return box;
  return camera::FaceCameraBounds(instance.facing->frame, *box);
}

bool PlacementFacingUnchanged(const drawing::SceneInstance& before, const drawing::SceneInstance& after) {
  if (!before.facing || !after.facing) return !before.facing && !after.facing;
  return before.facing->frame.ToArray() == after.facing->frame.ToArray() &&
         before.facing->path_length == after.facing->path_length;
}

// The previous bounds of `instance` when it kept its mesh, transform and facing; several previous placements share
// a path when a context is cut into chunks, so the scan walks on past those of other meshes.
std::optional<PlacementBounds> ReusedPlacementBounds(const PreviousUpload& previous, const PlacementPathMap& paths,
                                                     std::span<const std::shared_ptr<GpuMesh>> gpu_meshes,
                                                     const drawing::ScenePaths& instance_paths,
                                                     const drawing::SceneInstance& instance) {
  auto found = paths.find(instance_paths.HashOf(instance.path));
  if (found == paths.end()) return std::nullopt;
  const drawing::ScenePlacements& before = previous.scene.instances;
  const uint32_t found_path = before[found->second].path;
  if (!before.Paths().SameIds(found_path, instance_paths, instance.path)) return std::nullopt;
  for (uint64_t j = found->second; j < before.size(); ++j) {
    if (before[j].path != found_path && !before.Paths().SameIds(before[j].path, before.Paths(), found_path)) {
      return std::nullopt;
    }
    if (previous.gpu_meshes[before[j].mesh_index]->mesh != gpu_meshes[instance.mesh_index]->mesh) continue;
    const bool unchanged = before[j].transform.ToArray() == instance.transform.ToArray() &&
                           PlacementFacingUnchanged(before[j], instance) && j < previous.scene.placement_bounds.size();
    if (!unchanged) return std::nullopt;
    return previous.scene.placement_bounds[j];
  }
  return std::nullopt;
}

}  // namespace

PlacementBounds MeshBounds(const drawing::MeshResource& mesh, const cgmath::Affine3<double>& transform) {
  return {.visible = MeshBox(mesh, transform, false), .all = MeshBox(mesh, transform, true)};
}

void UploadedScene::BuildBounds(std::span<const std::shared_ptr<GpuMesh>> gpu_meshes,
                                std::optional<PreviousUpload> previous) {
  if (previous && previous->scene.model_serial != model_serial) previous.reset();
  placement_bounds.clear();
  placement_bounds.reserve(instances.size());
  const auto measure = [&](const drawing::SceneInstance& instance) {
    const GpuMesh& gpu_mesh = *gpu_meshes[instance.mesh_index];
    placement_bounds.push_back(
        {.visible = PlacementBox(gpu_mesh, instance, false), .all = PlacementBox(gpu_mesh, instance, true)});
  };
  // The same placement list: a placement whose mesh stayed keeps its bounds.
  if (previous && instances.SharesListWith(previous->scene.instances) &&
      previous->scene.placement_bounds.size() == instances.size()) {
    for (size_t index = 0; index < instances.size(); ++index) {
      const drawing::SceneInstance& instance = instances[index];
      if (previous->gpu_meshes[instance.mesh_index]->mesh == gpu_meshes[instance.mesh_index]->mesh) {
        placement_bounds.push_back(previous->scene.placement_bounds[index]);
      } else {
        measure(instance);
      }
    }
  } else {
    PlacementPathMap paths;
    if (previous) {
      const drawing::ScenePlacements& before = previous->scene.instances;
      for (uint64_t j = 0; j < before.size(); ++j) paths.emplace(before.Paths().HashOf(before[j].path), j);
    }
    for (const drawing::SceneInstance& instance : instances) {
      if (previous) {
        if (auto reused = ReusedPlacementBounds(*previous, paths, gpu_meshes, instances.Paths(), instance)) {
          placement_bounds.push_back(*reused);
          continue;
        }
      }
      measure(instance);
    }
  }

  for (size_t k = 0; k < scene_boxes.size(); ++k) {
    scene_boxes[k].reset();
    for (size_t index = 0; index < instances.size(); ++index) {
      if (instances[index].hidden && k < 2) continue;
      const std::optional<cgmath::BBox3<double>>& box =
          (k & 1) ? placement_bounds[index].all : placement_bounds[index].visible;
      if (!box) continue;
      if (scene_boxes[k]) {
        scene_boxes[k]->Grow(*box);
      } else {
        scene_boxes[k] = box;
      }
    }
  }
}

}  // namespace render::detail
