// Large files of the older format, for measuring.
#include <string>

#include "writer/LegacyWriter.h"

namespace skpwriter::legacy {

Bytes LegacyLargeModelFile(uint32_t definitions, uint32_t side) {
  std::vector<uint64_t> materials, layers, placed;
  Document document;
  document.materials = [&](ModelWriter& m) {
    materials = {m.Material("Red", {200, 30, 30, 255}, 0), m.Material("Glass", {120, 170, 210, 255}, 0.4)};
    return materials;
  };
  document.layers = [&](ModelWriter& m) {
    for (int i = 0; i < 5; ++i) layers.push_back(m.Layer("Layer " + std::to_string(i), {100, 100, 100}, false));
    return layers;
  };
  document.definitions = [&](ModelWriter& m) {
    for (uint32_t d = 0; d < definitions; ++d) {
      placed.push_back(m.Definition("Patch " + std::to_string(d), static_cast<uint8_t>(d), [&](uint64_t) {
        for (uint32_t row = 0; row < side; ++row) {
          for (uint32_t column = 0; column < side; ++column) {
            const double x = column, y = row;
            m.Quad({{{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}}}, materials[(row + column) % 2],
                   layers[row % layers.size()]);
          }
        }
        return side * side;
      }));
    }
    return definitions;
  };
  document.roots = [&](ModelWriter& m) {
    for (uint32_t d = 0; d < definitions; ++d) {
      m.Instance(false, "", placed[d], {(d % 40) * (side + 2.0), (d / 40) * (side + 2.0), 0});
    }
    return definitions;
  };
  document.scenes = [&](ArchiveWriter& w) {
    WriteScenes(w, {{.name = "Overview", .eye = {-100, -100, 200}, .target = {100, 100, 0}}});
  };
  return LegacyFile(20, 17, document);
}

Bytes LegacyManyLayersFile(uint32_t layers) {
  Document document;
  document.materials = [](ModelWriter& m) { return std::vector<uint64_t>{m.Material("Red", {200, 30, 30, 255}, 0)}; };
  document.layers = [&](ModelWriter& m) {
    std::vector<uint64_t> slots;
    for (uint32_t i = 0; i < layers; ++i) slots.push_back(m.Layer("Layer " + std::to_string(i), {1, 2, 3}, false));
    return slots;
  };
  document.anchor_layer = layers - 1;
  // A wrong base reads the layers alike; the definition's own references tell it apart.
  document.definitions = [](ModelWriter& m) {
    m.Definition("Box", 0x60, [&](uint64_t) {
      m.Quad({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, 0, 0);
      return 1u;
    });
    return 1u;
  };
  return LegacyFile(16, 17, document);
}

}  // namespace skpwriter::legacy
