// One material document of the container: name, colour, transparency, colorize settings and the texture with its
// image bytes, fetched from the same container.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "container/detail/Container.h"

namespace openskp {

struct RawTexture {
  std::string file_name;
  double x_scale = 0.0;
  double y_scale = 0.0;
  std::optional<std::vector<uint8_t>> data;  // the encoded image as stored
};

struct RawMaterial {
  std::string name = "unknown";
  int32_t red = 128;
  int32_t green = 128;
  int32_t blue = 128;
  int32_t alpha = 255;
  double opacity = 1.0;
  bool colorized = false;
  int32_t colorize_type = 0;
  std::optional<RawTexture> texture;
  int64_t id = 0;
};

// The material of the document `name`, or null when it holds no material element. Errors of the entry reads
// (SkpParseError) pass through.
std::shared_ptr<RawMaterial> parse_material_xml(SkpContainer& container, std::string_view name, ByteSpan document);

// The text after the path's last "/": all of it without one, nothing when it ends in "/".
std::string base_name(std::string_view path);

}  // namespace openskp
