// One style document of the container: its name and description, the value of every item, two colours, and the
// screen images named by item 5001.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/detail/ByteReads.h"

namespace openskp {

struct Rgb8 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

struct RawStyleItem {
  int32_t type = 0;
  std::string text;  // the variant's body, trimmed; entity references as written
  friend bool operator==(const RawStyleItem&, const RawStyleItem&) = default;
};

struct RawScreenImage {
  std::string name;
  std::map<std::string, std::string> attributes;  // every other attribute, as written, values decoded
  std::string path;
  std::string file_name;
  std::optional<std::vector<uint8_t>> data;  // filled from the container by the caller
};

struct RawStyle {
  std::string name;
  std::string description;
  std::optional<Rgb8> color_2002;
  std::optional<Rgb8> color_2003;
  std::map<int32_t, RawStyleItem> items;
  std::vector<RawScreenImage> screen_images;
  std::string folder;
  bool active = false;
  bool selected = false;
  bool active_flagged = false;
};

// The style of the document, or none when it holds no style element.
std::optional<RawStyle> parse_style_xml(ByteSpan document);

}  // namespace openskp
