// The eraser's click and drag collection, Shift hiding and Ctrl softening, and erasing or hiding in one operation.
#include "tools/EraserTool.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "detail/DrawingSupport.h"
#include "detail/ElementHandles.h"
#include "model/Curve.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "tools/ToolCommit.h"
#include "viewport/PickHelper.h"

namespace tools {
namespace {

// Passed to the pick helper with the pointer position. It equals the drag sample spacing, so the
// areas tested by neighbouring samples of a stroke overlap.
constexpr float kEraserPickAperture = 6;
// Drag samples lie at most this many pixels apart, so a fast stroke cannot jump over a thin edge.
constexpr float kDragSampleSpacing = 6;

// Shift turns erasing into hiding and softening into unsoftening. Hide and Unsoften have no
// shifted form and come back unchanged.
EraserTool::Mode ShiftedMode(EraserTool::Mode mode) {
  switch (mode) {
    case EraserTool::Mode::kErase:
      return EraserTool::Mode::kHide;
    case EraserTool::Mode::kSoften:
      return EraserTool::Mode::kUnsoften;
    default:
      return mode;
  }
}

// These three kinds share the annotations list of a collection, and Draw tells them apart again by
// type.
bool IsAnnotation(model::EntityType type) {
  return type == model::EntityType::kText || type == model::EntityType::kLinearDimension ||
         type == model::EntityType::kSectionPlane;
}

// The kinds that let the eraser take hold of a container when hit inside it. Faces are missing on
// purpose: they end the pick before this is asked.
bool IsErasableLeaf(model::EntityType type) {
  return type == model::EntityType::kEdge || type == model::EntityType::kGuide || IsAnnotation(type);
}

// Appends in the order of the source list, through Add for each element, so the target's own
// handling of repeats applies.
template <typename Handle>
void AddAll(UniqueElementList<Handle>& to, const UniqueElementList<Handle>& from) {
  for (const Handle& element : from.Elements()) to.Add(element);
}

// After one kind collected, or "Erase" for groups and components or a mix.
std::string_view EraseOperationName(const EraserTool::Collection& collected) {
  // Each comparison counts as 0 or 1. Edges and guides together give 2 and the name "Erase";
  // guides alone give 1 and "Erase guides".
  const int kinds = !collected.edges.IsEmpty() + !collected.guides.IsEmpty() + !collected.annotations.IsEmpty();
  if (!collected.elements.IsEmpty() || kinds > 1) return "Erase";
  if (!collected.guides.IsEmpty()) return "Erase guides";
  if (!collected.edges.IsEmpty()) return "Erase edges";
  // Only annotations are left here, because Erase returns before asking for a name when the
  // collection is empty.
  return "Erase annotations";
}

}  // namespace

// Adds the edge, or every edge of its curve when it belongs to one, so an arc of 12 edges is
// erased or softened as a whole and never left in pieces.
void AddEdgeWithCurve(UniqueElementList<model::Edge>& edges, const model::Edge& edge) {
  // Curves go in whole, so an edge already listed means its curve is listed too.
  if (edges.Contains(edge)) return;
  // The curve is asked for only on a valid edge. An invalid one is added by itself, and the code
  // that uses the list checks validity again.
  const std::optional<model::Curve> curve = edge.IsValid() ? edge.GetCurve() : std::nullopt;
  if (!curve) {
    edges.Add(edge);
    return;
  }
  for (const model::Edge& member : curve->GetEdges()) edges.Add(member);
}

void EraserTool::Collection::Clear() {
  edges.Clear();
  guides.Clear();
  annotations.Clear();
  elements.Clear();
}

bool EraserTool::Collection::IsEmpty() const {
  return edges.IsEmpty() && guides.IsEmpty() && annotations.IsEmpty() && elements.IsEmpty();
}

// Drops what was collected and ends the drag but leaves the three mode fields alone, so the chosen
// mode survives a cancel or a suspension.
void EraserTool::Reset() {
  hover_.Clear();
  drag_.Clear();
  dragging_ = false;
}

void EraserTool::Activate(ToolContext&) {
  Reset();
  // chosen_mode_ is what Ctrl and Alt picked, previous_mode_ what a second press goes back to, and
  // mode_ the one in effect once Shift is applied. All start at erase.
  mode_ = chosen_mode_ = previous_mode_ = Mode::kErase;
}

void EraserTool::Deactivate(ToolContext& context) {
  Activate(context);
}

void EraserTool::Suspend(ToolContext&) {
  Reset();
}

void EraserTool::Cancel(ToolContext&, CancelReason) {
  Reset();
}

void EraserTool::SetMode(Modifiers modifiers) {
  // mode_ is always derived again from chosen_mode_ and never from itself, so releasing Shift
  // restores the choice. With Soften chosen, Shift gives Unsoften and letting go gives Soften
  // again.
  mode_ = (modifiers & kShift) != 0 ? ShiftedMode(chosen_mode_) : chosen_mode_;
}

// Fills hover_ with what a click here would take: the first usable result wins, and a face ends
// the search. Clearing first means that a missing document, a failed pick or an empty spot leaves
// nothing highlighted.
ToolVoidResult EraserTool::PickUnderPointer(ToolContext& context, cgmath::Point2<float> position) {
  hover_.Clear();
  if (!context.document) return {};
  const model::InstancePath& path = detail::ActivePath(context);
  const std::unique_ptr<viewport::PickHelper> picker = context.view.CreatePickHelper(path);
  const auto picked = picker->Pick(position, kEraserPickAperture);
  if (!picked) return std::unexpected(ToolErrorFromViewportError(picked.error()));
  const std::span<const model::DrawingElement> active = path.GetSteps();
  for (uint64_t index = 0; index < *picked; ++index) {
    const std::optional<model::DrawingElement> element = picker->ResultAt(index);
    const std::optional<model::InstancePath> hit = picker->ResultPathAt(index);
    if (!element || !hit) continue;
    // The face test comes before the path comparison, so a face inside a group blocks as well.
    // Pointing at a group's face takes nothing; pointing at one of its edges takes the group.
    const model::EntityType type = element->GetType();
    // The eraser never takes a face, and a face hides whatever lies behind it.
    if (type == model::EntityType::kFace) return {};
    const std::span<const model::DrawingElement> steps = hit->GetSteps();
    // Equal steps mean the hit lies directly in the active context, where single elements can be
    // taken.
    if (std::ranges::equal(steps, active)) {
      if (type == model::EntityType::kEdge) {
        AddEdgeWithCurve(hover_.edges, detail::As<model::Edge>(*element));
      } else if (type == model::EntityType::kGuide) {
        hover_.guides.Add(detail::As<model::Guide>(*element));
      } else if (IsAnnotation(type)) {
        hover_.annotations.Add(*element);
      } else {
        // Other kinds of element are passed over without blocking, so the next result still gets
        // its chance.
        continue;
      }
      return {};
    }
    // Inside a group or component of the active context: that whole container.
    if (IsErasableLeaf(type) && steps.size() > active.size()) {
      // The step just past the active path is the outermost container below it. With one active
      // step and a hit three steps deep, steps[1] is taken, not the innermost container.
      hover_.elements.Add(steps[active.size()]);
      return {};
    }
  }
  return {};
}

// Adds the current pick to the drag. When picking fails it returns before touching drag_, so
// earlier samples stay collected.
ToolVoidResult EraserTool::CollectUnderPointer(ToolContext& context, cgmath::Point2<float> position) {
  if (auto picked = PickUnderPointer(context, position); !picked) return picked;
  // The hover list holds whole curves already.
  AddAll(drag_.edges, hover_.edges);
  AddAll(drag_.guides, hover_.guides);
  AddAll(drag_.elements, hover_.elements);
  AddAll(drag_.annotations, hover_.annotations);
  return {};
}

// Collects along the straight line from last_drag_point_ to the position. It doesn't move
// last_drag_point_ itself; OnPointerMove does that after the call.
ToolVoidResult EraserTool::SampleDragTo(ToolContext& context, cgmath::Point2<float> position) {
  const cgmath::Point2<float> from = last_drag_point_;
  const float dx = position.x - from.x;
  const float dy = position.y - from.y;
  // A move of 20 pixels gives ceil(20 / 6) = 4 samples, 5 pixels apart. The minimum of 1 avoids a
  // division by zero and still picks once when the pointer hasn't moved.
  const int samples = std::max(1, static_cast<int>(std::ceil(std::hypot(dx, dy) / kDragSampleSpacing)));
  // Counting from 1 leaves out the starting point, which the button press or the previous move has
  // sampled already. The last sample has t = 1 and falls on the new position.
  for (int i = 1; i <= samples; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(samples);
    if (auto collected = CollectUnderPointer(context, {from.x + dx * t, from.y + dy * t}); !collected) {
      return collected;
    }
  }
  return {};
}

// Starts a stroke and collects at once, so a click without any movement works too. The model is
// not changed until the button is released.
ToolResult EraserTool::OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  SetMode(modifiers);
  drag_.Clear();
  dragging_ = true;
  last_drag_point_ = position;
  if (auto collected = CollectUnderPointer(context, position); !collected) {
    // A failed first pick ends the stroke, so the later button release is not consumed and edits
    // nothing.
    Reset();
    return std::unexpected(collected.error());
  }
  return Consumed();
}

