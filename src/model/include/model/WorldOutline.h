// The land areas of the world as a fixed triangle mesh in the longitude-latitude plane, for drawing a world map.
// Generated at build time from public coastline data.
#pragma once

#include <cstdint>
#include <span>

namespace model {

// Hundredths of a degree.
struct OutlineVertex {
  int16_t longitude;
  int16_t latitude;
};

[[nodiscard]] std::span<const OutlineVertex> WorldOutlineVertices();
// Three per triangle.
[[nodiscard]] std::span<const uint16_t> WorldOutlineIndices();

}  // namespace model
