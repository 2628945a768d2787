// Filling closed planar loops of existing edges with faces by drawing the edges again with a filling policy.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Material.h"
#include "model/ModelOperation.h"
#include "model/Vertex.h"

namespace model {
namespace {
namespace face_finding {

// Serves both as the limit on the length of the cross product of two normals and as the limit on
// the dot product of a direction with a normal.
constexpr double kFaceFindingTolerance = 1e-9;

using DirectionMap = std::map<EntityId, std::vector<cgmath::Vector3<double>>>;

// Compares by id, since two Face handles can stand for the same face.
bool HasFace(const std::vector<Face>& faces, const Face& face) {
  return std::ranges::any_of(faces, [&](const Face& f) { return f.GetId() == face.GetId(); });
}

// Records, for each vertex, the unit directions in which the given edges leave it. An edge adds
// one entry at each end, the second one negated, so the number of entries at a vertex is the
// number of given edges that meet there. This holds only if the list has no duplicates.
DirectionMap GivenEdgeDirections(const std::vector<Edge>& edges) {
  DirectionMap directions;
  for (const Edge& edge : edges) {
    const Vertex start = edge.GetStart();
    const Vertex end = edge.GetEnd();
    const cgmath::Vector3<double> w = end.GetPosition() - start.GetPosition();
    const cgmath::Vector3<double> d = w * (1.0 / cgmath::Length(w));
    directions[start.GetId()].push_back(d);
    directions[end.GetId()].push_back(d * -1.0);
  }
  return directions;
}

// The edge already separates two faces of one plane that holds every given edge at both of its ends: drawing it
// again could fill nothing new.
bool LiesBetweenCoplanarFaces(const Edge& edge, const std::vector<Face>& faces, const DirectionMap& directions) {
  for (size_t i = 0; i < faces.size(); ++i) {
    const std::optional<cgmath::Vector3<double>> ni = faces[i].GetNormal();
    if (!ni) continue;
    for (size_t j = i + 1; j < faces.size(); ++j) {
      const std::optional<cgmath::Vector3<double>> nj = faces[j].GetNormal();
      // Parallel normals pass whether they point the same way or opposite ways, because the cross
      // product is zero in both cases. Faces without a normal can't be compared and are skipped.
      if (!nj || cgmath::Length(cgmath::Cross(*ni, *nj)) > kFaceFindingTolerance) continue;
      const auto in_plane = [&](EntityId vertex) {
        const auto found = directions.find(vertex);
        // A vertex with no recorded directions puts no limit on the plane and counts as in plane.
        return found == directions.end() || std::ranges::all_of(found->second, [&](const cgmath::Vector3<double>& d) {
                 return std::abs(cgmath::Dot(d, *ni)) <= kFaceFindingTolerance;
               });
      };
      // The first coplanar pair decides the answer; later pairs are not looked at.
      return in_plane(edge.GetStart().GetId()) && in_plane(edge.GetEnd().GetId());
    }
  }
  return false;
}

// Gives 0 for a vertex that no given edge touches.
size_t DirectionCount(const DirectionMap& directions, EntityId vertex) {
  const auto found = directions.find(vertex);
  return found == directions.end() ? 0 : found->second.size();
}

}  // namespace face_finding
}  // namespace

// Draws the edge again between its own end points with filling turned on, then compares its faces
// before and after. Only faces that are new on this edge are returned, so the result is empty when
// nothing could be filled.
std::expected<std::vector<Face>, ModelError> Entities::FindFaces(const ModelOperation& operation,
                                                                 const Edge& edge) const {
  if (!Contains(edge))
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "the edge must belong to this context"));
  const std::vector<Face> before = edge.GetFaces();
  const FaceFill fill{.fill = true, .accept = {}, .fill_from_existing = true};
  auto inserted = AddEdge(operation, edge.GetStart().GetPosition(), edge.GetEnd().GetPosition(), std::nullopt, fill);
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  std::vector<Face> found;
  for (const Face& face : edge.GetFaces()) {
    if (!face_finding::HasFace(before, face)) found.push_back(face);
  }
  return found;
}

// Redraws the given edges one by one, letting a face form only if its whole boundary consists of
// given edges. Each new face is returned once, in the order it was made, even when several of its
// edges report it.
std::expected<std::vector<Face>, ModelError> Entities::MakeFaces(const ModelOperation& operation,
                                                                 std::span<const Edge> edges) const {
  std::set<EntityId> given;
  for (const Edge& edge : edges) {
    if (!Contains(edge)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "the edges must belong to this context"));
    }
    given.insert(edge.GetId());
  }
  if (edges.empty()) return std::vector<Face>{};
  std::vector<Edge> distinct;
  // Built from the set and not from the span, so an edge passed twice counts once in the
  // directions. The counts of 2 tested below depend on that.
  for (const EntityId id : given) distinct.emplace_back(state_, id);
  const face_finding::DirectionMap directions = face_finding::GivenEdgeDirections(distinct);
  const FaceFill fill{.fill = true,
                      .accept =
                          [&given](std::span<const Edge> loop) {
                            // Refuses a loop that borrows even one edge the caller did not name.
                            // The set is captured by reference, so the policy must not outlive
                            // this call.
                            return std::ranges::all_of(loop, [&](const Edge& e) { return given.contains(e.GetId()); });
                          },
                      .fill_from_existing = true};

  auto locked =
      detail::LockActiveState(state_, operation, "edge insertion requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  // Each edge is drawn on its own; a failure part way must not leave the faces made before it.
  detail::MutationWriter writer(**locked);
  std::vector<Face> made;
  for (const Edge& edge : edges) {
    const std::vector<Face> before = edge.GetFaces();
    if (before.size() >= 2 && face_finding::LiesBetweenCoplanarFaces(edge, before, directions)) continue;
    // The edge already bounds a face made in this call, and no third given edge meets it at either
    // end, so the given edges offer no second loop through it. For a separate square, the first
    // edge makes the face and the other three are skipped. An edge shared by two squares has three
    // directions at each end and is still drawn.
    if (before.size() == 1 && face_finding::HasFace(made, before.front()) &&
        face_finding::DirectionCount(directions, edge.GetStart().GetId()) == 2 &&
        face_finding::DirectionCount(directions, edge.GetEnd().GetId()) == 2) {
      continue;
    }
    auto inserted = AddEdge(operation, edge.GetStart().GetPosition(), edge.GetEnd().GetPosition(), std::nullopt, fill);
    if (!inserted) return std::unexpected(std::move(inserted.error()));
    for (const Face& face : edge.GetFaces()) {
      // Checked against both lists, because a face may be old on this edge or already recorded
      // through an earlier one.
      if (!face_finding::HasFace(before, face) && !face_finding::HasFace(made, face)) made.push_back(face);
    }
  }
  writer.Finish();
  return made;
}

}  // namespace model
