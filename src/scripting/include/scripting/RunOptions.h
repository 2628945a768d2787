// The options of one script run: image export, time limit, the two memory budgets and the stop poll.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace camera {
class Camera;
}
namespace model {
class Model;
}

namespace scripting {

// Draws the model through the camera at width × height pixels into a file; the message says why it could not.
using ImageExport =
    std::function<std::expected<void, std::string>(const model::Model& model, const camera::Camera& camera,
                                                   int32_t width, int32_t height, const std::filesystem::path& output)>;

// Desktop and background runs give scripts 1 GiB of JavaScript memory, and let them add up to 4 GiB to the model:
// well above what the largest ordinary builds measured take (a million faces in one mesh, 0.9 GiB; 24 spheres of 96
// segments united one after another, 2.3 GiB).
inline constexpr uint64_t kProgramMemoryLimit = uint64_t{1} << 30;
inline constexpr uint64_t kProgramModelGrowthLimit = uint64_t{4} << 30;

struct RunOptions {
  // Empty in every run the program starts.
  ImageExport image_export;
  // None: no limit.
  std::optional<std::chrono::milliseconds> time_limit;
  // Bytes of JavaScript memory the run may hold; 0: unlimited.
  uint64_t memory_limit = 0;
  // Bytes the run's natives may add to the document (its records, derived data and indexes), what the undo history
  // keeps left out; 0: unlimited.
  uint64_t model_growth_limit = 0;
  // Asked at most every 50 ms while the script runs; true stops it.
  std::function<bool()> interrupt_poll;
};

}  // namespace scripting
