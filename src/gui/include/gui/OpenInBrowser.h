// Opening a web address in the user's browser, or a folder in the file manager. Dear ImGui 1.86 has no shell hook,
// so the system's opener runs directly, with the address or folder as its one argument.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace gui {

// Hands a browsable address (http::IsBrowsableAddress) to xdg-open without waiting; other addresses are logged and
// dropped. False when nothing ran.
bool OpenInBrowser(std::string_view address);
// The address of an opening that xdg-open ran but could not carry out (no browser took it), once; the window is woken
// when one comes.
std::optional<std::string> TakeFailedOpening();

// Hands an existing folder, by its absolute path, to xdg-open without waiting. False when nothing ran.
bool OpenFolder(const std::filesystem::path& folder);

}  // namespace gui
