// The render scene build: every context's meshes (reused, rebuilt by chunk or built anew), then the placements
// (the previous scene's list when only geometry changed, else found by walking every occurrence), then the section
// cuts.
#include "drawing/scene/BuildRenderScene.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "foundation/camera/FaceCameraTransform.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/ContextOccurrence.h"
#include "model/Group.h"
#include "model/Model.h"
#include "model/ModelChangeSet.h"
#include "model/SectionCut.h"
#include "model/SectionPlaneOccurrence.h"
#include "model/StopCheck.h"
#include "scene/detail/ContextMeshes.h"

namespace drawing {
namespace {

// Change kinds that force a context to be rebuilt from scratch, and those that allow any reuse of it.
constexpr uint8_t kRebuildKinds =
    static_cast<uint8_t>(model::ChangeCategory::kAppearance) | static_cast<uint8_t>(model::ChangeCategory::kVisibility);
constexpr uint8_t kMeshChangeKinds = static_cast<uint8_t>(model::ChangeCategory::kGeometry) | kRebuildKinds;
// Only geometry and topology changes leave the placements as they were.
constexpr uint8_t kPlacementChangeKinds = static_cast<uint8_t>(model::ChangeCategory::kContents) | kRebuildKinds |
                                          static_cast<uint8_t>(model::ChangeCategory::kMetadata);
// Changes that may reach placements anywhere (paint, visibility, layers, materials, facing flags) rather than only
// below the contexts that list them.
constexpr uint8_t kSceneWideKinds = kRebuildKinds | static_cast<uint8_t>(model::ChangeCategory::kMetadata);

struct MeshRange {
  uint64_t first = 0;
  uint64_t count = 0;
};

struct PreviousMeshes {
  uint64_t context_id = 0;
  MeshRange range;
};

SceneError FromModelError(const model::ModelError& error) {
  return {error == model::StoppedError() ? SceneError::kStopped : SceneError::kInvalidInput, error.message};
}

bool ReuseAllowed(const model::Model& model, const RenderScene* previous, const model::ModelChangeSet* changes) {
  return previous != nullptr && changes != nullptr && changes->IsForModel(model) &&
         previous->model_serial == model.GetSerial() && previous->model_revision == changes->GetRevisionBefore() &&
         changes->GetRevisionAfter() == model.GetRevision() && !changes->GetFlag();
}

bool SameBounds(const MeshResource& a, const MeshResource& b) {
  return a.has_bounds == b.has_bounds && (!a.has_bounds || a.bounds == b.bounds);
}

class SceneBuild {
 public:
  SceneBuild(const model::Model& model, const RenderScene* previous, const model::ModelChangeSet* changes,
             const PreparedMeshes* prepared)
      : model_(model), previous_(previous), changes_(changes), prepared_(prepared) {}

  std::expected<RenderScene, SceneError> Run();

 private:
  std::expected<MeshRange, SceneError> CollectContextMeshes(const model::Entities& context);
  bool MeshIndicesHold() const;
  bool CanReusePlacements() const;
  void ReusePlacements();
  bool CanReuseUntouchedSubtrees() const;
  std::expected<void, SceneError> ReuseUntouchedSubtrees(const model::InstancePath& root);
  std::expected<void, SceneError> WalkOccurrences(const model::InstancePath& root);
  void AddOccurrenceInstances(const model::ContextOccurrence& occurrence);
  void AddInstance(SceneInstance instance);
  void CountPlacement(const SceneInstance& instance);
  std::expected<RenderScene, SceneError> Finish();

  const model::Model& model_;
  const RenderScene* previous_;
  const model::ModelChangeSet* changes_;
  const PreparedMeshes* prepared_;

