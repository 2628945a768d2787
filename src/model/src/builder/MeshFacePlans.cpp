// Checking mesh polygons and planning their faces before anything is written.
#include "builder/detail/MeshFacePlans.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "core/detail/LowestFailure.h"
#include "core/detail/ModelState.h"
#include "core/detail/PlanarPolygon.h"
#include "core/detail/SameOwner.h"
#include "extrusion/detail/PolygonValidation.h"
#include "foundation/geometry/PolygonNormal.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/MoveJoined.h"
#include "model/StopCheck.h"
#include "model/ValueChecks.h"

namespace model::detail {
namespace {

constexpr double kMeshSamePointSquared = 1e-18;
constexpr double kMeshPlanarDistance = 1e-9;

ModelError MeshGeometryError(const char* message) {
  return ModelError(ModelError::kGeometry, message);
}

bool MeshPointsCoincide(const cgmath::Point3<double>& a, const cgmath::Point3<double>& b) {
  return cgmath::LengthSquared(a - b) <= kMeshSamePointSquared;
}

// The corners with consecutive repeats of one position dropped, the closing repeats too: the polygon's own indices
// when none is dropped, else `kept`.
std::expected<std::span<const uint32_t>, ModelError> CleanMeshCorners(std::span<const cgmath::Point3<double>> points,
                                                                      std::span<const uint32_t> indices,
                                                                      std::vector<uint32_t>& kept) {
  bool repeats = false;
  for (size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= points.size()) {
      return std::unexpected(MeshGeometryError("a mesh polygon refers to a missing point"));
    }
    if (i > 0 && MeshPointsCoincide(points[indices[i - 1]], points[indices[i]])) repeats = true;
  }
  if (!repeats && !(indices.size() >= 2 && MeshPointsCoincide(points[indices.back()], points[indices.front()]))) {
    return indices;
  }
  kept.reserve(indices.size());
  for (const uint32_t index : indices) {
    if (!kept.empty() && MeshPointsCoincide(points[kept.back()], points[index])) continue;
    kept.push_back(index);
  }
  while (kept.size() >= 2 && MeshPointsCoincide(points[kept.back()], points[kept.front()])) kept.pop_back();
  return kept;
}

// The corners' positions, into `result`.
void MeshCornerPoints(std::span<const cgmath::Point3<double>> points, std::span<const uint32_t> corners,
                      std::vector<cgmath::Point3<double>>& result) {
  result.clear();
  for (const uint32_t corner : corners) result.push_back(points[corner]);
}

// A corner index used twice would give a face whose loop passes one vertex twice.
bool RevisitsMeshCorner(std::span<const uint32_t> cleaned) {
  std::vector<uint32_t> corners(cleaned.begin(), cleaned.end());
  std::sort(corners.begin(), corners.end());
  return std::adjacent_find(corners.begin(), corners.end()) != corners.end();
}

bool MaterialBelongsTo(const ModelState& state, const std::weak_ptr<ModelState>& owner, const Material& material) {
  const EntityRecord* record = state.entities.FindLive(material.GetId());
  return SameOwner(material.GetState(), owner) && record != nullptr && record->type == EntityType::kMaterial;
}

// Appends the fan of a convex polygon that is not planar, refusing a triangle that faces against `normal`. The
// fan's triangles share one block holding the polygon's corners and then theirs.
std::expected<void, ModelError> PlanMeshFan(std::span<const cgmath::Point3<double>> points,
                                            std::span<const uint32_t> corners, uint32_t polygon,
                                            const cgmath::Vector3<double>& normal, std::vector<MeshFacePlan>& plans,
                                            std::vector<cgmath::Point3<double>>& scratch) {
  const size_t n = corners.size();
  auto block = std::make_shared<std::vector<uint32_t>>(corners.begin(), corners.end());
  block->reserve(n + 3 * (n - 2));
  for (size_t j = 1; j + 1 < n; ++j) block->insert(block->end(), {corners[0], corners[j], corners[j + 1]});
  const std::span<const uint32_t> source(block->data(), n);
  const std::shared_ptr<const std::vector<uint32_t>> held = std::move(block);
  for (size_t j = 1; j + 1 < n; ++j) {
    const std::span<const uint32_t> triangle(held->data() + n + 3 * (j - 1), 3);
    MeshCornerPoints(points, triangle, scratch);
    const auto t = geometry::PolygonNormal(scratch);
    if (!t || !(cgmath::Dot(*t, normal) > 0.0)) {
      return std::unexpected(MeshGeometryError("a mesh polygon that isn't planar must be convex"));
    }
    plans.push_back(MeshFacePlan{triangle, polygon, *t, source, held});
  }
  return {};
}

}  // namespace

std::expected<void, ModelError> CheckMeshInput(std::span<const cgmath::Point3<double>> points,
                                               std::span<const MeshPolygon> polygons, const MeshSoftening& softening) {
  if (!std::ranges::all_of(points, [](const cgmath::Point3<double>& p) { return cgmath::IsFinite(p); })) {
    return std::unexpected(ModelError(ModelError::kGeometry, "mesh points must be finite"));
  }
  if (!std::ranges::all_of(points, [](const cgmath::Point3<double>& p) { return IsInCoordinateRange(p); })) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("mesh points")));
  }
  if (!softening.polygon_flags.empty() && softening.polygon_flags.size() != polygons.size()) {
    return std::unexpected(ModelError(ModelError::kGeometry, "a mesh needs one softening flag per polygon"));
  }
  return {};
}

