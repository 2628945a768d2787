// The tool manager: registering, selecting and stacking tools and routing input events to the current one.
#include "tools/Tools.h"

#include <algorithm>
#include <utility>

namespace tools {

namespace {

// Keeps tool instances in a registry keyed by kind, with one selected kind and a stack of
// temporary kinds above it. The top of the stack, or the selected kind when the stack is empty,
// receives the input. A consumed press captures its button, and handler results pass through
// ApplyToolSwitch, which may select another tool. Select, Cancel and Clear unwind the stack before
// they touch the selected tool, because that tool was suspended when the first temporary one was
// pushed.
ToolError Error(int32_t code, const char* message) {
  return {code, message};
}

ToolError NotRegistered() {
  return Error(ToolError::kNotRegistered, "tool is not registered");
}

}  // namespace

// The source is left empty with nothing selected, so it can't route input to tools it no longer
// owns. The button is merely copied, since it filters releases only while captured_ is true.
Tools::Tools(Tools&& other) noexcept
    : registry_(std::exchange(other.registry_, {})),
      selected_(std::exchange(other.selected_, ToolKind::kNone)),
      temporaries_(std::exchange(other.temporaries_, {})),
      captured_(std::exchange(other.captured_, false)),
      captured_button_(other.captured_button_) {}

Tools& Tools::operator=(Tools&& other) noexcept {
  if (this != &other) {
    registry_ = std::exchange(other.registry_, {});
    selected_ = std::exchange(other.selected_, ToolKind::kNone);
    temporaries_ = std::exchange(other.temporaries_, {});
    captured_ = std::exchange(other.captured_, false);
    captured_button_ = other.captured_button_;
  }
  return *this;
}

// All checks run before anything is stored, so a refused call changes nothing. Registering does
// not select or activate the tool.
ToolVoidResult Tools::Register(RegisteredTool registration, std::unique_ptr<Tool> tool) {
  if (registration.kind == ToolKind::kNone) {
    return std::unexpected(Error(ToolError::kInvalidArgument, "tool ID must be valid"));
  }
  if (!tool) return std::unexpected(Error(ToolError::kMissingTool, "tool instance must not be null"));
  if (registry_.contains(registration.kind)) {
    return std::unexpected(Error(ToolError::kAlreadyRegistered, "tool ID is already registered"));
  }
  registration.tool = std::move(tool);
  // The key is copied out first, so it does not depend on the object moved from in the same call.
  const ToolKind kind = registration.kind;
  registry_.emplace(kind, std::move(registration));
  return {};
}

ToolVoidResult Tools::Unregister(ToolContext& context, ToolKind kind, ToolKind fallback) {
  const auto entry = registry_.find(kind);
  if (entry == registry_.end()) return std::unexpected(NotRegistered());
  if (kind == fallback) {
    return std::unexpected(Error(ToolError::kInvalidArgument, "a tool can't fall back to itself"));
  }
  if (kind == selected_) {
    // Even with an empty stack, so that the selected tool is resumed before it is cancelled.
    PopAllTemporary(context, CancelReason::kReselected);
    entry->second.tool->Cancel(context, CancelReason::kReselected);
    entry->second.tool->Deactivate(context);
    selected_ = ToolKind::kNone;
    DropCapture();
    // Register refuses kNone, so a fallback of kNone, or of any unregistered kind, finds no tool
    // and leaves nothing selected.
    if (Tool* next = FindTool(fallback)) {
      selected_ = fallback;
      next->Activate(context);
    }
  } else if (std::ranges::find(temporaries_, kind) != temporaries_.end()) {
    // The whole stack goes, not just this kind's entry, so no stacked kind is left pointing at an
    // erased tool.
    PopAllTemporary(context, CancelReason::kReselected);
  }
  registry_.erase(kind);
  return {};
}

ToolVoidResult Tools::Select(ToolContext& context, ToolKind kind) {
  Tool* tool = FindTool(kind);
  if (!tool) return std::unexpected(NotRegistered());
  if (!temporaries_.empty()) PopAllTemporary(context, CancelReason::kReselected);
  // Selecting the selected tool again cancels its work in place, without a Deactivate and Activate
  // pair.
  if (kind == selected_) {
    tool->Cancel(context, CancelReason::kReselected);
    DropCapture();
    return {};
  }
  if (Tool* previous = FindTool(selected_)) previous->Deactivate(context);
  DropCapture();
  // The new kind is recorded before Activate, so FindCurrent already gives the new tool while it
  // starts.
  selected_ = kind;
  tool->Activate(context);
  return {};
}

ToolVoidResult Tools::PushTemporary(ToolContext& context, ToolKind kind) {
  Tool* tool = FindTool(kind);
  if (!tool) return std::unexpected(NotRegistered());
  // The tool below is suspended rather than deactivated, and PopTemporary later resumes it.
  if (Tool* current = FindCurrent()) current->Suspend(context);
  DropCapture();
  temporaries_.push_back(kind);
  tool->Activate(context);
  return {};
}

ToolVoidResult Tools::PopTemporary(ToolContext& context) {
  if (temporaries_.empty()) {
    return std::unexpected(Error(ToolError::kNoTemporaryTool, "no temporary tool is active"));
  }
  // Unlike PopAllTemporary, this ends the top tool without cancelling it. With kLine selected and
  // kOrbit then kPan pushed, one call deactivates kPan and resumes kOrbit.
  if (Tool* top = FindTool(temporaries_.back())) top->Deactivate(context);
  DropCapture();
  temporaries_.pop_back();
  if (Tool* current = FindCurrent()) current->Resume(context);
  return {};
}

void Tools::PopAllTemporary(ToolContext& context, CancelReason reason) {
  while (!temporaries_.empty()) {
    if (Tool* top = FindTool(temporaries_.back())) {
      top->Cancel(context, reason);
      top->Deactivate(context);
    }
    temporaries_.pop_back();
  }
  // Only the selected tool is resumed; stacked tools in between are cancelled and deactivated
  // while still suspended. This also runs for an empty stack, so callers that don't want an extra
  // Resume check for that first.
  if (Tool* selected = FindTool(selected_)) selected->Resume(context);
  DropCapture();
}

void Tools::Cancel(ToolContext& context, CancelReason reason) {
  context.view.ResetInferenceLock();
  DropCapture();
  if (!temporaries_.empty()) PopAllTemporary(context, reason);
  // Looked up after the unwinding, so the selected tool has been resumed by the time it is
  // cancelled.
  Tool* selected = FindTool(selected_);
  if (!selected) return;
  selected->Cancel(context, reason);
  // A failing switch after a cancel is dropped: the cancel itself succeeded.
  if (const std::optional<ToolKind> next = selected->ToolAfterCancel(reason)) static_cast<void>(Select(context, *next));
}

void Tools::Clear(ToolContext& context) {
  if (!temporaries_.empty()) PopAllTemporary(context, CancelReason::kFocusLost);
  if (Tool* selected = FindTool(selected_)) selected->Deactivate(context);
  DropCapture();
  selected_ = ToolKind::kNone;
  temporaries_.clear();
  registry_.clear();
}

ToolResult Tools::OnButtonDown(ToolContext& context, int32_t button, Modifiers modifiers,
                               cgmath::Point2<float> position) {
  Tool* tool = FindCurrent();
  // While one button is captured, further presses never reach the tool. With the left button held,
  // a middle press comes back unconsumed.
  if (!tool || captured_) return Unconsumed();
  ToolResult result = Unconsumed();
  switch (button) {
    case kLeftButton:
      result = tool->OnLeftButtonDown(context, modifiers, position);
      break;
    case kMiddleButton:
      result = tool->OnMiddleButtonDown(context, modifiers, position);
      break;
    case kRightButton:
      result = tool->OnRightButtonDown(context, modifiers, position);
      break;
    default:
      break;
  }
  // The capture is set before ApplyToolSwitch because a switch goes through Select, which drops
  // it. Set afterwards, it would tie the new tool to a press it never received.
  if (result && result->consumed) {
    captured_ = true;
    captured_button_ = button;
  }
  return ApplyToolSwitch(context, std::move(result));
}

ToolResult Tools::OnButtonUp(ToolContext& context, int32_t button, Modifiers modifiers,
                             cgmath::Point2<float> position) {
  Tool* tool = FindCurrent();
  // Without a capture any release is passed on, even one whose press was not consumed.
  if (!tool || (captured_ && button != captured_button_)) return Unconsumed();
  ToolResult result = Unconsumed();
  switch (button) {
    case kLeftButton:
      result = tool->OnLeftButtonUp(context, modifiers, position);
      break;
    case kMiddleButton:
      result = tool->OnMiddleButtonUp(context, modifiers, position);
      break;
    case kRightButton:
      result = tool->OnRightButtonUp(context, modifiers, position);
      break;
    default:
      break;
  }
  // The tool has handled the release by now, and the capture ends whether or not it consumed the
  // event or failed.
  if (button == captured_button_) DropCapture();
  return ApplyToolSwitch(context, std::move(result));
}

ToolResult Tools::OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  Tool* tool = FindCurrent();
  if (!tool) return Unconsumed();
  return ApplyToolSwitch(context, tool->OnPointerMove(context, modifiers, position));
}

