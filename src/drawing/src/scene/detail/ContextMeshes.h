// The meshes of one drawing context: one mesh for a small context, one per chunk of entity ids for a large one,
// rebuilding only the chunks a change reached when the previous meshes are given.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "drawing/scene/MeshResource.h"
#include "drawing/scene/SceneError.h"
#include "model/Entities.h"
#include "model/Id.h"

namespace model {
class Model;
}

namespace drawing::detail {

// Contexts of up to this many faces are built as one mesh without chunk.
inline constexpr size_t kSingleMeshFaceLimit = 4096;

struct ChunkMesh {
  std::optional<uint64_t> chunk;
  std::shared_ptr<const MeshResource> mesh;
};

// A context's first mesh-building error ends the build. Previous meshes are reused chunk by chunk only when the
// model, the previous meshes and the changed ids are all given and every previous mesh has a chunk.
[[nodiscard]] std::expected<std::vector<ChunkMesh>, SceneError> BuildContextMeshes(
    const model::Model* model, const model::Entities& context, const std::vector<ChunkMesh>* previous,
    std::optional<std::span<const model::EntityId>> changed_ids);

// The chunks of the changed ids, and of the edges and faces met at the vertices of the changed entities that lie
// directly in `context`. Once the changed ids' own chunks include `all_chunks`, those are the answer.
[[nodiscard]] std::set<uint64_t> ChangedChunks(const model::Model& model, const model::Entities& context,
                                               std::span<const model::EntityId> changed_ids,
                                               const std::set<uint64_t>& all_chunks);

}  // namespace drawing::detail
