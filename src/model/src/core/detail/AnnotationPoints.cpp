// The positions of guides and annotations that placements carry.
#include "core/detail/AnnotationPoints.h"

namespace model::detail {

// Appends without clearing, so a caller can gather many records in one list, as
// AnnotationReach::Hull does.
void AppendAnnotationPoints(const EntityPayload& payload, std::vector<Point3>& points) {
  if (const auto* guide = payload.GetIf<GuideRecord>()) {
    points.push_back(guide->position);
  } else if (const auto* text = payload.GetIf<TextRecord>()) {
    // A text with a screen position is not placed by its model point, so that point has no bearing
    // on the range.
    if (!text->screen_position) points.push_back(text->point);
  } else if (const auto* dimension = payload.GetIf<DimensionRecord>()) {
    points.push_back(dimension->start);
    points.push_back(dimension->end);
  } else if (const auto* plane = payload.GetIf<SectionPlaneRecord>()) {
    points.push_back(plane->point);
  }
}

}  // namespace model::detail
