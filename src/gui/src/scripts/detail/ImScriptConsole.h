// The Script Console: the scripting console's output and one input line whose text runs in the console's
// persistent context. It never runs anything itself: it answers with actions the program applies after the frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "application/actions/Action.h"
#include "gui/MenuEntry.h"

namespace application {
struct PresentationState;
}

namespace gui::detail {

class ImScriptConsole {
 public:
  [[nodiscard]] MenuEntry GetMenuEntry();
  // Opens the console with the caret in its input line.
  void Show();
  void Draw(const application::PresentationState& presentation, std::vector<application::Action>& actions);

  [[nodiscard]] bool IsOpen() const { return open_; }
  [[nodiscard]] const std::vector<std::string>& History() const { return history_; }
  [[nodiscard]] const std::string& Input() const { return input_; }

 private:
  void Submit(std::vector<application::Action>& actions);
  // Up and Down in the input line walk the history; past its newest entry the line is empty.
  void StepHistory(bool older, std::string& buffer);

  bool open_ = false;
  uint64_t last_output_revision_ = 0;
  bool scroll_to_bottom_ = false;
  bool focus_input_ = false;
  std::string input_;
  std::vector<std::string> history_;
  size_t history_index_ = 0;
  int32_t submit_grace_frames_ = 0;
};

}  // namespace gui::detail
