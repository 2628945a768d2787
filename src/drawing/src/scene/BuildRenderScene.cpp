// The render scene build: every context's meshes (reused, rebuilt by chunk or built anew), then the placements
// (copied from the previous scene when only geometry changed, else found by walking every occurrence), then the
// section cuts.
#include "drawing/scene/BuildRenderScene.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "foundation/camera/FaceCameraTransform.h"
#include "model/ComponentDefinition.h"
#include "model/ContextOccurrence.h"
#include "model/Model.h"
#include "model/ModelChangeSet.h"
#include "model/SectionCut.h"
#include "model/SectionPlaneOccurrence.h"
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

struct MeshRange {
  uint64_t first = 0;
  uint64_t count = 0;
};

SceneError FromModelError(const model::ModelError& error) {
  return {SceneError::kInvalidInput, error.message};
}

bool ReuseAllowed(const model::Model& model, const RenderScene* previous, const model::ModelChangeSet* changes) {
  return previous != nullptr && changes != nullptr && changes->IsForModel(model) &&
         previous->model_serial == model.GetSerial() && previous->model_revision == changes->GetRevisionBefore() &&
         changes->GetRevisionAfter() == model.GetRevision() && !changes->GetFlag();
}

class SceneBuild {
 public:
  SceneBuild(const model::Model& model, const RenderScene* previous, const model::ModelChangeSet* changes,
             const PreparedMeshes* prepared)
      : model_(model), previous_(previous), changes_(changes), prepared_(prepared) {}

  std::expected<RenderScene, SceneError> Run();

 private:
  std::expected<MeshRange, SceneError> CollectContextMeshes(const model::Entities& context);
  bool CanReusePlacements() const;
  void ReusePlacements();
  std::expected<void, SceneError> WalkOccurrences(const model::InstancePath& root);
  void AddOccurrenceInstances(const model::ContextOccurrence& occurrence);
  void AddInstance(SceneInstance instance);
  std::expected<RenderScene, SceneError> Finish();

  const model::Model& model_;
  const RenderScene* previous_;
  const model::ModelChangeSet* changes_;
  const PreparedMeshes* prepared_;

  bool reuse_allowed_ = false;
  std::map<uint64_t, std::vector<detail::ChunkMesh>> reuse_;
  std::vector<std::shared_ptr<const MeshResource>> meshes_;
  std::vector<MeshKey> keys_;
  std::vector<SceneInstance> instances_;
  std::optional<cgmath::BBox3<double>> bounds_;
  RenderSceneStats stats_;
  MeshRange root_range_;
  std::unordered_map<uint64_t, MeshRange> definition_ranges_;
  std::map<uint64_t, std::shared_ptr<const SurfaceMaterial>> materials_;
  bool active_section_ = false;
};

std::expected<MeshRange, SceneError> SceneBuild::CollectContextMeshes(const model::Entities& context) {
  const uint64_t context_id = context.GetContext();
  const MeshRange range{meshes_.size(), 0};
  std::vector<detail::ChunkMesh> built;
  if (prepared_ != nullptr && prepared_->contains(context_id)) {
    for (const auto& mesh : prepared_->at(context_id)) built.push_back({std::nullopt, mesh});
  } else if (const auto previous = reuse_.find(context_id); previous == reuse_.end()) {
    auto fresh = detail::BuildContextMeshes(&model_, context, nullptr, std::nullopt);
    if (!fresh) return std::unexpected(std::move(fresh.error()));
    built = std::move(*fresh);
  } else {
    const auto kinds = static_cast<uint8_t>(changes_->GetContextChangeKinds(context_id));
    if ((kinds & kMeshChangeKinds) == 0) {
      built = previous->second;
    } else {
      const bool from_scratch = (kinds & kRebuildKinds) != 0;
      auto rebuilt = detail::BuildContextMeshes(&model_, context, from_scratch ? nullptr : &previous->second,
                                                from_scratch ? std::nullopt : changes_->GetChangedEntityIds());
      if (!rebuilt) return std::unexpected(std::move(rebuilt.error()));
      built = std::move(*rebuilt);
    }
  }
  for (detail::ChunkMesh& mesh : built) {
    keys_.push_back({context_id, mesh.chunk});
    meshes_.push_back(std::move(mesh.mesh));
  }
  return MeshRange{range.first, built.size()};
}

