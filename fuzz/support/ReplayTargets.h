// The fuzz targets one replay program holds, by name; the build generates the table for each area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fuzzing {

struct ReplayTarget {
  std::string_view name;
  int (*test_one_input)(const uint8_t* data, size_t size);
};

std::span<const ReplayTarget> ReplayTargets();

}  // namespace fuzzing
