// The look at a mesh file's bytes before the importer reads them: any bytes, as any format the screen knows, give a
// reason or none, never a crash, a read past the bytes or a hang; a COLLADA document's node walk the same.
#include <assimp/MemoryIOWrapper.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "detail/MeshFileScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr std::array<std::string_view, 6> kFormats = {"dae", "obj", "ply", "stl", "gltf", "off"};
  const std::string_view format = kFormats[data[0] % kFormats.size()];
  Assimp::MemoryIOStream file(const_cast<uint8_t*>(data + 1), size - 1, false);
  (void)interchange::detail::ScreenMeshFile(file, format);
  (void)interchange::detail::ScreenColladaExpansion(
      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  return 0;
}
