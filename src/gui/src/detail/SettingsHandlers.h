// Sections of the interface state file that read and write one "[Type][State]" entry of their own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace gui::detail {

// Installs, or rebinds, the handler of `type` with the current Dear ImGui context: lines of the entry named
// "State" go to `read_line`, other entries of the type are skipped, and `write` gives the whole section. `owner`
// identifies the handler for removal.
void InstallSettingsHandler(const char* type, const void* owner, std::function<void(std::string_view)> read_line,
                            std::function<std::string()> write);
// Removes the owner's handler from the current context, if there is one; the context may outlive the owner.
void RemoveSettingsHandler(const void* owner);

}  // namespace gui::detail
