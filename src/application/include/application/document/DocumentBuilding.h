// Turning a model into what the session installs together: the open-document state, a view with its queries and
// camera, and the render scene.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "application/camera/ViewportFraming.h"
#include "application/document/DocumentError.h"
#include "application/document/OpenDocumentState.h"
#include "drawing/scene/RenderScene.h"
#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Size.h"
#include "foundation/units/UnitSettings.h"
#include "model/Model.h"

namespace viewport {
class View;
}

namespace application {

// What a loader produces; moved, never copied.
struct PendingDocument {
  model::Model model;
  drawing::RenderScene scene;
  // Empty for a new document.
  std::filesystem::path path;
  std::vector<std::string> warnings;
  // The camera the file stores, if any.
  std::optional<camera::Camera> camera;
  // The document reports unsaved changes from the start.
  bool starts_modified = false;
};

using LoadResult = std::expected<PendingDocument, std::string>;

struct ReadyDocument {
  std::unique_ptr<OpenDocumentState> state;
  std::unique_ptr<viewport::View> view;
  drawing::RenderScene scene;
  std::vector<std::string> warnings;
};

// The view's sizes, as a new document's view takes them.
struct ViewportSizes {
  cgmath::Size<int32_t> logical;
  cgmath::Size<int32_t> framebuffer;
  float pixel_scale = 1.0f;
};

// Decodes a project held in memory and builds its scene; the document keeps an empty path.
LoadResult LoadProjectDocument(std::span<const uint8_t> bytes);
// Reads a ".qrvl" project file and builds its scene; any other file is refused with a message.
LoadResult LoadDocumentFile(const std::filesystem::path& path);

// Code 5 with the builder's message when the units are refused.
std::expected<model::Model, document::DocumentError> CreateEmptyModel(const units::UnitSettings& units);
// An empty model in the units, on its root context, without a path; no view or scene yet.
std::expected<std::unique_ptr<OpenDocumentState>, document::DocumentError> CreateInitialDocument(
    const units::UnitSettings& units);

// The pending document is consumed on every road. Without a stored camera the scene's bounds are framed in the
// visible rectangle.
std::expected<ReadyDocument, std::string> BuildReadyDocument(PendingDocument pending, const ViewportSizes& sizes,
                                                             const ViewportRect& visible);
std::expected<ReadyDocument, std::string> BuildNewDocument(const ViewportSizes& sizes, const ViewportRect& visible,
                                                           const units::UnitSettings& units);

// Gives the view the logical size of the framebuffer at the scale (raised to at least 0.01); returns that scale.
float ApplyViewportSize(viewport::View& view, cgmath::Size<int32_t> framebuffer, float pixel_scale);

}  // namespace application
