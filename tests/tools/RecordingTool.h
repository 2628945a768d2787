// A tool that writes every call the manager makes into a shared log ("select:Activate", "orbit:Cancel(escape)") and
// answers presses, releases and keys as the test sets it up.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/Tool.h"

namespace tools::test {

// Stands in for a real tool: handlers ignore their context and only write to the log. Several
// tools can share one log, which then shows the order of calls across them, such as one tool's
// Deactivate before another's Activate.
class RecordingTool : public Tool {
 public:
  // The log is held by reference, so it must outlive the tool.
  RecordingTool(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

  // What the button and key events return.
  ToolResult answer = Consumed();
  // Returned for any cancel reason; while empty, it names no next tool.
  std::optional<ToolKind> after_cancel;
  CursorShape cursor = CursorShape::kOwn;
  bool uses_cursor = true;

  void Activate(ToolContext&) override { Note("Activate"); }
  void Deactivate(ToolContext&) override { Note("Deactivate"); }
  void Suspend(ToolContext&) override { Note("Suspend"); }
  void Resume(ToolContext&) override { Note("Resume"); }
  // This and the other const queries write nothing to the log, so asking them any number of times
  // leaves the expected calls unchanged.
  ToolStatus Status() const override { return {}; }
  CursorShape CursorVariant() const override { return cursor; }
  std::optional<ToolKind> ToolAfterCancel(CancelReason) const override { return after_cancel; }
  void Cancel(ToolContext&, CancelReason reason) override {
    Note("Cancel(" + std::string(CancelReasonName(reason)) + ")");
  }
  ToolResult OnLeftButtonDown(ToolContext&, Modifiers, cgmath::Point2<float>) override { return Answer("LeftDown"); }
  ToolResult OnLeftButtonUp(ToolContext&, Modifiers, cgmath::Point2<float>) override { return Answer("LeftUp"); }
  ToolResult OnMiddleButtonDown(ToolContext&, Modifiers, cgmath::Point2<float>) override {
    return Answer("MiddleDown");
  }
  ToolResult OnMiddleButtonUp(ToolContext&, Modifiers, cgmath::Point2<float>) override { return Answer("MiddleUp"); }
  ToolResult OnPointerMove(ToolContext&, Modifiers, cgmath::Point2<float>) override { return Answer("Move"); }
  // Only the key's name is logged; the flag and the modifiers are dropped, so a test cannot tell
  // them apart from the log.
  ToolResult OnKeyDown(ToolContext&, Key key, bool, Modifiers) override {
    return Answer("KeyDown(" + std::string(KeyName(key)) + ")");
  }
  bool UsesToolCursor(ToolContext&) const override { return uses_cursor; }

 private:
  void Note(const std::string& call) { log_.push_back(name_ + ":" + call); }
  // Logs first, then returns a copy of the current answer, which stays the same for later events
  // until the test changes it.
  ToolResult Answer(const std::string& call) {
    Note(call);
    return answer;
  }

  std::string name_;
  std::vector<std::string>& log_;
};

}  // namespace tools::test
