// The Script Console: the console's output and an input line whose text runs as an action.
#include "scripts/detail/ImScriptConsole.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include "application/presentation/PresentationState.h"
#include "detail/FloatingPlacement.h"
#include "gui/glyph/IconGlyphs.h"
#include "scripts/detail/ScriptAvailability.h"

namespace gui::detail {
namespace {

// The window's id comes from the part after "###", so the visible title can change without losing
// its saved place.
const std::string kConsoleTitle = std::string(glyph::kScriptOutput) + "  Script Console###Script Output";

}  // namespace

MenuEntry ImScriptConsole::GetMenuEntry() {
  return MakeCheckedMenuEntry(kConsoleTitle, open_, true, [this] {
    open_ = !open_;
    // Takes the value just toggled, so the input line asks for the keys on opening and not on
    // closing.
    focus_input_ = open_;
  });
}

void ImScriptConsole::Show() {
  open_ = true;
  focus_input_ = true;
}

// The index runs from 0 to history_.size(), where the size stands for the fresh line below the
// newest entry. With three entries, a step back from 3 loads entry 2, and a step forward again
// gives an empty line.
void ImScriptConsole::StepHistory(bool older, std::string& buffer) {
  const size_t before = history_index_;
  if (older && history_index_ > 0) --history_index_;
  if (!older && history_index_ < history_.size()) ++history_index_;
  // At either end nothing moves and the buffer keeps what was typed.
  if (history_index_ == before) return;
  buffer = history_index_ < history_.size() ? history_[history_index_] : std::string();
}

void ImScriptConsole::Submit(std::vector<application::Action>& actions) {
  // An empty line or a repeat of the last entry is not stored, though it is still submitted. The
  // copy must be made before input_ is moved from below.
  if (!input_.empty() && (history_.empty() || history_.back() != input_)) history_.push_back(input_);
  history_index_ = history_.size();
  actions.emplace_back(application::SubmitConsoleLineAction{.line = std::move(input_)});
  // A moved-from string has no specified content, so it is emptied explicitly.
  input_.clear();
  submit_grace_frames_ = 2;
}

void ImScriptConsole::Draw(const application::PresentationState& presentation,
                           std::vector<application::Action>& actions) {
  if (!presentation.scripting_available) return;
  // Runs before the check of open_, as new output has to be able to open a closed console.
  // Remembering the revision makes it act once per change.
  if (presentation.console_revision != last_output_revision_) {
    last_output_revision_ = presentation.console_revision;
    // New output opens a closed console without taking the keys; a cleared one stays closed.
    if (presentation.console_lines && !presentation.console_lines->empty()) {
      open_ = true;
      scroll_to_bottom_ = true;
    }
  }
  if (!open_) return;
  PlaceFloatingWindow(kConsoleTitle.c_str(), {700.0f, 350.0f});
  if (ImGui::Begin(kConsoleTitle.c_str(), &open_, ImGuiWindowFlags_NoFocusOnAppearing)) {
    const float input_row = ImGui::GetFrameHeightWithSpacing();
    // The negative height leaves one row free below the output for the input line.
    ImGui::BeginChild("Output", {0.0f, -input_row}, false, ImGuiWindowFlags_HorizontalScrollbar);
    const std::string empty;
    const std::string& output = presentation.console_lines ? *presentation.console_lines : empty;
    ImGui::TextUnformatted(output.data(), output.data() + output.size());
    // Comes after the text, when the cursor stands at its end, and clears the request so the user
    // can scroll up afterwards.
    if (std::exchange(scroll_to_bottom_, false)) ImGui::SetScrollHereY(1.0f);
    if (ImGui::BeginPopupContextWindow("OutputMenu")) {
      if (ImGui::MenuItem("Copy All")) ImGui::SetClipboardText(output.c_str());
      if (ImGui::MenuItem("Clear")) actions.emplace_back(application::ClearConsoleAction{});
      ImGui::EndPopup();
    }
    ImGui::EndChild();

    const bool can_run = ScriptAvailabilityOf(presentation).can_run;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(presentation.console_input_pending ? "..." : ">");
    ImGui::SameLine();
    ImGui::BeginDisabled(!can_run);
    ImGui::SetNextItemWidth(-1.0f);
    // Must precede the input line, since 0 means the next widget. The request waits in the flag
    // until a frame draws the window's contents.
    if (std::exchange(focus_input_, false)) ImGui::SetKeyboardFocusHere(0);
    const bool entered = ImGui::InputText(
        "##Input", &input_, ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackHistory,
        [](ImGuiInputTextCallbackData* data) {
          // The callback captures nothing, so that it converts to a plain function pointer; the
          // console reaches it through UserData.
          auto& console = *static_cast<ImScriptConsole*>(data->UserData);
          std::string buffer(data->Buf, static_cast<size_t>(data->BufTextLen));
          const size_t before = console.history_index_;
          console.StepHistory(data->EventKey == ImGuiKey_UpArrow, buffer);
          if (console.history_index_ != before) {
            // The active field edits its own buffer, so the text is replaced through the callback
            // data and not by assigning input_.
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, buffer.c_str());
          }
          return 0;
        },
        this);
    // A greyed-out line may still hold the keys it had before scripts stopped being runnable.
    if (entered && can_run) {
      Submit(actions);
      // Enter takes the keys from the field, and -1 gives them back to the widget just drawn. No
      // other widget may come between.
      ImGui::SetKeyboardFocusHere(-1);
    } else if (submit_grace_frames_ > 0) {
      // An Enter typed while the line regains the keys after the last submission still submits.
      --submit_grace_frames_;
      // Key repeat is off, so holding Enter does not submit again and again.
      if (can_run && ImGui::IsWindowFocused() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)) {
        Submit(actions);
        ImGui::SetKeyboardFocusHere(-1);
      }
    }
    ImGui::EndDisabled();
  }
  // ImGui requires End after every Begin, even one that returned false.
  ImGui::End();
}

}  // namespace gui::detail
