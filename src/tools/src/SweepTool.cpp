// The sweep tool's events, its preview planning, picking and commit.
#include "tools/SweepTool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "detail/DrawingSupport.h"
#include "detail/ElementHandles.h"
#include "detail/FrontPicks.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/Model.h"
#include "tools/Selection.h"
#include "tools/ToolCommit.h"

namespace tools {
namespace {

// Drives the sweep tool from pointer and key events to the committed model change. Before tracing,
// a pointer move derives profile and path from the selection; while tracing, it extends or cuts
// the path along edges. Both ways fill path_points_, from which a preview or an error message is
// planned, and Commit runs the real sweep on the same points. The stamp ties this state to the
// context it was made in, and the handlers drop the state once the two no longer match.
constexpr float kSweepPickAperture = 6;
// A path end closer than this to the profile's plane touches it.
constexpr double kTouchesProfilePlane = 1e-7;

}  // namespace

void SweepTool::Reset(ToolContext&) {
  profile_.reset();
  preview_.reset();
  path_points_.clear();
  path_edges_.clear();
  path_vertices_.clear();
  stamp_.Clear();
  message_.clear();
  tracing_ = false;
  clicks_.Reset();
}

void SweepTool::Resume(ToolContext& context) {
  if (!stamp_.Matches(context) || (profile_ && !profile_->IsValid())) Reset(context);
}

// On false the tool has already been reset, so a caller must return without touching the profile
// or the path.
bool SweepTool::KeepsTracing(ToolContext& context) {
  if (stamp_.Matches(context) && profile_ && profile_->IsValid()) return true;
  Reset(context);
  return false;
}

// Leaves either a preview or a message, and neither while the path has fewer than two points.
void SweepTool::RefreshPreview() {
  preview_.reset();
  message_.clear();
  if (!profile_ || path_points_.size() < 2) return;
  auto planned = profile_->PrepareSweep(path_points_);
  if (planned) {
    preview_ = std::move(*planned);
  } else {
    message_ = std::move(planned.error().message);
  }
}

ToolResult SweepTool::Commit(ToolContext& context) {
  // Any message blocks the commit except the closed-path notice, which is set while the preview is
  // still good. A blocked click is consumed so that the tool stays active.
  if (!preview_ || !profile_ || (!message_.empty() && message_ != kClosedPathNotice)) return Consumed();
  auto operation = detail::ModelOf(context).BeginOperation("Sweep");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  // Failures return before Reset, so profile and path survive.
  if (auto swept = profile_->Sweep(*operation, path_points_); !swept) {
    return std::unexpected(ToolErrorFromModelError(swept.error()));
  }
  auto committed = CommitToolOperation(*operation, false, 0);
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  Reset(context);
  return ToolEffect(true, std::move(*committed));
}

// The error means that picking itself failed; an empty optional means that nothing suitable is
// under the pointer.
std::expected<std::optional<model::DrawingElement>, ToolError> SweepTool::PickUnderPointer(
    ToolContext& context, cgmath::Point2<float> position, bool faces_only) const {
  // Only the active context counts, and whatever lies in front hides what lies behind it.
  const auto picked = detail::FrontPicksInActiveContext(context, position, kSweepPickAperture);
  if (!picked) return std::unexpected(picked.error());
  for (const model::DrawingElement& element : *picked) {
    const model::EntityType type = element.GetType();
    // When looking for a face, edges in front of it are passed over. When looking for an edge, a
    // face met first hides the edges behind it and ends the search.
    if (faces_only) {
      if (type == model::EntityType::kFace) return element;
      continue;
    }
    if (type == model::EntityType::kEdge) return element;
    if (type == model::EntityType::kFace) return std::nullopt;
  }
  return std::nullopt;
}

// Rates a point as the start of a path: distance to the profile's plane first, then distance to
// the mean of its outer corners. Two ends at 0 and 5e-8 from the plane both count as touching, so
// the one nearer the center wins. Needs profile_ to be set.
SweepTool::StartKey SweepTool::StartKeyOf(const cgmath::Point3<double>& point) const {
  const Ring outer = profile_->LoopPolygons(cgmath::Affine3<double>()).front();
  cgmath::Vector3<double> sum{};
  for (const cgmath::Point3<double>& p : outer) sum = sum + cgmath::AsVector(p);
  const cgmath::Point3<double> centre = cgmath::AsPoint(sum / static_cast<double>(outer.size()));
  double plane_distance = 0;
  // An outline without a usable normal leaves the plane distance at 0, so the distance to the
  // center decides alone.
  if (const auto normal = geometry::PolygonNormal(outer)) {
    plane_distance = std::abs(cgmath::Dot(point - outer.front(), *normal));
  }
  if (plane_distance < kTouchesProfilePlane) plane_distance = 0;
  return {plane_distance, cgmath::Distance(point, centre)};
}

ToolResult SweepTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (tracing_ && !KeepsTracing(context)) return Unconsumed();
  clicks_.IsDrag(position);
  auto followed = tracing_ ? TraceToPointer(context, position) : UpdateFromPointer(context, position);
  if (!followed) return std::unexpected(followed.error());
  return Consumed();
}

// The first press either commits at once, if the selection already gave a preview, or begins
// tracing. A press while tracing finishes the sweep.
ToolResult SweepTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (tracing_) {
    if (!KeepsTracing(context)) return Unconsumed();
    // Traces once more so that the committed path ends where the click is, not where the last move
    // was.
    if (auto traced = TraceToPointer(context, position); !traced) return std::unexpected(traced.error());
    return Commit(context);
  }
  if (auto updated = UpdateFromPointer(context, position); !updated) return std::unexpected(updated.error());
  if (profile_ && preview_) return Commit(context);
  // Tracing starts only with an empty selection. With a selection that gave no preview, the tool
  // stays put and its message remains.
  if (profile_ && context.document->selection.GetElements().empty()) {
    tracing_ = true;
    clicks_.Press(position, MonotonicNanoseconds());
    message_.clear();
  }
  return Consumed();
}

ToolResult SweepTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!tracing_) return Unconsumed();
  // Accepts just the release that belongs to the press which began tracing. The code below
  // dereferences `release` and relies on this check.
  if (!KeepsTracing(context) || !clicks_.IsPressed()) return Unconsumed();
  const std::optional<ClickRelease> release = clicks_.Release(position, MonotonicNanoseconds());
  // Pressing on the profile, dragging along the edges and releasing sweeps in one gesture.
  if (!release->dragged && !release->moved_beyond_slop) return Consumed();
  if (auto traced = TraceToPointer(context, position); !traced) return std::unexpected(traced.error());
  return Commit(context);
}

ToolResult SweepTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers) {
  if (!tracing_ || !KeepsTracing(context)) return Unconsumed();
  if (key == Key::kEnter) {
    // A held Enter key must not commit again and again.
    if (repeat) return Unconsumed();
    return Commit(context);
  }
  if (key != Key::kBackspace) return Unconsumed();
  if (!path_edges_.empty()) {
    // The three lists move in step: n edges go with n + 1 vertices and n + 1 points, so one entry
    // leaves each.
    path_edges_.pop_back();
    path_vertices_.pop_back();
    path_points_.pop_back();
  }
  // Removing the last edge leaves its start vertex behind. Clearing it lets the next touched edge
  // choose its direction anew.
  if (path_edges_.empty()) {
    path_vertices_.clear();
    path_points_.clear();
  }
  RefreshPreview();
  return Consumed();
}

}  // namespace tools
