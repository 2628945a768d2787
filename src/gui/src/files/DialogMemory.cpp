#include "files/detail/DialogMemory.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "files/detail/FileFilter.h"
#include "files/detail/PathText.h"

namespace gui::detail {
namespace {

constexpr float kLargestDialogSize = 100'000;

const char* ViewModeText(ViewMode mode) {
  return mode == ViewMode::kThumbnails ? "Thumbnails" : "List";
}

void ReadViewMode(std::string_view value, ViewMode& mode) {
  if (value == "List") mode = ViewMode::kList;
  if (value == "Thumbnails") mode = ViewMode::kThumbnails;
}

}  // namespace

void ReadDialogMemoryLine(std::string_view line, DialogMemory& memory, std::vector<std::filesystem::path>& bookmarks) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view key = line.substr(0, equals);
  const std::string value(line.substr(equals + 1));
  if (key == "Directory") {
    memory.directory = PathFromText(value);
  } else if (key == "Size") {
    float width = 0;
    float height = 0;
    // The file can be edited by hand: a size no window could have is ignored, and it is written back as integers.
    const auto usable = [](float size) { return std::isfinite(size) && std::abs(size) <= kLargestDialogSize; };
    if (std::sscanf(value.c_str(), "%f,%f", &width, &height) == 2 && usable(width) && usable(height)) {
      memory.width = width;
      memory.height = height;
    }
  } else if (key == "Bookmark") {
    bookmarks.push_back(PathFromText(value));
  } else if (key == "ImageView") {
    ReadViewMode(value, memory.imageView);
  } else if (key == "FileView") {
    ReadViewMode(value, memory.fileView);
  }
}

std::string WriteDialogMemory(const DialogMemory& memory, const std::vector<std::filesystem::path>& bookmarks) {
  std::string text = fmt::format("[{}][{}]\n", kSettingsTypeName, kSettingsEntryName);
  if (!memory.directory.empty()) text += fmt::format("Directory={}\n", PathText(memory.directory));
  if (memory.width > 0 && memory.height > 0) {
    text += fmt::format("Size={},{}\n", static_cast<int>(memory.width), static_cast<int>(memory.height));
  }
  for (const std::filesystem::path& bookmark : bookmarks) text += fmt::format("Bookmark={}\n", PathText(bookmark));
  text += fmt::format("ImageView={}\nFileView={}\n\n", ViewModeText(memory.imageView), ViewModeText(memory.fileView));
  return text;
}

std::filesystem::path ChooseInitialDirectory(const std::filesystem::path& requested,
                                             const std::filesystem::path& remembered,
                                             const std::vector<Place>& places) {
  if (IsExistingDirectory(requested)) return requested;
  if (IsExistingDirectory(remembered)) return remembered;
  for (const PlaceKind kind : {PlaceKind::kDocuments, PlaceKind::kHome}) {
    if (const auto place = std::ranges::find(places, kind, &Place::kind); place != places.end()) return place->path;
  }
  return ".";
}

bool FilterListsOnlyImages(std::string_view filter) {
  if (filter.find('{') == std::string_view::npos) return false;
  bool any = false;
  for (const FilterGroup& group : ParseFileFilter(filter)) {
    for (const std::string& extension : group.extensions) {
      if (!IsImageExtension(extension)) return false;
      any = true;
    }
  }
  return any;
}

}  // namespace gui::detail
