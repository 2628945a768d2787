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
#include "foundation/cgmath/Affine3.h"
#include "model/Entities.h"
#include "model/Id.h"

namespace model {
class Model;
class ModelChangeSet;
}  // namespace model

namespace drawing::detail {

// Contexts of up to this many faces are built as one mesh without chunk.
inline constexpr size_t kSingleMeshFaceLimit = 4096;

struct ChunkMesh {
  std::optional<uint64_t> chunk;
  std::shared_ptr<const MeshResource> mesh;
};

// A context's first mesh-building error ends the build. Previous meshes are reused chunk by chunk only when the
// model, the previous meshes and a change set that lists its changed ids are all given and every previous mesh has
// a chunk; a small context's one previous mesh lends the triangulations of faces the change did not reach under the
// same conditions.
[[nodiscard]] std::expected<std::vector<ChunkMesh>, SceneError> BuildContextMeshes(
    const model::Model* model, const model::Entities& context, const std::vector<ChunkMesh>* previous,
    const model::ModelChangeSet* changes);

// Whether the meshes built for `context` before a rigid motion of all its vertices may be carried through it: they
// then match a fresh build up to the rounding of their single-precision corners.
[[nodiscard]] bool CanCarryMeshes(uint64_t context, const std::vector<ChunkMesh>& meshes);
// The meshes moved by the rigid `motion`, chunk by chunk on the shared workers.
[[nodiscard]] std::vector<ChunkMesh> MoveContextMeshes(const std::vector<ChunkMesh>& meshes,
                                                       const cgmath::Affine3<double>& motion);

// The chunks of the changed ids, and of the edges and faces met at the vertices of the changed entities that lie
// directly in `context` and were not `created` by the change. Once the changed ids' own chunks include `all_chunks`,
// those are the answer.
[[nodiscard]] std::set<uint64_t> ChangedChunks(const model::Model& model, const model::Entities& context,
                                               std::span<const model::EntityId> changed_ids,
                                               model::EntityIdRange created, const std::set<uint64_t>& all_chunks);

}  // namespace drawing::detail
