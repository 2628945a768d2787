// The Keyboard Shortcuts window, where the user gives menu commands and tools that have no shortcut one of their
// own, changes it or clears it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application/actions/Action.h"
#include "application/commands/CommandSearch.h"
#include "detail/CustomShortcuts.h"
#include "gui/MenuEntry.h"

namespace gui::detail {

class KeyboardShortcutsWindow {
 public:
  void Open();
  [[nodiscard]] bool IsOpen() const { return open_; }
  // While capturing, the interface keeps the keyboard and skips its shortcut dispatch.
  [[nodiscard]] bool IsCapturing() const { return open_ && changing_.has_value(); }
  [[nodiscard]] const std::string& Message() const { return message_; }
  [[nodiscard]] bool MessageIsError() const { return message_is_error_; }
  // Every change of the map appends one SetCustomShortcutsAction.
  void Draw(const std::vector<MenuCommand>& bound, application::CustomShortcuts& map,
            std::vector<application::Action>& actions);

  // Begins capturing a chord for the command's key, as the row's Assign or Change button does.
  void BeginChange(std::string key);

 private:
  void CaptureChord(const std::vector<MenuCommand>& bound, application::CustomShortcuts& map,
                    std::vector<application::Action>& actions);
  void DrawRow(const MenuCommand& command, application::CustomShortcuts& map,
               const std::vector<EffectiveShortcut>& effective, std::vector<application::Action>& actions);

  bool open_ = false;
  std::optional<std::string> changing_;
  std::string message_;
  bool message_is_error_ = false;
  std::string filter_;
};

}  // namespace gui::detail
