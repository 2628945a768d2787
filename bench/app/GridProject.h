// The 317 x 317 grid of unit squares (100,489 faces) saved as a project file, which the App benchmarks open.
#pragma once

#include <unistd.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "../model/PlanarGrid.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"

namespace bench_app {

inline constexpr int kGridSquares = 317;

// Writes the grid to a file of the temporary folder named after `name` and this process.
inline std::expected<std::filesystem::path, std::string> WriteGridProject(const std::string& name) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("quarvel-" + name + "-" + std::to_string(::getpid()) + ".qrvl");
  auto bytes = model::project::EncodeProject(model::bench::BuildPlanarGrid(kGridSquares, kGridSquares), std::nullopt);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto written = model::project::WriteProjectFile(path, *bytes); !written) return std::unexpected(written.error());
  return path;
}

}  // namespace bench_app
