// Writing a material file: "material.json", then the image, the maps in slot order and the thumbnail, all stored.
#include <cmath>
#include <set>

#include "foundation/zip/WriteArchive.h"
#include "interchange/materialfile/MaterialFileIo.h"
#include "materialfile/detail/Json.h"

namespace materialfile {
namespace {

using detail::Json;

// Both ends count as valid. NaN fails too, so no value gets through that JSON has no number for.
bool IsUnitValue(double value) {
  return std::isfinite(value) && value >= 0.0 && value <= 1.0;
}

// An image of exactly kMaxImageBytes still passes. A width or height of zero, below zero, NaN or
// infinity fails.
bool IsValidImage(const Image& image) {
  const auto valid = [](double size) { return std::isfinite(size) && size > 0.0; };
  return !image.data.empty() && image.data.size() <= kMaxImageBytes && valid(image.width) && valid(image.height);
}

// The map's own name unless another entry has it; then the slot key, a counter from 2 on and a dash before it:
// metallic-metallic.png, metallic2-metallic.png, ...
std::string ChooseMapName(std::string_view key, const std::string& base, const std::set<std::string>& used) {
  std::string candidate = base;
  // "thumbnail.png" is refused even when nobody uses it yet, because the thumbnail is added after
  // the maps under that fixed name. A map of that name under the key "normal" becomes
  // "normal-thumbnail.png". The loop ends because `used` is finite and each pass from the second
  // on tries a new counter.
  for (int counter = 1; used.contains(candidate) || candidate == "thumbnail.png"; ++counter) {
    candidate = std::string(key) + (counter >= 2 ? std::to_string(counter) : "") + "-" + base;
  }
  return candidate;
}

zip::Entry MakeEntry(std::string name, const std::vector<uint8_t>& data) {
  return zip::Entry{std::move(name), data};
}

}  // namespace

// Checks and description grow together, and the first bad value returns an error before any
// archive is built. Each image or map puts its name into the description, into `used` and on an
// entry, so the three must stay in step.
std::expected<std::vector<uint8_t>, std::string> WriteMaterialFile(const MaterialFile& file) {
  if (file.name.empty()) return std::unexpected("A material file needs a name");
  for (const float component : file.color) {
    if (!IsUnitValue(component)) return std::unexpected("A material file's color must be between 0 and 1");
  }
  Json description = {{"format", "quarvel-material"}, {"version", 1}, {"name", file.name}};
  if (!file.id.empty()) description["id"] = file.id;
  if (!file.category.empty()) description["category"] = file.category;
  if (!file.tags.empty()) description["tags"] = file.tags;
  description["color"] = Json::array();
  // Widening a float to a double is exact, so 0.1f is written as 0.10000000149011612.
  for (const float component : file.color) description["color"].push_back(static_cast<double>(component));

  // The description takes the first place now with no bytes, since its text depends on names that
  // are only settled further down.
  std::vector<zip::Entry> entries(1, zip::Entry{.name = "material.json"});
  std::set<std::string> used{"material.json"};
  if (file.image) {
    if (!IsValidImage(*file.image)) {
      return std::unexpected("A material file's image must be a non-empty image with a positive size");
    }
    std::string name = file.image->file.empty() ? "image" : file.image->file;
    if (name == "material.json") return std::unexpected("A material file's image can't be called material.json");
    description["image"] = {{"file", name}, {"width", file.image->width}, {"height", file.image->height}};
    used.insert(name);
    // The move has to come last, as the description and `used` both need the name before it is
    // given away.
    entries.push_back(MakeEntry(std::move(name), file.image->data));
  }
  if (!IsUnitValue(file.metallic) || !IsUnitValue(file.roughness)) {
    return std::unexpected("A material file's metallic and roughness must be between 0 and 1");
  }
  description["metallic"] = file.metallic;
  description["roughness"] = file.roughness;

  Json maps = Json::object();
  // The slot index selects both the key and the map. When two maps share a name, the earlier slot
  // keeps it and the later one gets the prefix.
  for (size_t slot = 0; slot < kMapSlotKeys.size(); ++slot) {
    if (!file.maps[slot]) continue;
    const Map& map = *file.maps[slot];
    if (map.data.empty() || map.data.size() > kMaxImageBytes) {
      return std::unexpected("A material file's maps must be non-empty images");
    }
    const std::string_view key = kMapSlotKeys[slot];
    std::string name = ChooseMapName(key, map.file.empty() ? std::string(key) : map.file, used);
    used.insert(name);
    maps[kMapSlotKeys[slot]] = name;
    entries.push_back(MakeEntry(std::move(name), map.data));
  }
  // With no map set, the member is left out instead of being written as an empty object.
  if (!maps.empty()) description["maps"] = std::move(maps);

  if (!file.thumbnail.empty()) {
    // Only a clash is refused: without a thumbnail the image may carry this name.
    if (file.image && file.image->file == "thumbnail.png") {
      return std::unexpected("A material file's image can't be called thumbnail.png");
    }
    description["thumbnail"] = "thumbnail.png";
    entries.push_back(MakeEntry("thumbnail.png", file.thumbnail));
  }
  if (!file.credit.IsEmpty()) description["credit"] = detail::CreditToJson(file.credit);

  const std::string text = detail::DumpJson(description, 2) + "\n";
  // The description is complete only here, so anything that adds to it must run before this.
  entries.front().data.assign(text.begin(), text.end());
  return zip::WriteArchive(entries);
}

}  // namespace materialfile
