// Collecting the world-space edge outline of a group or component and its nested ones, with camera-facing runs.
#include "detail/ElementHandles.h"
#include "model/ComponentDefinition.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/Vertex.h"
#include "tools/ElementOutline.h"

namespace tools {

// Walks the containers depth first and appends two world-space points for each edge. False means
// the point limit was hit: the points gathered so far stay in segments, but a run that is still
// open is not added to runs.
bool CollectContainerOutline(const model::DrawingElement& container, const cgmath::Affine3<double>& parent,
                             std::vector<cgmath::Point3<double>>& segments, std::vector<FacingRun>& runs,
                             const viewport::ToolView& view, bool check_facing, bool top_level) {
  // A hidden container is skipped with its contents and still reports success, so the caller goes
  // on with its siblings.
  if (!container.IsLayerVisible() || (container.IsHidden() && !view.ShowsHiddenObjects())) return true;
  const cgmath::Affine3<double> world = parent.Compose(detail::ContainerTransformation(container));
  std::optional<FacingRun> run;
  // The run opens before the container's own edges are added and closes after its nested
  // containers, so it spans both: with 10 points present and 6 added, first is 10 and end is 16.
  if (check_facing && detail::FacesCamera(container)) {
    run = FacingRun{.first = segments.size(), .transform = world, .top_level = top_level};
  }
  const model::Entities contents = detail::ContainerDefinition(container).GetEntities();
  for (const model::Edge& edge : contents.GetEdges()) {
    if (!edge.IsLayerVisible() || ((edge.IsHidden() || edge.IsSoft()) && !view.ShowsHiddenGeometry())) continue;
    if (segments.size() >= kMaxOutlinePoints) return false;
    segments.push_back(world.TransformPoint(edge.GetStart().GetPosition()));
    segments.push_back(world.TransformPoint(edge.GetEnd().GetPosition()));
  }
  // The points of containers inside a facing instance belong to its run.
  const bool nested_check_facing = check_facing && !run;
  for (const model::DrawingElement& element : contents.GetElements()) {
    if (!detail::IsContainer(element)) continue;
    if (!CollectContainerOutline(element, world, segments, runs, view, nested_check_facing, false)) return false;
  }
  if (run) {
    run->end = segments.size();
    runs.push_back(*run);
  }
  return true;
}

}  // namespace tools
