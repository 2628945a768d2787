// One material document of the container, read with patterns over its raw text: elements and attributes may carry
// namespace prefixes and any letter case, and the document need not be well-formed.
#include "container/detail/MaterialXml.h"

#include <re2/re2.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <memory>

#include "container/detail/XmlText.h"

namespace openskp {
namespace {

// The element with an optional namespace prefix, any letter case; group 1 is its attribute text. `closed`: the
// element's ">" must follow.
std::unique_ptr<const RE2> ElementPattern(std::string_view element, bool closed) {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingLatin1);
  options.set_case_sensitive(false);
  return std::make_unique<const RE2>(
      "<(?:[A-Za-z_][\\w.-]*:)?" + std::string(element) + "\\b([^>]*)" + (closed ? ">" : ""), options);
}

// The patterns are compiled once and only read afterwards.
const RE2& MaterialPattern() {
  static const auto pattern = ElementPattern("material", true);
  return *pattern;
}
const RE2& TexturePattern() {
  static const auto pattern = ElementPattern("texture", true);
  return *pattern;
}
const RE2& ImagePattern() {
  static const auto pattern = ElementPattern("image", false);
  return *pattern;
}

// The attribute text of the first element the pattern finds; none when the document has none.
std::optional<std::string> ElementAttributes(std::string_view text, const RE2& pattern) {
  std::string attributes;
  if (!RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), pattern, &attributes)) return std::nullopt;
  return attributes;
}

// Base 10 as strtol reads it: leading blanks, a sign, digits up to the first other character; a signed 32-bit value.
std::optional<int32_t> ReadInteger(const std::string& value) {
  errno = 0;
  char* end = nullptr;
  const long number = std::strtol(value.c_str(), &end, 10);
  if (end == value.c_str() || errno == ERANGE || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(number);
}

// A decimal number after leading blanks and an optional "+", in the same way in every locale.
std::optional<double> ReadDouble(std::string_view value) {
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
  if (value.starts_with('+')) value.remove_prefix(1);
  double number = 0.0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc()) return std::nullopt;
  return number;
}

int32_t IntegerAttribute(std::string_view attributes, std::string_view name, int32_t fallback) {
  return ReadInteger(xml_attribute_value(attributes, name)).value_or(fallback);
}

double DoubleAttribute(std::string_view attributes, std::string_view name) {
  return ReadDouble(xml_attribute_value(attributes, name)).value_or(0.0);
}

void ReadMaterialAttributes(std::string_view attributes, RawMaterial& material) {
  if (std::string name = xml_attribute_value(attributes, "name"); !name.empty()) material.name = std::move(name);
  material.red = IntegerAttribute(attributes, "colorRed", 128);
  material.green = IntegerAttribute(attributes, "colorGreen", 128);
  material.blue = IntegerAttribute(attributes, "colorBlue", 128);
  if (xml_attribute_value(attributes, "useTrans") == "1") {
    material.opacity = std::clamp(1.0 - DoubleAttribute(attributes, "trans"), 0.0, 1.0);
  }
  material.colorized = xml_attribute_value(attributes, "type") == "2";
  material.colorize_type = IntegerAttribute(attributes, "colorizeType", 0);
}

RawTexture ReadTexture(SkpContainer& container, std::string_view document_name, std::string_view text,
                       std::string_view attributes) {
  RawTexture texture{.file_name = xml_attribute_value(attributes, "textureFilename"),
                     .x_scale = DoubleAttribute(attributes, "xScale"),
                     .y_scale = DoubleAttribute(attributes, "yScale")};
  const size_t slash = document_name.rfind('/');
  const std::string directory(slash == std::string_view::npos ? std::string_view() : document_name.substr(0, slash));

  if (!texture.file_name.empty()) texture.data = read_zip_entry(container, directory + "/" + texture.file_name);
  // The document itself ends in ".xml", so it is never a candidate.
  if (!texture.data) {
    if (const auto index = container.texture_candidates.FirstWithPrefix(directory + "/")) {
      const std::string candidate = container.entry_names[*index];
      texture.data = read_zip_entry(container, candidate);
      if (texture.file_name.empty()) texture.file_name = base_name(candidate);
    }
  }
  if (!texture.data) {
    if (const auto image = ElementAttributes(text, ImagePattern())) {
      std::string path = xml_attribute_value(*image, "path");
      path.erase(0, path.find_first_not_of("./"));
      for (const std::string& candidate : {path, directory + "/" + path}) {
        if (candidate.empty()) continue;
        texture.data = read_zip_entry(container, candidate);
        if (!texture.data) continue;
        if (texture.file_name.empty()) texture.file_name = base_name(candidate);
        break;
      }
    }
  }
  return texture;
}

}  // namespace

std::shared_ptr<RawMaterial> parse_material_xml(SkpContainer& container, std::string_view name, ByteSpan document) {
  const std::string text(document.begin(), document.end());
  const auto attributes = ElementAttributes(text, MaterialPattern());
  if (!attributes) return nullptr;
  auto material = std::make_shared<RawMaterial>();
  ReadMaterialAttributes(*attributes, *material);
  if (const auto texture = ElementAttributes(text, TexturePattern())) {
    material->texture = ReadTexture(container, name, text, *texture);
  }
  return material;
}

std::string base_name(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace openskp
