// The fillet, chamfer and bevel tools' gesture: picking edges, measuring the value, previewing and applying the plan.
#include "tools/BevelTool.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "detail/DrawingSupport.h"
#include "detail/ElementHandles.h"
#include "detail/FrontPicks.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/Loop.h"
#include "model/Model.h"
#include "model/ModelOperation.h"
#include "model/Vertex.h"
#include "tools/Selection.h"
#include "tools/ToolCommit.h"

namespace tools {
namespace {

// Carries a bevel from the first press to the committed edit, moving between choosing edges,
// setting a value and applied. The opening press collects the edges and fixes a measuring line in
// world space; later moves turn the pointer's distance from that line into the value and replan.
// Replan fills plan_ and planned_options_ or leaves a message, and Commit applies a plan only when
// Replan left no error. Once applied, edges_ and the stamp are kept, so that a newly typed value
// can replace the bevel just made.
constexpr float kBevelPickAperture = 6;
// A ray this close to parallel to the measuring edge measures nothing.
constexpr double kAlongEdge = 1e-9;

// The shortest distance between the ray and the infinite line through `start` and `end`; none when they run
// parallel.
std::optional<double> RayToLineDistance(const cgmath::Ray<double>& ray, const cgmath::Point3<double>& start,
                                        const cgmath::Point3<double>& end) {
  // The cross product is perpendicular to both lines, so any vector joining them, projected onto
  // it, gives the gap. A ray from (0,0,5) along (0,0,-1) and an X-direction line through (0,3,0)
  // give the normal (0,-1,0) and the distance 3.
  const cgmath::Vector3<double> along = end - start;
  const cgmath::Vector3<double> normal = cgmath::Cross(ray.direction, along);
  const double length = cgmath::Length(normal);
  // Dividing out both lengths makes this a test of the sine of the angle, whatever the edge's
  // size. An edge of zero length also ends here, before the division.
  if (length <= kAlongEdge * cgmath::Length(ray.direction) * cgmath::Length(along)) return std::nullopt;
  return std::abs(cgmath::Dot(ray.origin - start, normal) / length);
}

template <typename Handle>
void AppendOnce(std::vector<Handle>& list, const Handle& handle) {
  // The first occurrence keeps its place. An edge shared by two selected faces arrives twice and
  // must be planned once.
  if (std::ranges::find(list, handle) == list.end()) list.push_back(handle);
}

std::string_view OperationName(model::BevelProfile profile) {
  switch (profile) {
    case model::BevelProfile::kFillet:
      return "Fillet";
    case model::BevelProfile::kChamfer:
      return "Chamfer";
    case model::BevelProfile::kBevel:
      break;
  }
  return "Bevel";
}

}  // namespace

// The clock's readings go to clicks_ with each press and release, which lets double clicks be
// timed by whatever clock the caller supplies.
BevelTool::BevelTool(model::BevelProfile profile, std::function<int64_t()> clock) : clock_(std::move(clock)) {
  options_.profile = profile;
}

// options_ is left alone, so the angle, segment count and last distance carry over to the next
// gesture. The cleared value_set_ keeps that old distance from being planned or shown before the
// pointer measures a new one.
void BevelTool::Reset(ToolContext& context) {
  hover_edges_.clear();
  edges_.clear();
  reference_faces_.clear();
  plan_.reset();
  stamp_.Clear();
  typed_.Clear();
  error_message_.clear();
  limit_message_.clear();
  limit_edges_.clear();
  limit_cache_.Clear();
  last_applied_.reset();
  phase_ = Phase::kChooseEdges;
  clicks_.Reset();
  value_set_ = false;
  pressed_while_setting_ = false;
  apply_on_release_ = false;
  context.view.SetTooltip({});
}

// Only the press under way is dropped. Edges, typed text and phase stay, so the value being set
// survives the interruption.
void BevelTool::Suspend(ToolContext&) {
  clicks_.Reset();
  pressed_while_setting_ = false;
  apply_on_release_ = false;
}

bool BevelTool::IsTyping() const {
  return !typed_.IsEmpty() && phase_ != Phase::kChooseEdges;
}

// Selected faces contribute the edges of all their loops, holes included. The order follows the
// selection, which matters because StartGesture falls back to the first edge for measuring.
std::vector<model::Edge> BevelTool::PreselectedEdges(const ToolContext& context) const {
  std::vector<model::Edge> edges;
  if (!context.document) return edges;
  for (const model::DrawingElement& element : context.document->selection.GetElements()) {
    if (!element.IsValid()) continue;
    if (element.GetType() == model::EntityType::kEdge) {
      AppendOnce(edges, detail::As<model::Edge>(element));
    } else if (element.GetType() == model::EntityType::kFace) {
      for (const model::Loop& loop : detail::As<model::Face>(element).GetLoops()) {
        for (const model::EdgeUse& use : loop.GetEdgeUses()) AppendOnce(edges, use.GetEdge());
      }
    }
  }
  return edges;
}

// A face or an element of another context in front hides the edges behind it.
std::expected<std::optional<model::Edge>, ToolError> BevelTool::PickEdge(ToolContext& context,
                                                                         cgmath::Point2<float> position) const {
  // There are three outcomes: an error when picking failed, an empty optional when a face comes
  // first or nothing was hit, and otherwise the edge. Elements of other types are passed over.
  const auto picked = detail::FrontPicksInActiveContext(context, position, kBevelPickAperture);
  if (!picked) return std::unexpected(picked.error());
  for (const model::DrawingElement& element : *picked) {
    if (element.GetType() == model::EntityType::kEdge) return detail::As<model::Edge>(element);
    if (element.GetType() == model::EntityType::kFace) return std::nullopt;
  }
  return std::nullopt;
}

// The result is either empty or holds one face for each edge, in the order of edges_. That is why
// a single edge without faces empties the whole list: skipping it would shift the later faces onto
// the wrong edges.
void BevelTool::ChooseReferenceFaces(ToolContext& context, cgmath::Point2<float> position) {
  reference_faces_.clear();
  if (options_.profile != model::BevelProfile::kBevel) return;
  const cgmath::Affine3<double> world = detail::ActivePath(context).GetTransformation();
  const auto ray = context.view.PickRay(position);
  for (const model::Edge& edge : edges_) {
    const std::vector<model::Face> faces = edge.GetFaces();
    if (faces.empty()) {
      reference_faces_.clear();
      return;
    }
    std::optional<model::Face> chosen;
    for (const model::Face& face : faces) {
      // A face the user selected wins over the one the view suggests.
      if (context.document->selection.Contains(face)) {
        chosen = face;
        break;
      }
    }
    if (!chosen) {
      // The face that looks most towards the viewer.
      double best = 0;
      for (const model::Face& face : faces) {
        const auto polygons = face.LoopPolygons(world);
        const auto normal = polygons.empty() ? std::nullopt : geometry::PolygonNormal(polygons.front());
        // The score is 1 for a face looking straight at the viewer and negative for one turned
        // away. Without a ray or a normal it is 0. The first face is taken whatever its score, so
        // a choice exists even then, and a later one must beat it strictly.
        const double score = normal && ray ? -cgmath::Dot(*normal, cgmath::Normalized(ray->direction)) : 0.0;
        if (!chosen || score > best) {
          chosen = face;
          best = score;
        }
      }
    }
    // The flip is defined only where exactly two faces meet. With one face, or three and more, the
    // choice above stands.
    if (other_face_ && faces.size() == 2) chosen = faces[0] == *chosen ? faces[1] : faces[0];
    reference_faces_.push_back(*chosen);
  }
}

// The measuring line was stored by StartGesture in world space, so this is meaningful only after a
// gesture has begun.
std::optional<double> BevelTool::MeasureValue(ToolContext& context, cgmath::Point2<float> position) const {
  const auto ray = context.view.PickRay(position);
  if (!ray) return std::nullopt;
  return RayToLineDistance(*ray, measure_start_, measure_end_);
}

void BevelTool::SetValueFromPointer(ToolContext& context, cgmath::Point2<float> position) {
  // Typed text takes precedence: the pointer may keep moving without disturbing the value.
  if (!typed_.IsEmpty()) return;
  // A missing or zero measurement leaves the previous value standing instead of clearing it.
  if (const std::optional<double> value = MeasureValue(context, position); value && *value > 0) {
    options_.distance = *value;
    value_set_ = true;
  }
}

ToolResult BevelTool::StartGesture(ToolContext& context, cgmath::Point2<float> position) {
  // The pick is needed even when a selection supplies the edges, because it also decides which of
  // them is measured from.
  const auto picked = PickEdge(context, position);
  if (!picked) return std::unexpected(picked.error());
  std::vector<model::Edge> preselected = PreselectedEdges(context);
  if (preselected.empty()) {
    // With nothing selected, a press away from any edge is left for others to handle. With a
    // selection, a press anywhere starts the gesture.
    if (!*picked) return Unconsumed();
    edges_ = {**picked};
  } else {
    edges_ = std::move(preselected);
  }

  const cgmath::Affine3<double> world = detail::ActivePath(context).GetTransformation();
  const auto world_line = [&world](const model::Edge& edge) {
    return std::pair{world(edge.GetStart().GetPosition()), world(edge.GetEnd().GetPosition())};
  };
  // The edge under the pointer is measured from if it belongs to the set, then the one nearest to
  // the pointer's ray, and the first edge if neither can be found. Edges parallel to the ray have
  // no distance and are skipped.
  model::Edge measuring = edges_.front();
  if (*picked && std::ranges::find(edges_, **picked) != edges_.end()) {
    measuring = **picked;
  } else if (const auto ray = context.view.PickRay(position)) {
    std::optional<double> nearest;
    for (const model::Edge& edge : edges_) {
      const auto [start, end] = world_line(edge);
      const std::optional<double> distance = RayToLineDistance(*ray, start, end);
      if (distance && (!nearest || *distance < *nearest)) {
        nearest = distance;
        measuring = edge;
      }
    }
  }
  std::tie(measure_start_, measure_end_) = world_line(measuring);

  stamp_.Capture(*context.document);
  typed_.units = detail::ModelOf(context).GetUnitSettings();
  typed_.Clear();
  error_message_.clear();
  hover_edges_.clear();
  plan_.reset();
  // The flip must be cleared and edges_ filled before the faces are chosen, since
  // ChooseReferenceFaces reads both.
  other_face_ = false;
  ChooseReferenceFaces(context, position);
  phase_ = Phase::kSetValue;
  // This press is recorded although its result is not needed: the next one may complete a double
  // click, and the Alt key later reads its position.
  clicks_.Press(position, clock_());
  value_set_ = false;
  pressed_while_setting_ = false;
  apply_on_release_ = false;
  return Consumed();
}

ToolResult BevelTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!KeepsContext(context)) return Unconsumed();
  if (phase_ != Phase::kSetValue) return StartGesture(context, position);
  const bool double_click = clicks_.Press(position, clock_());
  // A double click repeats the last applied distance. After a fillet of 5, the first click on
  // another edge opens the gesture and the second sets 5 again, to be committed on release. Typed
  // text is cleared because it would otherwise win in Replan.
  apply_on_release_ = last_applied_ && double_click;
  if (apply_on_release_) {
    typed_.Clear();
    options_.distance = *last_applied_;
    value_set_ = true;
  }
  pressed_while_setting_ = true;
  return Consumed();
}

