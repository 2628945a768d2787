// Checking mesh polygons and planning their faces before anything is written.
#include "edits/detail/MeshFacePlans.h"

#include <algorithm>
#include <cmath>

#include "core/detail/ModelState.h"
#include "core/detail/PlanarPolygon.h"
#include "core/detail/SameOwner.h"
#include "extrusion/detail/PolygonValidation.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/StopCheck.h"

namespace model::detail {
namespace {

// Compared with a squared length, so points count as one when they are at most 1e-9 apart.
constexpr double kMeshSamePointSquared = 1e-18;
// The largest offset from the plane through the first corner at which a polygon still counts as
// planar.
constexpr double kMeshPlanarDistance = 1e-9;

ModelError MeshGeometryError(const char* message) {
  return ModelError(ModelError::kGeometry, message);
}

bool MeshPointsCoincide(const cgmath::Point3<double>& a, const cgmath::Point3<double>& b) {
  return cgmath::LengthSquared(a - b) <= kMeshSamePointSquared;
}

// The corners with consecutive repeats of one position dropped, the closing repeats too.
std::expected<std::vector<uint32_t>, ModelError> CleanMeshCorners(std::span<const cgmath::Point3<double>> points,
                                                                  std::span<const uint32_t> indices) {
  std::vector<uint32_t> kept;
  kept.reserve(indices.size());
  for (const uint32_t index : indices) {
    // Has to come before the comparison below, which reads the point at this index.
    if (index >= points.size()) return std::unexpected(MeshGeometryError("a mesh polygon refers to a missing point"));
    // Compares with the last corner kept, not the last one read, so a run of tiny steps is dropped
    // only until it has moved far enough from the kept corner.
    if (!kept.empty() && MeshPointsCoincide(points[kept.back()], points[index])) continue;
    kept.push_back(index);
  }
  while (kept.size() >= 2 && MeshPointsCoincide(points[kept.back()], points[kept.front()])) kept.pop_back();
  // Indices 0,0,1,2,0 end up as 0,1,2. The result may have fewer than three corners or none; the
  // caller has to refuse that.
  return kept;
}

// Reads without a bounds check, so the corners must already have passed CleanMeshCorners.
std::vector<cgmath::Point3<double>> MeshCornerPoints(std::span<const cgmath::Point3<double>> points,
                                                     std::span<const uint32_t> corners) {
  std::vector<cgmath::Point3<double>> result;
  result.reserve(corners.size());
  for (const uint32_t corner : corners) result.push_back(points[corner]);
  return result;
}

// A corner index used twice would give a face whose loop passes one vertex twice.
bool RevisitsMeshCorner(std::vector<uint32_t> corners) {
  // Sorting brings equal indices side by side: 0,1,2,1,3 becomes 0,1,1,2,3. The vector is taken by
  // value, so the caller's corner order, which defines the loop, is not disturbed.
  std::sort(corners.begin(), corners.end());
  return std::adjacent_find(corners.begin(), corners.end()) != corners.end();
}

bool MaterialBelongsTo(const ModelState& state, const std::weak_ptr<ModelState>& owner, const Material& material) {
  const EntityRecord* record = state.entities.FindLive(material.GetId());
  // A record found by id proves nothing alone, as a material of another model may carry the same
  // number. The owner must match and the record must be a live material.
  return SameOwner(material.GetState(), owner) && record != nullptr && record->type == EntityType::kMaterial;
}

// Appends the fan of a convex polygon that is not planar, refusing a triangle that faces against `normal`.
std::expected<void, ModelError> PlanMeshFan(std::span<const cgmath::Point3<double>> points,
                                            std::vector<uint32_t> corners, uint32_t polygon,
                                            const cgmath::Vector3<double>& normal, std::vector<MeshFacePlan>& plans) {
  // All triangles of the fan share this one list of the polygon's corners, which lives as long as
  // any of their plans.
  auto source = std::make_shared<const std::vector<uint32_t>>(std::move(corners));
  const std::vector<uint32_t>& c = *source;
  // Each triangle starts at corner 0, so n corners give n - 2 triangles. Five corners give 0,1,2
  // then 0,2,3 then 0,3,4.
  for (size_t j = 1; j + 1 < c.size(); ++j) {
    const std::vector<uint32_t> triangle{c[0], c[j], c[j + 1]};
    const auto t = geometry::PolygonNormal(MeshCornerPoints(points, triangle));
    // Written as a negated comparison so that a zero or a NaN result is refused as well as a
    // negative one. On failure, triangles already appended stay in the list, which the caller then
    // discards by returning the error.
    if (!t || !(cgmath::Dot(*t, normal) > 0.0)) {
      return std::unexpected(MeshGeometryError("a mesh polygon that isn't planar must be convex"));
    }
    plans.push_back(MeshFacePlan{triangle, polygon, *t, source});
  }
  return {};
}

}  // namespace

// Takes each polygon through cleaning, a normal, a test for repeated corners and a planarity test.
// A planar polygon becomes one plan and any other becomes a fan. The first bad polygon ends the
// whole call, so plans are returned for all polygons or for none.
std::expected<std::vector<MeshFacePlan>, ModelError> PlanMeshFaces(const ModelState& state,
                                                                   const std::weak_ptr<ModelState>& owner,
                                                                   std::span<const cgmath::Point3<double>> points,
                                                                   std::span<const MeshPolygon> polygons) {
  std::vector<MeshFacePlan> plans;
  // A lower estimate for fans, since one such polygon adds several plans.
  plans.reserve(polygons.size());
  for (uint32_t p = 0; p < polygons.size(); ++p) {
    // Planning writes nothing, so a mesh stopped here leaves the model as it was.
    if (StopRequested()) return std::unexpected(StoppedError());
    const MeshPolygon& polygon = polygons[p];
    if (polygon.material && !MaterialBelongsTo(state, owner, *polygon.material)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "mesh materials must belong to this model"));
    }
    auto corners = CleanMeshCorners(points, polygon.indices);
    if (!corners) return std::unexpected(std::move(corners.error()));
    const std::vector<cgmath::Point3<double>> corner_points = MeshCornerPoints(points, *corners);
    // The size is tested first, so no normal is asked for with fewer than three corners. Polygons
    // without a normal, such as three points in a line, get the same error.
    const auto normal = corners->size() >= 3 ? geometry::PolygonNormal(corner_points) : std::nullopt;
    if (!normal) return std::unexpected(MeshGeometryError("a mesh polygon needs three points that span an area"));
    // A triangle needs no test: its corners are all neighbours of each other, and cleaning has
    // already removed equal neighbours.
    if (corners->size() > 3 && RevisitsMeshCorner(*corners)) {
      return std::unexpected(MeshGeometryError("a mesh polygon must not cross itself or pass a corner twice"));
    }
    const bool planar = std::ranges::all_of(corner_points, [&](const cgmath::Point3<double>& point) {
      return std::abs(cgmath::Dot(point - corner_points.front(), *normal)) <= kMeshPlanarDistance;
    });
    if (!planar) {
      // The corners are moved into the fan here, so nothing further down may use them for this
      // polygon; the continue below ensures that.
      if (auto fan = PlanMeshFan(points, std::move(*corners), p, *normal, plans); !fan) {
        return std::unexpected(std::move(fan.error()));
      }
      continue;
    }
    // A triangle with a normal is always simple; larger polygons could cross themselves or touch their own corners.
    if (corners->size() > 3) {
      const PolygonSet loops{corner_points};
      // Checks the shape by position, which the index test above can't do: a bow-tie of four
      // different corners passes that test and is caught here.
      if (!extrusion::HasSimpleBoundaries(loops, MakePolygonFrame(loops))) {
        return std::unexpected(MeshGeometryError("a mesh polygon must not cross itself or pass a corner twice"));
      }
    }
    // The null last field tells a whole polygon from a fan triangle, which carries the shared
    // corner list instead.
    plans.push_back(MeshFacePlan{std::move(*corners), p, *normal, nullptr});
  }
  return plans;
}

}  // namespace model::detail
