// One material as a material file holds it: what reading a .qvmat or .skm file gives and writing one takes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "interchange/materialfile/Credit.h"

namespace materialfile {

// The largest texture image or map a material file carries, 32 MiB.
inline constexpr size_t kMaxImageBytes = 33'554'432;

struct Image {
  std::string file;           // the entry's name in the archive
  std::vector<uint8_t> data;  // encoded, never decoded here
  double width = 0.0;         // one repeat on a face, metres
  double height = 0.0;
  friend bool operator==(const Image&, const Image&) = default;
};

struct Map {
  std::string file;
  std::vector<uint8_t> data;
  friend bool operator==(const Map&, const Map&) = default;
};

struct MaterialFile {
  std::string id;
  std::string name;
  std::string category;
  std::vector<std::string> tags;
  std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};  // red, green, blue, alpha in 0 to 1
  std::optional<Image> image;
  double metallic = 0.0;
  double roughness = 0.7;
  std::array<std::optional<Map>, 4> maps;  // indexed by model::MaterialMapKind
  std::vector<uint8_t> thumbnail;          // PNG bytes; empty means none
  Credit credit;
  friend bool operator==(const MaterialFile&, const MaterialFile&) = default;
};

// The keys of the four map slots in the file: "metallic", "roughness", "normal", "opacity".
inline constexpr std::array<const char*, 4> kMapSlotKeys{"metallic", "roughness", "normal", "opacity"};

}  // namespace materialfile
