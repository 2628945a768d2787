// Reading a SketchUp material: "document.xml" for the material, "documentProperties.xml" for its title and creator,
// and the images under "ref/". Only the bytes the reader needs are scanned; images are copied, never decoded.
#include "interchange/materialfile/SkmMaterial.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/text/AsciiCase.h"
#include "foundation/text/Utf8.h"
#include "foundation/zip/ReadArchive.h"
#include "materialfile/detail/XmlScan.h"
#include "materialfile/detail/ZipLookup.h"

namespace materialfile {
namespace {

using detail::FindPresentEntry;
using detail::FindXmlElement;
using detail::XmlStartTag;

// The unpacked limit is 128 times 1,048,576 bytes and holds for the archive as a whole;
// kMaxImageBytes is checked separately for the texture and each map.
constexpr zip::Limits kSkmArchiveLimits{.maxEntries = 64, .maxUnpackedBytes = 134'217'728};
constexpr int kSkmMegabytes = kMaxImageBytes >> 20;
constexpr double kMetresPerInch = 0.0254;

// The view borrows the entry's bytes, so it is good only while the entry lives, and it has no
// terminating zero.
std::string_view AsText(const zip::Entry& entry) {
  return {reinterpret_cast<const char*>(entry.data.data()), entry.data.size()};
}

// The last part of a name the material gives an image, as a file name a saved material can hold: no path separators,
// drive colons or control characters, and nothing left of "." or "..".
std::string FileNameOf(std::string_view name) {
  // Without a separator, npos + 1 wraps to 0 and the whole name stays. "ref\wood.png" gives
  // "wood.png".
  name = name.substr(name.find_last_of("/\\") + 1);
  std::string kept;
  for (const char c : name) {
    // The cast keeps bytes from 0x80 up, which would be negative where char is signed and so be
    // dropped as control characters.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f && c != ':') kept.push_back(c);
  }
  if (kept == "." || kept == "..") kept.clear();
  return RepairUtf8(kept);
}

std::string_view StripLeadingDotsAndSlashes(std::string_view path) {
  // "../ref/a.png" becomes "ref/a.png". A path of nothing but dots and slashes becomes empty; the
  // min is needed there because substr throws for a start beyond the end.
  return path.substr(std::min(path.find_first_not_of("./"), path.size()));
}

// "ref/" + path first, then the path itself.
const zip::Entry* FindReferenced(std::span<const zip::Entry> entries, std::string_view path) {
  // A path that already starts with "ref/" misses here, unless the archive has a "ref/ref/" entry,
  // and is found by the second lookup.
  if (const zip::Entry* entry = FindPresentEntry(entries, "ref/" + std::string(path))) return entry;
  return FindPresentEntry(entries, path);
}

bool HasImageExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string extension = AsciiLower(name.substr(dot + 1));
  constexpr std::array<std::string_view, 7> kExtensions{"jpg", "jpeg", "png", "bmp", "tif", "tiff", "tga"};
  return std::ranges::find(kExtensions, extension) != kExtensions.end();
}

// Three sources are tried in turn: the path of an image element, the texture's textureFilename,
// then the first non-empty image under "ref/". A reference that leads to no entry moves on to the
// next source. The pointer returned points into `entries`.
const zip::Entry* FindTextureEntry(std::span<const zip::Entry> entries, std::string_view after_texture,
                                   const XmlStartTag& texture) {
  if (const auto image = FindXmlElement(after_texture, "image"); image && image->Find("path") != nullptr) {
    if (const zip::Entry* entry = FindReferenced(entries, StripLeadingDotsAndSlashes(image->Get("path")))) {
      return entry;
    }
  }
  if (const std::string* file_name = texture.Find("textureFilename")) {
    if (const zip::Entry* entry = FindReferenced(entries, *file_name)) return entry;
  }
  const auto found = std::ranges::find_if(entries, [](const zip::Entry& entry) {
    return entry.name.starts_with("ref/") && !entry.data.empty() && HasImageExtension(entry.name);
  });
  return found == entries.end() ? nullptr : &*found;
}

// The texture of the material, if it has one, and white unless the material is a colourised texture.
std::expected<void, std::string> ReadTexture(std::span<const zip::Entry> entries, std::string_view after_material,
                                             const XmlStartTag& material, MaterialFile& record) {
  // Only an explicit "0" rules a texture out; when the attribute is missing, the texture element
  // is still looked for.
  if (material.Get("hasTexture") == "0") return {};
  const auto texture = FindXmlElement(after_material, "texture");
  if (!texture) return {};
  const zip::Entry* entry = FindTextureEntry(entries, after_material.substr(texture->end), *texture);
  // A texture whose image can't be found leaves the material without one, while an image that is
  // too large fails the whole import.
  if (entry == nullptr) return {};
  if (entry->data.size() > kMaxImageBytes) {
    return std::unexpected(fmt::format("The material's image is larger than {} MB", kSkmMegabytes));
  }
  const auto repeat = [&texture](std::string_view key) {
    // A scale so small that it vanishes in metres counts as missing too.
    const double metres = texture->Number(key, 0.0) * kMetresPerInch;
    // A scale of 10 inches gives 0.254 metres. A missing, unreadable, zero or negative scale gives
    // 1 metre, so the size stays positive as the writer requires.
    return metres > 0.0 ? metres : 1.0;
  };
  record.image = Image{
      .file = FileNameOf(entry->name), .data = entry->data, .width = repeat("xScale"), .height = repeat("yScale")};
  // Only the first three components turn white, so the alpha set from the transparency stays. The
  // caller must have filled in the color before this.
  if (material.Get("type") != "2") std::fill_n(record.color.begin(), 3, 1.0f);
  return {};
}

// The first of the attributes whose value is a number from 0 to 1.
std::optional<double> FirstUnitNumber(const XmlStartTag& tag, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    // The fallback of -1 lies outside the range, so a missing attribute is passed over like a bad
    // one: metallicFactor="1.5" with metalness="0.3" gives 0.3.
    const double value = tag.Number(name, -1.0);
    if (value >= 0.0 && value <= 1.0) return value;
  }
  return std::nullopt;
}

