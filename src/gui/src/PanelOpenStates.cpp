// Remembering which panels were open in the interface state file between runs.
#include "detail/PanelOpenStates.h"

#include <utility>

#include "detail/SettingsHandlers.h"

namespace gui::detail {

// Keeps registered panel flags in step with name=1 or name=0 lines in the settings file. Flags are
// held by pointer and must stay alive while used here; the handler's callbacks hold this object,
// so the destructor removes them.
PanelOpenStates::~PanelOpenStates() {
  RemoveSettingsHandler(this);
}

void PanelOpenStates::Register(std::string name, bool* flag) {
  entries_.push_back({.name = std::move(name), .flag = flag, .saved = *flag});
}

// Lines without an equals sign and unknown names are ignored; a value other than 1 means closed.
void PanelOpenStates::ReadLine(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view name = line.substr(0, equals);
  const std::string_view value = line.substr(equals + 1);
  const bool open = value == "1";
  for (Entry& entry : entries_) {
    if (entry.name != name) continue;
    *entry.flag = open;
    entry.saved = open;
  }
}

std::string PanelOpenStates::Write() const {
  std::string text = std::string("[") + kPanelsSettingsType + "][State]\n";
  for (const Entry& entry : entries_) text += entry.name + "=" + (*entry.flag ? "1" : "0") + "\n";
  text += "\n";
  return text;
}

// Reports each change once, since the saved copy is updated as it is compared.
bool PanelOpenStates::NoteChanges() {
  bool changed = false;
  for (Entry& entry : entries_) {
    if (*entry.flag == entry.saved) continue;
    entry.saved = *entry.flag;
    changed = true;
  }
  return changed;
}

void PanelOpenStates::InstallIniHandler() {
  InstallSettingsHandler(
      kPanelsSettingsType, this, [this](std::string_view line) { ReadLine(line); }, [this] { return Write(); });
}

}  // namespace gui::detail
