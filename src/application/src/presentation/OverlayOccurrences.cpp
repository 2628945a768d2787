// Collecting the guides and annotated contexts a frame draws, again only when the model or the hidden filters change.
#include "application/presentation/OverlayOccurrences.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "model/ComponentDefinition.h"
#include "model/ContextOccurrence.h"
#include "model/Guide.h"
#include "model/LinearDimension.h"
#include "model/Model.h"
#include "model/SectionPlane.h"
#include "model/Text.h"
#include "viewport/View.h"

namespace application {
namespace {

bool HoldsAnnotations(const model::Entities& entities) {
  return !entities.GetTexts().empty() || !entities.GetDimensions().empty() || !entities.GetSectionPlanes().empty();
}

bool HoldsOverlays(const model::Entities& entities) {
  return !entities.GetGuides().empty() || HoldsAnnotations(entities);
}

// The contexts of the definitions that hold guides or annotations themselves or in a definition placed in them.
std::unordered_set<uint64_t> ContextsWithOverlays(const model::Model& model) {
  std::vector<uint64_t> holders;
  for (const model::ComponentDefinition& definition : model.GetDefinitions()) {
    const model::Entities entities = definition.GetEntities();
    if (HoldsOverlays(entities)) holders.push_back(entities.GetContext());
  }
  return model::ContextsReaching(model, holders);
}

}  // namespace

void AppendShownGuides(const model::Entities& entities, const cgmath::Affine3<double>& transform,
                       const viewport::ToolView& view, std::vector<drawing::OverlayLine>& lines,
                       std::vector<cgmath::Point3<double>>& points) {
  for (const model::Guide& guide : entities.GetGuides()) {
    if (!guide.IsLayerVisible() || (guide.IsHidden() && !view.ShowsHiddenGeometry())) continue;
    const cgmath::Point3<double> position = transform(guide.GetPosition());
    if (guide.IsPoint()) {
      points.push_back(position);
    } else {
      lines.push_back({position, transform.TransformVector(guide.GetDirection())});
    }
  }
}

void OverlayOccurrences::Update(const model::Model& model, const viewport::ToolView& view) {
  const auto root = model::InstancePath::Root(model);
  const Key key{model.GetSerial(), model.GetRevision(), view.ShowsHiddenObjects(), view.ShowsHiddenGeometry()};
  const bool operation_open = root && root->HasActiveOperation();
  if (!operation_open && key_ == key) return;
  Collect(model, view);
  // A live edit changes the model without a new revision: collect again every frame until it ends.
  key_ = operation_open ? std::nullopt : std::optional(key);
}

void OverlayOccurrences::Collect(const model::Model& model, const viewport::ToolView& view) {
  guide_lines_.clear();
  guide_points_.clear();
  facing_guides_.clear();
  annotated_.clear();
  const auto root = model::InstancePath::Root(model);
  if (!root) return;
  const auto collect = [&](const model::ContextOccurrence& occurrence) {
    if (!view.IsPathVisible(occurrence.path)) return;
    const Occurrence kept{occurrence.path, occurrence.entities, occurrence.transform, occurrence.facing_camera};
    if (occurrence.facing_camera) {
      if (!occurrence.entities.GetGuides().empty()) facing_guides_.push_back(kept);
    } else {
      AppendShownGuides(occurrence.entities, occurrence.transform, view, guide_lines_, guide_points_);
    }
    if (HoldsAnnotations(occurrence.entities)) annotated_.push_back(kept);
  };
  const std::unordered_set<uint64_t> holders = ContextsWithOverlays(model);
  // Without a definition to enter, the root's containers are not even listed.
  if (holders.empty()) {
    collect({*root, root->GetEntities(), root->GetTransformation(), std::nullopt, std::nullopt, std::nullopt,
             root->GetFacingCameraPrefix()});
    return;
  }
  const auto enter = [&](const model::ComponentDefinition& definition) {
    return holders.contains(definition.GetEntities().GetContext());
  };
  // A walk that stops early keeps what it gathered; nothing here is an error.
  const auto walked = model::VisitContextOccurrences(*root, collect, enter);
  static_cast<void>(walked);
}

}  // namespace application
