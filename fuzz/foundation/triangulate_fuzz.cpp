// Polygons arrive from model files and importers: rings of any shape and size, touching, crossing, NaN included.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "foundation/geometry/Triangulate.h"

namespace {

// Input: a byte with the number of rings (its low four bits) and one with the power of two (a signed byte) that
// scales 16-bit coordinates; then per ring a byte whose low seven bits count its points and whose high bit says they
// come as pairs of raw doubles (16 bytes each) rather than of little-endian 16-bit integers (4 bytes each). A ring
// ends early where the input does.
struct DecodedPolygon {
  std::vector<geometry::Ring> rings;
  bool all_integral = true;  // every point from 16-bit integers: then orientation is computed exactly
};

DecodedPolygon Decode(const uint8_t* data, size_t size) {
  DecodedPolygon polygon;
  if (size < 2) return polygon;
  const int ring_count = data[0] & 0x0f;
  const int exponent = static_cast<int8_t>(data[1]);
  size_t at = 2;
  for (int r = 0; r < ring_count && at < size; ++r) {
    const uint8_t header = data[at++];
    const bool raw = (header & 0x80) != 0;
    polygon.all_integral = polygon.all_integral && !raw;
    geometry::Ring& ring = polygon.rings.emplace_back();
    for (int i = 0; i < (header & 0x7f); ++i) {
      if (raw) {
        if (size - at < 16) break;
        cgmath::Point2<double> p;
        std::memcpy(&p.x, data + at, 8);
        std::memcpy(&p.y, data + at + 8, 8);
        ring.push_back(p);
        at += 16;
      } else {
        if (size - at < 4) break;
        const auto x = static_cast<int16_t>(data[at] | data[at + 1] << 8);
        const auto y = static_cast<int16_t>(data[at + 2] | data[at + 3] << 8);
        ring.push_back({std::ldexp(static_cast<double>(x), exponent), std::ldexp(static_cast<double>(y), exponent)});
        at += 4;
      }
    }
  }
  return polygon;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DecodedPolygon polygon = Decode(data, size);
  std::vector<cgmath::Point2<double>> points;
  for (const geometry::Ring& ring : polygon.rings) points.insert(points.end(), ring.begin(), ring.end());

  const std::vector<uint32_t> indices = geometry::TriangulatePolygon(polygon.rings);
  if (indices.size() % 3 != 0) __builtin_trap();
  std::set<std::array<uint32_t, 3>> seen;
  for (size_t t = 0; t < indices.size(); t += 3) {
    std::array<uint32_t, 3> corners{indices[t], indices[t + 1], indices[t + 2]};
    for (const uint32_t index : corners) {
      if (index >= points.size()) __builtin_trap();
    }
    if (polygon.all_integral) {
      // Differences of scaled 16-bit integers and their products are exact in doubles, and so is this sign.
      const auto a = points[corners[0]];
      const auto b = points[corners[1]];
      const auto c = points[corners[2]];
      if (!((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0)) __builtin_trap();
    }
    std::ranges::sort(corners);
    if (!seen.insert(corners).second) __builtin_trap();
  }
  return 0;
}
