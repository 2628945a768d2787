// Faces planned as point polygons, the form in which extrusion and sweep hand their results to publication, and
// the split copies publication builds from them.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "core/detail/PlanarPolygon.h"
#include "foundation/geometry/BoxTree.h"

namespace model::detail {

// The attributes of a face record, in the record's order.
struct PlannedFaceAttributes {
  std::optional<EntityId> material;
  bool hidden = false;
  std::optional<UvTransform> uv_transform;
  SharedPluginData plugin_data;  // shared with its source, never copied
  std::optional<EntityId> layer;

  // The attributes of a face record; without `keep_texture_placement` the plan takes the default projection.
  static PlannedFaceAttributes Of(const FaceRecord& record, bool keep_texture_placement = true) {
    const FaceAttributes& kept = *record.attributes;
    return {.material = kept.material,
            .hidden = record.hidden,
            .uv_transform = keep_texture_placement ? kept.uv_transform : std::nullopt,
            .plugin_data = kept.plugin_data,
            .layer = kept.layer};
  }

  // What a face record made from the plan carries beside its hidden flag.
  FaceAttributes ForRecord() const {
    return {.material = material, .layer = layer, .plugin_data = plugin_data, .uv_transform = uv_transform};
  }
};

struct PlannedFace {
  // Outer loop first; each loop closes from its last point back to its first.
  PolygonSet loops;
  PlannedFaceAttributes attributes;
};

struct PlannedSegment {
  Point3 start;
  Point3 end;
};

// A planned face whose loops are segments, split wherever a known point lies on them.
struct SplitFace {
  std::vector<std::vector<PlannedSegment>> loops;
  PlannedFaceAttributes attributes;
};

// Appends to `out` the copy of `face` whose every segment (the closing ones included) is cut at each point of
// `points` that lies on it within kPlanarTolerance; `point_tree` holds the degenerate box of each point, in the
// same order. Pieces shorter than kPlanarTolerance are left out.
void SplitPlannedFace(std::vector<SplitFace>& out, const geometry::BoxTree& point_tree, std::span<const Point3> points,
                      const PlannedFace& face);

}  // namespace model::detail
