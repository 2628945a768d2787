// The purpose codes of file dialogs that plugins ask for, so that a finished dialog goes back to the plugin host
// only when a plugin asked for it.
#pragma once

#include <cstdint>
#include <optional>

namespace mcp {

// Plugin dialog kinds 1 to 4 have purposes 13 to 16; any other kind has purpose 12.
[[nodiscard]] int32_t PluginDialogPurpose(int32_t kind);
// The plugin dialog kind of purposes 12 to 16 (0 to 4); none for a purpose of the program's own dialogs.
[[nodiscard]] std::optional<int32_t> PluginDialogKind(int32_t purpose);

}  // namespace mcp
