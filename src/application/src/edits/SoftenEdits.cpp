// Softening and smoothing the selected edges by the angle between their faces, or outright.
#include "application/edits/SoftenEdits.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "application/edits/EdgeEdits.h"
#include "detail/ModelEdits.h"
#include "model/EdgeUse.h"
#include "model/Face.h"
#include "model/IdHash.h"
#include "model/Loop.h"
#include "model/StopCheck.h"

namespace application {

namespace {

// Sets the soft and smooth flags of the selected edges, either from the angle at which their two
// faces meet or to values given outright. Both commands gather edges with CollectSelectedEdges, so
// a selected part of a curve affects the whole curve, and both run inside EditEdges, which begins
// the operation, runs the edit and hands the result to CommitChanges. SetFlag writes only real
// differences; that is how CommitChanges can tell an edit without effect and abort it.
constexpr std::string_view kSoftenPrefix = "Could not soften edges: ";
constexpr std::string_view kChangePrefix = "Could not change the edges: ";
// Folds this close count as equal, both to coplanar and to the threshold.
constexpr double kAngleTolerance = 0.001;

// One face meeting an edge, through one use of it.
struct FaceRecord {
  model::EntityId face;
  cgmath::Vector3<double> normal;
  bool reversed = false;
};

// Gives 0 degrees for faces that continue each other flat and 180 for faces folded back onto each
// other. Normals (0,0,1) and (1,0,0) have a dot product of 0, which gives 90.
std::optional<double> FoldAngle(const std::vector<FaceRecord>& records) {
  // An angle needs exactly two uses by two different faces. A border edge has one record, an edge
  // shared by three faces has three, and a face that meets the edge twice gives two records with
  // the same id.
  if (records.size() != 2 || records[0].face == records[1].face) return std::nullopt;
  const double lengths = cgmath::Length(records[0].normal) * cgmath::Length(records[1].normal);
  // Written as a negation so that a length that is not a number is turned away along with zero.
  if (!(lengths > 0.0)) return std::nullopt;
  // The sign depends on how the faces are oriented. Two flat faces with normals (0,0,1) and
  // (0,0,-1) that use the edge in the same direction give -1, which is turned to 1 and so to 0
  // degrees.
  double dot = cgmath::Dot(records[0].normal, records[1].normal);
  // Faces that cross the edge in the same direction are oriented against each other.
  if (records[0].reversed == records[1].reversed) dot = -dot;
  // Rounding can push the quotient slightly past 1, where the arc cosine is not a number; the
  // clamp keeps it in range.
  return std::acos(std::clamp(dot / lengths, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

enum class EdgeFlag { kSoft, kSmooth };

// Sets a wanted flag the edge does not have yet; no wanted value leaves it.
std::expected<void, model::ModelError> SetFlag(const model::ModelOperation& operation, const model::Edge& edge,
                                               EdgeFlag flag, std::optional<bool> wanted) {
  if (!wanted) return {};
  const bool soft = flag == EdgeFlag::kSoft;
  // Leaving out a write that changes nothing keeps the operation free of changes when every edge
  // is already as wanted.
  if (*wanted == (soft ? edge.IsSoft() : edge.IsSmooth())) return {};
  return soft ? edge.SetSoft(operation, *wanted) : edge.SetSmooth(operation, *wanted);
}

// Commits what the edits changed, amending the entry of `amend_revision` when it is the model's revision; drops
// an operation that changed nothing.
std::expected<void, model::ModelError> CommitChanges(model::ModelOperation& operation, const model::Model& model,
                                                     std::optional<uint64_t> amend_revision) {
  if (!operation.HasChanges()) {
    operation.Abort();
    return {};
  }
  return detail::CommitAmendingLatest(operation, model, amend_revision);
}

// Begins `name`, runs `edit` on the collected edges and commits what changed; errors carry `prefix`.
template <typename Edit>
std::expected<void, document::DocumentError> EditEdges(model::Model& model, std::string name, std::string_view prefix,
                                                       std::optional<uint64_t> amend_revision, Edit&& edit) {
  auto operation = model.BeginOperation(std::move(name));
  if (!operation) return std::unexpected(detail::PrefixedModelError(prefix, operation.error()));
  // The edit gets the operation as const: it may change the model through it, while ending the
  // operation is left to CommitChanges. An error returns before that, so nothing is committed.
  if (auto edited = edit(std::as_const(*operation)); !edited) {
    return std::unexpected(detail::PrefixedModelError(prefix, edited.error()));
  }
  if (auto committed = CommitChanges(*operation, model, amend_revision); !committed) {
    return std::unexpected(detail::PrefixedModelError(prefix, committed.error()));
  }
  return {};
}

// The soft flag decides the name whenever it is given, even if the smooth flag is given too. With
// neither given the name is "Unsmooth Edges", but no flag is then written and the operation is
// aborted.
std::string SetSoftOperationName(const SetEdgesSoftAction& action) {
  if (action.soft) return *action.soft ? "Soften Edges" : "Unsoften Edges";
  return action.smooth.value_or(false) ? "Smooth Edges" : "Unsmooth Edges";
}

}  // namespace

// Goes through the faces once and collects, for each wanted edge, the faces that use it. The
// result has one entry per given edge in the same order, empty where no angle exists.
std::vector<std::optional<double>> MeasureEdgeFaceAngles(const model::Entities& entities,
                                                         std::span<const model::Edge> edges) {
  std::unordered_map<model::EntityId, std::vector<FaceRecord>> records;
  // Gives every edge an entry, even one without faces. The lookup below can then skip edges that
  // weren't asked for, and the final `at` always finds its key.
  for (const model::Edge& edge : edges) records[edge.GetId()];
  for (const model::Face& face : entities.GetFaces()) {
    std::optional<cgmath::Vector3<double>> normal;
    for (const model::Loop& loop : face.GetLoops()) {
      for (const model::EdgeUse& use : loop.GetEdgeUses()) {
        const auto found = records.find(use.GetEdge().GetId());
        if (found == records.end()) continue;
        // Worked out at most once per face, and only for a face that touches a wanted edge. A face
        // without a normal gets a zero vector, which FoldAngle answers with no angle.
        if (!normal) normal = face.GetNormal().value_or(cgmath::Vector3<double>{});
        found->second.push_back({face.GetId(), *normal, use.IsReversed()});
      }
    }
  }
  std::vector<std::optional<double>> angles;
  angles.reserve(edges.size());
  for (const model::Edge& edge : edges) angles.push_back(FoldAngle(records.at(edge.GetId())));
  return angles;
}

// Both ends of the range are allowed; infinities and values that are not a number are refused.
std::expected<void, document::DocumentError> CheckSoftenAngle(double angle) {
  if (std::isfinite(angle) && angle >= 0.0 && angle <= 180.0) return {};
  return std::unexpected(detail::Failed(std::string(kSoftenPrefix) + "the angle must be from 0 to 180 degrees."));
}

std::expected<void, document::DocumentError> SoftenSelectedEdges(model::Model& model, const model::Entities& entities,
                                                                 std::span<const model::DrawingElement> elements,
                                                                 const SoftenEdgesAction& action,
                                                                 std::optional<uint64_t> amend_revision) {
  if (auto angle = CheckSoftenAngle(action.angle); !angle) return angle;
  return EditEdges(
      model, "Soften Edges", kSoftenPrefix, amend_revision,
      [&](const model::ModelOperation& operation) -> std::expected<void, model::ModelError> {
        const std::vector<model::Edge> edges = CollectSelectedEdges(elements);
        // All angles are measured before the first flag is written, and they share their index
        // with the edges.
        const std::vector<std::optional<double>> angles = MeasureEdgeFaceAngles(entities, edges);
        for (size_t index = 0; index < edges.size(); ++index) {
          // A stop is reported as an error, so flags already set in this run are not committed.
          if (model::StopRequested()) return std::unexpected(model::StoppedError());
          // An edge without a fold angle, such as a border edge, keeps its flags; it is not made
          // hard.
          if (!angles[index]) continue;
          const double fold = *angles[index];
          // With an angle of 20, a fold of 20.0005 is softened and one of 25 is unsoftened. A fold
          // of 0.0005 counts as coplanar, so soften_coplanar alone decides it, whatever the angle.
          const bool soft = fold <= kAngleTolerance ? action.soften_coplanar : fold <= action.angle + kAngleTolerance;
          if (auto set = SetFlag(operation, edges[index], EdgeFlag::kSoft, soft); !set) return set;
          // Smooth is only set together with soft, so an edge that falls outside the angle loses
          // both flags.
          if (auto set = SetFlag(operation, edges[index], EdgeFlag::kSmooth, soft && action.smooth_normals); !set) {
            return set;
          }
        }
        return {};
      });
}

std::expected<void, document::DocumentError> SetSelectedEdgesSoft(model::Model& model,
                                                                  std::span<const model::DrawingElement> elements,
                                                                  const SetEdgesSoftAction& action) {
  // Without a revision to amend, this edit is not merged into an earlier entry.
  return EditEdges(model, SetSoftOperationName(action), kChangePrefix, std::nullopt,
                   [&](const model::ModelOperation& operation) -> std::expected<void, model::ModelError> {
                     for (const model::Edge& edge : CollectSelectedEdges(elements)) {
                       if (model::StopRequested()) return std::unexpected(model::StoppedError());
                       // The two flags are independent here: one that the action leaves out stays
                       // as it is on each edge.
                       if (auto set = SetFlag(operation, edge, EdgeFlag::kSoft, action.soft); !set) return set;
                       if (auto set = SetFlag(operation, edge, EdgeFlag::kSmooth, action.smooth); !set) return set;
                     }
                     return {};
                   });
}

}  // namespace application
