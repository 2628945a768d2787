// The Keyboard Shortcuts window: recording, changing and clearing the user's own chords for commands.
#include "detail/KeyboardShortcutsWindow.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

#include "application/commands/ShortcutText.h"
#include "detail/ChordInput.h"
#include "foundation/text/AsciiCase.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Lets the user give commands their own key chords and keeps those chords in a map from command to
// chord text. Pressing Assign or Change starts recording, and while that lasts each Draw passes
// the keyboard to CaptureChord before it builds the table. A valid chord is taken from whichever
// command held it, stored, and sent on as an action with the full map. Closing or collapsing the
// window ends the recording.
constexpr char kShortcutsWindowName[] = "Keyboard Shortcuts";

// The first interface key pressed, in their order: the keys a custom chord may use.
std::optional<application::InputKey> FirstChordKeyPressed() {
  // When two keys go down in the same frame, the one earlier in this list wins.
  for (const InterfaceKey& key : InterfaceKeys()) {
    if (KeyCodePressed(key.code)) return key.key;
  }
  return std::nullopt;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  const auto lower = [](char c) { return AsciiLower(c); };
  // The second test is for an empty text with an empty part: the search then returns the end,
  // which would otherwise count as no match.
  return std::ranges::search(text, part, {}, lower, lower).begin() != text.end() || part.empty();
}

void AppendMap(const application::CustomShortcuts& map, std::vector<application::Action>& actions) {
  actions.emplace_back(application::SetCustomShortcutsAction{.shortcuts = map});
}

}  // namespace

void KeyboardShortcutsWindow::Open() {
  open_ = true;
  // Opening again drops an unfinished recording and its message, so the window starts without
  // waiting for keys.
  changing_.reset();
  message_.clear();
  // Before its first Draw the window doesn't exist yet in ImGui; later on this brings it to the
  // front.
  if (ImGui::FindWindowByName(kShortcutsWindowName) != nullptr) ImGui::SetWindowFocus(kShortcutsWindowName);
}

void KeyboardShortcutsWindow::BeginChange(std::string key) {
  changing_ = std::move(key);
  message_.clear();
}

void KeyboardShortcutsWindow::CaptureChord(const std::vector<MenuCommand>& bound, application::CustomShortcuts& map,
                                           std::vector<application::Action>& actions) {
  // Escape is tested before the chord keys, so it cancels and is not recorded.
  if (KeyCodePressed(GLFW_KEY_ESCAPE)) {
    changing_.reset();
    message_.clear();
    return;
  }
  const std::optional<application::InputKey> key = FirstChordKeyPressed();
  if (!key) return;
  const ImGuiIO& io = ImGui::GetIO();
  const application::KeyChord chord{.key = *key, .ctrl = io.KeyCtrl, .shift = io.KeyShift, .alt = io.KeyAlt};
  // A refused chord leaves changing_ set: the reason is shown and the user can try other keys at
  // once.
  if (auto valid = ValidateShortcut(chord, bound); !valid) {
    message_ = std::move(valid.error());
    message_is_error_ = true;
    return;
  }
  // The key is moved out before the reset because the steps below still need it.
  const std::string target = std::move(*changing_);
  changing_.reset();
  message_.clear();
  message_is_error_ = false;
  // A chord may be stored under the command's path instead of its key. That entry is removed so
  // the command doesn't end up with two.
  if (const MenuCommand* command = FindMenuCommand(bound, target); command != nullptr && command->path != target) {
    map.erase(command->path);
  }
  const std::string shown = application::DisplayKeyChord(chord);
  for (auto entry = map.begin(); entry != map.end();) {
    // The target's own entry stays because it is overwritten below, and text that doesn't parse
    // can't equal the chord. If command A held the chord now given to B, A's entry is erased and
    // the message names A.
    if (entry->first == target || ParseInterfaceChord(entry->second) != chord) {
      ++entry;
      continue;
    }
    const MenuCommand* previous = FindMenuCommand(bound, entry->first);
    message_ = fmt::format("{} no longer runs {}.", shown, previous != nullptr ? previous->path : entry->first);
    // Erasing invalidates the iterator, so the loop continues from the one that erase returns.
    entry = map.erase(entry);
  }
  map[target] = application::FormatKeyChord(chord);
  AppendMap(map, actions);
}

