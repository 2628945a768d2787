// The active editing path against an instance's path: which instances lie outside the edited context, and which
// camera-facing components the user is editing inside.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drawing/FrameSnapshot.h"
#include "drawing/scene/ScenePlacements.h"

namespace render::detail {

inline constexpr float kOutsideContextFade = 0.65f;

[[nodiscard]] std::vector<uint64_t> ActivePathIds(const drawing::FrameSnapshot& frame);

// 0 for an instance on `path` of `paths` inside the active context (the active path is a prefix of its path), else
// the fade toward grey.
[[nodiscard]] float ContextFade(std::span<const uint64_t> active_path, const drawing::ScenePaths& paths, uint32_t path);

}  // namespace render::detail
