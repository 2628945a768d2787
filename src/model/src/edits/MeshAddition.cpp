// Adding an indexed polygon mesh to a drawing context in one pass, without merging it with what is there.
#include <cmath>
#include <set>
#include <unordered_map>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "edits/detail/MeshFacePlans.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/ValueChecks.h"

namespace model {
namespace {

constexpr uint32_t kNoMeshSlot = UINT32_MAX;
// Edges hang on a short chain at their smaller point index; a point with more edges than this spills into a map.
constexpr uint32_t kMeshChainLength = 32;

struct MeshEdgeEntry {
  uint32_t lo = 0;
  uint32_t hi = 0;
  EntityId edge;
  uint32_t next = kNoMeshSlot;
  uint32_t faces[2] = {kNoMeshSlot, kNoMeshSlot};
  uint32_t uses = 0;
  bool diagonal = true;
};

struct MeshPointSlot {
  std::optional<EntityId> vertex;
  uint32_t chain = kNoMeshSlot;
  uint32_t chain_length = 0;
};

uint64_t MeshEdgeKey(uint32_t lo, uint32_t hi) {
  return (static_cast<uint64_t>(lo) << 32) | hi;
}

// Creates the records of the planned faces and finds the edges they share by point index.
class MeshRecordBuilder {
 public:
  MeshRecordBuilder(detail::MutationWriter& writer, uint64_t context, std::span<const cgmath::Point3<double>> points,
                    std::span<const MeshPolygon> polygons, std::span<const detail::MeshFacePlan> plans)
      : writer_(writer), context_(context), points_(points), polygons_(polygons), plans_(plans), slots_(points.size()) {
    entries_.reserve(plans.size() * 2);
  }

  std::vector<EntityId> BuildFaces() {
    std::vector<EntityId> faces;
    faces.reserve(plans_.size());
    for (uint32_t f = 0; f < plans_.size(); ++f) faces.push_back(BuildFace(f));
    return faces;
  }

  void Soften(const MeshSoftening& softening) {
    std::set<std::pair<uint32_t, uint32_t>> listed;
    for (const auto& [a, b] : softening.soft_edges) listed.emplace(std::min(a, b), std::max(a, b));
    const bool angle_on = softening.smooth_angle > 0.0;
    const double cos_limit = std::cos(softening.smooth_angle);
    for (const MeshEdgeEntry& entry : entries_) {
      if (entry.uses != 2) continue;
      const detail::MeshFacePlan& first = plans_[entry.faces[0]];
      const detail::MeshFacePlan& second = plans_[entry.faces[1]];
      const bool flagged = softening.polygon_flags.empty() || (softening.polygon_flags[first.polygon] != 0 &&
                                                               softening.polygon_flags[second.polygon] != 0);
      const bool by_angle = angle_on && flagged && cgmath::Dot(first.normal, second.normal) > cos_limit;
      if (entry.diagonal || by_angle || listed.contains({entry.lo, entry.hi})) {
        auto& record = writer_.Edit(entry.edge).payload.Get<detail::EdgeRecord>();
        record.soft = true;
        record.smooth = true;
      }
    }
  }

 private:
  EntityId BuildFace(uint32_t f) {
    const detail::MeshFacePlan& plan = plans_[f];
    detail::LoopEdges loop;
    loop.edges.reserve(plan.corners.size());
    loop.reversed.reserve(plan.corners.size());
    for (size_t i = 0; i < plan.corners.size(); ++i) {
      const uint32_t a = plan.corners[i];
      const uint32_t b = plan.corners[(i + 1) % plan.corners.size()];
      MeshEdgeEntry& entry = entries_[FindOrCreateEdge(std::min(a, b), std::max(a, b))];
      if (entry.uses < 2) entry.faces[entry.uses] = f;
      ++entry.uses;
      if (!IsFanDiagonal(plan, entry)) entry.diagonal = false;
      loop.edges.push_back(entry.edge);
      loop.reversed.push_back(b < a);
    }
    const MeshPolygon& polygon = polygons_[plan.polygon];
    const std::optional<EntityId> material =
        polygon.material ? std::optional<EntityId>(polygon.material->GetId()) : std::nullopt;
    return writer_.CreateFace(context_, std::span(&loop, 1), {.material = material}, false);
  }

