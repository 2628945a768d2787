// Moving the root of an SKP file imported as a component by a whole offset into the coordinate range.
#include "conversion/detail/RootOffset.h"

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <unordered_map>

#include "conversion/detail/DefinitionNesting.h"
#include "conversion/detail/FaceTexturePlacement.h"
#include "conversion/detail/GeometryBuild.h"
#include "conversion/detail/Inches.h"
#include "foundation/cgmath/BBox3.h"
#include "interchange/ImportOffset.h"
#include "model/ValueChecks.h"
#include "records/detail/Transforms.h"

namespace openskp {
namespace {

using Box = cgmath::BBox3<double>;

void GrowByFinite(Box& box, const std::optional<Vec3>& inches) {
  if (!inches) return;
  const cgmath::Point3<double> point = Metres(*inches);
  if (std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z)) box.Grow(point);
}

// The positions a definition holds itself, in metres; what the conversion will refuse as not finite left out.
Box OwnBox(const SkpDefinition& definition) {
  Box box;
  for (const auto& [id, vertex] : definition.vertices) GrowByFinite(box, vertex.position);
  for (const RawText& text : definition.texts) {
    GrowByFinite(box, text.anchor_point);
    GrowByFinite(box, text.text_point);
  }
  for (const RawDefinitionDimension& dimension : definition.dimensions) {
    GrowByFinite(box, dimension.start);
    GrowByFinite(box, dimension.end);
  }
  return box;
}

// Each definition's box in its own axes with everything it places, worked out once however often it is placed.
class PlacedBoxes {
 public:
  explicit PlacedBoxes(const SkpDocument& document) : document_(document) {
    for (const auto& [id, definition] : document.definitions) by_guid_[definition.guid] = &definition;
  }

  Box Of(const SkpDefinition& definition, uint64_t depth) {
    if (const auto known = boxes_.find(&definition); known != boxes_.end()) return known->second;
    // A definition deeper than a model nests, or met again on its own path (a cycle), adds nothing: the conversion
    // refuses such files.
    if (depth > model::kMaxComponentNesting) return {};
    boxes_.emplace(&definition, Box{});
    Box box = OwnBox(definition);
    for (const SkpInstance& instance : definition.instances) {
      const SkpDefinition* placed = FindPlacedDefinition(document_, by_guid_, instance);
      const std::optional<cgmath::Affine3<double>> placement = SkpPlacement(instance.transform);
      if (placed == nullptr || !placement) continue;
      // The placement's own origin counts too: the model holds no placement that moves its contents further.
      box.Grow(cgmath::AsPoint(placement->Translation()));
      if (const Box inner = Of(*placed, depth + 1); !inner.IsEmpty()) box.Grow(placement->TransformBox(inner));
    }
    boxes_[&definition] = box;
    return box;
  }

 private:
  const SkpDocument& document_;
  std::unordered_map<std::string, const SkpDefinition*> by_guid_;
  std::unordered_map<const SkpDefinition*, Box> boxes_;
};

}  // namespace

cgmath::BBox3<double> SkpRootBox(const SkpDocument& document) {
  return PlacedBoxes(document).Of(document.root, 0);
}

std::optional<cgmath::Vector3<double>> SkpRootOffset(const SkpDocument& document) {
  return interchange::OffsetIntoRange(SkpRootBox(document));
}

std::optional<std::string> TooWideToMoveMessage(const cgmath::BBox3<double>& box) {
  if (box.IsEmpty()) return std::nullopt;
  const double spans[] = {box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (!std::isfinite(spans[axis])) return std::nullopt;
  }
  for (int axis = 0; axis < 3; ++axis) {
    if (spans[axis] <= 2 * model::kMaxCoordinate) continue;
    return fmt::format("its contents are {:.0f} km wide along {}, too wide to be moved into {}", spans[axis] / 1000,
                       "xyz"[axis], model::CoordinateRangeText());
  }
  return std::nullopt;
}

void MoveSkpRoot(SkpDocument& document, const cgmath::Vector3<double>& offset) {
  const Vec3 by{offset.x / kMetresPerInch, offset.y / kMetresPerInch, offset.z / kMetresPerInch};
  const auto move = [&by](Vec3& inches) {
    for (size_t axis = 0; axis < 3; ++axis) inches[axis] -= by[axis];
  };
  const auto along = [&by](const Vec3& direction) {
    return direction[0] * by[0] + direction[1] * by[1] + direction[2] * by[2];
  };
  SkpDefinition& root = document.root;
  for (auto& [id, vertex] : root.vertices) move(vertex.position);
  for (SkpInstance& instance : root.instances) {
    if (!SkpPlacement(instance.transform)) continue;
    // With the scale applied, the translation is the one the placement takes.
    instance.transform = normalize_transform(instance.transform);
    for (size_t axis = 0; axis < 3; ++axis) instance.transform[9 + axis] -= by[axis];
  }
  for (RawText& text : root.texts) {
    if (text.anchor_point) move(*text.anchor_point);
    if (text.text_point) move(*text.text_point);
  }
  for (RawDefinitionDimension& dimension : root.dimensions) {
    if (dimension.start) move(*dimension.start);
    if (dimension.end) move(*dimension.end);
  }
  // n . p + d = 0 for p = q + by is n . q + (d + n . by) = 0.
  for (RawSectionPlane& plane : root.section_planes) plane.distance += along(plane.normal);
  // The matrix takes a texture position (t, 1) to a point's plane coordinates (a, b, 1) along the file's axes U, V,
  // up to a weight; a point moved by -by has (a - by . U, b - by . V, 1), which the matrix followed by that shift gives
  // the same texture position.
  for (auto& [id, face] : root.faces) {
    const SkpTextureAxes axes = SkpTextureAxesOf(face.normal);
    const double du = along(axes.u), dv = along(axes.v);
    for (std::optional<std::array<double, 9>>* matrix : {&face.front_texture_matrix, &face.back_texture_matrix}) {
      if (!*matrix) continue;
      std::array<double, 9>& m = **matrix;
      for (size_t row = 0; row < 3; ++row) {
        m[row * 3 + 0] -= du * m[row * 3 + 2];
        m[row * 3 + 1] -= dv * m[row * 3 + 2];
      }
    }
  }
}

}  // namespace openskp