std::expected<void, std::string> ReadFinish(std::span<const zip::Entry> entries, std::string_view after_material,
                                            MaterialFile& record) {
  const auto finish = FindXmlElement(after_material, "pbrMR");
  // Without this element the record keeps the metallic and roughness it was created with; the
  // defaults below apply only when the element exists but has no usable number.
  if (!finish) return {};
  record.metallic =
      FirstUnitNumber(*finish, {"metallicFactor", "metallic_factor", "metalness", "metallic"}).value_or(0.0);
  record.roughness = FirstUnitNumber(*finish, {"roughnessFactor", "roughness_factor", "roughness"}).value_or(0.7);

  std::string_view inside = after_material.substr(finish->end);
  // The search text has no "</", so that a closing tag with a namespace prefix also ends the
  // range. If it isn't found, the range runs to the end of the document.
  inside = inside.substr(0, inside.find("pbrMR>"));
  // The position in this list is the slot in record.maps, so reordering it would put maps into the
  // wrong slots.
  constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kMapElements{
      {{"metallic_texture", "metallic"}, {"roughness_texture", "roughness"}, {"normal_texture", "normal"}}};
  for (size_t slot = 0; slot < kMapElements.size(); ++slot) {
    const auto element = FindXmlElement(inside, kMapElements[slot].first);
    if (!element || element->Find("path") == nullptr) continue;
    const zip::Entry* entry = FindReferenced(entries, StripLeadingDotsAndSlashes(element->Get("path")));
    if (entry == nullptr) continue;
    if (entry->data.size() > kMaxImageBytes) {
      return std::unexpected(
          fmt::format("The material's {} map is larger than {} MB", kMapElements[slot].second, kSkmMegabytes));
    }
    std::string file = FileNameOf(element->Get("file_name"));
    // A missing file_name, or one with nothing left after cleaning, falls back to the name of the
    // archive entry.
    if (file.empty()) file = FileNameOf(entry->name);
    record.maps[slot] = Map{.file = std::move(file), .data = entry->data};
  }
  return {};
}

}  // namespace

std::expected<MaterialFile, std::string> ReadSkmMaterial(std::span<const uint8_t> bytes) {
  const auto entries = zip::ReadArchive(bytes, kSkmArchiveLimits, zip::PathSeparators::kSlashOrBackslash);
  if (!entries) return std::unexpected(fmt::format("This isn't a SketchUp material: {}", entries.error()));
  const zip::Entry* document = FindPresentEntry(*entries, "document.xml");
  if (document == nullptr) return std::unexpected("This isn't a SketchUp material: it has no document.xml");
  const std::string_view xml = AsText(*document);
  const auto material = FindXmlElement(xml, "material");
  if (!material) return std::unexpected("This isn't a SketchUp material: its document.xml has no material");
  const std::string_view after_material = xml.substr(material->end);
  const zip::Entry* properties_entry = FindPresentEntry(*entries, "documentProperties.xml");
  const std::string_view properties = properties_entry != nullptr ? AsText(*properties_entry) : std::string_view();

  MaterialFile record;
  std::string_view name = material->Get("name");
  // "[Oak]" becomes "Oak". "[]" becomes empty and so takes the title from the properties; if that
  // is empty too, ImportMaterialFile uses the file name.
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  // Names and creators may hold raw bytes or references to surrogates; they become U+FFFD so that every text
  // written from the record later is UTF-8.
  record.name = name.empty() ? RepairUtf8(detail::XmlElementText(properties, "title")) : RepairUtf8(name);

  // The attribute measures transparency, so trans="0.3" gives an alpha of 0.7. Unless useTrans is
  // "1" it is ignored and the material is opaque.
  const float alpha = material->Get("useTrans") == "1"
                          ? static_cast<float>(std::clamp(1.0 - material->Number("trans", 0.0), 0.0, 1.0))
                          : 1.0f;
  const auto channel = [&material](std::string_view key) {
    // A missing channel counts as 128, about 0.502, and a value of 300 is held at 255, which gives
    // 1.
    return static_cast<float>(std::clamp(material->Number(key, 128.0), 0.0, 255.0) / 255.0);
  };
  record.color = {channel("colorRed"), channel("colorGreen"), channel("colorBlue"), alpha};

  // This has to follow the color, since a plain texture replaces its red, green and blue with
  // white.
  if (auto texture = ReadTexture(*entries, after_material, *material, record); !texture) {
    return std::unexpected(texture.error());
  }
  if (auto finish = ReadFinish(*entries, after_material, record); !finish) return std::unexpected(finish.error());
  if (const zip::Entry* thumbnail = FindPresentEntry(*entries, "doc_thumbnail.png")) {
    record.thumbnail = thumbnail->data;
  }
  if (std::string creator = RepairUtf8(detail::XmlElementText(properties, "creator")); !creator.empty()) {
    record.credit.authors.push_back(std::move(creator));
  }
  return record;
}

}  // namespace materialfile
