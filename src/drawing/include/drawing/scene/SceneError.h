// The error of building a render scene or its meshes: a code and a lower-case message that names a face by its id.
#pragma once

#include <cstdint>
#include <string>

namespace drawing {

struct SceneError {
  // Invalid input, a model error, a face without usable geometry or a mesh beyond the 32-bit limits.
  static constexpr int32_t kInvalidInput = 0;
  // A face that does not triangulate.
  static constexpr int32_t kTriangulation = 1;
  // A graphics resource the renderer could not create.
  static constexpr int32_t kRenderer = 2;
  // The run's stop cut the build short: nothing built is kept, and a build without the stop may succeed.
  static constexpr int32_t kStopped = 3;

  int32_t code = kInvalidInput;
  std::string message;
  friend bool operator==(const SceneError&, const SceneError&) = default;
};

}  // namespace drawing