ToolResult BevelTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!KeepsContext(context)) return Unconsumed();
  if (phase_ == Phase::kSetValue) {
    clicks_.IsDrag(position);
    SetValueFromPointer(context, position);
    Replan(context);
    return Consumed();
  }
  // The same precedence as in StartGesture, selection before pointer, so the highlight shows the
  // edges a press would take.
  hover_edges_ = PreselectedEdges(context);
  if (hover_edges_.empty()) {
    const auto picked = PickEdge(context, position);
    if (!picked) return std::unexpected(picked.error());
    if (*picked) hover_edges_ = {**picked};
  }
  return Consumed();
}

ToolResult BevelTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!KeepsContext(context)) return Unconsumed();
  if (phase_ != Phase::kSetValue || !clicks_.IsPressed()) return Unconsumed();
  const std::optional<ClickRelease> release = clicks_.Release(position, clock_());
  // The distance was set at the press. Measuring here would replace it with the pointer's own
  // distance from the edge.
  if (apply_on_release_) {
    apply_on_release_ = false;
    return Commit(context, false);
  }
  SetValueFromPointer(context, position);
  Replan(context);
  // Two styles are served. Press, drag and release commits at once; a plain click only opens the
  // gesture, and the release of a second click commits it.
  if (!release->dragged && !pressed_while_setting_) return Consumed();
  return Commit(context, false);
}

