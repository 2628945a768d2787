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

// Group and instance id paths, outermost first, kept as a tree: a path is its parent path and its last id, so that
// the paths of a walk share their common steps and a placement costs one entry however deep it lies. Path 0 is the
// root's empty path.
class ScenePaths {
 public:
  // The path `parent` (a path of this table) one step longer; the new path's number.
  uint32_t Add(uint32_t parent, uint64_t id);
  // A new path of the given ids, sharing no steps with the others.
  uint32_t Add(std::span<const uint64_t> ids);
  // The path of `other` (another table) added with its parents, which `copies` (entry for entry with the other
  // table's paths, 0 for one not yet copied) remembers, so that copied paths keep sharing their steps.
  uint32_t Copy(const ScenePaths& other, uint32_t path, std::vector<uint32_t>& copies);

  size_t size() const { return nodes_.size() + 1; }
  uint32_t Length(uint32_t path) const { return path == 0 ? 0 : nodes_[path - 1].length; }
  // The path's ids, outermost first.
  std::vector<uint64_t> Ids(uint32_t path) const;
  // The id at `step` (below the path's length) from the outermost.
  uint64_t IdAt(uint32_t path, uint32_t step) const;
  // Whether `ids` holds at least `length` ids and the path does too, and they agree on the first `length`.
  bool SharesLeadingIds(uint32_t path, std::span<const uint64_t> ids, uint64_t length) const;
  // Whether path `a` of this table comes before path `b` of `other`, comparing their ids lexicographically.
  bool Before(uint32_t a, const ScenePaths& other, uint32_t b) const;
  bool SameIds(uint32_t a, const ScenePaths& other, uint32_t b) const;
  // A hash of the path's ids, equal for equal ids in any table.
  uint64_t HashOf(uint32_t path) const;

 private:
  struct Node {
    uint64_t id = 0;
    uint32_t parent = 0;
    uint32_t length = 0;
  };
  // The path's leading `length` steps (at most its length), as a path of this table.
  uint32_t Ancestor(uint32_t path, uint32_t length) const;
  // The first step at which the paths, both `length` long, differ in their ids; `length` when they agree.
  uint32_t FirstDifference(uint32_t a, const ScenePaths& other, uint32_t b, uint32_t length) const;

  std::vector<Node> nodes_;  // path i + 1 is nodes_[i]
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
  std::vector<uint64_t> PathOf(const SceneInstance& instance) const;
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
