// What the file dialog remembers between runs, read from and written to the interface state file.
#include "files/detail/DialogMemory.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "files/detail/FileFilter.h"
#include "files/detail/PathText.h"
#include "foundation/files/PathText.h"
#include "foundation/text/Utf8.h"

namespace gui::detail {
namespace {

constexpr float kLargestDialogSize = 100'000;
constexpr std::string_view kEscapedPrefix = "Escaped";

const char* ViewModeText(ViewMode mode) {
  return mode == ViewMode::kThumbnails ? "Thumbnails" : "List";
}

void ReadViewMode(std::string_view value, ViewMode& mode) {
  if (value == "List") mode = ViewMode::kList;
  if (value == "Thumbnails") mode = ViewMode::kThumbnails;
}

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// A path's line: "Key=name" when the name is UTF-8 text without control characters, as files have always held it;
// otherwise "EscapedKey=" with %XX for each byte outside printable ASCII and for "%" itself, so that a line break in
// a folder's name cannot end the line and any byte string reads back as itself. Files without escaped keys read as
// they always did.
std::string PathLine(std::string_view key, const std::filesystem::path& path) {
  const std::string& name = path.native();
  if (IsValidUtf8(name) && std::ranges::none_of(name, IsControl)) return fmt::format("{}={}\n", key, name);
  std::string escaped;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || IsControl(c) || c == '%') {
      escaped += fmt::format("%{:02X}", byte);
    } else {
      escaped += c;
    }
  }
  return fmt::format("{}{}={}\n", kEscapedPrefix, key, escaped);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of an escaped name; nothing when a "%" is not followed by two hexadecimal digits.
std::optional<std::filesystem::path> UnescapePath(std::string_view text) {
  std::string name;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') {
      name += text[at];
      continue;
    }
    if (at + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[at + 1]);
    const int low = HexDigit(text[at + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    name += static_cast<char>(high * 16 + low);
    at += 2;
  }
  return std::filesystem::path(std::move(name));
}

// The path of a `name` line, plain or escaped; nothing for another key or an unreadable escape.
std::optional<std::filesystem::path> ReadPath(std::string_view key, std::string_view name, std::string_view value) {
  std::optional<std::filesystem::path> path;
  if (key == name) {
    path = PathFromText(value);
  } else if (key.starts_with(kEscapedPrefix) && key.substr(kEscapedPrefix.size()) == name) {
    path = UnescapePath(value);
  }
  // An escaped NUL would name another folder than the one remembered.
  if (path && !files::CheckPathText(path->native())) return std::nullopt;
  return path;
}

}  // namespace

void ReadDialogMemoryLine(std::string_view line, DialogMemory& memory, std::vector<std::filesystem::path>& bookmarks) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view key = line.substr(0, equals);
  const std::string_view value = line.substr(equals + 1);
  if (auto directory = ReadPath(key, "Directory", value)) {
    memory.directory = std::move(*directory);
  } else if (auto bookmark = ReadPath(key, "Bookmark", value)) {
    bookmarks.push_back(std::move(*bookmark));
  } else if (key == "Size") {
    float width = 0;
    float height = 0;
    // The file can be edited by hand: a size no window could have is ignored, and it is written back as integers.
    const auto usable = [](float size) { return std::isfinite(size) && std::abs(size) <= kLargestDialogSize; };
    if (std::sscanf(std::string(value).c_str(), "%f,%f", &width, &height) == 2 && usable(width) && usable(height)) {
      memory.width = width;
      memory.height = height;
    }
  } else if (key == "ImageView") {
    ReadViewMode(value, memory.imageView);
  } else if (key == "FileView") {
    ReadViewMode(value, memory.fileView);
  }
}

std::string WriteDialogMemory(const DialogMemory& memory, const std::vector<std::filesystem::path>& bookmarks) {
  std::string text = fmt::format("[{}][{}]\n", kSettingsTypeName, kSettingsEntryName);
  if (!memory.directory.empty()) text += PathLine("Directory", memory.directory);
  // A size below one pixel would be written as 0 and read back as no size at all.
  if (const int width = static_cast<int>(memory.width), height = static_cast<int>(memory.height);
      width > 0 && height > 0) {
    text += fmt::format("Size={},{}\n", width, height);
  }
  for (const std::filesystem::path& bookmark : bookmarks) text += PathLine("Bookmark", bookmark);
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
