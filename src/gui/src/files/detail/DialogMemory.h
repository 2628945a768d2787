// What the file dialog remembers between dialogs and sessions, and its entry in the interface state file:
// "[QuarvelFileDialog][State]" with Directory=, Size=, Bookmark= (repeated), ImageView= and FileView= lines. A
// folder whose name is not UTF-8 text without control characters is written as EscapedDirectory= or
// EscapedBookmark=, each byte outside printable ASCII and each "%" as %XX.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "gui/FileDialogDescription.h"
#include "gui/FilePlaces.h"

namespace gui::detail {

inline constexpr char kSettingsTypeName[] = "QuarvelFileDialog";
inline constexpr char kSettingsEntryName[] = "State";

struct DialogMemory {
  std::filesystem::path directory;
  // 0 by 0 until the user has sized a dialog.
  float width = 0;
  float height = 0;
  ViewMode imageView = ViewMode::kThumbnails;
  ViewMode fileView = ViewMode::kList;
};

// Applies one line of the entry; a Bookmark line appends to `bookmarks`. Unknown keys and unreadable values leave
// everything as it was. A folder's name written by WriteDialogMemory reads back as the same bytes.
void ReadDialogMemoryLine(std::string_view line, DialogMemory& memory, std::vector<std::filesystem::path>& bookmarks);
// The whole entry, header and closing empty line included.
[[nodiscard]] std::string WriteDialogMemory(const DialogMemory& memory,
                                            const std::vector<std::filesystem::path>& bookmarks);

// The requested folder, else the remembered one, when it is an existing directory; else Documents, else Home
// among the places; else ".".
[[nodiscard]] std::filesystem::path ChooseInitialDirectory(const std::filesystem::path& requested,
                                                           const std::filesystem::path& remembered,
                                                           const std::vector<Place>& places);
// The filter lists at least one extension in braces and only image extensions.
[[nodiscard]] bool FilterListsOnlyImages(std::string_view filter);

}  // namespace gui::detail