ToolResult Tools::OnWheel(ToolContext& context, Modifiers modifiers, float delta, cgmath::Point2<float> position) {
  Tool* tool = FindCurrent();
  if (!tool) return Unconsumed();
  return ApplyToolSwitch(context, tool->OnWheel(context, modifiers, delta, position));
}

ToolResult Tools::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) {
  if (key == Key::kEscape) {
    Cancel(context, CancelReason::kEscape);
    // Asked after the cancel, which may have switched tools, so Escape counts as consumed whenever
    // a tool is current.
    return ToolEffect(FindCurrent() != nullptr);
  }
  Tool* tool = FindCurrent();
  if (!tool) return Unconsumed();
  return ApplyToolSwitch(context, tool->OnKeyDown(context, key, repeat, modifiers));
}

ToolResult Tools::OnKeyUp(ToolContext& context, Key key, Modifiers modifiers) {
  Tool* tool = FindCurrent();
  if (!tool) return Unconsumed();
  return ApplyToolSwitch(context, tool->OnKeyUp(context, key, modifiers));
}

ToolResult Tools::OnCharacter(ToolContext& context, uint32_t code_point) {
  Tool* tool = FindCurrent();
  if (!tool) return Unconsumed();
  return ApplyToolSwitch(context, tool->OnCharacter(context, code_point));
}

