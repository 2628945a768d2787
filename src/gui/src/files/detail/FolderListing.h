// Reading a folder for the file browser, and choosing and ordering what it lists: names starting with a dot are
// left out, folders come first, names sort naturally (runs of digits by value, letters in any case).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/detail/FileFilter.h"

namespace gui::detail {

struct FolderEntry {
  // The name as the file system holds it; the browser opens and returns this.
  std::filesystem::path fileName;
  // UTF-8 for display and typing (PathText).
  std::string name;
  // From the last dot of the name, dot included; empty when the name has none.
  std::string extension;
  bool isFolder = false;
  uintmax_t size = 0;
  int64_t modifiedSeconds = 0;
  // "%Y-%m-%d %H:%M" in local time; empty when unknown.
  std::string modified;
};

// Every entry of the folder that can be read; a folder that cannot be read gives none. Never throws.
[[nodiscard]] std::vector<FolderEntry> ReadFolder(const std::filesystem::path& folder);

// Natural order: case-insensitive, digit runs compared by value; ties broken byte by byte.
[[nodiscard]] bool NaturalLess(std::string_view first, std::string_view second);

enum class SortColumn { kName, kType, kSize, kModified };

// Indices into `entries` of the folders and of the files the group and the search text (case-insensitive) let
// through, folders first, each part in the column's order.
[[nodiscard]] std::vector<size_t> ListEntries(const std::vector<FolderEntry>& entries, const FilterGroup* group,
                                              std::string_view search, SortColumn column, bool descending);

}  // namespace gui::detail
