// The render-side picture of one model revision: shared meshes with their keys, one placement per mesh occurrence,
// the world box and counters of what is drawn, and the section cuts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "drawing/scene/MeshResource.h"
#include "drawing/scene/ScenePlacements.h"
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

// What the placements of one mesh add up to.
struct MeshPlacements {
  uint64_t count = 0;
  std::optional<cgmath::BBox3<double>> bounds;  // of the placements that are not hidden
  friend bool operator==(const MeshPlacements&, const MeshPlacements&) = default;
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
  ScenePlacements instances;
  std::vector<MeshPlacements> mesh_placements;  // entry for entry with meshes
  // Placements that are not hidden and whose mesh has bounds; absent when there is none.
  std::optional<cgmath::BBox3<double>> bounds;
  RenderSceneStats stats;
  uint64_t model_serial = 0;
  uint64_t model_revision = 0;
  std::vector<MeshKey> mesh_keys;                         // entry for entry with meshes
  std::vector<cgmath::Point3<double>> section_cut_lines;  // pairs are segments
  std::vector<cgmath::Point3<double>> section_cut_fill;   // triples are triangles
  // Built with an active section plane, so placements may carry clip planes.
  bool placements_clipped = false;
};

}  // namespace drawing
