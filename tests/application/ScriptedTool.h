// A tool whose status, instruction, measurement box and flags the test sets, and that uses no input.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tools/Tool.h"
#include "tools/Tools.h"

namespace application::test {

class ScriptedTool : public tools::Tool {
 public:
  tools::ToolStatus status;
  std::string instruction;
  tools::MeasurementBox box;
  bool copy_mode = false;
  bool typing = false;
  tools::CursorShape cursor = tools::CursorShape::kOwn;

  void Deactivate(tools::ToolContext&) override {}
  void Suspend(tools::ToolContext&) override {}
  tools::ToolStatus Status() const override { return status; }
  std::string_view Instruction() const override { return instruction; }
  tools::MeasurementBox MeasurementState() const override { return box; }
  bool IsCopyMode() const override { return copy_mode; }
  bool IsTyping() const override { return typing; }
  tools::CursorShape CursorVariant() const override { return cursor; }
  void Cancel(tools::ToolContext&, tools::CancelReason) override {}
  tools::ToolResult OnLeftButtonDown(tools::ToolContext&, tools::Modifiers, cgmath::Point2<float>) override {
    return tools::Unconsumed();
  }
  tools::ToolResult OnLeftButtonUp(tools::ToolContext&, tools::Modifiers, cgmath::Point2<float>) override {
    return tools::Unconsumed();
  }
  tools::ToolResult OnPointerMove(tools::ToolContext&, tools::Modifiers, cgmath::Point2<float>) override {
    return tools::Unconsumed();
  }
};

// Registers a scripted tool under `registration` and returns it; null when the manager refuses it.
inline ScriptedTool* RegisterScripted(tools::Tools& manager, tools::RegisteredTool registration) {
  auto tool = std::make_unique<ScriptedTool>();
  ScriptedTool* raw = tool.get();
  return manager.Register(std::move(registration), std::move(tool)) ? raw : nullptr;
}

}  // namespace application::test
