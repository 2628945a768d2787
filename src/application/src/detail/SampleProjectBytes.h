// The sample project files, compiled in from a source the sample generator writes at build time.
#pragma once

#include <cstdint>
#include <span>

namespace application::detail {

std::span<const uint8_t> BirdhouseProjectBytes();
std::span<const uint8_t> BookshelfProjectBytes();

}  // namespace application::detail
