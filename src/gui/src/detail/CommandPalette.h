// The command palette: a search popup over the main window that ranks every runnable menu item and tool by the
// words typed and runs the chosen one as its menu item would.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gui/MenuEntry.h"

namespace gui::detail {

class CommandPalette {
 public:
  // Opens with an empty query on row 0, or closes.
  void Toggle();
  [[nodiscard]] bool IsOpen() const { return open_; }
  // `shortcut_texts` maps a command key to the stored text of its effective custom shortcut.
  void Draw(const std::vector<MenuCommand>& commands, const std::map<std::string, std::string>& shortcut_texts);
  // A disabled entry, or one without action, keeps the palette open with the focus back in the query.
  void Run(const MenuCommand& command);

  [[nodiscard]] const std::vector<std::string>& RecentKeys() const { return recent_; }
  [[nodiscard]] size_t Selected() const { return selected_; }
  [[nodiscard]] const std::string& Query() const { return query_; }

 private:
  void Close();
  // Arrows, pages and Enter; returns the index of the chosen match, if any.
  std::optional<size_t> ReadListKeys(size_t match_count);
  std::optional<size_t> DrawMatches(const std::vector<MenuCommand>& commands, const std::vector<size_t>& matches,
                                    const std::map<std::string, std::string>& shortcut_texts);

  bool open_ = false;
  bool focus_pending_ = false;
  std::string query_;
  size_t selected_ = 0;
  bool scroll_to_selected_ = false;
  bool filter_opening_key_ = false;
  std::vector<std::string> recent_;
};

}  // namespace gui::detail
