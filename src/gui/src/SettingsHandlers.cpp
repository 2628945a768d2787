// Sections of the interface state file, each reading and writing one entry of its own.
#include "detail/SettingsHandlers.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <list>

namespace gui::detail {
namespace {

// Connects an owner's read and write callbacks to a named section of Dear ImGui's settings.
// Installing stores the callbacks in a static list and points a settings handler's UserData at the
// stored element; Dear ImGui then reaches them through that pointer. Removal goes by owner and
// takes out both the handler and the callbacks. Installing needs a current ImGui context.
struct SectionCallbacks {
  const void* owner = nullptr;
  std::function<void(std::string_view)> readLine;
  std::function<std::string()> write;
};

// Dear ImGui keeps a plain pointer to each section's callbacks; a list never moves them.
std::list<SectionCallbacks>& Sections() {
  static std::list<SectionCallbacks> sections;
  return sections;
}

}  // namespace

void InstallSettingsHandler(const char* type, const void* owner, std::function<void(std::string_view)> read_line,
                            std::function<std::string()> write) {
  RemoveSettingsHandler(owner);
  SectionCallbacks& section = Sections().emplace_back(
      SectionCallbacks{.owner = owner, .readLine = std::move(read_line), .write = std::move(write)});
  // A type that is already registered keeps its handler and is only pointed at the new callbacks,
  // so the context holds no second handler for it.
  if (ImGuiSettingsHandler* known = ImGui::FindSettingsHandler(type)) {
    known->UserData = &section;
    return;
  }
  ImGuiSettingsHandler handler;
  // The handler keeps this pointer, so the type's text must outlive it.
  handler.TypeName = type;
  handler.TypeHash = ImHashStr(type);
  handler.UserData = &section;
  handler.ReadOpenFn = [](ImGuiContext*, ImGuiSettingsHandler* self, const char* name) -> void* {
    // For an entry not named State the null result makes Dear ImGui skip its lines, so readLine
    // isn't called for them.
    return std::strcmp(name, "State") == 0 ? self->UserData : nullptr;
  };
  handler.ReadLineFn = [](ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
    static_cast<SectionCallbacks*>(entry)->readLine(line);
  };
  handler.WriteAllFn = [](ImGuiContext*, ImGuiSettingsHandler* self, ImGuiTextBuffer* out) {
    // The text is appended unchanged, so write must supply the section's header line itself.
    const std::string text = static_cast<SectionCallbacks*>(self->UserData)->write();
    out->append(text.data(), text.data() + text.size());
  };
  ImGui::GetCurrentContext()->SettingsHandlers.push_back(handler);
}

void RemoveSettingsHandler(const void* owner) {
  std::list<SectionCallbacks>& sections = Sections();
  for (auto section = sections.begin(); section != sections.end(); ++section) {
    if (section->owner != owner) continue;
    if (ImGuiContext* context = ImGui::GetCurrentContext()) {
      ImVector<ImGuiSettingsHandler>& handlers = context->SettingsHandlers;
      for (ImGuiSettingsHandler* handler = handlers.begin(); handler != handlers.end(); ++handler) {
        // Matching by section, not by type, spares a handler that another owner has since taken
        // over.
        if (handler->UserData != &*section) continue;
        handlers.erase(handler);
        break;
      }
    }
    sections.erase(section);
    return;
  }
}

}  // namespace gui::detail
