// The walk over context occurrences, and what each step of a path passes on to the contexts below it.
#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/detail/Check.h"
#include "derived/detail/ContextWalk.h"
#include "derived/detail/OccurrencePaths.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/Model.h"

namespace model {
namespace {

// What a group or component instance passes on to the context it opens.
struct OccurrenceStep {
  cgmath::Affine3<double> transform;
  ComponentDefinition definition;
  std::optional<Material> material;
  bool opens_facing = false;  // a component instance of a camera-facing definition
};

OccurrenceStep ReadOccurrenceStep(const DrawingElement& container) {
  if (container.GetType() == EntityType::kGroup) {
    const Group group(container.GetState(), container.GetId());
    return {group.GetTransformation(), group.GetDefinition(), group.GetMaterial(), false};
  }
  const ComponentInstance instance(container.GetState(), container.GetId());
  ComponentDefinition definition = instance.GetDefinition();
  const bool facing = definition.IsFacingCamera();
  return {instance.GetTransformation(), std::move(definition), instance.GetMaterial(), facing};
}

// The innermost painted step decides the colour; its material is kept only when a colour cannot stand for it.
void InheritPaint(ContextOccurrence& occurrence, const std::optional<Material>& material) {
  if (!material) return;
  occurrence.inherited_color = material->GetColor();
  if (material->HasTexture() || material->HasPbrProperties()) {
    occurrence.inherited_material = material;
  } else {
    occurrence.inherited_material.reset();
  }
}

// The occurrence `step` opens below `parent`, `steps` steps deep, its path left to the walk.
ContextOccurrence ChildOccurrence(const ContextOccurrence& parent, const OccurrenceStep& step, size_t steps) {
  ContextOccurrence child{detail::OccurrencePaths::Detached(parent.path),
                          step.definition.GetEntities(),
                          parent.transform.Compose(step.transform),
                          step.definition,
                          parent.inherited_color,
                          parent.inherited_material,
                          parent.facing_camera};
  InheritPaint(child, step.material);
  if (!child.facing_camera && step.opens_facing) child.facing_camera = FacingCameraPrefix{steps, child.transform};
  return child;
}

// The containers of a context in walk order: component instances, then groups.
std::vector<DrawingElement> WalkedContainers(const Entities& entities) {
  std::vector<DrawingElement> containers;
  for (const ComponentInstance& instance : entities.GetInstances()) containers.push_back(instance);
  for (const Group& group : entities.GetGroups()) containers.push_back(group);
  return containers;
}

}  // namespace

namespace detail {

void WalkContextOccurrence(std::expected<void, ModelError>& result, const ContextOccurrence& start,
                           const ContextOccurrenceVisitor& visit, const ContextOccurrenceFilter* enter) {
  QUARVEL_CHECK(static_cast<bool>(visit), "src\\model\\src\\derived\\ContextOccurrences",
                "occurrence walk without a callback");
  // Each level's occurrence leaves its path to the walk's one path, which holds the deepest level's and is handed
  // to each visit in turn: a child's path is its parent's cut back and one step longer.
  struct Level {
    ContextOccurrence occurrence;
    std::vector<DrawingElement> containers;
    size_t steps = 0;
    size_t next = 0;
  };
  result = {};
  visit(start);
  InstancePath path = start.path;
  std::vector<Level> levels;
  levels.push_back({start, WalkedContainers(start.entities), start.path.GetSteps().size()});
  levels.back().occurrence.path = detail::OccurrencePaths::Detached(start.path);
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.containers.size()) {
      levels.pop_back();
      continue;
    }
    const DrawingElement& container = level.containers[level.next++];
    const OccurrenceStep step = ReadOccurrenceStep(container);
    if (enter != nullptr && !(*enter)(step.definition)) continue;
    if (auto extended =
            detail::OccurrencePaths::Extend(path, level.steps, level.occurrence.entities.GetContext(), container);
        !extended) {
      result = std::unexpected(std::move(extended.error()));
      return;
    }
    ContextOccurrence child = ChildOccurrence(level.occurrence, step, level.steps + 1);
    std::swap(child.path, path);
    visit(child);
    std::swap(child.path, path);
    std::vector<DrawingElement> containers = WalkedContainers(child.entities);
    const size_t steps = level.steps + 1;
    levels.push_back({std::move(child), std::move(containers), steps});
  }
}

}  // namespace detail

std::expected<void, ModelError> VisitContextOccurrences(const InstancePath& path,
                                                        const ContextOccurrenceVisitor& visit) {
  return VisitContextOccurrences(path, visit, nullptr);
}

std::expected<void, ModelError> VisitContextOccurrences(const InstancePath& path, const ContextOccurrenceVisitor& visit,
                                                        const ContextOccurrenceFilter& enter) {
  if (!path.IsValid() || path.HasLeaf()) {
    return std::unexpected(ModelError::InvalidEntity("occurrence traversal requires a valid drawing context"));
  }
  ContextOccurrence start{path,         path.GetEntities(), path.GetTransformation(),    std::nullopt,
                          std::nullopt, std::nullopt,       path.GetFacingCameraPrefix()};
  for (const DrawingElement& step : path.GetSteps()) {
    OccurrenceStep read = ReadOccurrenceStep(step);
    InheritPaint(start, read.material);
    start.definition = std::move(read.definition);
  }
  std::expected<void, ModelError> result;
  detail::WalkContextOccurrence(result, start, visit, enter ? &enter : nullptr);
  return result;
}

std::unordered_set<uint64_t> ContextsReaching(const Model& model, std::span<const uint64_t> contexts) {
  // Nothing places the root: an edit of the root alone spares the pass over every definition's placements.
  const uint64_t root = model.GetRootEntities().GetContext();
  if (std::ranges::all_of(contexts, [&](uint64_t context) { return context == root; })) {
    return {contexts.begin(), contexts.end()};
  }
  std::unordered_map<uint64_t, std::vector<uint64_t>> placed_in;  // context -> contexts of definitions placing it
  for (const ComponentDefinition& definition : model.GetDefinitions()) {
    const Entities entities = definition.GetEntities();
    for (const ComponentInstance& instance : entities.GetInstances()) {
      placed_in[instance.GetDefinition().GetEntities().GetContext()].push_back(entities.GetContext());
    }
    for (const Group& group : entities.GetGroups()) {
      placed_in[group.GetDefinition().GetEntities().GetContext()].push_back(entities.GetContext());
    }
  }
  std::unordered_set<uint64_t> reaching;
  std::vector<uint64_t> pending(contexts.begin(), contexts.end());
  while (!pending.empty()) {
    const uint64_t context = pending.back();
    pending.pop_back();
    if (!reaching.insert(context).second) continue;
    if (const auto parents = placed_in.find(context); parents != placed_in.end()) {
      pending.insert(pending.end(), parents->second.begin(), parents->second.end());
    }
  }
  return reaching;
}

}  // namespace model