namespace {

// Appends the faces of polygon `p`, or says why it is refused. `scratch` is room to reuse.
std::expected<void, ModelError> PlanPolygon(const ModelState& state, const std::weak_ptr<ModelState>& owner,
                                            std::span<const cgmath::Point3<double>> points, const MeshPolygon& polygon,
                                            uint32_t p, std::vector<MeshFacePlan>& plans,
                                            std::vector<cgmath::Point3<double>>& scratch) {
  if (polygon.material && !MaterialBelongsTo(state, owner, *polygon.material)) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "mesh materials must belong to this model"));
  }
  std::vector<uint32_t> kept;
  auto corners = CleanMeshCorners(points, polygon.indices, kept);
  if (!corners) return std::unexpected(std::move(corners.error()));
  MeshCornerPoints(points, *corners, scratch);
  const std::vector<cgmath::Point3<double>>& corner_points = scratch;
  const auto normal = corners->size() >= 3 ? geometry::PolygonNormal(corner_points) : std::nullopt;
  if (!normal) return std::unexpected(MeshGeometryError("a mesh polygon needs three points that span an area"));
  if (corners->size() > 3 && RevisitsMeshCorner(*corners)) {
    return std::unexpected(MeshGeometryError("a mesh polygon must not cross itself or pass a corner twice"));
  }
  const bool planar = std::ranges::all_of(corner_points, [&](const cgmath::Point3<double>& point) {
    return std::abs(cgmath::Dot(point - corner_points.front(), *normal)) <= kMeshPlanarDistance;
  });
  if (!planar) return PlanMeshFan(points, *corners, p, *normal, plans, scratch);
  // A triangle with a normal is always simple; larger polygons could cross themselves or touch their own corners.
  if (corners->size() > 3) {
    const PolygonSet loops{corner_points};
    if (!extrusion::HasSimpleBoundaries(loops, MakePolygonFrame(loops))) {
      return std::unexpected(MeshGeometryError("a mesh polygon must not cross itself or pass a corner twice"));
    }
  }
  if (kept.empty()) {
    plans.push_back(MeshFacePlan{*corners, p, *normal, {}, nullptr});
  } else {
    auto held = std::make_shared<const std::vector<uint32_t>>(std::move(kept));
    plans.push_back(MeshFacePlan{*held, p, *normal, {}, held});
  }
  return {};
}

// Polygons are planned side by side in pieces of this many, each piece's plans kept in order.
constexpr size_t kPlanPiece = 1024;
// Blocks of this many polygons are planned at a time; only the calling thread can ask whether to stop.
constexpr size_t kPlanBlock = 64 * kPlanPiece;

}  // namespace

std::expected<std::vector<MeshFacePlan>, ModelError> PlanMeshFaces(const ModelState& state,
                                                                   const std::weak_ptr<ModelState>& owner,
                                                                   std::span<const cgmath::Point3<double>> points,
                                                                   std::span<const MeshPolygon> polygons) {
  std::vector<MeshFacePlan> plans;
  // Most polygons make one face; the fresh pages of a million faces' plans are taken from several threads.
  parallel::ReserveMapped(plans, polygons.size());
  std::vector<std::vector<MeshFacePlan>> pieces;
  for (size_t block = 0; block < polygons.size(); block += kPlanBlock) {
    // Planning writes nothing, so a mesh stopped here leaves the model as it was. The calling thread asks once per
    // polygon of the block before it is planned, so the check keeps the cadence of a loop over the polygons.
    const size_t block_end = std::min(polygons.size(), block + kPlanBlock);
    for (size_t p = block; p < block_end; ++p) {
      if (StopRequested()) return std::unexpected(StoppedError());
    }
    pieces.assign((block_end - block + kPlanPiece - 1) / kPlanPiece, {});
    // The first polygon refused decides the error, so a piece stops at its first refusal.
    std::optional<ModelError> refusal = FirstFailure<ModelError>(
        pieces.size(),
        [&](size_t piece) -> std::optional<ModelError> {
          const size_t begin = block + piece * kPlanPiece;
          const size_t end = std::min(block_end, begin + kPlanPiece);
          pieces[piece].reserve(end - begin);
          std::vector<cgmath::Point3<double>> scratch;
          for (size_t p = begin; p < end; ++p) {
            auto planned =
                PlanPolygon(state, owner, points, polygons[p], static_cast<uint32_t>(p), pieces[piece], scratch);
            if (!planned) return std::move(planned.error());
          }
          return std::nullopt;
        },
        1);
    if (refusal) return std::unexpected(std::move(*refusal));
    parallel::MoveJoined(pieces, std::identity{}, plans);
    // A piece that met the stop left polygons unplanned.
    if (StopRequested()) return std::unexpected(StoppedError());
  }
  return plans;
}

}  // namespace model::detail
