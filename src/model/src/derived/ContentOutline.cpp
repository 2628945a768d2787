// Content outlines, computed per definition and carried up one nesting level at a time.
#include "model/ContentOutline.h"

#include <set>

#include "model/ComponentInstance.h"
#include "model/Edge.h"
#include "model/ElementCursor.h"
#include "model/Group.h"
#include "model/Vertex.h"

namespace model {
namespace {

void OutlineAddPoint(std::optional<cgmath::BBox3<double>>& box, const cgmath::Point3<double>& point) {
  if (!box) box = cgmath::BBox3<double>::Empty();
  box->Grow(point);
}

// All eight corners are mapped, so a turned box stays inside the result.
void OutlineAddMappedBox(std::optional<cgmath::BBox3<double>>& box, const cgmath::Affine3<double>& transform,
                         const cgmath::BBox3<double>& added) {
  for (int corner = 0; corner < 8; ++corner) OutlineAddPoint(box, transform(added.Corner(corner)));
}

struct OutlinedContainer {
  ComponentDefinition definition;
  cgmath::Affine3<double> transform;
  bool facing = false;
};

std::optional<OutlinedContainer> ReadOutlinedContainer(const DrawingElement& element) {
  if (!element.IsValid()) return std::nullopt;
  if (element.GetType() == EntityType::kGroup) {
    const Group group(element.GetState(), element.GetId());
    return OutlinedContainer{group.GetDefinition(), group.GetTransformation(), false};
  }
  if (element.GetType() == EntityType::kComponentInstance) {
    const ComponentInstance instance(element.GetState(), element.GetId());
    ComponentDefinition definition = instance.GetDefinition();
    const bool facing = definition.IsFacingCamera();
    return OutlinedContainer{std::move(definition), instance.GetTransformation(), facing};
  }
  return std::nullopt;
}

bool HoldsFacingComponents(const ComponentDefinition& definition, std::set<EntityId>& seen) {
  if (!seen.insert(definition.GetId()).second) return false;
  for (ElementCursor cursor = definition.GetEntities().GetContainers(); !cursor.AtEnd(); cursor.Next()) {
    const std::optional<OutlinedContainer> container = ReadOutlinedContainer(cursor.Current());
    if (container && (container->facing || HoldsFacingComponents(container->definition, seen))) return true;
  }
  return false;
}

}  // namespace

bool HoldsFacingComponents(const ComponentDefinition& definition) {
  std::set<EntityId> seen;
  return HoldsFacingComponents(definition, seen);
}

const ContentOutline& GetContentOutline(const ComponentDefinition& definition, ContentOutlineCache& cache) {
  // The entry exists before it is filled, so a definition met again during its own computation reads the partial
  // entry instead of recursing without end.
  const auto [entry, inserted] = cache.try_emplace(definition.GetId());
  ContentOutline& outline = entry->second;
  if (!inserted) return outline;
  const Entities contents = definition.GetEntities();
  for (const Edge& edge : contents.GetEdges()) {
    OutlineAddPoint(outline.bounds, edge.GetStart().GetPosition());
    OutlineAddPoint(outline.bounds, edge.GetEnd().GetPosition());
  }
  for (const DrawingElement& element : contents.GetElements()) {
    const std::optional<OutlinedContainer> container = ReadOutlinedContainer(element);
    if (!container) continue;
    const std::optional<cgmath::BBox3<double>> bounds = container->definition.GetBounds();
    if (container->facing) {
      if (bounds) outline.facing_boxes.push_back({container->transform, *bounds});
      continue;
    }
    const ContentOutline& nested = GetContentOutline(container->definition, cache);
    // Only a definition nested in itself, which a sound model never holds, meets its own entry here.
    if (&nested == &outline) continue;
    if (nested.facing_boxes.empty()) {
      if (bounds) OutlineAddMappedBox(outline.bounds, container->transform, *bounds);
      continue;
    }
    if (nested.bounds) OutlineAddMappedBox(outline.bounds, container->transform, *nested.bounds);
    for (const FacingBox& facing : nested.facing_boxes) {
      outline.facing_boxes.push_back({container->transform.Compose(facing.transform), facing.box});
    }
  }
  return outline;
}

}  // namespace model
