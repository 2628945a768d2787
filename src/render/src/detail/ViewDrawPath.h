// The active editing path against an instance's path: which instances lie outside the edited context, and which
// camera-facing components the user is editing inside.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drawing/FrameSnapshot.h"

namespace render::detail {

inline constexpr float kOutsideContextFade = 0.65f;

[[nodiscard]] std::vector<uint64_t> ActivePathIds(const drawing::FrameSnapshot& frame);

// 0 for an instance inside the active context (the active path is a prefix of its path), else the fade toward grey.
[[nodiscard]] float ContextFade(std::span<const uint64_t> active_path, std::span<const uint64_t> instance_path);

// Whether both paths hold at least `length` ids and agree on the first `length`.
[[nodiscard]] bool PathsShareLeadingIds(std::span<const uint64_t> active_path, std::span<const uint64_t> instance_path,
                                        uint64_t length);

}  // namespace render::detail