bool SceneBuild::CanReusePlacements() const {
  if (!reuse_allowed_ || active_section_) return false;
  if ((static_cast<uint8_t>(changes_->GetChangeKinds()) & kPlacementChangeKinds) != 0) return false;
  if (keys_ != previous_->mesh_keys) return false;
  for (size_t i = root_range_.count; i < meshes_.size(); ++i) {
    if (meshes_[i]->HasGeometry() != previous_->meshes[i]->HasGeometry()) return false;
  }
  return std::ranges::none_of(previous_->instances,
                              [](const SceneInstance& instance) { return !instance.clip_planes.empty(); });
}

// Copied placements keep their mesh indices, valid because the keys are equal, and their material objects.
void SceneBuild::ReusePlacements() {
  instances_.reserve(previous_->instances.size() + root_range_.count);
  for (uint64_t i = root_range_.first; i < root_range_.first + root_range_.count; ++i) {
    if (!meshes_[i]->HasGeometry()) continue;
    SceneInstance instance;
    instance.mesh_index = i;
    AddInstance(std::move(instance));
  }
  const auto first_nested =
      std::ranges::find_if(previous_->instances, [](const SceneInstance& instance) { return !instance.path.empty(); });
  for (auto instance = first_nested; instance != previous_->instances.end(); ++instance) AddInstance(*instance);
}

std::expected<void, SceneError> SceneBuild::WalkOccurrences(const model::InstancePath& root) {
  const auto walked = model::VisitContextOccurrences(
      root, [this](const model::ContextOccurrence& occurrence) { AddOccurrenceInstances(occurrence); });
  if (!walked) return std::unexpected(FromModelError(walked.error()));
  return {};
}

void SceneBuild::AddOccurrenceInstances(const model::ContextOccurrence& occurrence) {
  MeshRange range = root_range_;
  if (occurrence.definition) {
    const auto found = definition_ranges_.find(occurrence.definition->GetId().GetValue());
    range = found == definition_ranges_.end() ? MeshRange{} : found->second;
  }
  const auto meshes = std::span(meshes_).subspan(range.first, range.count);
  if (std::ranges::none_of(meshes, [](const auto& mesh) { return mesh->HasGeometry(); })) return;
  const std::span<const model::DrawingElement> steps = occurrence.path.GetSteps();
  if (!std::ranges::all_of(steps, [](const model::DrawingElement& step) { return step.IsLayerVisible(); })) return;

  SceneInstance instance;
  instance.transform = occurrence.transform;
  if (const std::optional<model::Color>& colour = occurrence.inherited_color) {
    instance.color = std::array<float, 4>{colour->red, colour->green, colour->blue, colour->alpha};
  }
  for (const model::DrawingElement& step : steps) {
    instance.path.push_back(step.GetId().GetValue());
    instance.hidden = instance.hidden || step.IsHidden();
  }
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
  const MeshResource& mesh = *meshes_[instance.mesh_index];
  stats_.instanced_triangle_count += mesh.triangle_count;
  stats_.instanced_edge_count += mesh.edge_count;
  if (mesh.has_bounds && !instance.hidden) {
    cgmath::BBox3<double> box = instance.transform.TransformBox(mesh.bounds);
    // Camera-facing contents may turn any way about the facing frame's Z axis.
    if (instance.facing) box = camera::FaceCameraBounds(instance.facing->frame, box);
    if (bounds_) {
      bounds_->Grow(box);
    } else {
      bounds_ = box;
    }
  }
  instances_.push_back(std::move(instance));
}

std::expected<RenderScene, SceneError> SceneBuild::Finish() {
  stats_.instance_count = instances_.size();
  RenderScene scene;
  auto cuts = model::ComputeSectionCuts(model_, true);
  if (!cuts) return std::unexpected(FromModelError(cuts.error()));
  for (const model::SectionCut& cut : *cuts) {
    scene.section_cut_lines.insert(scene.section_cut_lines.end(), cut.segments.begin(), cut.segments.end());
    scene.section_cut_fill.insert(scene.section_cut_fill.end(), cut.fill_triangles.begin(), cut.fill_triangles.end());
  }
  scene.meshes = std::move(meshes_);
  scene.instances = std::move(instances_);
  scene.bounds = bounds_;
  scene.stats = stats_;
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
      const MeshKey& key = previous_->mesh_keys[i];
      reuse_[key.context_id].push_back({key.chunk, previous_->meshes[i]});
    }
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
  if (CanReusePlacements()) {
    ReusePlacements();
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
  auto built = detail::BuildContextMeshes(nullptr, context, nullptr, std::nullopt);
  if (!built) return std::unexpected(std::move(built.error()));
  std::vector<std::shared_ptr<const MeshResource>> meshes;
  meshes.reserve(built->size());
  for (detail::ChunkMesh& mesh : *built) meshes.push_back(std::move(mesh.mesh));
  return meshes;
}

}  // namespace drawing
