// The material and style documents arrive inside users' files: entity decoding and attribute lookup answer any text
// in time linear in its length, and decoding never lengthens it (every reference is at least as long as its bytes).
#include <cstdint>
#include <string_view>

#include "container/detail/XmlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (openskp::decode_xml_entities(text).size() > size) __builtin_trap();
  for (const std::string_view name : {"name", "colorRed", "textureFilename", "file_name"}) {
    if (openskp::xml_attribute_value(text, name).size() > size) __builtin_trap();
  }
  return 0;
}
