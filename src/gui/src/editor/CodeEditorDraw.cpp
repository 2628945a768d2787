// Drawing the code editor and turning keys, typed text and the mouse into its edits. Only the lines in view are
// drawn, so a frame costs the same in a short script and a long one.
#include <imgui.h>
#include <imgui_stdlib.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "editor/detail/CodeEditor.h"
#include "foundation/text/Utf8.h"

namespace gui::detail {
namespace {

// The second argument turns on key repeat, so holding an arrow or Backspace keeps acting.
bool Pressed(int key) {
  return ImGui::IsKeyPressed(key, true);
}

// Zero still takes one digit; 999 gives 3 and 1000 gives 4.
int32_t Digits(int32_t value) {
  int32_t digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

// A selection within one line becomes the query. One that spans lines leaves the old query alone,
// since Find refuses newlines.
void CodeEditor::OpenFind() {
  find_open_ = true;
  focus_find_ = true;
  if (HasSelection() && Selection()->first.line == Selection()->second.line) find_query_ = SelectedText();
}

void CodeEditor::DrawFindBar() {
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::PushID("##Find");
  // The request is used up in one frame; otherwise the field would take the keyboard back in every
  // frame.
  if (std::exchange(focus_find_, false)) ImGui::SetKeyboardFocusHere();
  ImGui::SetNextItemWidth(std::min(ImGui::GetContentRegionAvail().x * 0.5f, ImGui::GetFontSize() * 24.0f));
  const bool entered = ImGui::InputTextWithHint("##Query", "Find", &find_query_, ImGuiInputTextFlags_EnterReturnsTrue);
  // ImGui's item queries refer to the last widget, so this must be read before another one is
  // added.
  const bool field_focused = ImGui::IsItemFocused() || ImGui::IsItemActive();
  if (entered) {
    Find(find_query_, !io.KeyShift, find_match_case_);
    // Enter ends the editing of the field. Focusing the previous widget returns to it, so Enter
    // can be pressed again for the next match.
    ImGui::SetKeyboardFocusHere(-1);
  } else if (field_focused && Pressed(GLFW_KEY_F3)) {
    // HandleKeys runs only while the editor's own window has the focus, so F3 is handled here for
    // the query field.
    Find(find_query_, !io.KeyShift, find_match_case_);
  }
  const bool escape = field_focused && Pressed(GLFW_KEY_ESCAPE);
  ImGui::SameLine();
  ImGui::Checkbox("Aa", &find_match_case_);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Match case");
  ImGui::SameLine();
  if (ImGui::Button("Previous")) Find(find_query_, false, find_match_case_);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Shift+F3");
  ImGui::SameLine();
  if (ImGui::Button("Next")) Find(find_query_, true, find_match_case_);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("F3");
  ImGui::SameLine();
  if (ImGui::Button("Close") || escape) {
    find_open_ = false;
    // Draw picks this request up later in the same frame and gives the keyboard back to the text.
    focus_request_ = true;
  }
  ImGui::PopID();
}

void CodeEditor::HandleKeys(int32_t page_lines) {
  ImGuiIO& io = ImGui::GetIO();
  const bool ctrl = io.KeyCtrl;
  const bool shift = io.KeyShift;
  // AltGr arrives as Ctrl+Alt and types characters. Text typed in the frame goes in before the frame's keys: a
  // quick hand types a word and then presses Enter.
  const bool command = ctrl && !io.KeyAlt;
  if (!command) {
    for (const ImWchar c : io.InputQueueCharacters) {
      // Control characters are left out because Enter, Tab and Backspace are handled as keys
      // below.
      if (c < 0x20 || c == 0x7F) continue;
      std::string one;
      AppendUtf8(one, c);
      // Characters go in one at a time, which lets Type merge them into one undo group.
      Type(one);
      typed_ += one;
    }
  }
  // The chain acts on at most one key per frame, and the Ctrl commands are tested before the plain
  // keys.
  if (command && Pressed(GLFW_KEY_Z)) {
    shift ? Redo() : Undo();
  } else if (command && Pressed(GLFW_KEY_Y)) {
    Redo();
  } else if (command && Pressed(GLFW_KEY_A)) {
    SelectAll();
  } else if (command && Pressed(GLFW_KEY_C)) {
    // With nothing selected the clipboard keeps its content.
    if (HasSelection()) ImGui::SetClipboardText(SelectedText().c_str());
  } else if (command && Pressed(GLFW_KEY_X)) {
    if (HasSelection()) ImGui::SetClipboardText(Cut().c_str());
  } else if (command && Pressed(GLFW_KEY_V)) {
    // ImGui returns null when the clipboard holds no text it can give.
    if (const char* clipboard = ImGui::GetClipboardText()) Paste(clipboard);
  } else if (command && Pressed(GLFW_KEY_F)) {
    OpenFind();
  } else if (Pressed(GLFW_KEY_F3)) {
    Find(find_query_, !shift, find_match_case_);
  } else if (Pressed(GLFW_KEY_ESCAPE) && find_open_) {
    find_open_ = false;
  } else if (Pressed(GLFW_KEY_LEFT)) {
    Move(ctrl ? CursorMove::kWordLeft : CursorMove::kLeft, shift);
  } else if (Pressed(GLFW_KEY_RIGHT)) {
    Move(ctrl ? CursorMove::kWordRight : CursorMove::kRight, shift);
  } else if (Pressed(GLFW_KEY_UP)) {
    Move(CursorMove::kUp, shift);
  } else if (Pressed(GLFW_KEY_DOWN)) {
    Move(CursorMove::kDown, shift);
  } else if (Pressed(GLFW_KEY_HOME)) {
    Move(ctrl ? CursorMove::kTextStart : CursorMove::kLineStart, shift);
  } else if (Pressed(GLFW_KEY_END)) {
    Move(ctrl ? CursorMove::kTextEnd : CursorMove::kLineEnd, shift);
  } else if (Pressed(GLFW_KEY_PAGE_UP)) {
    Move(CursorMove::kPageUp, shift, page_lines);
  } else if (Pressed(GLFW_KEY_PAGE_DOWN)) {
    Move(CursorMove::kPageDown, shift, page_lines);
  } else if (Pressed(GLFW_KEY_BACKSPACE)) {
    Backspace();
  } else if (Pressed(GLFW_KEY_DELETE)) {
    DeleteForward();
  } else if ((Pressed(GLFW_KEY_ENTER) || Pressed(GLFW_KEY_KP_ENTER)) && !ctrl && !shift && !io.KeyAlt) {
    NewLine();
  } else if (Pressed(GLFW_KEY_TAB) && !ctrl) {
    shift ? Outdent() : Indent();
  }
}

// The origin is the top left of the scrolled content, so the scroll offset is already in it and no
// correction is needed here.
void CodeEditor::HandleMouse(float origin_x, float origin_y, float char_width, float line_height, float text_left) {
  const ImGuiIO& io = ImGui::GetIO();
  const auto line = static_cast<int32_t>(std::floor((io.MousePos.y - origin_y) / line_height));
  // Rounding picks the nearest gap between characters: 17 pixels into cells 10 wide is 1.7, which
  // puts the cursor at column 2.
  const auto column =
      static_cast<int32_t>(std::lround(std::max(0.0f, io.MousePos.x - origin_x - text_left) / char_width));
  const TextPosition at = text_.Clamp({std::max(line, 0), column});
  if (ImGui::IsWindowHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
      SelectWordAt(at);
      // The button is still down after a double click. Without this, a small movement would
      // replace the selected word with a dragged range.
      dragging_ = false;
    } else {
      SetCursor(at, io.KeyShift);
      dragging_ = true;
    }
  } else if (dragging_ && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    // SetCursor closes the undo group and asks for a scroll, so it is called only when the
    // position has really changed. Hovering isn't tested here, so a drag goes on outside the
    // window.
    if (at != cursor_) SetCursor(at, true);
  }
  if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) dragging_ = false;
}

// Input is handled before anything is drawn, so an edit is visible in the same frame. The result
// tells whether the text changed during this call.
bool CodeEditor::Draw(const char* id, float width, float height, ImFont* font, float font_size, int child_flags) {
  changed_ = false;
  typed_.clear();
  if (find_open_) {
    const float before = ImGui::GetCursorPosY();
    DrawFindBar();
    // The find bar takes its height from the editor, so both together stay within the height
    // given.
    height -= ImGui::GetCursorPosY() - before;
  }
  ImGui::PushStyleColor(ImGuiCol_ChildBg, palette_.background);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.0f, 0.0f});
  // This applies to the next window begun, so it has to come before BeginChild.
  if (std::exchange(focus_request_, false)) ImGui::SetNextWindowFocus();
  // The editor takes the arrows and Tab itself.
  const bool shown = ImGui::BeginChild(id, {width, height}, false, child_flags | ImGuiWindowFlags_NoNavInputs);
  ImGui::PopStyleVar();
  focused_ = ImGui::IsWindowFocused();
  // ImGui needs EndChild even when BeginChild returns false, and the pushed colour must be popped
  // on this path too.
  if (!shown) {
    ImGui::EndChild();
    ImGui::PopStyleColor();
    return changed_;
  }
  ImGui::PushFont(font);
  // One cell width serves for all text, so the font is expected to be monospaced; columns turn
  // into pixels by plain multiplication.
  const float char_width = font->CalcTextSizeA(font_size, FLT_MAX, 0.0f, "M").x;
  const float line_height = std::floor(font_size * 1.3f);
  // Room for at least three digits keeps the gutter from changing width in files below 1000 lines.
  // With 1200 lines it is 4 + 2 = 6 cells wide.
  const float gutter_width = static_cast<float>(std::max(Digits(text_.LineCount()), 3) + 2) * char_width;
  const float text_left = gutter_width + char_width * 0.5f;
  const ImVec2 window_pos = ImGui::GetWindowPos();
  const ImVec2 window_size = ImGui::GetWindowSize();
  const float view_height = window_size.y - ImGui::GetStyle().ScrollbarSize;
  // A page is one line less than fits, so a line of context stays in view.
  const auto page_lines = std::max(1, static_cast<int32_t>(view_height / line_height) - 1);
  const ImVec2 origin = ImGui::GetCursorScreenPos();

  if (focused_) {
    HandleKeys(page_lines);
    ImGui::CaptureKeyboardFromApp(true);
  }
  HandleMouse(origin.x, origin.y, char_width, line_height, text_left);

  // The whole text's extent, for the scroll bars.
  ImGui::Dummy({text_left + static_cast<float>(text_.WidestLine() + 2) * char_width,
                static_cast<float>(text_.LineCount()) * line_height + view_height * 0.5f});
  const float scroll_x = ImGui::GetScrollX();
  const float scroll_y = ImGui::GetScrollY();
  if (scroll_to_middle_) {
    ImGui::SetScrollY(
        std::max(0.0f, static_cast<float>(*scroll_to_middle_) * line_height - (view_height - line_height) * 0.5f));
    scroll_to_middle_.reset();
  } else if (std::exchange(cursor_moved_, false)) {
    const float cursor_y = static_cast<float>(cursor_.line) * line_height;
    // Scrolls only when the cursor is out of view, and then just far enough. Sideways it adds a
    // few cells so the text around the cursor can be read.
    if (cursor_y < scroll_y) ImGui::SetScrollY(cursor_y);
    if (cursor_y + line_height > scroll_y + view_height) ImGui::SetScrollY(cursor_y + line_height - view_height);
    const float cursor_x = static_cast<float>(cursor_.column) * char_width;
    const float text_view = window_size.x - text_left - ImGui::GetStyle().ScrollbarSize;
    if (cursor_x < scroll_x) ImGui::SetScrollX(std::max(0.0f, cursor_x - char_width * 4.0f));
    if (cursor_x + char_width > scroll_x + text_view) ImGui::SetScrollX(cursor_x + char_width * 4.0f - text_view);
  }

  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const int32_t first = std::clamp(static_cast<int32_t>(scroll_y / line_height), 0, text_.LineCount());
  // The two extra lines cover those partly visible at the top and bottom edges.
  const int32_t last = std::min(text_.LineCount(), first + static_cast<int32_t>(window_size.y / line_height) + 2);
  const float text_x = origin.x + text_left;
  const float right = window_pos.x + window_size.x;
  const std::optional<Range> selection = Selection();
  const std::optional<Range> brackets = focused_ ? MatchingBrackets() : std::nullopt;
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const bool hovered = ImGui::IsWindowHovered();
  const std::string* tooltip = nullptr;
  char number[16];

  // Keeps text scrolled to the left from being drawn over the gutter.
  draw.PushClipRect({window_pos.x + gutter_width, window_pos.y}, {right, window_pos.y + window_size.y}, true);
  for (int32_t n = first; n < last; ++n) {
    const CodeLine& line = text_.Line(n);
    const float y = origin.y + static_cast<float>(n) * line_height;
    const auto error = errors_.find(n);
    if (error != errors_.end()) {
      draw.AddRectFilled({window_pos.x, y}, {right, y + line_height}, palette_.error_line);
      if (hovered && mouse.y >= y && mouse.y < y + line_height) tooltip = &error->second;
    } else if (n == cursor_.line && !selection) {
      draw.AddRectFilled({window_pos.x, y}, {right, y + line_height}, palette_.current_line);
    }
    if (selection && n >= selection->first.line && n <= selection->second.line) {
      const int32_t from = n == selection->first.line ? selection->first.column : 0;
      // Lines before the last reach half a cell past their end to show that the newline is
      // selected, so an empty line within the selection is visible too.
      const float to = n == selection->second.line ? static_cast<float>(selection->second.column)
                                                   : static_cast<float>(line.columns) + 0.5f;
      draw.AddRectFilled({text_x + static_cast<float>(from) * char_width, y},
                         {text_x + to * char_width, y + line_height}, palette_.selection);
    }
    if (brackets) {
      for (const TextPosition& bracket : {brackets->first, brackets->second}) {
        if (bracket.line != n) continue;
        const float x = text_x + static_cast<float>(bracket.column) * char_width;
        draw.AddRectFilled({x, y}, {x + char_width, y + line_height}, palette_.bracket);
      }
    }
    // Runs of one colour, placed by column so that every code point takes one cell.
    const float text_y = y + (line_height - font_size) * 0.5f;
    size_t run = 0;
    int32_t column = 0;
    int32_t run_column = 0;
    // Runs one step past the last byte so that the final run is drawn as well. The end is tested
    // first in both conditions, which keeps them from reading beyond the text or its colours.
    for (size_t byte = 0; byte <= line.text.size(); ++byte) {
      const bool ends = byte == line.text.size() || line.colours[byte] != line.colours[run];
      const bool starts_code_point =
          byte == line.text.size() || (static_cast<unsigned char>(line.text[byte]) & 0xC0) != 0x80;
      // A run ends only at the start of a code point, so AddText is not handed half a character.
      // An empty line has no run to draw.
      if (ends && starts_code_point && byte > run) {
        draw.AddText(font, font_size, {text_x + static_cast<float>(run_column) * char_width, text_y},
                     palette_.colours[static_cast<size_t>(line.colours[run])], line.text.data() + run,
                     line.text.data() + byte);
        run = byte;
        run_column = column;
      }
      // Counted after the run is handled, so at that point `column` is the number of characters
      // before this byte, which is the cell where the next run starts.
      if (starts_code_point && byte < line.text.size()) ++column;
    }
  }
  if (focused_ && cursor_.line >= first && cursor_.line < last) {
    const float x = text_x + static_cast<float>(cursor_.column) * char_width;
    const float y = origin.y + static_cast<float>(cursor_.line) * line_height;
    // The cursor is a sixth of a cell wide, but at least one pixel: 2 pixels for a cell of 12.
    draw.AddRectFilled({x, y}, {x + std::max(1.0f, std::floor(char_width / 6.0f)), y + line_height}, palette_.cursor);
  }
  draw.PopClipRect();

  // Line numbers stay put when the text scrolls sideways.
  draw.AddRectFilled(window_pos, {window_pos.x + gutter_width, window_pos.y + window_size.y}, palette_.background);
  for (int32_t n = first; n < last; ++n) {
    const float y = origin.y + static_cast<float>(n) * line_height + (line_height - font_size) * 0.5f;
    const int length = std::snprintf(number, sizeof number, "%d", n + 1);
    // Aligns the numbers on the right with one empty cell after them: in a gutter of 5 cells, "42"
    // starts at 5 - (2 + 1) = 2.
    const float x = window_pos.x + gutter_width - char_width * (static_cast<float>(length) + 1.0f);
    const bool error = errors_.contains(n);
    draw.AddText(font, font_size, {x, y},
                 error               ? palette_.error_number
                 : n == cursor_.line ? palette_.current_line_number
                                     : palette_.line_number,
                 number, number + length);
  }
  // The message is passed as an argument, so a percent sign in it is shown as it is.
  if (tooltip != nullptr) ImGui::SetTooltip("%s", tooltip->c_str());
  ImGui::PopFont();
  ImGui::EndChild();
  ImGui::PopStyleColor();
  return changed_;
}

}  // namespace gui::detail
