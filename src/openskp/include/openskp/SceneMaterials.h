// The materials and images that both scene builders hand out, indexed from their meshes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace openskp {

struct SceneMaterial {
  std::string name;   // left empty: a material stands for a mesh key, not for one of the file's materials
  std::string label;  // left empty, as the name
  std::array<double, 4> base_color{};  // red, green, blue, alpha, 0 to 1
  double metallic = 0.0;
  double roughness = 0.8;
  std::optional<uint64_t> image;  // index into the scene's images
  bool double_sided = false;
  friend bool operator==(const SceneMaterial&, const SceneMaterial&) = default;
};

struct SceneImage {
  std::vector<uint8_t> data;  // the encoded file as the model stores it
  std::string mime_type;      // "image/jpeg" or "image/png"
  std::string name;           // the texture's file name
  friend bool operator==(const SceneImage&, const SceneImage&) = default;
};

}  // namespace openskp
