// The face handle's reads: loops, polygons, area, normal, material, colour and texture placement.
#include "model/Face.h"

#include <cmath>

#include "core/detail/FaceLoops.h"
#include "core/detail/HandleList.h"
#include "core/detail/PluginData.h"
#include "core/detail/TextureMapping.h"
#include "core/detail/TypedAccess.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/Loop.h"
#include "model/Material.h"

namespace model {
namespace {

using Polygon = std::vector<cgmath::Point3<double>>;

// The outer loop's polygon untransformed, which the normal and the texture placement need; absent without loops.
std::optional<Polygon> OuterPolygon(const Face& face) {
  // Resolving the record first also makes a stale handle fail its CHECK before the state is
  // dereferenced below. The first loop is the outer one; GetArea and GetOuterLoop rely on the same
  // order.
  const auto& loops = detail::ResolvePayload<detail::FaceRecord>(face).loops;
  if (loops.empty()) return std::nullopt;
  return detail::LoopPolygon(*detail::ResolveState(face.GetState()), loops.front(), cgmath::Affine3<double>());
}

}  // namespace

std::vector<Loop> Face::GetLoops() const {
  // Keeps the record's order, with the outer loop first and the holes after it.
  return detail::MakeHandles<Loop>(GetState(), detail::ResolvePayload<detail::FaceRecord>(*this).loops);
}

void Face::AppendSmoothEdgeUses(std::vector<SmoothEdgeUse>& uses) const {
  const detail::RecordStore& records = detail::ResolveState(GetState())->entities;
  // The index of the loop within the face, stored with each use to tell the loops apart. Two
  // smooth uses in the outer loop and one in the first hole get the places 0, 0 and 1.
  uint32_t place = 0;
  for (const EntityId loop : detail::ResolvePayload<detail::FaceRecord>(*this).loops) {
    for (const EntityId use_id : records[loop].payload.Get<detail::LoopRecord>().edge_uses) {
      const detail::EdgeUseRecord& use = records[use_id].payload.Get<detail::EdgeUseRecord>();
      // Smoothness belongs to the edge and not to the use, hence the extra lookup. Uses are
      // appended, so what the caller already had in the vector stays.
      if (records[use.edge].payload.Get<detail::EdgeRecord>().smooth) uses.push_back({use.edge, use.reversed, place});
    }
    ++place;
  }
}

// A face record without loops is never made; its outer loop then reads as the none id, which resolves to nothing.
Loop Face::GetOuterLoop() const {
  const auto& loops = detail::ResolvePayload<detail::FaceRecord>(*this).loops;
  return Loop(GetState(), loops.empty() ? EntityId::None() : loops.front());
}

std::vector<std::vector<cgmath::Point3<double>>> Face::LoopPolygons(const cgmath::Affine3<double>& transform) const {
  detail::ResolvePayload<detail::FaceRecord>(*this);  // a stale handle fails the CHECK here
  return detail::FaceLoopPolygons(*detail::ResolveState(GetState()), GetId(), transform);
}

std::vector<std::vector<cgmath::Point3<double>>> Face::LoopPolygons(const cgmath::Affine3<double>& transform,
                                                                    std::vector<SmoothEdgeUse>& smooth_uses) const {
  detail::ResolvePayload<detail::FaceRecord>(*this);  // a stale handle fails the CHECK here
  return detail::FaceLoopPolygons(*detail::ResolveState(GetState()), GetId(), transform, smooth_uses);
}

double Face::GetArea(const cgmath::Affine3<double>& transform) const {
  const std::vector<Loop> loops = GetLoops();
  double area = 0.0;
  for (size_t i = 0; i < loops.size(); ++i) {
    const double loop_area = loops[i].GetArea(transform);
    // Holes are subtracted from the outer loop: an outer area of 100 with holes of 4 and 6 gives
    // 90. Each loop is measured under the transform, so the result is the transformed area.
    area += i == 0 ? loop_area : -loop_area;
  }
  // Holes that together exceed the outer loop give 0 and not a negative area.
  return area > 0.0 ? area : 0.0;  // also turns NaN into 0
}

std::optional<cgmath::Vector3<double>> Face::GetNormal() const {
  const std::optional<Polygon> outer = OuterPolygon(*this);
  if (!outer) return std::nullopt;
  // May also be absent for a face with loops, when the polygon yields no normal. Callers need to
  // handle both cases. The vector is in the face's own, untransformed coordinates.
  return geometry::PolygonNormal(*outer);
}

std::optional<Material> Face::GetMaterial() const {
  const std::optional<EntityId>& material = detail::ResolvePayload<detail::FaceRecord>(*this).attributes->material;
  if (!material) return std::nullopt;
  return Material(GetState(), *material);
}

// A face's material reference names a live material: erasing a material clears its users first.
Color Face::GetColor() const {
  const std::optional<Material> material = GetMaterial();
  // A face without a material is opaque white.
  return material ? material->GetColor() : Color{1.0f, 1.0f, 1.0f, 1.0f};
}

TextureSize Face::GetTextureSize() const {
  const std::optional<Material> material = GetMaterial();
  if (!material) return {};
  // Held in a local shared pointer, which keeps the texture alive while its size is read. No
  // material and no texture both give the default size.
  const std::shared_ptr<const ImageTexture> texture = material->GetTexture();
  if (!texture) return {};
  return {texture->width, texture->height};
}

std::optional<UvTransform> Face::GetUvTransform() const {
  // Absent when the face has no placement of its own; GetTextureCoordinates passes that absence on
  // to ComputeTextureUV.
  return detail::ResolvePayload<detail::FaceRecord>(*this).attributes->uv_transform;
}

cgmath::Point2<double> Face::GetTextureCoordinates(const cgmath::Point3<double>& point) const {
  // A face whose normal cannot be found is treated as facing up the z axis, so that a coordinate
  // can still be computed.
  const cgmath::Vector3<double> normal = GetNormal().value_or(cgmath::Vector3<double>{0, 0, 1});
  // The point is used as given, together with the untransformed normal, so it must be in the
  // face's own coordinates.
  return ComputeTextureUV(point, normal, GetTextureSize(), GetUvTransform());
}

std::optional<UvTransform> Face::GetReversedUvTransform() const {
  const detail::FaceRecord& face = detail::ResolvePayload<detail::FaceRecord>(*this);
  const std::optional<UvTransform> stored = face.attributes->uv_transform;
  const std::optional<Polygon> outer = OuterPolygon(*this);
  const std::optional<cgmath::Vector3<double>> normal = outer ? geometry::PolygonNormal(*outer) : std::nullopt;
  // Without a normal there is no direction to turn round, so the stored placement is returned
  // unchanged.
  if (!normal) return stored;
  // Resolved directly and not through a Material handle, so a reference that does not resolve
  // counts as untextured here and fails no CHECK.
  const auto* material = face.attributes->material ? detail::ResolveLivePayload<detail::MaterialRecord>(
                                                         GetState(), *face.attributes->material, EntityType::kMaterial)
                                                   : nullptr;
  const bool textured = material != nullptr && material->texture != nullptr;
  // An untextured face without a placement has nothing to carry over.
  if (!stored && !textured) return stored;
  // The points stay where they are, hence the identity transform; only the normal is negated. A
  // normal exists only if the outer polygon does, so outer can be dereferenced. The stored
  // placement may still be absent at this point, when the face has a texture but no placement.
  return detail::TransformTextureMapping(stored, outer->front(), *normal, cgmath::Affine3<double>(), -*normal);
}

std::optional<std::string> Face::GetPluginData(std::string_view plugin) const {
  return detail::FindPluginData(detail::ResolvePayload<detail::FaceRecord>(*this).attributes->plugin_data, plugin);
}

std::map<std::string, std::string, std::less<>> Face::GetAllPluginData() const {
  const detail::SharedPluginData& data = detail::ResolvePayload<detail::FaceRecord>(*this).attributes->plugin_data;
  // A null map means that no plugin has stored anything, and reads as empty. The result is a copy,
  // so changing it leaves the face alone.
  return data ? *data : detail::PluginDataMap{};
}

}  // namespace model
