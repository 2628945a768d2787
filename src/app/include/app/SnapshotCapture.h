// Rendering a view offscreen into the program's one snapshot target and writing the image a snapshot asked for.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "app/QueuedSnapshot.h"
#include "drawing/FrameSnapshot.h"
#include "gfx/Pass.h"

namespace render {
class Renderer;
class SnapshotTarget;
}  // namespace render

namespace app {

// The view passes keep the background the view draws itself and clear the reversed depth to 0.
[[nodiscard]] gfx::PassAction ViewPassAction();

// With export settings, the view fitted to the export's size, on a transparent background when asked; otherwise
// the view at its own size with `draw_interface` (when given) drawn over it. Fails with the target's reason when it
// cannot be made at that size.
[[nodiscard]] std::expected<void, std::string> RenderSnapshot(
    render::Renderer& renderer, render::SnapshotTarget& target, const drawing::FrameSnapshot& view,
    const std::optional<application::ExportImageAction>& settings, const std::function<void()>& draw_interface);

// PNG, or JPEG when the settings ask for it.
[[nodiscard]] std::expected<void, std::string> WriteSnapshot(const render::SnapshotTarget& target,
                                                             const QueuedSnapshot& snapshot);

}  // namespace app
