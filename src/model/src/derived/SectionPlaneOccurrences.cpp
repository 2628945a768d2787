// Which active section planes act on the contents seen through an instance path, and what they cut away.
#include <optional>

#include "foundation/geometry/PlaneClip.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Loop.h"
#include "model/Model.h"
#include "model/SectionPlaneOccurrence.h"
#include "model/Vertex.h"

namespace model {
namespace {
namespace section_planes {

using Point3 = cgmath::Point3<double>;

// The context's active plane when it takes effect: a hidden plane still cuts, one on a hidden layer does not.
std::optional<SectionPlane> EffectivePlane(const Entities& context) {
  std::optional<SectionPlane> plane = context.GetActiveSectionPlane();
  if (plane && !plane->IsLayerVisible()) return std::nullopt;
  return plane;
}

void AddPlaneOf(const Entities& context, const cgmath::Affine3<double>& transform, const std::vector<EntityId>& path,
                std::vector<SectionPlaneOccurrence>& planes) {
  const std::optional<SectionPlane> plane = EffectivePlane(context);
  if (!plane) return;
  const cgmath::Plane3<double> local = plane->GetPlane();
  // The normal maps by the inverse transpose, sign included, so a mirror mirrors the kept side with the geometry.
  const std::optional<cgmath::Plane3<double>> mapped = TransformPlane(local.point, local.normal, transform);
  if (!mapped) return;
  planes.push_back({*plane, path, mapped->point, mapped->normal});
}

// What a face or an edge outlines after `transform`: the start of every edge use of the outer loop, or the two
// ends. Nothing for any other element or a handle that is no longer live.
std::vector<Point3> Outline(const Entity& element, const cgmath::Affine3<double>& transform) {
  std::vector<Point3> outline;
  if (!element.IsValid()) return outline;
  if (element.GetType() == EntityType::kFace) {
    const Face face(element.GetState(), element.GetId());
    for (const EdgeUse& use : face.GetOuterLoop().GetEdgeUses()) {
      outline.push_back(transform.TransformPoint(use.GetStart().GetPosition()));
    }
  } else if (element.GetType() == EntityType::kEdge) {
    const Edge edge(element.GetState(), element.GetId());
    outline.push_back(transform.TransformPoint(edge.GetStart().GetPosition()));
    outline.push_back(transform.TransformPoint(edge.GetEnd().GetPosition()));
  }
  return outline;
}

bool CutAwayEntirely(std::vector<Point3> outline, const std::vector<SectionPlaneOccurrence>& planes) {
  for (const SectionPlaneOccurrence& plane : planes) {
    outline = geometry::ClipPolygonToPlane(outline, {plane.point, plane.normal});
    if (outline.empty()) return true;
  }
  return false;
}

}  // namespace section_planes
}  // namespace

std::vector<SectionPlaneOccurrence> CollectSectionPlanes(const Entities& start, const InstancePath& path) {
  std::vector<SectionPlaneOccurrence> planes;
  if (!path.IsValid()) return planes;
  cgmath::Affine3<double> transform;
  std::vector<EntityId> ids;
  section_planes::AddPlaneOf(start, transform, ids, planes);
  for (const DrawingElement& step : path.GetSteps()) {
    // Planes are only ever appended, so the walk may stop once the list is full.
    if (planes.size() >= kMaxSectionPlanes || !step.IsValid()) break;
    std::optional<ComponentDefinition> definition;
    if (step.GetType() == EntityType::kGroup) {
      const Group group(step.GetState(), step.GetId());
      transform = transform.Compose(group.GetTransformation());
      definition = group.GetDefinition();
    } else if (step.GetType() == EntityType::kComponentInstance) {
      const ComponentInstance instance(step.GetState(), step.GetId());
      transform = transform.Compose(instance.GetTransformation());
      definition = instance.GetDefinition();
    } else {
      break;
    }
    ids.push_back(step.GetId());
    section_planes::AddPlaneOf(definition->GetEntities(), transform, ids, planes);
  }
  if (planes.size() > kMaxSectionPlanes) planes.erase(planes.begin() + kMaxSectionPlanes, planes.end());
  return planes;
}

std::vector<Entity> FilterSectionedElements(const Entities& start, const InstancePath& path,
                                            std::vector<Entity> elements) {
  const std::vector<SectionPlaneOccurrence> planes = CollectSectionPlanes(start, path);
  if (planes.empty()) return elements;
  const cgmath::Affine3<double> transform = path.GetTransformation();
  std::erase_if(elements, [&](const Entity& element) {
    std::vector<section_planes::Point3> outline = section_planes::Outline(element, transform);
    return !outline.empty() && section_planes::CutAwayEntirely(std::move(outline), planes);
  });
  return elements;
}

bool AnyActiveSectionPlane(const Model& model) {
  if (section_planes::EffectivePlane(model.GetRootEntities())) return true;
  for (const ComponentDefinition& definition : model.GetDefinitions()) {
    if (section_planes::EffectivePlane(definition.GetEntities())) return true;
  }
  return false;
}

}  // namespace model
