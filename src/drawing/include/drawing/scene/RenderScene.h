// The render-side picture of one model revision: shared meshes with their keys, one placement per mesh occurrence,
// the world box and counters of what is drawn, and the section cuts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "drawing/scene/MeshResource.h"
#include "drawing/scene/SurfaceMaterial.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"

namespace drawing {

// Entity ids per chunk of a large context: an id's chunk is id >> kChunkShift. A read project numbers its records
// kind by kind, so one chunk may hold that many faces; an edit rebuilds its chunk whole.
inline constexpr uint32_t kChunkShift = 12;

// Which context, and which chunk of it, a mesh holds.
struct MeshKey {
  uint64_t context_id = 0;        // 0 for the root context
  std::optional<uint64_t> chunk;  // absent for a context built as one mesh or handed in prepared
  friend bool operator==(const MeshKey&, const MeshKey&) = default;
};

// An active section plane cutting a placement, in world coordinates.
struct ClipPlane {
  cgmath::Point3<double> point;
  cgmath::Vector3<double> normal;  // unit
  friend bool operator==(const ClipPlane&, const ClipPlane&) = default;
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
  std::vector<uint64_t> path;                       // group and instance ids, outermost first; empty for the root
  bool hidden = false;                              // a container on the path is hidden; not in the scene bounds
  std::shared_ptr<const SurfaceMaterial> material;  // inherited; one object per model material per build
  std::optional<Facing> facing;
  std::vector<ClipPlane> clip_planes;
};

struct RenderSceneStats {
  uint64_t mesh_count = 0;
  uint64_t instance_count = 0;
  uint64_t triangle_count = 0;            // over meshes
  uint64_t instanced_triangle_count = 0;  // over placements
  uint64_t edge_count = 0;
  uint64_t instanced_edge_count = 0;
  friend bool operator==(const RenderSceneStats&, const RenderSceneStats&) = default;
};

// Built once, then only moved and read; meshes and materials may sit in several scenes at once.
struct RenderScene {
  // The root context's meshes first, then each definition's in the model's order; consecutive per context.
  std::vector<std::shared_ptr<const MeshResource>> meshes;
  // The root context's placements come first.
  std::vector<SceneInstance> instances;
  // Placements that are not hidden and whose mesh has bounds; absent when there is none.
  std::optional<cgmath::BBox3<double>> bounds;
  RenderSceneStats stats;
  uint64_t model_serial = 0;
  uint64_t model_revision = 0;
  std::vector<MeshKey> mesh_keys;                         // entry for entry with meshes
  std::vector<cgmath::Point3<double>> section_cut_lines;  // pairs are segments
  std::vector<cgmath::Point3<double>> section_cut_fill;   // triples are triangles
};

}  // namespace drawing
