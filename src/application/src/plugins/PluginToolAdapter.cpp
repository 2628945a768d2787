// Standing in for a plugin's tool: turning input into queued plugin events and showing the state the plugin sent back.
#include "application/plugins/PluginToolAdapter.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "application/plugins/PluginSessionState.h"
#include "model/Face.h"
#include "model/Model.h"
#include "tools/LockKeys.h"
#include "viewport/PickHelper.h"
#include "viewport/View.h"

namespace application {
namespace {

using plugincontract::InferenceKind;
using plugincontract::PluginToolEvent;
using plugincontract::ToolEventType;

// Presents a plugin's tool to the tool manager as an ordinary tool. Input becomes events in the
// registry's queue, and the plugin's answer arrives later through ApplyToolState; drawing, status
// and measurement show the last state received. Handlers that take a position call UpdatePointer
// before PostEvent, because PostEvent stamps the event with the stored pointer and input point.
// Typed text is collected here and goes to the plugin as one value on Enter.
constexpr float kPickAperture = 6;

// A steady clock does not jump when the system time is set, so the gap between two presses stays
// true.
int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The input point's inference types (1 to 35) as the kinds plugins know.
InferenceKind PluginInference(int32_t type) {
  switch (type) {
    case 1:
      return InferenceKind::kOrigin;
    case 2:
      return InferenceKind::kComponentOrigin;
    case 3:
      return InferenceKind::kEndpoint;
    case 4:
      return InferenceKind::kIntersection;
    case 5:
      return InferenceKind::kMidpoint;
    case 6:
      return InferenceKind::kArcMidpoint;
    case 7:
      return InferenceKind::kOnEdge;
    case 8:
      return InferenceKind::kOnFace;
    case 9:
      return InferenceKind::kCenter;
    case 10:
      return InferenceKind::kGuidePoint;
    case 11:
      return InferenceKind::kOnLine;
    case 14:
      return InferenceKind::kRedAxis;
    case 15:
      return InferenceKind::kGreenAxis;
    case 16:
      return InferenceKind::kBlueAxis;
    case 17:
      return InferenceKind::kFromPoint;
    case 19:
      return InferenceKind::kParallel;
    case 20:
      return InferenceKind::kExtendEdge;
    case 21:
      return InferenceKind::kPerpendicular;
    case 22:
      return InferenceKind::kPerpendicularToEdge;
    case 23:
      return InferenceKind::kPerpendicularToFace;
    case 32:
      return InferenceKind::kFree;
    case 35:
      return InferenceKind::kSnap;
    // Numbers without a case, such as 12 or 18, still yield an entry, so the record has as many
    // inferences as the point.
    default:
      return InferenceKind::kOther;
  }
}

// Elements are passed as ids and not as handles. A part that the point does not have keeps its
// default in the record.
plugincontract::PluginToolPoint PointRecord(const viewport::InputPoint& point) {
  plugincontract::PluginToolPoint record;
  record.position = point.Position();
  for (const int32_t type : point.InferenceTypes()) record.inferences.push_back(PluginInference(type));
  if (const auto vertex = point.EndpointElement()) record.vertex = vertex->GetId();
  if (const auto edge = point.SnappedElement()) record.edge = edge->GetId();
  if (const auto face = point.Face()) record.face = face->GetId();
  if (const auto path = point.ReferenceElement()) {
    for (const model::DrawingElement& step : path->GetSteps()) record.path.push_back(step.GetId());
  }
  return record;
}

PluginToolEvent Lifecycle(ToolEventType type) {
  return PluginToolEvent{.type = type};
}

}  // namespace

// Holds the registry by reference, so the registry has to outlive the adapter.
PluginToolAdapter::PluginToolAdapter(std::string plugin_id, std::string tool_id, bool uses_inference,
                                     PluginSessionState& registry)
    : plugin_id_(std::move(plugin_id)),
      tool_id_(std::move(tool_id)),
      registry_(registry),
      uses_inference_(uses_inference),
      now_(&SteadyNanoseconds) {}

// Replaces the whole state; nothing of the earlier one is merged in.
void PluginToolAdapter::ApplyToolState(plugincontract::PluginToolState state) {
  state_ = std::move(state);
  if (state_.reference) {
    reference_point_ = viewport::InputPoint::InputPointAt(*state_.reference);
  } else {
    // There is no view here to unlock, so the loss is noted and the next UpdatePointer or Draw
    // clears the locks. The flag is set only when a reference was present, not by each state that
    // lacks one.
    if (reference_point_) reference_dropped_ = true;
    reference_point_.reset();
  }
}

// Looks at the last event of the queue only. The ids are compared too, since other plugin tools
// share the queue.
bool PluginToolAdapter::LastQueuedIs(ToolEventType type) const {
  const std::vector<PendingToolEvent>& queue = registry_.QueuedEvents();
  return !queue.empty() && queue.back().event.type == type && queue.back().plugin_id == plugin_id_ &&
         queue.back().tool_id == tool_id_;
}

void PluginToolAdapter::PostEvent(tools::ToolContext& context, PluginToolEvent event, tools::Modifiers modifiers) {
  event.x = pointer_.x;
  event.y = pointer_.y;
  event.shift = (modifiers & tools::kShift) != 0;
  // The super key counts as ctrl, so a plugin sees one flag for both.
  event.ctrl = (modifiers & (tools::kCtrl | tools::kSuper)) != 0;
  event.alt = (modifiers & tools::kAlt) != 0;
  if (input_point_.IsValid()) event.point = PointRecord(input_point_);
  // Depends on the order of the enumeration: the types from kDown to kMove are the ones that carry
  // a pick.
  const bool pointer_event = event.type >= ToolEventType::kDown && event.type <= ToolEventType::kMove;
  if (pointer_event && context.document) {
    const std::unique_ptr<viewport::PickHelper> picker = context.view.CreatePickHelper(context.document->path);
    // The pick is made at the pointer, apart from the input point, so an event can name a leaf
    // even when its point is not valid. Without a hit, picked stays empty.
    if (picker && picker->Pick(pointer_, kPickAperture)) {
      if (const auto first = picker->FirstResult(); first && first->GetLeaf()) {
        plugincontract::PluginToolPick picked{.leaf = first->GetLeaf()->GetId()};
        for (const model::DrawingElement& step : first->GetSteps()) picked.path.push_back(step.GetId());
        event.picked = std::move(picked);
      }
    }
  }
  registry_.Queue({plugin_id_, tool_id_, std::move(event)});
}

// The own flag and the view's lock are reset together, so that shift_lock_ does not claim a lock
// that the view no longer has.
void PluginToolAdapter::ClearLocks(tools::ToolContext& context) {
  shift_lock_ = false;
  context.view.ResetInferenceLock();
}

void PluginToolAdapter::UpdatePointer(tools::ToolContext& context, cgmath::Point2<float> position) {
  // Done before picking, so the new point is not held by a lock that belonged to the dropped
  // reference.
  if (reference_dropped_) {
    reference_dropped_ = false;
    ClearLocks(context);
  }
  pointer_ = position;
  // The pointer is already stored, but the input point stays as it was while text is being typed,
  // so moving the mouse does not shift it under a half-entered value.
  if (!uses_inference_ || !context.document || !typed_.IsEmpty()) return;
  const auto picked = reference_point_
                          ? input_point_.PickFrom(context.view, context.document->path, position, *reference_point_)
                          : input_point_.Pick(context.view, context.document->path, position);
  // A failed pick clears the tooltip, which would otherwise keep the label of the previous point.
  context.view.SetTooltip(picked ? std::string(input_point_.Label()) : std::string());
}

// The inference report is added only for a valid point; otherwise the input is just marked as
// consumed.
tools::ToolResult PluginToolAdapter::ConsumedWithInference() const {
  if (!input_point_.IsValid()) return tools::Consumed();
  return tools::ToolEffect(true, std::nullopt,
                           tools::InferenceReport{input_point_.InferenceTypes(), input_point_.Position()});
}

void PluginToolAdapter::Activate(tools::ToolContext& context) {
  typed_.Clear();
  // Units are read again at each activation. Without a document the earlier ones stay.
  if (context.document) typed_.units = context.document->model.GetUnitSettings();
  PostEvent(context, Lifecycle(ToolEventType::kActivate), 0);
}

void PluginToolAdapter::Deactivate(tools::ToolContext& context) {
  // The plugin gets a cancel before the deactivation. If one is already last in the queue it
  // serves for this, so two do not follow each other.
  if (!LastQueuedIs(ToolEventType::kCancel)) Cancel(context, tools::CancelReason::kReselected);
  // Repeated here because Cancel may have been skipped. The input point is cleared only now, so a
  // cancel sent above can still carry it.
  typed_.Clear();
  input_point_.Clear();
  ClearLocks(context);
  context.view.SetTooltip({});
  PostEvent(context, Lifecycle(ToolEventType::kDeactivate), 0);
}

void PluginToolAdapter::Suspend(tools::ToolContext& context) {
  PostEvent(context, Lifecycle(ToolEventType::kSuspend), 0);
}

void PluginToolAdapter::Resume(tools::ToolContext& context) {
  PostEvent(context, Lifecycle(ToolEventType::kResume), 0);
}

void PluginToolAdapter::Draw(tools::ToolContext& context) {
  // Handled here as well, so the locks are released even if the pointer does not move after the
  // reference went away.
  if (reference_dropped_) {
    reference_dropped_ = false;
    ClearLocks(context);
  }
  DrawPluginToolShapes(context.view, state_.shapes);
  if (reference_point_) reference_point_->Draw(context.view);
  if (input_point_.IsInferred()) input_point_.Draw(context.view);
}

tools::ToolStatus PluginToolAdapter::Status() const {
  return tools::ToolStatus{.message = state_.status};
}

std::string_view PluginToolAdapter::Instruction() const {
  return state_.status;
}

std::string_view PluginToolAdapter::MeasurementLabel() const {
  // An empty label falls back to a general one, so the measurement box is never without a name.
  return state_.measurement_label.empty() ? std::string_view("Value") : std::string_view(state_.measurement_label);
}

std::string PluginToolAdapter::MeasurementValue() const {
  return state_.measurement;
}

// Typed text takes precedence over the plugin's measurement. It is reported as valid without being
// parsed here; the plugin receives it as text.
tools::MeasurementBox PluginToolAdapter::MeasurementState() const {
  using State = tools::MeasurementBox::State;
  if (!typed_.IsEmpty()) return {.label = MeasurementLabel(), .value = typed_.Text(), .state = State::kTypedValid};
  return {.label = MeasurementLabel(),
          .value = state_.measurement,
          .state = state_.measurement.empty() ? State::kEmpty : State::kValue};
}

bool PluginToolAdapter::IsTyping() const {
  return !typed_.IsEmpty();
}

tools::ToolResult PluginToolAdapter::OnCharacter(tools::ToolContext&, uint32_t code_point) {
  // A character that the entry does not accept is left unconsumed, so it can still serve
  // elsewhere.
  if (!typed_.AcceptsCharacter(code_point)) return tools::Unconsumed();
  typed_.Append(code_point);
  return ConsumedWithInference();
}

void PluginToolAdapter::Cancel(tools::ToolContext& context, tools::CancelReason reason) {
  typed_.Clear();
  ClearLocks(context);
  std::string_view name = tools::CancelReasonName(reason);
  // A reason without a name is sent as lost focus, so the event's reason is not empty.
  if (name.empty()) name = "focusLost";
  PluginToolEvent event = Lifecycle(ToolEventType::kCancel);
  event.reason = std::string(name);
  PostEvent(context, std::move(event), 0);
}

tools::ToolResult PluginToolAdapter::OnLeftButtonDown(tools::ToolContext& context, tools::Modifiers modifiers,
                                                      cgmath::Point2<float> position) {
  UpdatePointer(context, position);
  const int64_t now = now_();
  const float dx = position.x - last_press_.x, dy = position.y - last_press_.y;
  // A stored time of 0 means that there is no earlier press to pair with. Both limits are
  // inclusive, and the distance is measured from the previous press.
  const bool double_click = last_press_ns_ != 0 && now - last_press_ns_ <= kDoubleClickNs &&
                            std::sqrt(dx * dx + dy * dy) <= kDoubleClickPixels;
  last_press_ = position;
  // A third press cannot chain onto a double click.
  last_press_ns_ = double_click ? 0 : now;
  PostEvent(context, PluginToolEvent{.type = ToolEventType::kDown}, modifiers);
  // Sent in addition to the press: three quick presses in one place give kDown, then kDown and
  // kDoubleClick, then kDown alone.
  if (double_click) PostEvent(context, PluginToolEvent{.type = ToolEventType::kDoubleClick}, modifiers);
  return ConsumedWithInference();
}

tools::ToolResult PluginToolAdapter::OnLeftButtonUp(tools::ToolContext& context, tools::Modifiers modifiers,
                                                    cgmath::Point2<float> position) {
  UpdatePointer(context, position);
  PostEvent(context, PluginToolEvent{.type = ToolEventType::kUp}, modifiers);
  return ConsumedWithInference();
}

tools::ToolResult PluginToolAdapter::OnPointerMove(tools::ToolContext& context, tools::Modifiers modifiers,
                                                   cgmath::Point2<float> position) {
  UpdatePointer(context, position);
  // Moves the plugin has not seen yet collapse into the latest.
  if (LastQueuedIs(ToolEventType::kMove)) registry_.DropLastQueued();
  PostEvent(context, PluginToolEvent{.type = ToolEventType::kMove}, modifiers);
  return ConsumedWithInference();
}

// Typed text has the first claim on Enter and Backspace, then the lock keys are tried, and what is
// left goes to the plugin as a key event.
tools::ToolResult PluginToolAdapter::OnKeyDown(tools::ToolContext& context, tools::Key key, bool repeat,
                                               tools::Modifiers modifiers) {
  if (key == tools::Key::kEnter && !typed_.IsEmpty()) {
    if (!repeat) {
      PluginToolEvent event{.type = ToolEventType::kValue};
      // The text has to be copied before Clear empties the entry.
      event.text = typed_.Text();
      typed_.Clear();
      PostEvent(context, std::move(event), modifiers);
    }
    return ConsumedWithInference();
  }
  // With nothing typed, Backspace is passed on to the plugin like other keys.
  if (key == tools::Key::kBackspace && !typed_.IsEmpty()) {
    typed_.Backspace();
    return ConsumedWithInference();
  }
  // Lock keys are left alone during typing and on repeats, so holding one down does not run the
  // lock handling again and again.
  if (!repeat && uses_inference_ && typed_.IsEmpty()) {
    switch (tools::HandleLockKeyDown(shift_lock_, context.view, key, input_point_)) {
      case tools::LockKeyOutcome::kLockChanged:
        // A changed lock can move the input point while the mouse stands still. The point is
        // picked again at the same position, and a move event tells the plugin about it.
        UpdatePointer(context, pointer_);
        PostEvent(context, PluginToolEvent{.type = ToolEventType::kMove}, modifiers);
        return ConsumedWithInference();
      case tools::LockKeyOutcome::kHandled:
        return ConsumedWithInference();
      case tools::LockKeyOutcome::kNotLockKey:
        break;
    }
  }
  PluginToolEvent event{.type = ToolEventType::kKeyDown};
  const std::string_view name = tools::KeyName(key);
  event.key = name.empty() ? "unknown" : std::string(name);
  event.repeat = repeat;
  // Queued before the test below, so the plugin sees Space even though the tool manager gets it
  // too.
  PostEvent(context, std::move(event), modifiers);
  // Space and keys without a code stay with the tool manager.
  if (key == tools::Key::kSpace || key == tools::Key::kNone) return tools::Unconsumed();
  return ConsumedWithInference();
}

// A release that the lock handling takes is not reported to the plugin. Others are queued but stay
// unconsumed, so the tool manager sees them as well.
tools::ToolResult PluginToolAdapter::OnKeyUp(tools::ToolContext& context, tools::Key key, tools::Modifiers modifiers) {
  if (uses_inference_ && tools::HandleLockKeyUp(shift_lock_, context.view, key)) return ConsumedWithInference();
  PluginToolEvent event{.type = ToolEventType::kKeyUp};
  const std::string_view name = tools::KeyName(key);
  event.key = name.empty() ? "unknown" : std::string(name);
  PostEvent(context, std::move(event), modifiers);
  return tools::Unconsumed();
}

}  // namespace application
