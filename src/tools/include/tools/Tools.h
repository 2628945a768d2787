// The tool manager of one document session: owns the registered tools, knows the selected tool and the temporary
// tools pushed above it (the orbit tool while the middle button is held), tracks which button holds the pointer,
// and is the one way viewport input reaches a tool. Application thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "tools/InputCodes.h"
#include "tools/RegisteredTool.h"
#include "tools/Tool.h"
#include "tools/ToolContext.h"
#include "tools/ToolKind.h"
#include "tools/ToolResult.h"

namespace tools {

// Button indices.
inline constexpr int32_t kLeftButton = 0;
inline constexpr int32_t kMiddleButton = 1;
inline constexpr int32_t kRightButton = 2;

// The current tool is the top temporary tool, else the selected one; a kind without an entry has no tool, and
// events then go nowhere. Failing Register, Select, PushTemporary and PopTemporary calls change nothing.
class Tools {
 public:
  Tools() = default;
  Tools(const Tools&) = delete;
  Tools& operator=(const Tools&) = delete;
  // The source is left empty with nothing selected or captured; the tools are not told.
  Tools(Tools&& other) noexcept;
  Tools& operator=(Tools&& other) noexcept;
  ~Tools() = default;

  // Tells the tool nothing; on failure the tool is destroyed before the call returns.
  ToolVoidResult Register(RegisteredTool registration, std::unique_ptr<Tool> tool);
  // Selects `fallback` (when registered) if the removed tool was selected.
  ToolVoidResult Unregister(ToolContext& context, ToolKind kind, ToolKind fallback);
  // Ends every temporary tool; selecting the selected tool again only cancels its gesture.
  ToolVoidResult Select(ToolContext& context, ToolKind kind);
  ToolVoidResult PushTemporary(ToolContext& context, ToolKind kind);
  ToolVoidResult PopTemporary(ToolContext& context);
  void PopAllTemporary(ToolContext& context, CancelReason reason);
  // Resets the view's inference lock, ends the temporary tools, cancels the selected tool's gesture and selects
  // the tool it asks for afterwards.
  void Cancel(ToolContext& context, CancelReason reason);
  // Ends everything and destroys every tool.
  void Clear(ToolContext& context);

  // A consumed press captures the pointer until the release of the same button; presses and releases of other
  // buttons are ignored meanwhile.
  ToolResult OnButtonDown(ToolContext& context, int32_t button, Modifiers modifiers, cgmath::Point2<float> position);
  ToolResult OnButtonUp(ToolContext& context, int32_t button, Modifiers modifiers, cgmath::Point2<float> position);
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position);
  ToolResult OnWheel(ToolContext& context, Modifiers modifiers, float delta, cgmath::Point2<float> position);
  // Escape cancels instead of reaching the tool; it is consumed when a tool is current afterwards.
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers);
  ToolResult OnKeyUp(ToolContext& context, Key key, Modifiers modifiers);
  ToolResult OnCharacter(ToolContext& context, uint32_t code_point);
  // Selects the next tool an effect asks for; a failing switch replaces the result with its error.
  ToolResult ApplyToolSwitch(ToolContext& context, ToolResult result);

  Tool* FindCurrent() const;
  ToolKind CurrentKind() const;
  ToolKind SelectedKind() const { return selected_; }
  Tool* FindTool(ToolKind kind) const;
  const RegisteredTool* FindEntry(ToolKind kind) const;
  // Sorted by order, ties by kind.
  std::vector<const RegisteredTool*> ListEntries() const;
  bool IsPointerCaptured() const { return captured_; }
  bool CurrentToolUsesCursor(ToolContext& context) const;
  CursorShape CurrentCursorVariant() const;

 private:
  void DropCapture() { captured_ = false; }

  std::unordered_map<ToolKind, RegisteredTool> registry_;
  ToolKind selected_ = ToolKind::kNone;
  std::vector<ToolKind> temporaries_;
  bool captured_ = false;
  int32_t captured_button_ = kLeftButton;
};

}  // namespace tools
