// Placements of one small mesh moved into the world once and drawn as one plain mesh: a software rasteriser runs its
// vertex set-up per instance, so ten thousand instances of a box cost far more than the same triangles in one mesh.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "detail/GpuMesh.h"
#include "detail/OwnedBuffer.h"
#include "drawing/scene/MeshResource.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"

namespace render::detail {

// The placements of one draw batch that share a colour and lie in one cell of a world grid, baked together. Built
// once and kept by later uploads while its mesh, colour and placements stay the same.
struct BakedChunk {
  std::shared_ptr<const GpuMesh> source;
  std::optional<std::array<float, 4>> color;        // every member's instance colour
  std::vector<cgmath::Affine3<double>> transforms;  // of the members, in placement order
  // The source's vertices member after member in world coordinates, and its ranges with every member's indices of a
  // range following one another.
  OwnedBuffer surface_vertices;
  OwnedBuffer indices;
  std::vector<drawing::SurfaceRange> ranges;
  // The source's joined edge runs, member after member, in world coordinates.
  OwnedBuffer edge_runs;
  int32_t edge_run_count = 0;
  // One placement record: no transform, the members' colour.
  OwnedBuffer placement;
  cgmath::BBox3<double> bounds;  // the members' visible boxes
};

// Entry for entry with an upload's draw batches; empty for a batch drawn with instanced placements.
using BakedChunks = std::vector<std::shared_ptr<const BakedChunk>>;

}  // namespace render::detail
