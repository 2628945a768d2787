// Material documents arrive inside users' files: any text read as the material of a container that holds a few
// textures gives a material or none, and a texture's bytes are always those of one of the container's entries.
#include <cstdint>
#include <span>
#include <string_view>

#include "container/detail/MaterialXml.h"
#include "foundation/zip/WriteArchive.h"
#include "openskp/ParseError.h"

namespace {

std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

const std::vector<zip::Entry>& Entries() {
  static const std::vector<zip::Entry> entries = {{"materials/Oak/material.xml", Bytes("<material/>")},
                                                  {"materials/Oak/wood.png", Bytes("wood")},
                                                  {"materials/Oak/sub/grain.jpg", Bytes("grain")},
                                                  {"tex/a.png", Bytes("outside")},
                                                  {"a.png", Bytes("root")}};
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> archive = *zip::WriteArchive(Entries());
  openskp::SkpContainer container = openskp::open_container(archive);
  const auto material =
      openskp::parse_material_xml(container, "materials/Oak/material.xml", std::span<const uint8_t>(data, size));
  if (!material || !material->texture || !material->texture->data) return 0;
  for (const zip::Entry& entry : Entries()) {
    if (entry.data == *material->texture->data) return 0;
  }
  __builtin_trap();
}
