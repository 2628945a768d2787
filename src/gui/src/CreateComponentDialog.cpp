// The Create Component dialog: checks the typed name and previews the selection's box while it asks.
#include "detail/CreateComponentDialog.h"

#include <algorithm>

#include "application/presentation/PresentationState.h"
#include "gui/ModalDialog.h"
#include "gui/Widgets.h"

namespace gui::detail {
namespace {

// Asks for a component name in a modal dialog that follows the presentation state: it opens when
// component_name_prompt appears and closes when that goes away. Draw compares the request with the
// previous frame's, edits name_ and queues a create or cancel action instead of making the
// component itself. Preview reports what the latest Draw left in preview_active_.
constexpr char kComponentTitle[] = "Create Component";
constexpr std::string_view kBlank = " \t\n\r";
constexpr char kDuplicate[] = "A component with that name already exists.";

// Dear ImGui's text field over a std::string, growing it as the user types.
bool InputString(const char* label, std::string& text, ImGuiInputTextFlags flags) {
  return ImGui::InputText(
      label, text.data(), text.capacity() + 1, flags | ImGuiInputTextFlags_CallbackResize,
      [](ImGuiInputTextCallbackData* data) {
        if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
          // Resizing may move the string's storage, so Buf has to be pointed at the new buffer
          // before ImGui writes on.
          auto& string = *static_cast<std::string*>(data->UserData);
          string.resize(static_cast<size_t>(data->BufTextLen));
          data->Buf = string.data();
        }
        return 0;
      },
      &text);
}

}  // namespace

std::string_view TrimComponentName(std::string_view name) {
  const size_t first = name.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return name.substr(first, name.find_last_not_of(kBlank) - first + 1);
}

// Has three outcomes: nullopt accepts the name, an empty string refuses it without a message, and
// other text is the message to show. Callers must therefore test the optional before the text.
std::optional<std::string> ComponentNameProblem(std::string_view trimmed, std::span<const std::string> existing) {
  // An empty name is compared too: a definition may carry one.
  if (std::ranges::find(existing, trimmed) != existing.end()) return kDuplicate;
  if (trimmed.empty()) return std::string();
  return std::nullopt;
}

std::optional<application::DialogPreview> CreateComponentDialog::Preview() const {
  if (!preview_active_) return std::nullopt;
  return application::SelectionBoxPreview{};
}

void CreateComponentDialog::Draw(const application::PresentationState& presentation,
                                 std::vector<application::Action>& actions, ImVec2 anchor) {
  const bool requested = presentation.component_name_prompt.has_value();
  const bool request_begins = requested && !requested_last_frame_;
  if (request_begins) {
    name_ = *presentation.component_name_prompt;
    ImGui::OpenPopup(kComponentTitle);
  }
  requested_last_frame_ = requested;
  // Cleared ahead of the early returns, so a closed or withdrawn dialog leaves no preview behind.
  preview_active_ = false;
  ModalDialog dialog(kComponentTitle, {.anchor = anchor});
  if (!dialog.IsOpen()) return;
  // The request ended elsewhere, so the dialog closes without queuing a cancel action.
  if (!requested) {
    dialog.Close();
    return;
  }
  // Applies to the next widget, the name field. Repeating it each frame would keep pulling the
  // focus back.
  if (request_begins) ImGui::SetKeyboardFocusHere();
  ImGui::SetNextItemWidth(300);
  InputString("Name", name_, ImGuiInputTextFlags_AutoSelectAll);
  const std::string_view trimmed = TrimComponentName(name_);
  const std::optional<std::string> problem = ComponentNameProblem(trimmed, presentation.definition_names);
  if (problem && !problem->empty()) ToneText(*problem, Tone::kError);
  preview_active_ = presentation.can_make_component;
  const DialogChoice choice = dialog.Buttons({.accept = "Create",
                                              .acceptEnabled = !problem && presentation.can_make_component,
                                              .enterAccepts = true,
                                              .cancel = "Cancel"});
  // trimmed is a view into name_, so the action gets its own copy.
  if (choice.accept) actions.emplace_back(application::MakeComponentAction{.name = std::string(trimmed)});
  if (choice.cancel) actions.emplace_back(application::CancelMakeComponentAction{});
  if (choice.accept || choice.cancel) preview_active_ = false;
}

}  // namespace gui::detail
