// The command palette popup: ranks runnable commands by the typed words and runs the chosen one.
#include "detail/CommandPalette.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

#include "application/commands/ShortcutText.h"
#include "detail/ChordInput.h"
#include "detail/CommandRanking.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Dear ImGui finds the popup by this name, so the open check, OpenPopup and BeginPopup must all
// use it in the same ID scope.
constexpr char kPalettePopup[] = "Command Palette";
// One less than the visible rows, so a page step keeps one row of the previous page in view.
constexpr size_t kPageRows = 9;
constexpr size_t kVisibleRows = 10;

bool KeyPressedRepeating(int key) {
  return ImGui::IsKeyPressed(key, true);
}

// The S of the Shift+S that opened the palette must not land in the query, even while the key repeats.
void DropTypedS() {
  ImVector<ImWchar>& queue = ImGui::GetIO().InputQueueCharacters;
  ImVector<ImWchar> kept;
  for (const ImWchar c : queue) {
    if (c != 'S' && c != 's') kept.push_back(c);
  }
  queue.swap(kept);
}

// "Edit > Solids > Union" gives "Union"; the 3 is the length of the separator. A path without one
// is the name itself.
std::string_view NameOf(std::string_view path) {
  const size_t last = path.rfind(" > ");
  return last == std::string_view::npos ? path : path.substr(last + 3);
}

// The rest of the same path, "Edit > Solids", or nothing for a path without a separator.
std::string_view ContextOf(std::string_view path) {
  const size_t last = path.rfind(" > ");
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last);
}

}  // namespace

// Only sets state; the popup itself is opened by the next Draw. focus_pending_ tells Draw that
// this has not happened yet.
void CommandPalette::Toggle() {
  if (open_) {
    Close();
    return;
  }
  open_ = true;
  query_.clear();
  selected_ = 0;
  scroll_to_selected_ = true;
  focus_pending_ = true;
  // Remembers whether S is down at this moment, since only then can its characters reach the
  // query. The context check allows a call before Dear ImGui is set up.
  filter_opening_key_ = ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().KeysDown[GLFW_KEY_S];
}

// Does not touch the popup. If it is still showing, the next Draw sees open_ false and closes it
// from inside.
void CommandPalette::Close() {
  open_ = false;
  focus_pending_ = false;
  filter_opening_key_ = false;
}

void CommandPalette::Run(const MenuCommand& command) {
  // A command that cannot run leaves the palette open and sends the keyboard back to the search
  // field.
  if (!command.enabled || !command.action) {
    focus_pending_ = true;
    return;
  }
  const std::string key = command.Key();
  // Erasing the key before inserting it at the front keeps the list free of duplicates, newest
  // first, with at most eight entries.
  std::erase(recent_, key);
  recent_.insert(recent_.begin(), key);
  if (recent_.size() > 8) recent_.resize(8);
  open_ = false;
  query_.clear();
  selected_ = 0;
  ImGui::ClosePopupsExceptModals();
  // Runs last, when the palette is reset and the popups are closed, so a popup the action opens is
  // not closed again here.
  command.action();
}

// Needs at least one match, because match_count - 1 would wrap around for 0; Draw checks this
// first. Clamping the selection matters when the list has become shorter since the last frame.
std::optional<size_t> CommandPalette::ReadListKeys(size_t match_count) {
  selected_ = std::min(selected_, match_count - 1);
  const auto step = [this](bool pressed, auto move) {
    if (!pressed) return;
    selected_ = move(selected_);
    scroll_to_selected_ = true;
  };
  const size_t last = match_count - 1;
  step(KeyPressedRepeating(GLFW_KEY_DOWN), [last](size_t row) { return std::min(row + 1, last); });
  step(KeyPressedRepeating(GLFW_KEY_UP), [](size_t row) { return row == 0 ? row : row - 1; });
  // Page steps stop at the ends: with 12 matches, row 5 goes down to 11 and up to 0. The test
  // against kPageRows avoids an unsigned wrap below zero.
  step(KeyPressedRepeating(GLFW_KEY_PAGE_DOWN), [last](size_t row) { return std::min(row + kPageRows, last); });
  step(KeyPressedRepeating(GLFW_KEY_PAGE_UP), [](size_t row) { return row < kPageRows ? 0 : row - kPageRows; });
  // Taking the press marks it as used, so later checks in this frame do not see the same Enter as
  // new.
  if (TakeKeyPress(GLFW_KEY_ENTER) || TakeKeyPress(GLFW_KEY_KP_ENTER)) return selected_;
  return std::nullopt;
}