ToolResult EraserTool::OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  SetMode(modifiers);
  if (!dragging_) {
    if (auto picked = PickUnderPointer(context, position); !picked) return std::unexpected(picked.error());
    return Consumed();
  }
  const ToolVoidResult sampled = SampleDragTo(context, position);
  // Moved on before the error is checked, so a failed stretch is not sampled again by the next
  // move.
  last_drag_point_ = position;
  if (!sampled) return std::unexpected(sampled.error());
  return Consumed();
}

// The mode at release decides what happens to the whole stroke: pressing Shift just before letting
// go hides the collected edges instead of erasing them.
ToolResult EraserTool::OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  SetMode(modifiers);
  if (!dragging_) return Unconsumed();
  const ToolVoidResult sampled = SampleDragTo(context, position);
  dragging_ = false;
  hover_.Clear();
  // The collection is moved out and the tool's state emptied before any edit or error return, so
  // neither the highlight nor the next stroke can hold on to elements that the edit erases.
  const Collection collected = std::exchange(drag_, Collection{});
  if (!sampled) return std::unexpected(sampled.error());
  // The other modes work on edges alone; guides, containers and annotations gathered in the stroke
  // are dropped.
  if (mode_ != Mode::kErase) return ApplyEdgeMode(context, collected.edges.Elements());
  return Erase(context, collected);
}

