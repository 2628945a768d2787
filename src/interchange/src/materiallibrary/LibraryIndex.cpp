// Parsing and checking the material library's index.json entries, and telling changed items apart.
#include "interchange/materiallibrary/LibraryIndex.h"

#include <algorithm>
#include <unordered_set>

#include "materialfile/detail/Json.h"

namespace materiallibrary {
namespace {

using materialfile::detail::Json;
using materialfile::detail::ReadString;

constexpr size_t kMaxIdLength = 128;

// Upper case is refused, so two accepted ids can't differ only in case and share a folder on a
// file system that ignores it.
bool IsIdCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

// Ids become URL paths and cache file names unescaped, so they may not leave the entry's folder.
bool IsValidId(std::string_view id) {
  // The empty test must come first, because front() needs a character. "oak.v2" passes, while
  // ".oak" and "oak..v2" do not.
  return !id.empty() && id.size() <= kMaxIdLength && id.front() != '.' && id.find("..") == std::string_view::npos &&
         std::ranges::all_of(id, IsIdCharacter);
}

// The digest is compared as text and becomes part of cache file names, so a single spelling is
// accepted: 64 characters, with a to f in lower case.
bool IsDigest(std::string_view text) {
  return text.size() == 64 &&
         std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Tags are optional and never cost an entry its place: a value that is no array gives none, and
// ["wood", 3] gives just "wood".
std::vector<std::string> ReadTags(const Json& entry) {
  std::vector<std::string> tags;
  const auto found = entry.find("tags");
  if (found == entry.end() || !found->is_array()) return tags;
  for (const Json& element : *found) {
    if (element.is_string()) tags.push_back(element.get<std::string>());
  }
  return tags;
}

// A missing, negative or fractional size reads as 0, so 0 can also mean that the size is unknown.
uint64_t ReadSize(const Json& entry) {
  const auto found = entry.find("size");
  return found != entry.end() && found->is_number_unsigned() ? found->get<uint64_t>() : 0;
}

materialfile::Credit ReadEntryCredit(const Json& entry) {
  const auto found = entry.find("credit");
  return found != entry.end() && found->is_object() ? materialfile::detail::ReadCredit(*found) : materialfile::Credit{};
}

// The number must be written as an integer; 1.0 and "1" are both refused.
bool IsVersionOne(const Json& index) {
  const auto found = index.find("version");
  return found != index.end() && found->is_number_integer() && found->get<int64_t>() == 1;
}

}  // namespace

// Faults in the frame of the document fail the whole parse, while a bad element of "materials" is
// skipped alone. An empty array is a valid index without entries.
std::expected<std::vector<LibraryEntry>, std::string> ParseIndex(std::string_view text) {
  const std::optional<Json> index = materialfile::detail::ParseJson(text);
  if (!index || !index->is_object()) return std::unexpected("The material library's index isn't one");
  const auto format = index->find("format");
  if (format == index->end() || !format->is_string() || *format != "quarvel-material-library") {
    return std::unexpected("The material library's index isn't one");
  }
  if (!IsVersionOne(*index)) return std::unexpected("The material library needs a newer version of Quarvel");
  const auto materials = index->find("materials");
  if (materials == index->end() || !materials->is_array()) {
    return std::unexpected("The material library's index lists no materials");
  }
  std::vector<LibraryEntry> entries;
  std::unordered_set<std::string> ids;
  for (const Json& element : *materials) {
    if (!element.is_object()) continue;
    LibraryEntry entry{.id = ReadString(element, "id"),
                       .name = ReadString(element, "name"),
                       .category = ReadString(element, "category"),
                       .sha256 = ReadString(element, "sha256")};
    // The id is recorded only after all the checks, so the first valid entry with an id wins: a
    // broken "oak" followed by a sound "oak" keeps the second, and a third is dropped.
    if (!IsValidId(entry.id) || entry.name.empty() || !IsDigest(entry.sha256) || ids.contains(entry.id)) continue;
    ids.insert(entry.id);
    entry.tags = ReadTags(element);
    entry.size = ReadSize(element);
    entry.credit = ReadEntryCredit(element);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// An id absent from either list counts as changed, which makes the library drop what it holds for
// it. Otherwise the digest alone decides: a new name or new tags keep the loaded material and
// thumbnail.
bool ItemChanged(std::span<const LibraryEntry> current, std::span<const LibraryEntry> next, std::string_view id) {
  const auto first_with_id = [id](std::span<const LibraryEntry> entries) {
    return std::ranges::find(entries, id, &LibraryEntry::id);
  };
  const auto before = first_with_id(current);
  const auto after = first_with_id(next);
  // Both end checks must precede the digest comparison, which dereferences the two iterators.
  return before == current.end() || after == next.end() || before->sha256 != after->sha256;
}

}  // namespace materiallibrary