std::optional<size_t> CommandPalette::DrawMatches(const std::vector<MenuCommand>& commands,
                                                  const std::vector<size_t>& matches,
                                                  const std::map<std::string, std::string>& shortcut_texts) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float font_size = ImGui::GetFontSize();
  const float row_height = 2 * style.FramePadding.y + font_size + 4;
  const float list_height =
      static_cast<float>(std::min(matches.size(), kVisibleRows)) * (row_height + style.ItemSpacing.y);
  std::optional<size_t> chosen;
  // NoNav keeps Dear ImGui's own keyboard navigation out of the list, as ReadListKeys already
  // moves the selection with the same keys.
  if (ImGui::BeginChild("##Matches", {0, list_height}, false, ImGuiWindowFlags_NoNav)) {
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    const ImGuiIO& io = ImGui::GetIO();
    // Hovering selects a row only while the mouse moves. Otherwise a resting pointer would pull
    // the selection back after each arrow key or scroll.
    const bool mouse_moved = io.MouseDelta.x != 0 || io.MouseDelta.y != 0;
    for (size_t row = 0; row < matches.size(); ++row) {
      const MenuCommand& command = commands[matches[row]];
      ImGui::PushID(static_cast<int>(row));
      const ImVec2 top_left = ImGui::GetCursorScreenPos();
      if (ImGui::Selectable("##Row", row == selected_, 0, {0, row_height})) chosen = row;
      if (mouse_moved && ImGui::IsItemHovered()) selected_ = row;
      if (scroll_to_selected_ && row == selected_) ImGui::SetScrollHereY(0.5f);
      if (ImGui::IsItemHovered()) {
        if (!command.tooltip.empty()) {
          ImGui::SetTooltip("%s", command.tooltip.c_str());
        } else if (!command.enabled) {
          ImGui::SetTooltip("Not available right now.");
        }
      }
      const ImVec2 bottom_right = ImGui::GetItemRectMax();
      const float indent = font_size * 1.4f;
      const float text_y = top_left.y + (row_height - font_size) * 0.5f;
      // A command without a checked state counts as unchecked and gets no mark.
      if (command.checked.value_or(false)) {
        const float tick = font_size * 0.7f;
        ImGui::RenderCheckMark(&draw, {top_left.x + (indent - tick) * 0.5f, top_left.y + (row_height - tick) * 0.5f},
                               theme::GetColorU32(theme::Role::kAccent), tick);
      }
      const std::string_view name = NameOf(command.path);
      const float name_x = top_left.x + indent;
      draw.AddText({name_x, text_y}, theme::GetColorU32(command.enabled ? theme::Role::kText : theme::Role::kTextMuted),
                   name.data(), name.data() + name.size());
      std::string shortcut = command.shortcut;
      // The command's own shortcut wins; the text from the map, found by the command's key, is
      // used only if there is none.
      if (shortcut.empty()) {
        if (auto custom = shortcut_texts.find(command.Key()); custom != shortcut_texts.end()) {
          shortcut = application::DisplayShortcut(custom->second);
        }
      }
      // Computed for an empty shortcut as well, with width 0, because the context text below needs
      // the right limit.
      const float shortcut_x = bottom_right.x - style.FramePadding.x - ImGui::CalcTextSize(shortcut.c_str()).x;
      if (!shortcut.empty())
        draw.AddText({shortcut_x, text_y}, theme::GetColorU32(theme::Role::kTextMuted), shortcut.c_str());
      const std::string_view context = ContextOf(command.path);
      const float context_x = name_x + ImGui::CalcTextSize(name.data(), name.data() + name.size()).x + font_size;
      const float context_end = context_x + ImGui::CalcTextSize(context.data(), context.data() + context.size()).x;
      // The context is drawn whole or not at all: it has to end one font size before the shortcut,
      // so a long path is dropped rather than overlapping it.
      if (!context.empty() && context_end < shortcut_x - font_size) {
        draw.AddText({context_x, text_y}, theme::GetColorU32(theme::Role::kTextMuted), context.data(),
                     context.data() + context.size());
      }
      ImGui::PopID();
    }
    scroll_to_selected_ = false;
  }
  // Outside the if, because EndChild must be called even when BeginChild returns false.
  ImGui::EndChild();
  return chosen;
}