  // An inner diagonal of a fan runs from the fan's first corner to a corner that is not its neighbour on the
  // source polygon.
  static bool IsFanDiagonal(const detail::MeshFacePlan& plan, const MeshEdgeEntry& entry) {
    if (plan.fan_source == nullptr) return false;
    const uint32_t c0 = plan.corners[0];
    if (entry.lo != c0 && entry.hi != c0) return false;
    const uint32_t other = entry.lo == c0 ? entry.hi : entry.lo;
    return other != (*plan.fan_source)[1] && other != plan.fan_source->back();
  }

  uint32_t FindOrCreateEdge(uint32_t lo, uint32_t hi) {
    MeshPointSlot& slot = slots_[lo];
    for (uint32_t e = slot.chain; e != kNoMeshSlot; e = entries_[e].next) {
      if (entries_[e].hi == hi) return e;
    }
    if (slot.chain_length == kMeshChainLength) {
      if (const auto found = overflow_.find(MeshEdgeKey(lo, hi)); found != overflow_.end()) return found->second;
    }
    const EntityId start = VertexOf(lo);
    const EntityId end = VertexOf(hi);
    detail::EdgeRecord record;
    record.start = start;
    record.end = end;
    const EntityId edge = writer_.Create(EntityType::kEdge, std::move(record));
    writer_.AddToContext(context_, edge);
    const auto index = static_cast<uint32_t>(entries_.size());
    entries_.push_back(MeshEdgeEntry{.lo = lo, .hi = hi, .edge = edge});
    if (slot.chain_length < kMeshChainLength) {
      entries_.back().next = slot.chain;
      slot.chain = index;
      ++slot.chain_length;
    } else {
      overflow_.emplace(MeshEdgeKey(lo, hi), index);
    }
    return index;
  }

  EntityId VertexOf(uint32_t point) {
    MeshPointSlot& slot = slots_[point];
    if (!slot.vertex) {
      slot.vertex = writer_.Create(EntityType::kVertex, detail::VertexRecord{points_[point]});
      writer_.AddToContext(context_, *slot.vertex);
    }
    return *slot.vertex;
  }

  detail::MutationWriter& writer_;
  uint64_t context_;
  std::span<const cgmath::Point3<double>> points_;
  std::span<const MeshPolygon> polygons_;
  std::span<const detail::MeshFacePlan> plans_;
  std::vector<MeshPointSlot> slots_;
  std::vector<MeshEdgeEntry> entries_;
  std::unordered_map<uint64_t, uint32_t> overflow_;
};

}  // namespace

std::expected<std::vector<Face>, ModelError> Entities::AddMesh(const ModelOperation& operation,
                                                               std::span<const cgmath::Point3<double>> points,
                                                               std::span<const MeshPolygon> polygons,
                                                               const MeshSoftening& softening) const {
  auto locked = detail::LockActiveState(GetState(), operation,
                                        "adding a mesh requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  if (!IsValid())
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "a mesh needs a valid drawing context"));
  if (!std::ranges::all_of(points, [](const cgmath::Point3<double>& p) { return cgmath::IsFinite(p); })) {
    return std::unexpected(ModelError(ModelError::kGeometry, "mesh points must be finite"));
  }
  if (!std::ranges::all_of(points, [](const cgmath::Point3<double>& p) { return IsInCoordinateRange(p); })) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("mesh points")));
  }
  if (!softening.polygon_flags.empty() && softening.polygon_flags.size() != polygons.size()) {
    return std::unexpected(ModelError(ModelError::kGeometry, "a mesh needs one softening flag per polygon"));
  }
  detail::ModelState& state = **locked;
  auto plans = detail::PlanMeshFaces(state, GetState(), points, polygons);
  if (!plans) return std::unexpected(std::move(plans.error()));

  detail::MutationWriter writer(state);
  MeshRecordBuilder builder(writer, GetContext(), points, polygons, *plans);
  const std::vector<EntityId> face_ids = builder.BuildFaces();
  builder.Soften(softening);
  writer.Finish();
  state.NoteContextChange(operation.GetToken(), GetContext(), ChangeCategory::kGeometry | ChangeCategory::kTopology);

  std::vector<Face> faces;
  faces.reserve(face_ids.size());
  for (const EntityId id : face_ids) faces.emplace_back(GetState(), id);
  return faces;
}

}  // namespace model