// Everything goes into one operation, edges first through EraseEdges, then the rest through
// EraseElements. Collecting nothing is a normal click and is consumed without opening an
// operation.
ToolResult EraserTool::Erase(ToolContext& context, const Collection& collected) {
  if (collected.IsEmpty() || !context.document) return Consumed();
  auto operation = detail::ModelOf(context).BeginOperation(std::string(EraseOperationName(collected)));
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  const model::Entities entities = detail::ActivePath(context).GetEntities();
  if (!collected.edges.IsEmpty()) {
    if (auto erased = entities.EraseEdges(*operation, collected.edges.Elements()); !erased) {
      return std::unexpected(ToolErrorFromModelError(erased.error()));
    }
  }
  // Guides, containers and annotations are gathered as plain element handles so that a single call
  // can erase them.
  std::vector<model::DrawingElement> others;
  for (const model::Guide& guide : collected.guides.Elements()) others.push_back(guide);
  std::ranges::copy(collected.elements.Elements(), std::back_inserter(others));
  std::ranges::copy(collected.annotations.Elements(), std::back_inserter(others));
  if (!others.empty()) {
    if (auto erased = entities.EraseElements(*operation, others); !erased) {
      return std::unexpected(ToolErrorFromModelError(erased.error()));
    }
  }
  return CommitIfChanged(*operation);
}

// Hides, softens or unsoftens the edges in one operation, depending on mode_. The first edge that
// fails stops the loop and returns before the commit.
ToolResult EraserTool::ApplyEdgeMode(ToolContext& context, std::span<const model::Edge> edges) {
  if (edges.empty() || !context.document) return Consumed();
  const std::string name = mode_ == Mode::kHide     ? "Hide edges"
                           : mode_ == Mode::kSoften ? "Soften edges"
                                                    : "Unsoften edges";
  auto operation = detail::ModelOf(context).BeginOperation(name);
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  // The soft and smooth value to reach: true to soften, false to unsoften. Hiding doesn't use it.
  const bool value = mode_ != Mode::kUnsoften;
  for (const model::Edge& edge : edges) {
    if (!edge.IsValid()) continue;
    // A default-constructed expected<void> holds success, so an edge that already has the wanted
    // state passes the check below without being written.
    std::expected<void, model::ModelError> applied;
    if (mode_ == Mode::kHide) {
      if (!edge.IsHidden()) applied = edge.SetHidden(*operation, true);
    } else {
      if (edge.IsSoft() != value) applied = edge.SetSoft(*operation, value);
      // Soft and smooth are compared separately, since an edge may have just one of them. Smooth
      // is set only if setting soft succeeded, which keeps the first error from being overwritten.
      if (applied && edge.IsSmooth() != value) applied = edge.SetSmooth(*operation, value);
    }
    if (!applied) return std::unexpected(ToolErrorFromModelError(applied.error()));
  }
  return CommitIfChanged(*operation);
}

ToolResult EraserTool::OnKeyDown(ToolContext&, Key key, bool repeat, Modifiers modifiers) {
  if (key != Key::kShift && key != Key::kCtrl && key != Key::kAlt) return Unconsumed();
  // Key repeat is ignored because a held key would switch the mode back and forth. During a drag
  // Ctrl and Alt don't change the choice either, while Shift still takes effect through SetMode.
  if (key != Key::kShift && !repeat && !dragging_) {
    const Mode toggled = key == Key::kCtrl ? Mode::kSoften : Mode::kUnsoften;
    // Pressing the key of the chosen mode again goes back one step. From Erase, Ctrl gives Soften
    // and Alt then gives Unsoften; a second Alt returns to Soften, and another Ctrl to Erase.
    if (chosen_mode_ == toggled) {
      chosen_mode_ = previous_mode_;
      previous_mode_ = Mode::kErase;
    } else {
      previous_mode_ = std::exchange(chosen_mode_, toggled);
    }
  }
  // Shift is added by hand on its own key press, so the result doesn't depend on whether the
  // modifiers already include the key that is going down.
  SetMode(key == Key::kShift ? modifiers | kShift : modifiers);
  return Consumed();
}

ToolResult EraserTool::OnKeyUp(ToolContext&, Key key, Modifiers modifiers) {
  if (key != Key::kShift && key != Key::kCtrl && key != Key::kAlt) return Unconsumed();
  // The counterpart for release: Shift is removed even if the modifiers still report it. Releasing
  // Ctrl or Alt changes no choice, because those keys toggle on press.
  SetMode(key == Key::kShift ? modifiers & ~kShift : modifiers);
  return Consumed();
}

}  // namespace tools
