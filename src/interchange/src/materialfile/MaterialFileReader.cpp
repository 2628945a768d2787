// Reading a material file: the zip archive, its "material.json" and the entries that it names.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "foundation/zip/ReadArchive.h"
#include "interchange/materialfile/MaterialFileIo.h"
#include "materialfile/detail/Json.h"
#include "materialfile/detail/ZipLookup.h"

namespace materialfile {
namespace {

using detail::Json;

constexpr zip::Limits kMaterialArchiveLimits{.maxEntries = 16, .maxUnpackedBytes = 176'160'768};
// Whole units of 1,048,576 bytes, used only in the messages; the size checks compare bytes.
constexpr int kMegabytes = kMaxImageBytes >> 20;

// A record field that takes an archive entry's bytes once the whole description has been read.
struct EntryBytes {
  // Points into the record being built, so that record and its optional image or map must stay in
  // place until TakeEntryBytes has run.
  std::vector<uint8_t>* target;
  const zip::Entry* entry;
};

// Images run to tens of megabytes: each entry's bytes move into the record on their last use and are copied only
// for a file named twice.
void TakeEntryBytes(std::span<zip::Entry> entries, std::span<const EntryBytes> transfers) {
  for (size_t i = 0; i < transfers.size(); ++i) {
    const zip::Entry* entry = transfers[i].entry;
    // For transfers naming entries A, B, A, the first A is copied, then B and the second A are
    // moved. Moving the first A would leave the last field empty. Entries are compared by address,
    // not by name.
    const bool used_later = std::ranges::any_of(transfers.subspan(i + 1),
                                                [entry](const EntryBytes& later) { return later.entry == entry; });
    // The transfer holds a const pointer, so its offset finds the same entry in the mutable span.
    // This works only if the pointer came from that very array.
    std::vector<uint8_t>& bytes = entries[static_cast<size_t>(entry - entries.data())].data;
    *transfers[i].target = used_later ? bytes : std::move(bytes);
  }
}

// The member's value when it exists and is a number from 0 to 1 (negative zero too); `fallback` when it is missing.
std::expected<double, std::string> ReadUnitNumber(const Json& object, std::string_view key, double fallback) {
  const auto found = object.find(key);
  if (found == object.end()) return fallback;
  // A member that exists but isn't a number, null included, is an error; it doesn't fall back.
  if (found->is_number()) {
    const double value = found->get<double>();
    if (std::isfinite(value) && value >= 0.0 && value <= 1.0) return value;
  }
  return std::unexpected(fmt::format("The material file's {} isn't a number from 0 to 1", key));
}

std::expected<std::array<float, 4>, std::string> ReadColor(const Json& color) {
  // Alpha is required too: three numbers are refused rather than completed with a default.
  if (!color.is_array() || color.size() != 4) return std::unexpected("The material file's color isn't four numbers");
  std::array<float, 4> components{};
  for (size_t index = 0; index < 4; ++index) {
    if (!color[index].is_number()) return std::unexpected("The material file's color isn't four numbers");
    components[index] = static_cast<float>(color[index].get<double>());
  }
  // The range is judged on the floats that are stored, after narrowing: 1.00000001 has already
  // become 1.0f and passes.
  for (const float component : components) {
    if (!std::isfinite(component) || component < 0.0f || component > 1.0f) {
      return std::unexpected("The material file's color has values outside 0 to 1");
    }
  }
  return components;
}

// Returns 0 for a missing or mistyped size, which ReadImage then refuses because a size must be
// above zero.
double ReadSize(const Json& image, std::string_view key) {
  const auto found = image.is_object() ? image.find(key) : image.end();
  return found != image.end() && found->is_number() ? found->get<double>() : 0.0;
}

// Fills in the name and size but not the bytes: it returns the entry, and the caller queues it for
// TakeEntryBytes. An image of exactly kMaxImageBytes is still accepted.
std::expected<const zip::Entry*, std::string> ReadImage(const Json& member, std::span<const zip::Entry> entries,
                                                        Image& image) {
  image.file = detail::ReadString(member, "file");
  const zip::Entry* entry = detail::FindPresentEntry(entries, image.file);
  if (entry == nullptr) return std::unexpected("The material file's image is missing");
  if (entry->data.size() > kMaxImageBytes) {
    return std::unexpected(fmt::format("The material file's image is larger than {} MB", kMegabytes));
  }
  image.width = ReadSize(member, "width");
  image.height = ReadSize(member, "height");
  const auto valid = [](double size) { return std::isfinite(size) && size > 0.0; };
  if (!valid(image.width) || !valid(image.height)) {
    return std::unexpected("The material file's image has no valid size");
  }
  return entry;
}

// Goes by the known slots rather than the file's members, so unknown map names are ignored.
std::expected<void, std::string> ReadMaps(const Json& maps, std::span<const zip::Entry> entries, MaterialFile& record,
                                          std::vector<EntryBytes>& transfers) {
  for (size_t slot = 0; slot < kMapSlotKeys.size(); ++slot) {
    const char* key = kMapSlotKeys[slot];
    std::string name = detail::ReadString(maps, key);
    // A slot that is absent, empty or not a string simply has no map; only a name without a
    // matching entry is an error.
    if (name.empty()) continue;
    const zip::Entry* entry = detail::FindPresentEntry(entries, name);
    if (entry == nullptr) return std::unexpected(fmt::format("The material file's {} map is missing", key));
    if (entry->data.size() > kMaxImageBytes) {
      return std::unexpected(fmt::format("The material file's {} map is larger than {} MB", key, kMegabytes));
    }
    // The map is put in its slot before the address of its data is taken on the next line, as the
    // transfer needs the field's final place.
    record.maps[slot] = Map{.file = std::move(name)};
    transfers.push_back({&record.maps[slot]->data, entry});
  }
  return {};
}

std::expected<void, std::string> CheckVersion(const Json& description) {
  const auto version = description.find("version");
  // A version written as 1.0 is a floating-point number to the parser and is refused here; only
  // the integer 1 gets through.
  if (version == description.end() || !version->is_number_integer()) {
    return std::unexpected("The material file has no valid version");
  }
  // Large versions are compared unsigned: 18446744073709551615 read as int64_t would become -1 and
  // be reported as invalid instead of newer.
  if (version->is_number_unsigned()) {
    if (version->get<uint64_t>() < 1) return std::unexpected("The material file has no valid version");
    if (version->get<uint64_t>() > 1) return std::unexpected("The material file needs a newer version of Quarvel");
    return {};
  }
  const int64_t value = version->get<int64_t>();
  if (value < 1) return std::unexpected("The material file has no valid version");
  if (value > 1) return std::unexpected("The material file needs a newer version of Quarvel");
  return {};
}

// Every check runs before any entry's bytes are moved, so entries keep their data when this fails
// and give it up on success.
std::expected<MaterialFile, std::string> ReadDescription(const Json& description, std::span<zip::Entry> entries) {
  // The version comes first, so a file of a newer version is reported as such and not by some
  // field that reads differently.
  if (auto version = CheckVersion(description); !version) return std::unexpected(version.error());
  MaterialFile record;
  std::vector<EntryBytes> transfers;
  record.id = detail::ReadString(description, "id");
  record.name = detail::ReadString(description, "name");
  if (record.name.empty()) return std::unexpected("The material file has no name");
  record.category = detail::ReadString(description, "category");
  record.tags = detail::ReadStringList(description, "tags");

  if (const auto color = description.find("color"); color != description.end()) {
    auto components = ReadColor(*color);
    if (!components) return std::unexpected(components.error());
    record.color = *components;
  }
  // A null image counts as none, the same as a missing member.
  if (const auto image = description.find("image"); image != description.end() && !image->is_null()) {
    // The image must exist before ReadImage fills it and before a pointer to its data is queued.
    record.image.emplace();
    auto read = ReadImage(*image, entries, *record.image);
    if (!read) return std::unexpected(read.error());
    transfers.push_back({&record.image->data, *read});
  }
  // Both are read before either is judged, so a file with two bad values names "metallic".
  const auto metallic = ReadUnitNumber(description, "metallic", 0.0);
  const auto roughness = ReadUnitNumber(description, "roughness", 0.7);
  if (!metallic) return std::unexpected(metallic.error());
  if (!roughness) return std::unexpected(roughness.error());
  record.metallic = *metallic;
  record.roughness = *roughness;

  // Maps that aren't an object are passed over like missing ones, while a bad map inside an object
  // fails the file.
  if (const auto maps = description.find("maps"); maps != description.end() && maps->is_object()) {
    if (auto read = ReadMaps(*maps, entries, record, transfers); !read) return std::unexpected(read.error());
  }
  // The thumbnail is optional: when no entry is found for its name, the record goes without one
  // and no error is raised.
  if (const zip::Entry* thumbnail = detail::FindEntry(entries, detail::ReadString(description, "thumbnail"))) {
    transfers.push_back({&record.thumbnail, thumbnail});
  }
  if (const auto credit = description.find("credit"); credit != description.end() && credit->is_object()) {
    record.credit = detail::ReadCredit(*credit);
  }
  // Must stay after the last lookup and size check, since moving empties entries: a file named as
  // both image and map would otherwise be measured as empty the second time.
  TakeEntryBytes(entries, transfers);
  return record;
}

}  // namespace

// An unreadable archive, a missing material.json and a description of another format are told
// apart here; ReadDescription judges the fields.
std::expected<MaterialFile, std::string> ReadMaterialFile(std::span<const uint8_t> bytes) {
  auto entries = zip::ReadArchive(bytes, kMaterialArchiveLimits, zip::PathSeparators::kSlash);
  if (!entries) return std::unexpected(fmt::format("This isn't a Quarvel material file: {}", entries.error()));
  const zip::Entry* json = detail::FindEntry(*entries, "material.json");
  if (json == nullptr) return std::unexpected("This isn't a Quarvel material file: it has no material.json");
  // A view into the entry's bytes, not a copy, so it is used only for the parse, before
  // ReadDescription may move them away.
  const std::string_view text(reinterpret_cast<const char*>(json->data.data()), json->data.size());
  const std::optional<Json> description = detail::ParseJson(text);
  // The object test comes before the format, and a missing format reads as "", which fails the
  // comparison too.
  if (!description || !description->is_object() || detail::ReadString(*description, "format") != "quarvel-material") {
    return std::unexpected("This isn't a Quarvel material file: its material.json isn't a Quarvel material");
  }
  // The parsed description owns its strings, so it stays usable while the entries are emptied into
  // the record.
  return ReadDescription(*description, *entries);
}

}  // namespace materialfile