void KeyboardShortcutsWindow::Draw(const std::vector<MenuCommand>& bound, application::CustomShortcuts& map,
                                   std::vector<application::Action>& actions) {
  if (!open_) {
    changing_.reset();
    return;
  }
  ImGui::SetNextWindowSize(theme::Scaled(ImVec2{560, 520}), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin(kShortcutsWindowName, &open_)) {
    // A collapsed window shows no prompt, so it must not go on taking keys. End is still required
    // after Begin returned false.
    changing_.reset();
    ImGui::End();
    return;
  }
  if (changing_) {
    // ImGui applies this request to the next frame only, so it is repeated for as long as
    // recording lasts.
    ImGui::CaptureKeyboardFromApp(true);
    CaptureChord(bound, map, actions);
  }
  ToneText(
      "Give menu commands and tools that have no shortcut one of your own. Shortcuts use Ctrl or Alt, or a "
      "function key.",
      Tone::kMuted);
  ImGui::SetNextItemWidth(-1);
  ImGui::InputTextWithHint("##Filter", "Search commands", &filter_);
  if (!message_.empty()) ToneText(message_, message_is_error_ ? Tone::kError : Tone::kMuted);
  // Resolved after the capture, so a chord recorded in this frame already appears in the table.
  const std::vector<EffectiveShortcut> effective = ResolveCustomShortcuts(bound, map);
  constexpr ImGuiTableFlags kTableFlags =
      ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_ScrollY;
  if (ImGui::BeginTable("Shortcuts", 3, kTableFlags)) {
    ImGui::TableSetupColumn("Command", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Shortcut", ImGuiTableColumnFlags_WidthFixed, 130);
    ImGui::TableSetupColumn("##Change", ImGuiTableColumnFlags_WidthFixed, 130);
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableHeadersRow();
    for (const MenuCommand& command : bound) {
      // Entries without an action can't be run and get no row; an empty filter matches every path.
      if (!command.action || !ContainsIgnoringCase(command.path, filter_)) continue;
      DrawRow(command, map, effective, actions);
    }
    ImGui::EndTable();
  }
  ImGui::End();
}

void KeyboardShortcutsWindow::DrawRow(const MenuCommand& command, application::CustomShortcuts& map,
                                      const std::vector<EffectiveShortcut>& effective,
                                      std::vector<application::Action>& actions) {
  const std::string& key = command.Key();
  ImGui::PushID(key.c_str());
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(command.path.c_str());
  ImGui::TableNextColumn();
  // The key is looked up first and the path second, so a chord stored under either one is found.
  auto stored = map.find(key);
  if (stored == map.end()) stored = map.find(command.path);
  // An empty changing_ compares unequal to any key, so no row is pending unless a recording runs.
  const bool pending = changing_ == key;
  if (pending) {
    ImGui::TextUnformatted("Press keys...");
  } else if (!command.shortcut.empty()) {
    ImGui::TextDisabled("%s", command.shortcut.c_str());
  } else if (stored != map.end()) {
    const std::string shown = application::DisplayShortcut(stored->second);
    // Matched by address, which works because effective was resolved from the same list of
    // commands that is being drawn.
    if (std::ranges::any_of(effective, [&](const EffectiveShortcut& e) { return e.command == &command; })) {
      ImGui::TextUnformatted(shown.c_str());
    } else {
      ImGui::TextDisabled("%s (unused)", shown.c_str());
      SetItemTooltip("Another command or Quarvel itself uses these keys.");
    }
  }
  ImGui::TableNextColumn();
  // A command with a built-in shortcut gets no buttons, so its chord can't be changed here.
  if (command.shortcut.empty()) {
    if (pending) {
      if (ImGui::SmallButton("Cancel")) {
        changing_.reset();
        message_.clear();
      }
    } else {
      if (ImGui::SmallButton(stored != map.end() ? "Change" : "Assign")) BeginChange(key);
      if (stored != map.end()) {
        ImGui::SameLine();
        if (ImGui::SmallButton("Clear")) {
          // Erases the entry that was found, be it under key or path. The iterator is invalid from
          // here on and must not be used again in this row.
          map.erase(stored);
          AppendMap(map, actions);
        }
      }
    }
  }
  ImGui::PopID();
}

}  // namespace gui::detail
