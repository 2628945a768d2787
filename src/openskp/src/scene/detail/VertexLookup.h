// The position of a vertex a mesh names; the scene builders end with std::out_of_range when the geometry lacks it.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>

#include "records/detail/RawGeometry.h"

namespace openskp {

inline const Vec3& vertex_at(const std::map<int64_t, Vec3>& vertices, int64_t id) {
  const auto found = vertices.find(id);
  if (found == vertices.end()) throw std::out_of_range("invalid map<K, T> key");
  return found->second;
}

}  // namespace openskp
