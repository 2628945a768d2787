// Which draw batches are baked into world-space chunks, and baking them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "detail/BakedChunk.h"
#include "detail/GpuMesh.h"
#include "detail/UploadedScene.h"

namespace render::detail {

// Meshes of at most this many vertices and edge points are baked: a box has 24 of each. Each placement's vertices are
// stored again, so the limit also bounds what baking costs in memory.
inline constexpr size_t kBakedMeshVertexLimit = 64;
// Fewer placements than this draw instanced: their per-instance cost is small.
inline constexpr uint64_t kMinBakedPlacements = 8;
// A chunk's cell edge in the mesh's largest extents, so that culling still skips what lies out of view. Each draw
// costs the software rasteriser some 40 us of set-up, so cells are large: ten thousand boxes two box sizes apart
// issue their main-thread work fastest in four chunks (in 16 x 16 cells they took 40% longer).
inline constexpr double kBakedCellSpan = 128.0;
// A crowded cell is split into chunks of at most this many placements.
inline constexpr size_t kMaxBakedChunkPlacements = 4096;

// Baking runs on the worker pool in pieces of this many members of a chunk, and holds the records of chunks of about
// this many placements at once before handing them to the device: some 70 MB of vertices and edge points at most for
// meshes at the vertex limit.
inline constexpr size_t kBakePieceMembers = 256;
inline constexpr size_t kBakeGroupPlacements = 8192;

// Whether the batch's placements are baked: it neither faces the camera nor is hidden, has enough placements, and its
// mesh is small and has a visible box.
[[nodiscard]] bool IsBakeable(const UploadedScene& scene, const DrawBatch& batch, const GpuMesh& mesh);

// The chunks of every bakeable batch of `scene`, entry for entry with its draw batches. Chunks of `previous` with the
// same mesh, colour and placements are kept as they are. With `same_batches` (the upload kept the previous batches,
// entry for entry with `previous`), a batch whose mesh stayed keeps its chunks without looking at its placements.
// A buffer the device refuses leaves its batch drawn instanced.
[[nodiscard]] std::vector<BakedChunks> BakeDrawBatches(const UploadedScene& scene,
                                                       std::span<const std::shared_ptr<GpuMesh>> gpu_meshes,
                                                       std::span<const BakedChunks> previous, bool same_batches);

}  // namespace render::detail
