// Building the render scene of a model, reusing what the change since the previous scene left untouched.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <unordered_map>
#include <vector>

#include "drawing/scene/MeshResource.h"
#include "drawing/scene/RenderScene.h"
#include "drawing/scene/SceneError.h"

namespace model {
class Entities;
class Model;
class ModelChangeSet;
}  // namespace model

namespace drawing {

// Meshes built ahead of a scene build, by drawing-context id (0 for the root context).
using PreparedMeshes = std::unordered_map<uint64_t, std::vector<std::shared_ptr<const MeshResource>>>;

// A complete scene or the first error, never a partial scene. `previous` (the last scene built), `changes` (from
// its revision to the model's current one) and `prepared` may each be null; everything given is only read.
// Hidden faces, soft and hidden edges and placements under hidden containers are kept and flagged; only geometry
// on hidden layers is left out.
[[nodiscard]] std::expected<RenderScene, SceneError> BuildRenderScene(const model::Model& model,
                                                                      const RenderScene* previous,
                                                                      const model::ModelChangeSet* changes,
                                                                      const PreparedMeshes* prepared);

// The meshes of one context on their own, as a scene build without previous meshes would make them, chunk numbers
// dropped. It reads records and member lists only, never the lookup indices a query fills on first use, so it is
// safe beside other such readers of the model, never beside a writer.
[[nodiscard]] std::expected<std::vector<std::shared_ptr<const MeshResource>>, SceneError> PrepareContextMeshes(
    const model::Entities& context);

}  // namespace drawing
