// Reading a folder for the file browser and ordering its entries naturally, folders first.
#include "files/detail/FolderListing.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

#include "files/detail/PathText.h"
#include "foundation/text/AsciiCase.h"

namespace gui::detail {
namespace {

// Reads a folder into FolderEntry values once, then answers each filter, search or sort with a
// list of indices, so relisting needs neither the disk nor moving entries. DescribeEntry fills the
// fields that the sort columns use; ColumnLess orders by one of them and falls back to the natural
// order of the names. File system failures arrive as error codes and leave default values or a
// shorter list.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Compares the digit runs starting at `i` and `j` by value and moves past them; 0 when equal.
int CompareDigitRuns(std::string_view first, size_t& i, std::string_view second, size_t& j) {
  while (i < first.size() && first[i] == '0') ++i;
  while (j < second.size() && second[j] == '0') ++j;
  // Leading zeros are skipped by now, so "007" and "7" both leave "7", and "000" leaves an empty
  // run that counts as zero.
  const size_t first_start = i;
  const size_t second_start = j;
  while (i < first.size() && IsDigit(first[i])) ++i;
  while (j < second.size() && IsDigit(second[j])) ++j;
  const std::string_view a = first.substr(first_start, i - first_start);
  const std::string_view b = second.substr(second_start, j - second_start);
  // Without leading zeros the longer run is the larger number: "10" beats "9" by length. Nothing
  // is converted to an integer, so long runs cannot overflow.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

int NaturalCompare(std::string_view first, std::string_view second) {
  size_t i = 0;
  size_t j = 0;
  while (i < first.size() && j < second.size()) {
    if (IsDigit(first[i]) && IsDigit(second[j])) {
      if (const int order = CompareDigitRuns(first, i, second, j); order != 0) return order;
      continue;
    }
    // Unsigned, so that bytes of 0x80 and above sort after ASCII even where char is signed.
    const auto a = static_cast<unsigned char>(AsciiLower(first[i]));
    const auto b = static_cast<unsigned char>(AsciiLower(second[j]));
    if (a != b) return a < b ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < first.size() || j < second.size()) return i < first.size() ? 1 : -1;
  // Names equal so far, such as "a01" and "a1", are told apart by their bytes; only identical
  // names give 0.
  return first.compare(second);
}

std::string FormatLocalTime(std::time_t seconds) {
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return {};
  char text[32];
  return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0 ? std::string{} : std::string(text);
}

FolderEntry DescribeEntry(const std::filesystem::directory_entry& item) {
  FolderEntry entry;
  entry.fileName = item.path().filename();
  entry.name = PathText(entry.fileName);
  if (const size_t dot = entry.name.rfind('.'); dot != std::string::npos && dot > 0) {
    entry.extension = entry.name.substr(dot);
  }
  std::error_code error;
  entry.isFolder = item.is_directory(error);
  if (!entry.isFolder) {
    const uintmax_t size = item.file_size(error);
    // On failure file_size returns the largest uintmax_t, which would sort as a huge file.
    entry.size = error ? 0 : size;
  }
  const std::filesystem::file_time_type written = item.last_write_time(error);
  if (!error) {
    // The file clock's epoch depends on the implementation, so the time is converted to the system
    // clock before it is used as a time_t.
    const auto system = std::chrono::file_clock::to_sys(written);
    entry.modifiedSeconds = std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
    entry.modified = FormatLocalTime(static_cast<std::time_t>(entry.modifiedSeconds));
  }
  return entry;
}

// Equal values fall back to the name. Folders all keep size 0, so sorting by size orders them by
// name.
bool ColumnLess(const FolderEntry& first, const FolderEntry& second, SortColumn column) {
  switch (column) {
    case SortColumn::kType:
      if (const int order = NaturalCompare(first.extension, second.extension); order != 0) return order < 0;
      break;
    case SortColumn::kSize:
      if (first.size != second.size) return first.size < second.size;
      break;
    case SortColumn::kModified:
      if (first.modifiedSeconds != second.modifiedSeconds) return first.modifiedSeconds < second.modifiedSeconds;
      break;
    case SortColumn::kName:
      break;
  }
  return NaturalLess(first.name, second.name);
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  return AsciiLower(text).find(AsciiLower(part)) != std::string::npos;
}

}  // namespace

bool NaturalLess(std::string_view first, std::string_view second) {
  return NaturalCompare(first, second) < 0;
}

std::vector<FolderEntry> ReadFolder(const std::filesystem::path& folder) {
  std::vector<FolderEntry> entries;
  std::error_code error;
  std::filesystem::directory_iterator item(folder, error);
  // An error ends the loop, and the entries read until then are returned.
  for (; !error && item != std::filesystem::directory_iterator(); item.increment(error)) {
    const std::string name = item->path().filename().native();
    if (name.empty() || name.front() == '.') continue;
    entries.push_back(DescribeEntry(*item));
  }
  return entries;
}

std::vector<size_t> ListEntries(const std::vector<FolderEntry>& entries, const FilterGroup* group,
                                std::string_view search, SortColumn column, bool descending) {
  std::vector<size_t> listed;
  for (size_t index = 0; index < entries.size(); ++index) {
    const FolderEntry& entry = entries[index];
    if (!search.empty() && !ContainsIgnoringCase(entry.name, search)) continue;
    // Folders skip the group filter, so they stay reachable, but the search above applies to them
    // too.
    if (!entry.isFolder && group != nullptr && !FilterGroupMatches(*group, entry.name)) continue;
    listed.push_back(index);
  }
  std::ranges::sort(listed, [&](size_t first, size_t second) {
    const FolderEntry& a = entries[first];
    const FolderEntry& b = entries[second];
    if (a.isFolder != b.isFolder) return a.isFolder;
    // Descending swaps the arguments; negating the result would make equal entries each less than
    // the other, which the sort does not allow.
    return descending ? ColumnLess(b, a, column) : ColumnLess(a, b, column);
  });
  return listed;
}

}  // namespace gui::detail