ToolResult Tools::ApplyToolSwitch(ToolContext& context, ToolResult result) {
  if (!result || !result->next_tool) return result;
  // Select also unwinds temporary tools, so a request from a stacked tool replaces the selected
  // tool beneath it. A failed switch is returned in place of the tool's result.
  if (ToolVoidResult selected = Select(context, *result->next_tool); !selected) {
    return std::unexpected(std::move(selected.error()));
  }
  return result;
}

Tool* Tools::FindCurrent() const {
  return FindTool(CurrentKind());
}

ToolKind Tools::CurrentKind() const {
  return temporaries_.empty() ? selected_ : temporaries_.back();
}

Tool* Tools::FindTool(ToolKind kind) const {
  const RegisteredTool* entry = FindEntry(kind);
  return entry ? entry->tool.get() : nullptr;
}

const RegisteredTool* Tools::FindEntry(ToolKind kind) const {
  const auto entry = registry_.find(kind);
  return entry == registry_.end() ? nullptr : &entry->second;
}

// The pointers refer to the registry's own entries, so they must not be kept past Unregister or
// Clear.
std::vector<const RegisteredTool*> Tools::ListEntries() const {
  std::vector<const RegisteredTool*> entries;
  entries.reserve(registry_.size());
  for (const auto& [kind, entry] : registry_) entries.push_back(&entry);
  std::ranges::sort(entries, [](const RegisteredTool* a, const RegisteredTool* b) {
    // Equal order values are settled by kind, so the listing does not depend on the registry's
    // iteration order.
    return std::pair(a->order, a->kind) < std::pair(b->order, b->kind);
  });
  return entries;
}

bool Tools::CurrentToolUsesCursor(ToolContext& context) const {
  const Tool* tool = FindCurrent();
  return tool && tool->UsesToolCursor(context);
}

CursorShape Tools::CurrentCursorVariant() const {
  const Tool* tool = FindCurrent();
  return tool ? tool->CursorVariant() : CursorShape::kOwn;
}

}  // namespace tools