std::expected<model::BevelPlan, model::ModelError> BevelTool::PlanWith(ToolContext& context,
                                                                       const model::BevelOptions& options) {
  // Replan and FindLimit both plan through here, so they use the same edges, faces and
  // transformation. One limit search can add up to 50 calls: 19 halvings, 30 bisection steps and
  // one more to learn the blamed edges.
  ++plan_count_;
  return detail::ActivePath(context).GetEntities().PlanBevel(edges_, options, stamp_.Transformation(),
                                                             reference_faces_);
}

// Typed text is planned before the pointer's value, and with neither there is nothing to plan.
// Earlier messages and the old plan go first, so an early return cannot leave a stale plan for
// Commit.
void BevelTool::Replan(ToolContext& context) {
  error_message_.clear();
  limit_message_.clear();
  limit_edges_.clear();
  plan_.reset();
  if (edges_.empty()) return;
  model::BevelOptions options = options_;
  if (!typed_.IsEmpty()) {
    auto parsed = ParseTyped();
    if (!parsed) {
      // A segment count waits for Enter, whose refusal of a bad count is the status line's message.
      if (!IsSegmentText()) error_message_ = std::move(parsed.error());
      return;
    }
    // The parsed values stay in the local copy; options_ changes only when they are committed.
    // Deleting the text therefore brings the previous value back.
    options = *parsed;
  } else if (!value_set_) {
    return;
  }
  // After a bevel is applied, typed text is only checked for being readable. Planning waits until
  // Commit has restored the earlier model and set the phase back.
  if (phase_ != Phase::kSetValue) return;
  auto planned = PlanWith(context, options);
  if (planned) {
    plan_ = std::move(*planned);
    planned_options_ = options;
    return;
  }
  const std::optional<BevelLimit> limit = FindLimit(context, options);
  if (!limit) {
    error_message_ = std::move(planned.error().message);
    return;
  }
  limit_edges_ = limit->edges;
  const std::string formatted = typed_.FormatLength(limit->value);
  // A typed value is refused, not altered, while a pointer value is clamped. If 5 is the largest
  // distance that plans, a pointer at 12 gives 4.995.
  if (!typed_.IsEmpty()) {
    error_message_ = fmt::format("Too large: the edge in red allows a {} of at most {}.", ValueWord(), formatted);
    return;
  }
  // Both copies change: options_ feeds the measurement box, and the local one is planned next.
  options_.distance = limit->value;
  options.distance = limit->value;
  auto clamped = PlanWith(context, options);
  if (!clamped) {
    error_message_ = std::move(clamped.error().message);
    return;
  }
  limit_message_ = fmt::format("Limited to {} by the short edge in red.", formatted);
  plan_ = std::move(*clamped);
  planned_options_ = options;
}

