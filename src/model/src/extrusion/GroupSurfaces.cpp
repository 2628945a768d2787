// One face group turned into new faces: per selected face its moved copy, its side walls and, for a free-standing
// sheet, a base face left where the face was, so that the extrusion closes into a solid.
#include <algorithm>
#include <set>
#include <vector>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "core/detail/ResolveRecord.h"
#include "core/detail/TextureMapping.h"
#include "extrusion/detail/ExtrudeFacesPlanner.h"
#include "model/Face.h"

namespace model::detail::extrusion {

namespace {

std::unexpected<ModelError> TurnsInsideOut() {
  return std::unexpected(ModelError::Geometry("The distance is too large: a face would turn inside out."));
}

void ReverseLoops(std::vector<KeyLoop>& loops) {
  for (KeyLoop& loop : loops) std::ranges::reverse(loop);
}

}  // namespace

std::expected<void, ModelError> ExtrudeFacesPlanner::BuildGroupSurfaces(int32_t group) {
  std::vector<const FaceInfo*> members;
  for (const EntityId face : face_order) {
    const FaceInfo& info = faces.at(face);
    if (info.group == group) members.push_back(&info);
  }

  // The sheet reached from the group's first face across edges, selected faces of any group included: it stands
  // free when it has an open edge and touches no unselected face.
  bool free_edge = false;
  bool outside_neighbour = false;
  std::set<EntityId> visited{members.front()->id};
  std::vector<EntityId> stack{members.front()->id};
  while (!stack.empty()) {
    const EntityId face = stack.back();
    stack.pop_back();
    for (const EdgeLoop& loop : faces.at(face).loops) {
      for (const LoopEdge& loop_edge : loop) {
        const std::vector<EntityId> others = OtherFacesAtEdge(loop_edge.edge, face);
        if (others.empty()) free_edge = true;
        for (const EntityId other : others) {
          if (!faces.contains(other)) {
            outside_neighbour = true;
          } else if (visited.insert(other).second) {
            stack.push_back(other);
          }
        }
      }
    }
  }
  const bool free_standing = free_edge && !outside_neighbour;
  // A free-standing sheet pulled back against its normal turns inside out unless its moved faces and walls do.
  const bool flipped = free_standing && distance < 0;

  for (const FaceInfo* info : members) {
    const std::vector<EdgeLoop> loops = OrientedLoops(*info);
    std::vector<KeyLoop> moved_loops;
    for (const EdgeLoop& loop : loops) {
      KeyLoop& keys = moved_loops.emplace_back();
      for (const LoopEdge& loop_edge : loop) keys.push_back(MovedKey(loop_edge.from, group));
    }
    const PolygonSet moved = LoopPositions(moved_loops);
    for (size_t l = 0; l < moved_loops.size(); ++l) {
      const KeyLoop& keys = moved_loops[l];
      for (size_t j = 0; j < keys.size(); ++j) {
        const size_t k = (j + 1) % keys.size();
        const Vector3 unmoved = KeyPosition({keys[k].vertex, -1}) - KeyPosition({keys[j].vertex, -1});
        if (Dot(unmoved, moved[l][k] - moved[l][j]) <= 0) return TurnsInsideOut();
      }
    }

    if (const std::optional<Vector3> normal = FlatNormal(moved)) {
      if (Dot(*normal, info->normal) <= 0) return TurnsInsideOut();
      if (flipped) ReverseLoops(moved_loops);
      FaceRecord record = info->record;
      record.attributes.Set(&FaceAttributes::uv_transform,
                            CarryTexturePlacement(*info, info->normal * distance, flipped));
      new_faces.push_back({.loops = std::move(moved_loops), .record = std::move(record), .reported = true});
    } else if (auto triangulated = TriangulateWarpedFace(*info, moved_loops, flipped); !triangulated) {
      return triangulated;
    }

    BuildSideWalls(*info, group, flipped);

    if (free_standing) {
      std::vector<KeyLoop> base_loops;
      for (const EdgeLoop& loop : loops) {
        KeyLoop& keys = base_loops.emplace_back();
        for (const LoopEdge& loop_edge : loop) keys.push_back({loop_edge.from, -1});
      }
      if (distance > 0) ReverseLoops(base_loops);
      preview_excluded.insert(new_faces.size());
      FaceRecord record = info->record;
      record.attributes.Set(&FaceAttributes::uv_transform, CarryTexturePlacement(*info, {}, distance > 0));
      new_faces.push_back({.loops = std::move(base_loops), .record = std::move(record), .reported = false});
    }
  }
  return {};
}

std::optional<UvTransform> ExtrudeFacesPlanner::CarryTexturePlacement(const FaceInfo& info, const Vector3& offset,
                                                                      bool turned) const {
  const std::optional<UvTransform> stored = info.record.attributes->uv_transform;
  const Face face(model, info.id);
  const std::optional<Vector3> normal = face.GetNormal();
  if (!normal) return stored;
  const MaterialRecord* material =
      info.record.attributes->material
          ? ResolveLivePayload<MaterialRecord>(model, *info.record.attributes->material, EntityType::kMaterial)
          : nullptr;
  // Nothing to carry for a face without a placement whose material shows no texture.
  if (!stored && (material == nullptr || material->texture == nullptr)) return stored;

  const bool other_side = turned != reversed_faces.contains(info.id);
  const std::optional<UvTransform> source = other_side ? face.GetReversedUvTransform() : stored;
  const Vector3 side_normal = other_side ? -*normal : *normal;
  const cgmath::Affine3<double> move = cgmath::Affine3<double>::Translation(inverse.TransformVector(offset));
  const Point3 on_plane = FaceLoopPolygons(state, info.id, cgmath::Affine3<double>()).front().front();
  return TransformTextureMapping(source, on_plane, side_normal, move, side_normal);
}

}  // namespace model::detail::extrusion
