// Loading projects and SKP files into documents and building the view, queries, camera and render scene they come with.
#include "application/document/DocumentBuilding.h"

#include <spdlog/spdlog.h>

#include <limits>
#include <utility>

#include "application/camera/DefaultCamera.h"
#include "detail/HandlerSupport.h"
#include "drawing/scene/BuildRenderScene.h"
#include "model/InstancePath.h"
#include "model/ModelBuilder.h"
#include "model/project/DecodeProject.h"
#include "model/project/ProjectFiles.h"
#include "openskp/ImportSkpFile.h"
#include "viewport/View.h"

namespace application {
namespace {

using detail::Failed;

// Ends both project paths, from memory and from a file. The scene is built while the model is
// still in place, and the model is moved out only afterwards. The path stays empty and the
// modified flag false, so a caller that knows a path has to set it on the result.
LoadResult WithScene(model::project::DecodedProject project) {
  auto scene = drawing::BuildRenderScene(project.model, nullptr, nullptr, nullptr);
  if (!scene) return std::unexpected(scene.error().message);
  return PendingDocument{std::move(project.model), std::move(*scene), {}, {}, std::move(project.camera), false};
}

}  // namespace

// Used for projects held in memory. The result has an empty path, which leaves the document
// without a file of its own.
LoadResult LoadProjectDocument(std::span<const uint8_t> bytes) {
  auto project = model::project::DecodeProject(bytes);
  if (!project) return std::unexpected(std::move(project.error()));
  return WithScene(std::move(*project));
}

namespace {

// Every file that is not a project is read as an SKP file, which refuses other extensions itself.
LoadResult LoadSkpDocument(const std::filesystem::path& path) {
  auto imported = openskp::ImportSkpFile(path);
  if (!imported) {
    // The details go to the log only; the caller gets just the message.
    if (!imported.error().details.empty()) spdlog::info("The SKP reader stopped at: {}", imported.error().details);
    return std::unexpected(std::move(imported.error().message));
  }
  auto scene = drawing::BuildRenderScene(imported->model, nullptr, nullptr, nullptr);
  if (!scene) return std::unexpected(scene.error().message);
  std::vector<std::string> warnings;
  for (interchange::ImportWarning& warning : imported->warnings) warnings.push_back(std::move(warning.message));
  // Stays empty when the file has no camera, and BuildReadyDocument then frames the model's bounds
  // instead.
  std::optional<camera::Camera> camera;
  if (imported->camera) {
    const openskp::ViewCameraValues view = openskp::SkpCameraToViewCamera(*imported->camera);
    camera = camera::Camera::MakeCamera(view.eye, view.target, view.up, view.perspective, view.field_of_view);
  }
  return PendingDocument{std::move(imported->model), std::move(*scene), path,
                         std::move(warnings),        std::move(camera), false};
}

}  // namespace

// The extension alone picks the reader. Only the project branch has to add the path afterwards,
// because WithScene does not know it while LoadSkpDocument fills it in itself. A failed load
// passes through unchanged, hence the test before the path is set.
LoadResult LoadDocumentFile(const std::filesystem::path& path) {
  if (!model::project::HasProjectExtension(path)) return LoadSkpDocument(path);
  auto project = model::project::ReadProjectFile(path);
  if (!project) return std::unexpected(std::move(project.error()));
  auto pending = WithScene(std::move(*project));
  if (pending) pending->path = path;
  return pending;
}

// Shared by the initial document and by BuildNewDocument, so both start from the same empty model.
// Refused units and a failed build come back as errors.
std::expected<model::Model, document::DocumentError> CreateEmptyModel(const units::UnitSettings& units) {
  model::ModelBuilder builder(4);
  if (auto set = builder.SetUnitSettings(units); !set) return std::unexpected(Failed(set.error().message));
  auto built = builder.Build();
  if (!built) return std::unexpected(Failed(built.error().message));
  return std::move(*built);
}

// Makes only the model and its root editing context, with no view or scene. The root is derived
// from the model before the model is moved into the state.
std::expected<std::unique_ptr<OpenDocumentState>, document::DocumentError> CreateInitialDocument(
    const units::UnitSettings& units) {
  auto empty = CreateEmptyModel(units);
  if (!empty) return std::unexpected(std::move(empty.error()));
  auto root = model::InstancePath::Root(*empty);
  if (!root) return std::unexpected(Failed(root.error().message));
  return std::make_unique<OpenDocumentState>(std::move(*empty), std::move(*root), std::filesystem::path());
}

// Turns a loaded or new document into the set that replaces the open one. Everything is built in
// fresh objects, so an error return leaves the current document and view untouched.
std::expected<ReadyDocument, std::string> BuildReadyDocument(PendingDocument pending, const ViewportSizes& sizes,
                                                             const ViewportRect& visible) {
  // The root path has to be taken before the next step moves the model out of pending.
  auto root = model::InstancePath::Root(pending.model);
  if (!root) return std::unexpected("Could not create the root editing context: " + root.error().message);
  auto state = std::make_unique<OpenDocumentState>(std::move(pending.model), std::move(*root), std::move(pending.path));
  if (pending.starts_modified) state->document.MarkModified();

  auto view = std::make_unique<viewport::View>();
  view->SetViewportSize(sizes.logical, sizes.framebuffer, sizes.pixel_scale);
  // Queries are built from the model inside the state, since pending.model has been moved from by
  // now.
  if (auto queries = view->RebuildQueries(state->GetModel()); !queries) {
    return std::unexpected("Could not build viewport queries: " + queries.error().message);
  }
  // A camera that came with the file is used as it is, without fitting it to the viewport.
  if (pending.camera) {
    view->GetCamera() = *pending.camera;
  } else {
    // The aspect comes from framebuffer pixels, so 1600 by 800 gives 2.0. A height of zero, as
    // with a collapsed window, gives 1.0 instead of a division by zero.
    const double aspect =
        sizes.framebuffer.height > 0 ? static_cast<double>(sizes.framebuffer.width) / sizes.framebuffer.height : 1.0;
    view->GetCamera() = MakeDefaultCamera(pending.scene.bounds, aspect);
    // Fitting works in logical units, unlike the aspect above, and aims at the visible rectangle
    // rather than the whole viewport.
    FitBoxInViewport(view->GetCamera(), pending.scene.bounds,
                     {static_cast<float>(sizes.logical.width), static_cast<float>(sizes.logical.height)}, visible);
  }
  return ReadyDocument{std::move(state), std::move(view), std::move(pending.scene), std::move(pending.warnings)};
}

// Wraps an empty model as a pending document with no camera, so it takes the same path as a loaded
// one and gets the default view.
std::expected<ReadyDocument, std::string> BuildNewDocument(const ViewportSizes& sizes, const ViewportRect& visible,
                                                           const units::UnitSettings& units) {
  auto empty = CreateEmptyModel(units);
  if (!empty) return std::unexpected(std::move(empty.error().message));
  auto scene = drawing::BuildRenderScene(*empty, nullptr, nullptr, nullptr);
  if (!scene) return std::unexpected(std::move(scene.error().message));
  return BuildReadyDocument(PendingDocument{std::move(*empty), std::move(*scene), {}, {}, std::nullopt, false}, sizes,
                            visible);
}

// Returns the scale really used, which differs from the argument when that was below 0.01 or not a
// number. A framebuffer width of 1920 at scale 1.5 becomes a logical width of 1280.
float ApplyViewportSize(viewport::View& view, cgmath::Size<int32_t> framebuffer, float pixel_scale) {
  const float scale = pixel_scale >= 0.01f ? pixel_scale : 0.01f;
  const auto logical = [scale](int32_t pixels) {
    const float size = static_cast<float>(pixels) / scale;
    // Written as a negated comparison so that a NaN also ends up as 0, together with negative
    // sizes and sizes below one unit.
    if (!(size >= 1.0f)) return 0;
    // 2147483520 is the largest float below 2^31. Casting a float of 2^31 or more to int32_t is
    // undefined, so sizes from here up become the largest integer instead.
    return size >= 2147483520.0f ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(size);
  };
  view.SetViewportSize({logical(framebuffer.width), logical(framebuffer.height)}, framebuffer, scale);
  return scale;
}

}  // namespace application