  bool reuse_allowed_ = false;
  // The previous scene's meshes of each context, which lie together, by context id.
  std::vector<PreviousMeshes> reuse_;
  std::vector<std::shared_ptr<const MeshResource>> meshes_;
  std::vector<MeshKey> keys_;
  std::vector<SceneInstance> instances_;
  ScenePaths paths_;
  // Per step of the visited occurrence's path: whether that step or one above it is hidden, and whether every step
  // down to it lies on a visible layer. The walk visits each context after its parent and before its parent's later
  // children, so an occurrence finds the entries of every step above its last still in place.
  struct StepVisibility {
    bool hidden = false;
    bool layers_visible = true;
    uint32_t path = 0;  // the path down to and including the step
  };
  std::vector<StepVisibility> step_visibility_;
  bool walk_starts_ = false;  // the next occurrence visited starts a walk, and finds no entries of its own
  ScenePlacements reused_;    // the previous list, when it stands unchanged
  std::vector<MeshPlacements> mesh_placements_;
  RenderSceneStats stats_;
  MeshRange root_range_;
  std::unordered_map<uint64_t, MeshRange> definition_ranges_;
  std::map<uint64_t, std::shared_ptr<const SurfaceMaterial>> materials_;
  bool active_section_ = false;
};

std::expected<MeshRange, SceneError> SceneBuild::CollectContextMeshes(const model::Entities& context) {
  const uint64_t context_id = context.GetContext();
  const MeshRange range{meshes_.size(), 0};
  const auto add = [&](std::optional<uint64_t> chunk, std::shared_ptr<const MeshResource> mesh) {
    keys_.push_back({context_id, chunk});
    meshes_.push_back(std::move(mesh));
  };
  const auto previous = std::ranges::lower_bound(reuse_, context_id, {}, &PreviousMeshes::context_id);
  const bool has_previous = previous != reuse_.end() && previous->context_id == context_id;
  const auto kinds = has_previous ? static_cast<uint8_t>(changes_->GetContextChangeKinds(context_id)) : uint8_t{0};
  if (prepared_ != nullptr && prepared_->contains(context_id)) {
    for (const auto& mesh : prepared_->at(context_id)) add(std::nullopt, mesh);
  } else if (has_previous && (kinds & kMeshChangeKinds) == 0) {
    for (uint64_t i = previous->range.first; i < previous->range.first + previous->range.count; ++i) {
      add(previous_->mesh_keys[i].chunk, previous_->meshes[i]);
    }
  } else {
    std::vector<detail::ChunkMesh> before;
    if (has_previous) {
      for (uint64_t i = previous->range.first; i < previous->range.first + previous->range.count; ++i) {
        before.push_back({previous_->mesh_keys[i].chunk, previous_->meshes[i]});
      }
    }
    const std::optional<cgmath::Affine3<double>> motion =
        has_previous ? changes_->GetContextMotion(context_id) : std::nullopt;
    std::vector<detail::ChunkMesh> built;
    if (motion && (kinds & kRebuildKinds) == 0 && detail::CanCarryMeshes(context_id, before)) {
      built = detail::MoveContextMeshes(before, *motion);
    } else {
      const bool reuse = has_previous && (kinds & kRebuildKinds) == 0;
      auto rebuilt =
          detail::BuildContextMeshes(&model_, context, reuse ? &before : nullptr, reuse ? changes_ : nullptr);
      if (!rebuilt) return std::unexpected(std::move(rebuilt.error()));
      built = std::move(*rebuilt);
    }
    for (detail::ChunkMesh& mesh : built) add(mesh.chunk, std::move(mesh.mesh));
  }
  return MeshRange{range.first, meshes_.size() - range.first};
}

// Whether the previous placements' mesh indices name the same contexts' meshes, nested meshes with geometry still
// having it; reuse must be allowed.
bool SceneBuild::MeshIndicesHold() const {
  if (keys_ != previous_->mesh_keys || previous_->mesh_placements.size() != meshes_.size()) return false;
  for (size_t i = root_range_.count; i < meshes_.size(); ++i) {
    if (meshes_[i]->HasGeometry() != previous_->meshes[i]->HasGeometry()) return false;
  }
  return !previous_->placements_clipped;
}

bool SceneBuild::CanReusePlacements() const {
  if (!reuse_allowed_ || active_section_) return false;
  return (static_cast<uint8_t>(changes_->GetChangeKinds()) & kPlacementChangeKinds) == 0 && MeshIndicesHold();
}

// The previous placements keep their mesh indices, valid because the keys are equal, and their material objects.
// When every mesh kept whether it has geometry, the list itself is handed on and only the placements of changed
// meshes are measured again; otherwise the root's placements are made anew before copies of the nested ones.
void SceneBuild::ReusePlacements() {
  const bool root_unchanged = std::ranges::equal(
      std::span(meshes_).first(root_range_.count), std::span(previous_->meshes).first(root_range_.count), {},
      [](const auto& mesh) { return mesh->HasGeometry(); }, [](const auto& mesh) { return mesh->HasGeometry(); });
  if (!root_unchanged) {
    paths_ = previous_->instances.Paths();
    for (uint64_t i = root_range_.first; i < root_range_.first + root_range_.count; ++i) {
      if (!meshes_[i]->HasGeometry()) continue;
      SceneInstance instance;
      instance.mesh_index = i;
      AddInstance(std::move(instance));
    }
    for (const SceneInstance& instance : previous_->instances) {
      if (instance.path != 0) AddInstance(instance);
    }
    return;
  }
  reused_ = previous_->instances;
  // A placement's measure reads only its mesh's bounds, so a changed mesh that kept them keeps its measures too.
  std::vector<bool> remeasure(meshes_.size());
  bool any_remeasured = false;
  for (size_t i = 0; i < meshes_.size(); ++i) {
    remeasure[i] = meshes_[i] != previous_->meshes[i] && !SameBounds(*meshes_[i], *previous_->meshes[i]);
    any_remeasured = any_remeasured || remeasure[i];
    mesh_placements_[i] = remeasure[i] ? MeshPlacements{} : previous_->mesh_placements[i];
  }
  if (!any_remeasured) return;
  for (const SceneInstance& instance : reused_) {
    if (remeasure[instance.mesh_index]) CountPlacement(instance);
  }
}

// Placements were added, removed or moved only inside definitions: the root's containers are the same, and those
// whose contents do not reach a changed definition keep their placements.
bool SceneBuild::CanReuseUntouchedSubtrees() const {
  if (!reuse_allowed_ || active_section_) return false;
  if ((static_cast<uint8_t>(changes_->GetChangeKinds()) & kSceneWideKinds) != 0) return false;
  const auto root_kinds = static_cast<uint8_t>(changes_->GetContextChangeKinds(model_.GetRootEntities()));
  return (root_kinds & kPlacementChangeKinds) == 0 && MeshIndicesHold();
}

// The root's placements anew, then for each root container in walk order either a copy of its previous placements
// or, when a definition whose contents changed lies below it, a walk of its occurrences.
std::expected<void, SceneError> SceneBuild::ReuseUntouchedSubtrees(const model::InstancePath& root) {
  std::vector<uint64_t> changed_contents;
  for (const uint64_t context : changes_->GetChangedContextIndices()) {
    if (model::HasAny(changes_->GetContextChangeKinds(context), model::ChangeCategory::kContents)) {
      changed_contents.push_back(context);
    }
  }
  // Contexts of changed definitions and of the definitions placing them.
  const std::unordered_set<uint64_t> touched = model::ContextsReaching(model_, changed_contents);

  // The previous placements of each root container: a run of equal first path ids, in ascending order of them.
  struct Run {
    uint64_t container = 0;
    size_t first = 0;
    size_t end = 0;
  };
  const ScenePlacements& before = previous_->instances;
  std::vector<Run> runs;
  for (size_t i = 0; i < before.size(); ++i) {
    const uint32_t path = before[i].path;
    if (path == 0) continue;
    const uint64_t container = before.Paths().IdAt(path, 0);
    if (!runs.empty() && runs.back().container == container && runs.back().end == i) {
      ++runs.back().end;
    } else {
      runs.push_back({container, i, i + 1});
    }
  }
  std::ranges::sort(runs, {}, &Run::container);

  for (uint64_t i = root_range_.first; i < root_range_.first + root_range_.count; ++i) {
    if (!meshes_[i]->HasGeometry()) continue;
    SceneInstance instance;
    instance.mesh_index = i;
    AddInstance(std::move(instance));
  }
  std::vector<uint32_t> copied_paths;
  std::vector<model::DrawingElement> containers;
  for (const model::ComponentInstance& instance : model_.GetRootEntities().GetInstances())
    containers.push_back(instance);
  for (const model::Group& group : model_.GetRootEntities().GetGroups()) containers.push_back(group);
  for (const model::DrawingElement& container : containers) {
    const model::ComponentDefinition definition =
        container.GetType() == model::EntityType::kGroup
            ? model::Group(container.GetState(), container.GetId()).GetDefinition()
            : model::ComponentInstance(container.GetState(), container.GetId()).GetDefinition();
    if (touched.contains(definition.GetEntities().GetContext())) {
      auto path = root.Append(container);
      if (!path) return std::unexpected(FromModelError(path.error()));
      if (auto walked = WalkOccurrences(*path); !walked) return walked;
      continue;
    }
    const auto run = std::ranges::lower_bound(runs, container.GetId().GetValue(), {}, &Run::container);
    if (run == runs.end() || run->container != container.GetId().GetValue()) continue;
    for (size_t i = run->first; i < run->end; ++i) {
      SceneInstance copy = before[i];
      copy.path = paths_.Copy(before.Paths(), copy.path, copied_paths);
      AddInstance(std::move(copy));
    }
  }
  return {};
}

std::expected<void, SceneError> SceneBuild::WalkOccurrences(const model::InstancePath& root) {
  walk_starts_ = true;
  const auto walked = model::VisitContextOccurrences(
      root, [this](const model::ContextOccurrence& occurrence) { AddOccurrenceInstances(occurrence); });
  if (!walked) return std::unexpected(FromModelError(walked.error()));
  return {};
}

void SceneBuild::AddOccurrenceInstances(const model::ContextOccurrence& occurrence) {
  const std::span<const model::DrawingElement> steps = occurrence.path.GetSteps();
  // Read before any early return, as the occurrences below this one build on its entries.
  const size_t known = walk_starts_ || steps.empty() ? 0 : steps.size() - 1;
  walk_starts_ = false;
  step_visibility_.resize(known);
  for (size_t i = known; i < steps.size(); ++i) {
    const StepVisibility above = i == 0 ? StepVisibility{} : step_visibility_[i - 1];
    step_visibility_.push_back({above.hidden || steps[i].IsHidden(), above.layers_visible && steps[i].IsLayerVisible(),
                                paths_.Add(above.path, steps[i].GetId().GetValue())});
  }
  const StepVisibility visibility = step_visibility_.empty() ? StepVisibility{} : step_visibility_.back();

  MeshRange range = root_range_;
  if (occurrence.definition) {
    const auto found = definition_ranges_.find(occurrence.definition->GetId().GetValue());
    range = found == definition_ranges_.end() ? MeshRange{} : found->second;
  }
  const auto meshes = std::span(meshes_).subspan(range.first, range.count);
  if (std::ranges::none_of(meshes, [](const auto& mesh) { return mesh->HasGeometry(); })) return;
  if (!visibility.layers_visible) return;

  SceneInstance instance;
  instance.transform = occurrence.transform;
  if (const std::optional<model::Color>& colour = occurrence.inherited_color) {
    instance.color = std::array<float, 4>{colour->red, colour->green, colour->blue, colour->alpha};
  }
  instance.hidden = visibility.hidden;
  instance.path = visibility.path;
  if (const std::optional<model::Material>& material = occurrence.inherited_material) {
    auto& shared = materials_[material->GetId().GetValue()];
    if (!shared) shared = std::make_shared<const SurfaceMaterial>(MakeSurfaceMaterial(*material));
    instance.material = shared;
  }
  if (occurrence.facing_camera) {
    instance.facing = SceneInstance::Facing{occurrence.facing_camera->transform, occurrence.facing_camera->step_count};
  }
  if (active_section_) {
    for (const model::SectionPlaneOccurrence& plane :
         model::CollectSectionPlanes(model_.GetRootEntities(), occurrence.path)) {
      instance.clip_planes.push_back({plane.point, plane.normal});
    }
  }
  for (uint64_t i = range.first; i < range.first + range.count; ++i) {
    if (!meshes_[i]->HasGeometry()) continue;
    SceneInstance placed = instance;
    placed.mesh_index = i;
    AddInstance(std::move(placed));
  }
}

void SceneBuild::AddInstance(SceneInstance instance) {
  CountPlacement(instance);
  instances_.push_back(std::move(instance));
}

void SceneBuild::CountPlacement(const SceneInstance& instance) {
  const MeshResource& mesh = *meshes_[instance.mesh_index];
  MeshPlacements& placements = mesh_placements_[instance.mesh_index];
  ++placements.count;
  if (!mesh.has_bounds || instance.hidden) return;
  cgmath::BBox3<double> box = instance.transform.TransformBox(mesh.bounds);
  // Camera-facing contents may turn any way about the facing frame's Z axis.
  if (instance.facing) box = camera::FaceCameraBounds(instance.facing->frame, box);
  if (placements.bounds) {
    placements.bounds->Grow(box);
  } else {
    placements.bounds = box;
  }
}

std::expected<RenderScene, SceneError> SceneBuild::Finish() {
  RenderScene scene;
  auto cuts = model::ComputeSectionCuts(model_, true);
  if (!cuts) return std::unexpected(FromModelError(cuts.error()));
  for (const model::SectionCut& cut : *cuts) {
    scene.section_cut_lines.insert(scene.section_cut_lines.end(), cut.segments.begin(), cut.segments.end());
    scene.section_cut_fill.insert(scene.section_cut_fill.end(), cut.fill_triangles.begin(), cut.fill_triangles.end());
  }
  for (size_t i = 0; i < meshes_.size(); ++i) {
    const MeshPlacements& placements = mesh_placements_[i];
    stats_.instance_count += placements.count;
    stats_.instanced_triangle_count += placements.count * meshes_[i]->triangle_count;
    stats_.instanced_edge_count += placements.count * meshes_[i]->edge_count;
    if (!placements.bounds) continue;
    if (scene.bounds) {
      scene.bounds->Grow(*placements.bounds);
    } else {
      scene.bounds = placements.bounds;
    }
  }
  scene.meshes = std::move(meshes_);
  scene.instances = reused_.empty() ? ScenePlacements(std::move(instances_), std::move(paths_)) : std::move(reused_);
  scene.mesh_placements = std::move(mesh_placements_);
  scene.stats = stats_;
  scene.placements_clipped = active_section_;
  scene.model_serial = model_.GetSerial();
  scene.model_revision = model_.GetRevision();
  scene.mesh_keys = std::move(keys_);
  return scene;
}

std::expected<RenderScene, SceneError> SceneBuild::Run() {
  // Taken first: a model without state ("model is not valid") must fail before anything reads it.
  const auto root_path = model::InstancePath::Root(model_);
  if (!root_path) return std::unexpected(FromModelError(root_path.error()));
  const std::vector<model::ComponentDefinition> definitions = model_.GetDefinitions();
  meshes_.reserve(definitions.size() + 1);
  keys_.reserve(definitions.size() + 1);
  reuse_allowed_ = ReuseAllowed(model_, previous_, changes_);
  if (reuse_allowed_) {
    for (size_t i = 0; i < previous_->mesh_keys.size(); ++i) {
      const uint64_t context_id = previous_->mesh_keys[i].context_id;
      if (!reuse_.empty() && reuse_.back().context_id == context_id) {
        ++reuse_.back().range.count;
      } else {
        reuse_.push_back({context_id, {i, 1}});
      }
    }
    std::ranges::sort(reuse_, {}, &PreviousMeshes::context_id);
  }
  auto root = CollectContextMeshes(model_.GetRootEntities());
  if (!root) return std::unexpected(std::move(root.error()));
  root_range_ = *root;
  for (const model::ComponentDefinition& definition : definitions) {
    auto range = CollectContextMeshes(definition.GetEntities());
    if (!range) return std::unexpected(std::move(range.error()));
    definition_ranges_[definition.GetId().GetValue()] = *range;
  }
  stats_.mesh_count = meshes_.size();
  for (const auto& mesh : meshes_) {
    stats_.triangle_count += mesh->triangle_count;
    stats_.edge_count += mesh->edge_count;
  }
  active_section_ = model::AnyActiveSectionPlane(model_);
  mesh_placements_.resize(meshes_.size());
  if (CanReusePlacements()) {
    ReusePlacements();
  } else if (CanReuseUntouchedSubtrees()) {
    if (auto reused = ReuseUntouchedSubtrees(*root_path); !reused) return std::unexpected(std::move(reused.error()));
  } else if (auto walked = WalkOccurrences(*root_path); !walked) {
    return std::unexpected(std::move(walked.error()));
  }
  return Finish();
}

}  // namespace

std::expected<RenderScene, SceneError> BuildRenderScene(const model::Model& model, const RenderScene* previous,
                                                        const model::ModelChangeSet* changes,
                                                        const PreparedMeshes* prepared) {
  return SceneBuild(model, previous, changes, prepared).Run();
}

std::expected<std::vector<std::shared_ptr<const MeshResource>>, SceneError> PrepareContextMeshes(
    const model::Entities& context) {
  auto built = detail::BuildContextMeshes(nullptr, context, nullptr, nullptr);
  if (!built) return std::unexpected(std::move(built.error()));
  std::vector<std::shared_ptr<const MeshResource>> meshes;
  meshes.reserve(built->size());
  for (detail::ChunkMesh& mesh : *built) meshes.push_back(std::move(mesh.mesh));
  return meshes;
}

}  // namespace drawing