ToolResult BevelTool::Commit(ToolContext& context, bool amend) {
  clicks_.Reset();
  pressed_while_setting_ = false;
  auto operation = detail::ModelOf(context).BeginOperation(std::string(OperationName(options_.profile)));
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  if (amend) {
    // The edges were picked before the last bevel, so the model has to be taken back to that state
    // before they can be planned again.
    if (auto restored = operation->RestoreLastEdit(stamp_.Revision()); !restored) {
      return std::unexpected(ToolErrorFromModelError(restored.error()));
    }
    // Replan plans in this phase only.
    phase_ = Phase::kSetValue;
  }
  Replan(context);
  // On a first commit the gesture stays open with its message, so the value can be corrected. An
  // amendment returns to the applied state instead.
  if (!plan_ || !error_message_.empty()) {
    if (amend) {
      // Puts the earlier bevel back.
      operation->Abort();
      phase_ = Phase::kApplied;
      typed_.Clear();
    }
    return Consumed();
  }
  if (auto applied = detail::ActivePath(context).GetEntities().ApplyBevel(*operation, plan_); !applied) {
    error_message_ = std::move(applied.error().message);
    operation->Abort();
    return Consumed();
  }
  auto committed = CommitToolOperation(*operation, amend, stamp_.Revision());
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  // The commit above needs the stamp's earlier revision, so the stamp is refreshed only after it.
  stamp_.Refresh(*context.document);
  // The planned options include typed or clamped values, which now become the current ones and the
  // starting point for the next gesture.
  options_ = planned_options_;
  value_set_ = true;
  last_applied_ = options_.distance;
  // A remaining selection would count as preselected edges at the next press.
  context.document->selection.Clear();
  phase_ = Phase::kApplied;
  plan_.reset();
  typed_.Clear();
  hover_edges_.clear();
  return ToolEffect(true, std::move(*committed));
}

std::string_view BevelTool::ValueWord() const {
  return options_.profile == model::BevelProfile::kFillet ? "radius" : "distance";
}

}  // namespace tools
