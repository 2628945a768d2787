// The placements of a render scene: one per mesh occurrence, with the group and instance paths they lie on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "drawing/scene/SurfaceMaterial.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"

namespace drawing {

// An active section plane cutting a placement, in world coordinates.
struct ClipPlane {
  cgmath::Point3<double> point;
  cgmath::Vector3<double> normal;  // unit
  friend bool operator==(const ClipPlane&, const ClipPlane&) = default;
};

// Group and instance id paths, outermost first, stored end to end. Path 0 is the root's empty path.
class ScenePaths {
 public:
  // The new path's number.
  uint32_t Add(std::span<const uint64_t> ids);
  std::span<const uint64_t> operator[](uint32_t path) const;
  size_t size() const { return ends_.size() + 1; }

 private:
  std::vector<uint64_t> ids_;
  std::vector<size_t> ends_;  // where path i + 1 ends in ids_
};

// One placement of one mesh.
struct SceneInstance {
  // The outermost camera-facing component instance the occurrence lies in.
  struct Facing {
    cgmath::Affine3<double> frame;  // its world transform
    uint64_t path_length = 0;       // leading entries of path down to and including it
  };

  uint64_t mesh_index = 0;  // names a mesh with geometry
  cgmath::Affine3<double> transform;
  std::optional<std::array<float, 4>> color;        // inherited from painted containers above; never for the root
  uint32_t path = 0;                                // in the placements' path table; 0 for the root
  bool hidden = false;                              // a container on the path is hidden; not in the scene bounds
  std::shared_ptr<const SurfaceMaterial> material;  // inherited; one object per model material per build
  std::optional<Facing> facing;
  std::vector<ClipPlane> clip_planes;
};

// The placements and their path table, never changed once made and shared by every copy: a scene build that keeps
// the previous placements hands on the same list, which later readers can tell by SharesListWith.
class ScenePlacements {
 public:
  ScenePlacements() = default;
  ScenePlacements(std::vector<SceneInstance> instances, ScenePaths paths);

  size_t size() const { return list_ ? list_->instances.size() : 0; }
  bool empty() const { return size() == 0; }
  const SceneInstance& operator[](size_t index) const { return list_->instances[index]; }
  const SceneInstance* begin() const { return list_ ? list_->instances.data() : nullptr; }
  const SceneInstance* end() const { return begin() + size(); }
  const SceneInstance* data() const { return begin(); }
  // The ids of the groups and component instances `instance` (one of these placements) lies in.
  std::span<const uint64_t> PathOf(const SceneInstance& instance) const;
  const ScenePaths& Paths() const;
  bool SharesListWith(const ScenePlacements& other) const { return list_ == other.list_; }

 private:
  struct List {
    std::vector<SceneInstance> instances;
    ScenePaths paths;
  };
  std::shared_ptr<const List> list_;
};

}  // namespace drawing
