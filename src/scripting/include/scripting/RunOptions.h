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

// Desktop and background runs give scripts 1 GiB of JavaScript memory, and let them add up to 8 GiB to the model,
// counting beside the model's own growth what the window builds to draw and pick what was added. A script growing the
// model without end then stops with the window's peak within the budget and 1 GiB (6.9 GiB measured), while the
// largest ordinary builds measured stay well inside it: a million quads in one mesh (1.3 GiB at its peak without a
// window) and 24 spheres of 96 segments united one after another (2.2 GiB).
inline constexpr uint64_t kProgramMemoryLimit = uint64_t{1} << 30;
inline constexpr uint64_t kProgramModelGrowthLimit = uint64_t{8} << 30;
// What the window builds per byte a model grows by: its render meshes, graphics buffers, pick geometry and the
// plugins' views of the model took up to 1.5 times the model's growth (a million quads in one mesh, 600,000 loose
// triangles). It is counted as 2, since the model's tables grow by doubling and one step can take the growth well
// past the budget before the run stops. Runs without a window count it too, so that a script stops at the same
// point wherever it runs.
inline constexpr double kProgramPresentationShare = 2.0;

struct RunOptions {
  // Empty in every run the program starts.
  ImageExport image_export;
  // None: no limit.
  std::optional<std::chrono::milliseconds> time_limit;
  // Bytes of JavaScript memory the run may hold; 0: unlimited.
  uint64_t memory_limit = 0;
  // Bytes the run's natives may add to the document (its records, derived data and indexes), what the undo history
  // keeps left out, with what showing it costs; 0: unlimited.
  uint64_t model_growth_limit = 0;
  // What showing the model costs per byte the document grows by, counted against model_growth_limit beside the
  // growth itself; held to 0 to 16.
  double presentation_share = 0;
  // Asked at most every 50 ms while the script runs; true stops it.
  std::function<bool()> interrupt_poll;
};

}  // namespace scripting
