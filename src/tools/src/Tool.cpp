// The defaults of the tool interface: events a tool does not handle return the unconsumed effect.
#include "tools/Tool.h"

namespace tools {

// Gives tools a neutral answer for whatever they do not override: empty hooks, unconsumed events,
// no measurement and no tool to follow a cancel. Some defaults build on other virtual methods, so
// overriding Status, MeasurementValue or IsTyping also changes what Instruction and
// MeasurementState return.
void Tool::Activate(ToolContext&) {}
void Tool::Resume(ToolContext&) {}
void Tool::Draw(ToolContext&) {}

std::string_view Tool::Instruction() const {
  return Status().message;
}
std::string_view Tool::MeasurementLabel() const {
  return "Distance";
}
std::string Tool::MeasurementValue() const {
  return {};
}
bool Tool::IsCopyMode() const {
  return false;
}

// An empty value gives kEmpty even while the user is typing. With the value "12" the state is
// kValue, or kTypedValid once IsTyping returns true. A tool that needs another state has to
// override this method.
MeasurementBox Tool::MeasurementState() const {
  MeasurementBox box;
  box.value = MeasurementValue();
  box.label = MeasurementLabel();
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  if (!box.value.empty() && IsTyping()) box.state = MeasurementBox::State::kTypedValid;
  return box;
}

bool Tool::WantsEveryPointerMove() const {
  return false;
}
bool Tool::IsTyping() const {
  return false;
}
CursorShape Tool::CursorVariant() const {
  return CursorShape::kOwn;
}
// An empty result names no successor.
std::optional<ToolKind> Tool::ToolAfterCancel(CancelReason) const {
  return std::nullopt;
}
ToolResult Tool::OnCharacter(ToolContext&, uint32_t) {
  return Unconsumed();
}
ToolResult Tool::OnMiddleButtonDown(ToolContext&, Modifiers, cgmath::Point2<float>) {
  return Unconsumed();
}
ToolResult Tool::OnMiddleButtonUp(ToolContext&, Modifiers, cgmath::Point2<float>) {
  return Unconsumed();
}
ToolResult Tool::OnRightButtonDown(ToolContext&, Modifiers, cgmath::Point2<float>) {
  return Unconsumed();
}
ToolResult Tool::OnRightButtonUp(ToolContext&, Modifiers, cgmath::Point2<float>) {
  return Unconsumed();
}
ToolResult Tool::OnWheel(ToolContext&, Modifiers, float, cgmath::Point2<float>) {
  return Unconsumed();
}
ToolResult Tool::OnKeyDown(ToolContext&, Key, bool, Modifiers) {
  return Unconsumed();
}
ToolResult Tool::OnKeyUp(ToolContext&, Key, Modifiers) {
  return Unconsumed();
}
// Tools use their own cursor unless they override this.
bool Tool::UsesToolCursor(ToolContext&) const {
  return true;
}

}  // namespace tools
