// The look at a mesh file's bytes before the importer reads them: any bytes, as any format the screen knows, give a
// reason or none, never a crash, a read past the bytes or a hang; a COLLADA document's node walk the same, and the
// judgement of whether the bytes, as each format the import reads, end early or declare more than they hold.
#include <assimp/MemoryIOWrapper.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "detail/MeshFileEnd.h"
#include "detail/MeshFileScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr std::array<std::string_view, 6> kFormats = {"dae", "obj", "ply", "stl", "gltf", "off"};
  const std::string_view format = kFormats[data[0] % kFormats.size()];
  Assimp::MemoryIOStream file(const_cast<uint8_t*>(data + 1), size - 1, false);
  (void)interchange::detail::ScreenMeshFile(file, format);
  (void)interchange::detail::ScreenColladaExpansion(
      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  for (const std::string_view read : {"stl", "obj", "ply", "3ds", "gltf", "fbx", "dae"}) {
    const std::optional<std::string> cut = interchange::detail::CutShortReason(bytes, read);
    if (cut && cut->empty()) __builtin_trap();
    // The first bytes of a file said to be larger than they are.
    (void)interchange::detail::DeclaredPastEnd(bytes.first(bytes.size() / 2), bytes.size(), read);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    (void)interchange::detail::ReadFileCutShortNote(text.substr(0, text.size() / 2), text.substr(text.size() / 2),
                                                    bytes.size(), read);
  }
  return 0;
}
