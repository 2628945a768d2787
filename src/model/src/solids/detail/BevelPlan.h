// The plan of a bevel: the faces it removes, the faces it creates, the seams it softens and its preview.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "model/Bevel.h"
#include "model/Id.h"
#include "topology/detail/PlannedFace.h"

namespace model::detail {

class ModelState;

// Exact lexicographic order on (x, y, z): the plan shares points only when they are bitwise equal.
struct PointLess {
  bool operator()(const Point3& a, const Point3& b) const {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
  }
};

// A segment kept with its smaller point first.
struct PointSegment {
  Point3 first;
  Point3 second;
};

[[nodiscard]] inline PointSegment MakePointSegment(const Point3& a, const Point3& b) {
  return PointLess{}(b, a) ? PointSegment{b, a} : PointSegment{a, b};
}

struct PointSegmentLess {
  bool operator()(const PointSegment& a, const PointSegment& b) const {
    const PointLess less;
    if (less(a.first, b.first)) return true;
    if (less(b.first, a.first)) return false;
    return less(a.second, b.second);
  }
};

using PointSegmentSet = std::set<PointSegment, PointSegmentLess>;

// Made once, never changed; applied only while the model, context, revision and edit stamp still match.
struct BevelPlanData {
  std::weak_ptr<ModelState> model;
  uint64_t context = 0;
  uint64_t revision = 0;
  uint64_t edit_count = 0;
  // The strips, fillers and patches, in the measurement frame, one polygon per face they become.
  std::vector<BevelPreviewPolygon> preview;
  std::set<EntityId> removed_faces;
  // In context coordinates: the corner faces, then the strips, then the trimmed faces.
  std::vector<PlannedFace> new_faces;
  // In context coordinates; their edges are made soft and smooth.
  PointSegmentSet smooth_segments;
  // Where an edge that stays is cut short near a beveled corner, with that edge: a new edge there inherits from it.
  std::map<Point3, EntityId, PointLess> edge_origins;
};

}  // namespace model::detail
