// Style documents arrive inside users' files: any text gives a style or none, in time linear in its length, and no
// screen image named "<MODEL SPACE>" is kept.
#include <cstdint>
#include <span>

#include "container/detail/StyleXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto style = openskp::parse_style_xml(std::span<const uint8_t>(data, size));
  if (!style) return 0;
  for (const auto& [id, item] : style->items) {
    if (id < 0) __builtin_trap();
  }
  for (const auto& image : style->screen_images) {
    if (image.name == "<MODEL SPACE>" || image.attributes.contains("name")) __builtin_trap();
  }
  return 0;
}
