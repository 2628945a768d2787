// Large files of the older format, for measuring.
#include <string>

#include "writer/LargeModelLayout.h"
#include "writer/LegacyWriter.h"
#include "writer/Pieces.h"

namespace skpwriter::legacy {

// Builds large or layer-heavy models by filling a Document with callbacks and handing it to
// LegacyFile, which returns the bytes. The callbacks share vectors of the values the writer
// returned: definitions look up materials and layers, roots look up definitions, and scenes look
// up layers. They therefore work only if run in that order, each once. LegacyManyLayersFile uses
// the same scheme for a single box, with no roots or scenes set.
Bytes LegacyLargeModelFile(uint32_t instances, uint32_t side) {
  using namespace large_model;
  // Captured by reference in the callbacks, so the document must not be used after this function
  // returns.
  std::vector<uint64_t> materials, layers, placed;
  Document document;
  document.materials = [&](ModelWriter& m) {
    for (uint32_t i = 0; i < kMaterials; ++i) {
      const auto [red, green, blue] = MaterialColour(i);
      std::optional<Texture> texture;
      if (i < kTexturedMaterials) texture = Texture{"t.png", kRepeatSize, kRepeatSize, BrickPng()};
      materials.push_back(m.Material(MaterialName(i), {red, green, blue, 255}, 0, texture));
    }
    return materials;
  };
  document.layers = [&](ModelWriter& m) {
    for (uint32_t i = 0; i < kLayers; ++i) layers.push_back(m.Layer(LayerName(i), LayerColour(i), false));
    return layers;
  };
  document.definitions = [&](ModelWriter& m) {
    for (uint32_t i = 0; i < instances; ++i) {
      // Each instance gets a definition of its own, so no geometry is shared and the file grows
      // with `instances`. The second argument keeps only the low byte: patch 256 passes 0 again,
      // and only the name still tells it from patch 0.
      placed.push_back(m.Definition("Patch " + std::to_string(i), static_cast<uint8_t>(i), [&](uint64_t) {
        return m.Patch(
            side, kCell, [&](uint32_t row, uint32_t column) { return materials[FaceMaterial(i, row, column)]; },
            layers[PatchLayer(i)]);
      }));
    }
    return instances;
  };
  document.roots = [&](ModelWriter& m) {
    for (uint32_t i = 0; i < instances; ++i) {
      m.Instance(false, "", placed[i], InstanceOrigin(i, side), 0, {{"survey", {{"index", static_cast<int32_t>(i)}}}});
    }
    return instances;
  };
  document.scenes = [&](ArchiveWriter& w) {
    std::vector<Scene> scenes;
    // One scene for each layer, hiding just that one: "View 1" hides layers[0].
    for (uint32_t i = 0; i < kLayers; ++i) {
      const View view = SceneView(static_cast<int32_t>(i), instances, side);
      scenes.push_back({.name = "View " + std::to_string(i + 1),
                        .eye = view.eye,
                        .target = view.target,
                        .hidden_layers = {layers[i]}});
    }
    WriteScenes(w, scenes);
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
  // The index of the last layer, so `layers` must be at least 1; with 0 the unsigned subtraction
  // would wrap to 4294967295.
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
