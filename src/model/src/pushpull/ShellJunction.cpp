// Deciding which of the three accepted shapes a face on a tee junction sits in: a floor around a closed solid, a
// side of a solid standing on a larger surface, or a wall of a cell that inner partitions divide.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/detail/ModelState.h"
#include "pushpull/detail/ExtrudePlanner.h"
#include "pushpull/detail/PlannerGeometry.h"

namespace model::detail {

// Tests a face with tee edges against the accepted shapes, one after another, and refuses it when
// none fits. CollectCoplanarRegion spreads from its seeds over coplanar faces, crossing edges that
// join exactly two faces. AnalyzeShellJunction uses such regions for two closed-shell checks, then
// walks around the cell behind the face, with InwardDirection telling which way each face extends
// from an edge. The outcome is left in tee_junction_ and partition_faces_: the first shape changes
// neither, the second clears the flag, and the third clears it and stores the partitions.
std::set<EntityId> ExtrudePlanner::CollectCoplanarRegion(const std::set<EntityId>& seeds) {
  std::set<EntityId> region = seeds;
  std::vector<EntityId> stack(seeds.begin(), seeds.end());
  while (!stack.empty()) {
    const EntityId face = stack.back();
    stack.pop_back();
    for (const EntityId edge : topology_->FaceEdges(face)) {
      const std::vector<EntityId> faces = topology_->EdgeFaces(edge);
      if (faces.size() != 2) continue;
      const EntityId across = faces[0] == face ? faces[1] : faces[0];
      if (across == face || region.contains(across) || !IsCoplanar(across)) continue;
      region.insert(across);
      stack.push_back(across);
    }
  }
  return region;
}

// Gives the unit vector that lies in the face, stands square to the edge and points into the
// material of the face. The result is empty when no loop with a normal uses the edge; found
// directions are kept in memo.
std::optional<Vector3> ExtrudePlanner::InwardDirection(InwardMemo& memo, EntityId face, EntityId edge) {
  if (const auto found = memo.find({face, edge}); found != memo.end()) return found->second;
  const std::vector<EntityId> loops(state_->entities[face].payload.Get<FaceRecord>().loops.begin(),
                                    state_->entities[face].payload.Get<FaceRecord>().loops.end());
  const PolygonSet polygons = FacePolygons(face).loops;
  // Loop records and polygons are paired by index, with the outer loop at 0 and holes after it.
  for (size_t i = 0; i < loops.size() && i < polygons.size(); ++i) {
    const std::optional<Vector3> m = geometry::PolygonNormal(polygons[i]);
    if (!m) continue;
    for (const EntityId use : state_->entities[loops[i]].payload.Get<LoopRecord>().edge_uses) {
      const EdgeUseRecord& use_record = state_->entities[use].payload.Get<EdgeUseRecord>();
      if (use_record.edge != edge) continue;
      const EdgeRecord& edge_record = state_->entities[edge].payload.Get<EdgeRecord>();
      const Point3 start =
          transform_.TransformPoint(state_->entities[edge_record.start].payload.Get<VertexRecord>().position);
      const Point3 end =
          transform_.TransformPoint(state_->entities[edge_record.end].payload.Get<VertexRecord>().position);
      const Vector3 d = use_record.reversed ? start - end : end - start;
      // A loop's own normal crossed with its edge direction points into that loop whatever its
      // winding. For a counterclockwise square with m = (0,0,1), the bottom edge d = (1,0,0) gives
      // (0,1,0), up into the square. Inside a hole there is no face, so the sign is turned for
      // later loops.
      const Vector3 inward = cgmath::Normalized(cgmath::Cross(*m, d)) * (i == 0 ? 1.0 : -1.0);
      memo.emplace(std::pair{face, edge}, inward);
      return inward;
    }
  }
  return std::nullopt;
}

std::expected<void, ModelError> ExtrudePlanner::AnalyzeShellJunction() {
  const EntityId self = face_.GetId();
  const std::set<EntityId> region = CollectCoplanarRegion({self});

  std::set<EntityId> junction;
  std::set<EntityId> coplanar_junction;
  for (const EntityId face : region) {
    for (const EntityId edge : topology_->FaceEdges(face)) {
      const std::vector<EntityId> faces = topology_->EdgeFaces(edge);
      if (faces.size() < 3) continue;
      for (const EntityId other : faces) {
        if (region.contains(other)) continue;
        // The junction holds the faces that meet the region at an edge of three or more faces
        // without belonging to it.
        junction.insert(other);
        if (IsCoplanar(other)) coplanar_junction.insert(other);
      }
    }
  }

  std::set<EntityId> enclosed;
  std::set<EntityId> others;
  for (const EntityId face : junction) {
    for (const EntityId edge : topology_->FaceEdges(face)) {
      for (const EntityId g : topology_->EdgeFaces(edge)) {
        if (g == self || junction.contains(g) || enclosed.contains(g) || others.contains(g) || !IsCoplanar(g)) {
          continue;
        }
        // The whole coplanar patch around g is judged at once, and its faces are then filed
        // together, so later edges skip them.
        const std::set<EntityId> g_region = CollectCoplanarRegion({g});
        const bool touches_junction =
            g_region.contains(self) || std::ranges::any_of(g_region, [&](EntityId f) { return junction.contains(f); });
        // The patch counts as open when one of its edges joins exactly two faces and the other
        // face is off the patch, so the surface bends away there.
        const bool open = std::ranges::any_of(g_region, [&](EntityId f) {
          return std::ranges::any_of(topology_->FaceEdges(f), [&](EntityId e) {
            const std::vector<EntityId> at = topology_->EdgeFaces(e);
            return (at.size() == 1 || at.size() == 2) &&
                   std::ranges::any_of(at, [&](EntityId h) { return !g_region.contains(h); });
          });
        });
        (touches_junction || open ? others : enclosed).insert(g_region.begin(), g_region.end());
      }
    }
  }
  // The face's own region joins the set after the loop, so it takes part in the shell check below.
  enclosed.insert(region.begin(), region.end());

  if (!junction.empty() && CollectShell(*topology_, junction, enclosed, true)) return {};
  // The second attempt starts from the face itself and passes the coplanar surface around it as
  // the other set.
  if (!coplanar_junction.empty()) {
    const std::set<EntityId> surrounding = CollectCoplanarRegion(coplanar_junction);
    if (CollectShell(*topology_, {self}, surrounding, true)) {
      tee_junction_ = false;
      return {};
    }
  }

  const ModelError refusal =
      ModelError::Geometry("extrusion does not support nonmanifold face boundaries outside a closed shell");
  InwardMemo memo;
  // Maps each face reached to the normal pointing into the cell. The start face gets its reversed
  // normal, so the cell examined is the one behind it.
  std::map<EntityId, Vector3> orientation{{self, -face_frame_.normal}};
  std::vector<EntityId> stack{self};
  while (!stack.empty()) {
    const EntityId f = stack.back();
    stack.pop_back();
    const Vector3 inside = orientation.at(f);
    for (const EntityId edge : topology_->FaceEdges(f)) {
      const std::optional<Vector3> u = InwardDirection(memo, f, edge);
      if (!u) return std::unexpected(refusal);
      // Turning about this axis carries u first towards the inside, so angles grow through the
      // cell.
      const Vector3 axis = cgmath::Normalized(cgmath::Cross(*u, inside));
      std::optional<EntityId> chosen;
      Vector3 chosen_v;
      double best = 0.0;
      for (const EntityId g : topology_->EdgeFaces(edge)) {
        if (g == f) continue;
        const std::optional<Vector3> v = InwardDirection(memo, g, edge);
        if (!v) continue;
        double angle = std::atan2(cgmath::Dot(cgmath::Cross(*u, *v), axis), cgmath::Dot(*u, *v));
        // Moves angles into the range above 0 up to a full turn, so -90 degrees becomes 270. A
        // face folded back onto f counts as a full turn and comes last.
        if (angle <= 1e-9) angle += 2.0 * std::numbers::pi;
        // The smallest turn finds the face that bounds the cell at this edge: a wall at 90 degrees
        // wins over a continuing surface at 180.
        if (!chosen || angle < best) {
          chosen = g;
          chosen_v = *v;
          best = angle;
        }
      }
      // An edge with no other usable face leaves the cell open, which ends the attempt.
      if (!chosen) return std::unexpected(refusal);
      const std::optional<Vector3> m = OuterNormal(FacePolygons(*chosen).loops);
      if (!m) return std::unexpected(refusal);
      // The cross product points further along the turn, out of the cell, so the normal that
      // opposes it is the one facing inside.
      const Vector3 vector = cgmath::Dot(cgmath::Cross(axis, chosen_v), *m) < 0.0 ? *m : -*m;
      const auto [at, fresh] = orientation.emplace(*chosen, vector);
      if (fresh) {
        stack.push_back(*chosen);
      } else if (cgmath::Dot(at->second, vector) < 0.0) {
        return std::unexpected(refusal);
      }
    }
  }

  std::set<EntityId> partitions;
  bool failed = false;
  for (const EntityId edge : topology_->FaceEdges(self)) {
    const std::vector<EntityId> faces = topology_->EdgeFaces(edge);
    if (faces.size() < 3) continue;
    for (const EntityId h : faces) {
      if (h == self) continue;
      const bool coplanar = IsCoplanar(h);
      const bool in_cell = orientation.contains(h);
      // A coplanar face outside the cell is the wall carrying on past the partition, which is
      // allowed.
      if (coplanar && !in_cell) continue;
      if (!coplanar && in_cell) {
        partitions.insert(h);
        continue;
      }
      // What remains is a coplanar face within the cell or an off-plane face outside it; neither
      // fits a divided cell.
      failed = true;
    }
  }
  // Members are changed after this test, so a refusal leaves the flag and the partition set as
  // they were.
  if (failed || partitions.empty()) return std::unexpected(refusal);
  tee_junction_ = false;
  partition_faces_ = std::move(partitions);
  return {};
}

}  // namespace model::detail
