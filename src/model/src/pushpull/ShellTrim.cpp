// A sweep through an oblique face of the face's own closed shell: the shell is trimmed around the moved face and
// every face it changes is replaced by what remains of it.
#include <algorithm>

#include "extrusion/detail/RegionSelection.h"
#include "extrusion/detail/TrimmedShells.h"
#include "pushpull/detail/ExtrudePlanner.h"

namespace model::detail {

// Pushes the face through its own closed shell and records the outcome in plan_. The shell's faces
// are gathered across shared edges and handed with the distance to extrusion::Trim, whose answer
// is then sorted into the plan: changed faces are listed for removal, their remaining pieces
// become new polygons, and the cap and side walls follow. An error can come after plan_ is partly
// filled, so the planner copy is of no use after one.
std::expected<void, ModelError> ExtrudePlanner::TrimShell() {
  plan_.check_closed_shell = true;
  auto shell = CollectShell(*topology_, {face_.GetId()}, {}, true);
  if (!shell) return std::unexpected(std::move(shell.error()));
  // From here on index i means the same face in the sorted shell, in `faces` and in
  // trimmed->faces, so nothing may reorder one of them alone.
  std::ranges::sort(*shell);
  std::vector<PolygonSet> faces;
  size_t moving = 0;
  for (const EntityId id : *shell) {
    if (id == face_.GetId()) moving = faces.size();
    faces.push_back(id == face_.GetId() ? face_loops_ : FacePolygons(id).loops);
  }
  auto trimmed = extrusion::Trim(faces, moving, distance_);
  if (!trimmed) return std::unexpected(std::move(trimmed.error()));
  if (trimmed->cap.size() >= 2) {
    return std::unexpected(ModelError::Geometry("extrusion would split the cap into disconnected regions"));
  }
  if (trimmed->cap.empty() && landing_faces_.empty()) {
    return std::unexpected(
        ModelError::Geometry("extrusion cap disappears outside a supported through-cut or collapse"));
  }

  for (size_t i = 0; i < shell->size(); ++i) {
    const EntityId id = (*shell)[i];
    const PlannedFace& face = FacePolygons(id);
    const std::vector<PolygonSet>& pieces = trimmed->faces[i];
    const Plane frame = MakePolygonFrame(face.loops);
    // Coverage in both directions means the single piece equals the old face, which then stays in
    // the model untouched.
    if (pieces.size() == 1 && extrusion::Covered(pieces[0], face.loops, frame) &&
        extrusion::Covered(face.loops, pieces[0], frame)) {
      continue;
    }
    if (id != face_.GetId() && !adjacent_faces_.contains(id) &&
        std::ranges::find(landing_faces_, id) == landing_faces_.end()) {
      return std::unexpected(ModelError::Geometry("extrusion intersection requires modifying an unrelated face"));
    }
    plan_.replaced_faces.insert(id);
    // A face with no pieces left is removed and gets no successor.
    for (const PolygonSet& piece : pieces) plan_.polygons.push_back({piece, face.attributes});
  }

  const PlannedFace source = FacePolygons(face_.GetId());
  if (trimmed->cap.size() == 1) {
    // Read before the push: with three pieces already planned, the cap gets index 3.
    plan_.cap_index = plan_.polygons.size();
    PlannedFace cap{trimmed->cap.front(), source.attributes};
    cap.attributes.uv_transform = MovedUvTransform(face_frame_.normal * distance_, false);
    plan_.polygons.push_back(std::move(cap));
  } else {
    plan_.preview.cap_removed = true;
  }
  for (const PolygonSet& wall : trimmed->sides) {
    plan_.polygons.push_back({wall,
                              {.material = source.attributes.material,
                               .hidden = false,
                               .uv_transform = {},
                               .plugin_data = {},
                               .layer = source.attributes.layer}});
  }
  return {};
}

}  // namespace model::detail
