// Walls that run along a partition face: inside it they cut it into the strip they cover and the rest; outside it
// they stand as faces of their own; partly inside they are refused.
#include <algorithm>

#include "extrusion/detail/RegionSelection.h"
#include "pushpull/detail/ExtrudePlanner.h"

namespace model::detail {

// Sorts the walls given for each partition by testing them against the partition face. A covered
// wall marks the partition as cut, an overlapping one ends the call with an error, and any other
// wall goes straight into plan_.polygons. A marked partition is then divided by region selection,
// and its id joins plan_.replaced_faces so that the new pieces stand in for the old face.
std::expected<void, ModelError> ExtrudePlanner::AddPartitionStrips(
    const std::map<EntityId, std::vector<PolygonSet>>& partition_walls) {
  const PlannedFace source = FacePolygons(face_.GetId());
  for (const auto& [partition, walls] : partition_walls) {
    const PlannedFace partition_face = FacePolygons(partition);
    const Plane frame = MakePolygonFrame(partition_face.loops);
    bool inside = false;
    for (const PolygonSet& wall : walls) {
      // Covered has to be asked first, because a wall that gets as far as the Overlap test is
      // refused when that test holds.
      if (extrusion::Covered(wall, partition_face.loops, frame)) {
        inside = true;
      } else if (extrusion::Overlap(wall, partition_face.loops, frame)) {
        return std::unexpected(ModelError::Geometry("extrusion must not partly cross a partition"));
      } else {
        // A free-standing wall takes its material and layer from the face being extruded, not from
        // the partition.
        plan_.polygons.push_back({wall,
                                  {.material = source.attributes.material,
                                   .hidden = false,
                                   .uv_transform = {},
                                   .plugin_data = {},
                                   .layer = source.attributes.layer}});
      }
    }
    if (!inside) continue;
    extrusion::PolygonSetList input{partition_face.loops};
    input.insert(input.end(), walls.begin(), walls.end());
    const ProjectedFacePolygon in_partition(partition_face.loops, frame);
    std::vector<ProjectedFacePolygon> projected_walls;
    for (const PolygonSet& wall : walls) projected_walls.emplace_back(wall, frame);
    // The first pass keeps what lies in a wall, the second what does not. A strip across the
    // middle of a rectangle gives the strip first and then the two sides.
    for (const bool wanted : {true, false}) {
      auto regions = extrusion::SelectValidRegions(input, frame, [&](cgmath::Point2<double> p) {
        if (!in_partition.Holds(p)) return false;
        const bool in_wall =
            std::ranges::any_of(projected_walls, [&](const ProjectedFacePolygon& wall) { return wall.Holds(p); });
        return in_wall == wanted;
      });
      if (!regions) return std::unexpected(std::move(regions.error()));
      // Pieces cut from the partition keep its own attributes.
      for (PolygonSet& region : *regions) plan_.polygons.push_back({std::move(region), partition_face.attributes});
    }
    plan_.replaced_faces.insert(partition);
  }
  return {};
}

}  // namespace model::detail