// Called each frame, it brings two states together: open_, what the palette wants, and popup_open,
// what Dear ImGui shows. Keys are read before the rows are drawn, so the highlight moves in the
// same frame.
void CommandPalette::Draw(const std::vector<MenuCommand>& commands,
                          const std::map<std::string, std::string>& shortcut_texts) {
  // The list is built only while the palette is open, so the frame that opened it may not have it yet.
  if (open_ && focus_pending_ && commands.empty()) return;
  const bool popup_open = ImGui::IsPopupOpen(kPalettePopup);
  if (open_ && !popup_open) {
    // Without a pending focus the popup has been shown before, so its absence means it was closed
    // from outside, not that it still has to open.
    if (!focus_pending_) {
      // Closed by Dear ImGui, by a click outside.
      open_ = false;
      return;
    }
    ImGui::OpenPopup(kPalettePopup);
  }
  if (!popup_open && !open_) return;
  const ImGuiViewport& viewport = *ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({viewport.WorkPos.x + viewport.WorkSize.x * 0.5f, viewport.WorkPos.y + 72}, ImGuiCond_Always,
                          {0.5f, 0.0f});
  ImGui::SetNextWindowSize({std::min(viewport.WorkSize.x - theme::Scaled(32), theme::Scaled(560)), 0});
  if (!ImGui::BeginPopup(kPalettePopup, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings)) return;
  // Reached when Close() ran while the popup was up. CloseCurrentPopup works only between
  // BeginPopup and EndPopup, so the popup is begun once more to end it.
  if (!open_) {
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  if (focus_pending_) {
    // Applies to the next widget, so it must stay ahead of the search field.
    ImGui::SetKeyboardFocusHere();
    focus_pending_ = false;
  }
  // Must come before the search field reads the character queue. Filtering ends once S is seen
  // released, and from then on an s can be typed.
  if (filter_opening_key_) {
    if (ImGui::GetIO().KeysDown[GLFW_KEY_S]) {
      DropTypedS();
    } else {
      filter_opening_key_ = false;
    }
  }
  ImGui::SetNextItemWidth(-1);
  if (ImGui::InputTextWithHint("##Query", "Search commands and tools", &query_)) {
    // A new query ranks the list anew, so the old row number would point to an unrelated command;
    // selection returns to the best match.
    selected_ = 0;
    scroll_to_selected_ = true;
  }
  std::vector<size_t> matches;
  // Each entry is an index into commands. The selection and the chosen row count positions in
  // matches, so both steps are needed to reach a command.
  for (const CommandMatch& match : RankMenuCommands(commands, query_, recent_)) matches.push_back(match.index);
  std::optional<size_t> chosen;
  if (!matches.empty()) chosen = ReadListKeys(matches.size());
  // Checked after Enter, so if both are pressed in one frame the palette closes and nothing runs.
  if (KeyCodePressed(GLFW_KEY_ESCAPE)) {
    Close();
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  if (matches.empty()) {
    ImGui::TextColored(theme::GetColorVec4(theme::Role::kTextMuted), "%s",
                       query_.empty() ? "No commands." : "No command or tool matches.");
  } else if (auto clicked = DrawMatches(commands, matches, shortcut_texts)) {
    chosen = clicked;
  }
  ImGui::TextColored(theme::GetColorVec4(theme::Role::kTextMuted), "%s", "Up and Down choose, Enter runs, Esc closes");
  ImGui::EndPopup();
  // Waits until EndPopup, so the action runs outside the popup's window and Run can close popups
  // without upsetting the Begin and End pairs.
  if (chosen) Run(commands[matches[*chosen]]);
}

}  // namespace gui::detail
