// Large files of the older format, for measuring, and a small one that expands to many placements.
#include <string>

#include "writer/LargeModelLayout.h"
#include "writer/LegacyWriter.h"
#include "writer/Pieces.h"

namespace skpwriter::legacy {

// Builds three kinds of file by filling in a Document with callbacks that LegacyFile runs in the
// file's order. Objects are known by the slots the writer hands back, so the callbacks keep those
// slots in captured variables for later callbacks to use. The large model gives each instance a
// patch definition of its own, the placement chain nests definitions so that few records stand for
// many placements, and the last file holds a chosen number of layers beside a single one-face
// definition.
Bytes LegacyLargeModelFile(uint32_t instances, uint32_t side) {
  using namespace large_model;
  std::vector<uint64_t> materials, layers, placed;
  Document document;
  document.materials = [&](ModelWriter& m) {
    for (uint32_t i = 0; i < kMaterials; ++i) {
      const auto [red, green, blue] = MaterialColour(i);
      std::optional<Texture> texture;
      if (i < kTexturedMaterials) texture = Texture{"t.png", kRepeatSize, kRepeatSize, BrickPng()};
      // Slots are not consecutive, since objects written in between take numbers too, so faces
      // look their material up in this vector by index.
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
      // Patch returns its face count, side * side, which Definition writes as its entity count.
      placed.push_back(m.Definition("Patch " + std::to_string(i), static_cast<uint8_t>(i), [&](uint64_t) {
        return m.Patch(
            side, side, kCell, [&](uint32_t row, uint32_t column) { return materials[FaceMaterial(i, row, column)]; },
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

// Each level's definition holds copies[level + 1] instances of the next level, and the root holds
// copies[0] of level 0. {3, 4} writes 7 instance records that expand to 3 + 3 * 4 = 15 placements;
// {10, 10, 10} writes 30 that expand to 1110. The last level's definition is empty.
Bytes LegacyPlacementChainFile(std::span<const uint32_t> copies) {
  Document document;
  document.layers = [](ModelWriter& m) { return std::vector<uint64_t>{m.Layer("Layer0", {1, 2, 3}, false)}; };
  // Written from the last, as an instance names a definition written before it.
  uint64_t next = 0;
  document.definitions = [&](ModelWriter& m) {
    // Testing before the decrement lets an unsigned index count down to 0: three levels give 2, 1,
    // 0, and an empty list skips the loop.
    for (size_t level = copies.size(); level-- > 0;) {
      next = m.Definition("Level " + std::to_string(level), static_cast<uint8_t>(level), [&](uint64_t) {
        const uint32_t times = level + 1 < copies.size() ? copies[level + 1] : 0;
        // Definition runs this callback before `next` is assigned its result, so `next` still
        // holds the slot of the level below.
        const uint64_t placed = next;
        for (uint32_t i = 0; i < times; ++i) m.Instance(false, "", placed, {static_cast<double>(i), 0, 0});
        return times;
      });
    }
    return static_cast<uint32_t>(copies.size());
  };
  document.roots = [&](ModelWriter& m) {
    // Without levels no definition exists and `next` is still 0, so nothing may be placed.
    const uint32_t times = copies.empty() ? 0 : copies[0];
    for (uint32_t i = 0; i < times; ++i) m.Instance(false, "", next, {static_cast<double>(i), 0, 0});
    return times;
  };
  return LegacyFile(20, 17, document);
}

// `layers` must be at least 1: with 0 the anchor index wraps round and LegacyFile's at() throws.
// The slots run 17 and 18 for the material's class and object, 19 for the layer class and 20 for
// the first layer, so the last layer is slot 19 + `layers`. From 32748 layers on, that reaches
// 0x7FFF and Ref needs its long form.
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
