// What the large measuring model is, whichever format writes it: how many layers and materials, their names and
// colours, where each instance stands and where each scene looks from.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace skpwriter::large_model {

inline constexpr uint32_t kLayers = 5;
inline constexpr uint32_t kMaterials = 10;
inline constexpr uint32_t kTexturedMaterials = 2;
inline constexpr double kCell = 10;  // inches
inline constexpr uint32_t kRowLength = 40;
inline constexpr double kRepeatSize = 24;  // inches, of the textured materials

inline std::string LayerName(uint32_t i) {
  return "Layer " + std::to_string(i + 1);
}

inline std::string MaterialName(uint32_t i) {
  return "Material " + std::to_string(i + 1);
}

inline std::array<uint8_t, 3> MaterialColour(uint32_t i) {
  return {static_cast<uint8_t>(40 + 20 * i), static_cast<uint8_t>(200 - 15 * i), 120};
}

inline std::array<uint8_t, 3> LayerColour(uint32_t i) {
  return {static_cast<uint8_t>(50 * i), 90, 160};
}

// The material of a patch's face: they take the materials in turn.
inline uint32_t FaceMaterial(uint32_t instance, uint32_t row, uint32_t column) {
  return (instance + row + column) % kMaterials;
}

// A patch's faces all lie on one layer.
inline uint32_t PatchLayer(uint32_t instance) {
  return instance % kLayers;
}

// Instances stand in rows, a little apart and at a few heights.
inline std::array<double, 3> InstanceOrigin(uint32_t instance, uint32_t side) {
  const double spacing = (side + 2) * kCell;
  return {(instance % kRowLength) * spacing, (instance / kRowLength) * spacing, (instance % 7) * kCell};
}

struct View {
  std::array<double, 3> eye;
  std::array<double, 3> target;
};

// The camera of scene `i` (one per layer, hiding that layer); the model's own camera is `i` = -1.
inline View SceneView(int32_t i, uint32_t instances, uint32_t side) {
  const double spacing = (side + 2) * kCell;
  const double width = kRowLength * spacing, depth = (instances / kRowLength + 1) * spacing;
  const std::array<double, 3> centre{width / 2, depth / 2, 0};
  if (i < 0) return {{centre[0], -depth, width * 0.4}, centre};
  return {{centre[0] - width * (0.6 + 0.1 * i), centre[1] - depth, width * 0.5}, centre};
}

}  // namespace skpwriter::large_model
