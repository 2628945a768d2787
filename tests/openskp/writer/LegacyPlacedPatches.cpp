// Components placed many times, in the older format.
#include <string>

#include "writer/LegacyWriter.h"
#include "writer/PlacedPatches.h"

namespace skpwriter::legacy {

// Nests one definition per entry of `copies` and puts a patch of faces into the innermost. The
// layers and materials callbacks store their slots first, the definitions are then written from
// the inside out, and the root places the outermost. With copies {2, 3}, the root holds two of
// Level 0, each holding three of Level 1, so the patch appears six times.
Bytes LegacyPlacedPatchesFile(const PlacedPatches& file) {
  std::vector<uint64_t> materials, layers;
  Document document;
  document.materials = [&](ModelWriter& m) {
    materials.push_back(m.Material("Brick", {160, 60, 40, 255}, 0));
    return materials;
  };
  document.layers = [&](ModelWriter& m) {
    layers.push_back(m.Layer("Parts", {1, 2, 3}, false));
    return layers;
  };
  const std::vector<std::array<double, 2>> extents = PlacedPatchExtents(file);
  // Places one level's copies on a grid made from their number and the level's extent, and returns
  // the count that the caller must write.
  const auto place = [&](ModelWriter& m, uint32_t level, uint64_t definition) {
    const PlacementGrid grid(file.copies[level], extents[level]);
    for (uint32_t i = 0; i < file.copies[level]; ++i) m.Instance(false, "", definition, grid.Origin(i));
    return file.copies[level];
  };
  // Written from the last, as an instance names a definition written before it.
  uint64_t next = 0;
  document.definitions = [&](ModelWriter& m) {
    for (size_t level = file.copies.size(); level-- > 0;) {
      next = m.Definition("Level " + std::to_string(level), static_cast<uint8_t>(level), [&](uint64_t) {
        // While this callback runs, `next` is still the slot of the level below, as it changes
        // when Definition returns.
        if (level + 1 < file.copies.size()) return place(m, static_cast<uint32_t>(level + 1), next);
        return m.Patch(
            file.rows, file.columns, kPlacedPatchCell, [&](uint32_t, uint32_t) { return materials[0]; }, layers[0]);
      });
    }
    return static_cast<uint32_t>(file.copies.size());
  };
  // An empty list has no level 0 to index, so the root stays empty.
  document.roots = [&](ModelWriter& m) { return file.copies.empty() ? 0u : place(m, 0, next); };
  return LegacyFile(20, 17, document);
}

}  // namespace skpwriter::legacy
