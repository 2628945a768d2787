// One style document of the container, read with patterns over its raw text. Each pattern is compiled once and only
// read afterwards.
#include "container/detail/StyleXml.h"

#include <re2/re2.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "container/detail/XmlPatterns.h"
#include "container/detail/XmlText.h"

namespace openskp {
namespace {

// Reads a style's name and description from the first style element, then collects the document's
// items into a table keyed by number. Screen images are not searched for in the whole document but
// in the stored text of one item, so ReadItems has to run before ReadScreenImages. A document
// without a style element gives nullopt, while an item that lacks a usable id or a variant is
// skipped and the rest are kept.
constexpr char kPrefix[] = "(?:[A-Za-z_][\\w.-]*:)?";
constexpr int32_t kScreenImagesItem = 5001;

// An element with a body up to its first closing tag: group 1 the attribute text, group 2 the body.
std::string ElementWithBody(std::string_view element) {
  const std::string name(element);
  // The word boundary keeps "item" from matching "<items>". The body may span lines and ends at
  // the first closing tag, so an element nested in another of the same name would cut it short.
  return "<" + std::string(kPrefix) + name + "\\b([^>]*)>([\\s\\S]*?)</" + kPrefix + name + ">";
}

re2::StringPiece Piece(std::string_view text) {
  return {text.data(), text.size()};
}

std::optional<int64_t> ReadInteger(const std::string& value, int64_t least, int64_t most) {
  // strtoll sets errno on overflow but does not clear it, so an old value would look like a
  // failure. Text after the digits is ignored: "12px" gives 12.
  errno = 0;
  char* end = nullptr;
  const long long number = std::strtoll(value.c_str(), &end, 10);
  if (end == value.c_str() || errno == ERANGE || number < least || number > most) return std::nullopt;
  return number;
}

std::optional<int32_t> ReadInt32(const std::string& value) {
  const auto number = ReadInteger(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return number ? std::optional(static_cast<int32_t>(*number)) : std::nullopt;
}

std::string Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  // Text made only of blanks becomes empty; the length below relies on a first non-blank having
  // been found.
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

void ReadItems(std::string_view text, RawStyle& style) {
  static const RE2 item_pattern(ElementWithBody("item"), xml_byte_options(false));
  static const RE2 variant_pattern(ElementWithBody("variant"), xml_byte_options(false));
  re2::StringPiece rest = Piece(text);
  std::string attributes, body;
  // Each match moves `rest` past itself, which is what lets the loop advance and end.
  while (RE2::FindAndConsume(&rest, item_pattern, &attributes, &body)) {
    // A missing or unreadable id becomes -1 and is dropped by the same test as a negative one.
    const int32_t id = ReadInt32(xml_attribute_value(attributes, "id")).value_or(-1);
    if (id < 0) continue;
    std::string variant_attributes, variant_body;
    if (!RE2::PartialMatch(body, variant_pattern, &variant_attributes, &variant_body)) continue;
    RawStyleItem item{.type = ReadInt32(xml_attribute_value(variant_attributes, "type")).value_or(0),
                      .text = Trimmed(variant_body)};
    // The colour is a decimal number with red in the lowest byte: 255 gives red 255, and 16711680
    // gives blue 255. Higher bits are ignored. Text that is not a number leaves the colour as it
    // was. This must come before the item is moved into the table.
    if (id == 2002 || id == 2003) {
      if (const auto value =
              ReadInteger(item.text, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max())) {
        const auto bits = static_cast<uint64_t>(*value);
        (id == 2002 ? style.color_2002 : style.color_2003) =
            Rgb8{static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16)};
      }
    }
    // When an id repeats, the later item replaces the earlier one.
    style.items[id] = std::move(item);
  }
}

std::map<std::string, std::string> AttributePairs(std::string_view attributes) {
  static const RE2 pair_pattern("([A-Za-z_][\\w.:-]*)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')", xml_byte_options(true));
  std::map<std::string, std::string> pairs;
  re2::StringPiece rest = Piece(attributes);
  re2::StringPiece name, double_quoted, single_quoted;
  while (RE2::FindAndConsume(&rest, pair_pattern, &name, &double_quoted, &single_quoted)) {
    // The group that took no part in the match has null data, whereas an empty quoted value has
    // non-null data of length zero. Testing the pointer and not the length therefore picks the
    // right quotes for name="".
    const re2::StringPiece value = double_quoted.data() ? double_quoted : single_quoted;
    pairs[std::string(name.data(), name.size())] = decode_xml_entities(std::string_view(value.data(), value.size()));
  }
  return pairs;
}

void ReadScreenImages(std::string_view text, RawStyle& style) {
  // The attribute text matches as little as possible, so the slash of a self-closing element stays
  // out of it. Such an element has an empty body, and its image keeps an empty path.
  static const RE2 screen_pattern(
      "<" + std::string(kPrefix) + "screenimage\\b([^>]*?)(?:/>|>([\\s\\S]*?)</" + kPrefix + "screenimage>)",
      xml_byte_options(false));
  static const RE2 image_pattern("<" + std::string(kPrefix) + "image\\b([^>]*)>", xml_byte_options(false));
  re2::StringPiece rest = Piece(text);
  std::string attributes, body;
  while (RE2::FindAndConsume(&rest, screen_pattern, &attributes, &body)) {
    RawScreenImage image{.attributes = AttributePairs(attributes)};
    // The name has a field of its own, so it is taken out of the general attributes.
    image.attributes.erase("name");
    image.name = xml_attribute_value(attributes, "name");
    if (image.name == "<MODEL SPACE>") continue;
    std::string image_attributes;
    if (RE2::PartialMatch(body, image_pattern, &image_attributes)) {
      image.path = xml_attribute_value(image_attributes, "path");
      image.file_name = xml_attribute_value(image_attributes, "file_name");
    }
    style.screen_images.push_back(std::move(image));
  }
}

}  // namespace

std::optional<RawStyle> parse_style_xml(ByteSpan document) {
  const std::string text(document.begin(), document.end());
  static const RE2 style_pattern("<" + std::string(kPrefix) + "style\\b([^>]*)>", xml_byte_options(false));
  std::string attributes;
  if (!RE2::PartialMatch(text, style_pattern, &attributes)) return std::nullopt;
  RawStyle style{.name = xml_attribute_value(attributes, "name"),
                 .description = xml_attribute_value(attributes, "desc")};
  ReadItems(text, style);
  // The item's text is still raw markup, since ReadItems only trims it, so element patterns can be
  // run over it again. Without this item the style has no screen images.
  if (const auto screens = style.items.find(kScreenImagesItem); screens != style.items.end()) {
    ReadScreenImages(screens->second.text, style);
  }
  return style;
}

}  // namespace openskp
