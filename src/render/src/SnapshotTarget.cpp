// The offscreen snapshot target's passes and read-back, and writing its pixels as PNG or JPEG files.
#include "render/SnapshotTarget.h"

#include <utility>

#include "foundation/image/ImageBitmap.h"
#include "gfx/Device.h"
#include "render/ImageFiles.h"

namespace render {

namespace {

// Draws go into a multisampled colour image, which the pass resolves into a single-sampled one;
// that one is read back and written as PNG or JPEG. Create has to succeed before a pass begins,
// and the pass has to end before the pixels are read, since the resolve happens at its end. Both
// writers check the folder first and then get pixels and size together as one bitmap from here.
// Failures travel back as messages, and a failed read-back means no file is written.
std::expected<image::ImageBitmap, std::string> SnapshotBitmap(const SnapshotTarget& target) {
  auto pixels = target.ReadPixels();
  if (!pixels) return std::unexpected(std::move(pixels.error()));
  const auto [width, height] = target.GetSize();
  return image::ImageBitmap{width, height, std::move(*pixels)};
}

}  // namespace

SnapshotTarget::~SnapshotTarget() {
  Release();
}

std::expected<void, std::string> SnapshotTarget::Create(int32_t width, int32_t height, int32_t sample_count) {
  if (sample_count < 1 || width < 1 || height < 1) {
    return std::unexpected("snapshot dimensions and sample count must be positive");
  }
  // An unchanged request keeps the existing images. Comparing the sizes is not enough: once the
  // device is gone the fields still match, but the image is no longer usable and has to be made
  // again.
  if (width == width_ && height == height_ && sample_count == sample_count_ && gfx::IsUsable(resolved_color_image_)) {
    return {};
  }
  // The old images go before the new ones are made, so the two sets never take up memory together.
  // A failure below therefore leaves no target at all, not the previous one.
  Release();
  const gfx::EnvironmentDefaults defaults = gfx::QueryEnvironmentDefaults();
  msaa_color_image_ = gfx::MakeImage({.usage = gfx::ImageUsage::kColorAttachment,
                                      .width = width,
                                      .height = height,
                                      .format = defaults.color_format,
                                      .sample_count = sample_count,
                                      .label = "snapshot-msaa-color"});
  resolved_color_image_ = gfx::MakeImage({.usage = gfx::ImageUsage::kResolveAttachment,
                                          .width = width,
                                          .height = height,
                                          .format = defaults.color_format,
                                          .sample_count = 1,
                                          .label = "snapshot-resolved-color"});
  // Depth needs the sample count of the colour image it is paired with in a pass; only the
  // resolved image has a single sample.
  depth_image_ = gfx::MakeImage({.usage = gfx::ImageUsage::kDepthStencilAttachment,
                                 .width = width,
                                 .height = height,
                                 .format = defaults.depth_format,
                                 .sample_count = sample_count,
                                 .label = "snapshot-depth"});
  color_view_ = gfx::MakeView(
      {.kind = gfx::ViewKind::kColorAttachment, .image = msaa_color_image_, .label = "snapshot-msaa-color-view"});
  resolve_view_ = gfx::MakeView(
      {.kind = gfx::ViewKind::kResolveAttachment, .image = resolved_color_image_, .label = "snapshot-resolve-view"});
  depth_view_ = gfx::MakeView(
      {.kind = gfx::ViewKind::kDepthStencilAttachment, .image = depth_image_, .label = "snapshot-depth-view"});
  // One check covers all six objects, so a partly made set is released as a whole.
  if (!gfx::IsUsable(msaa_color_image_) || !gfx::IsUsable(resolved_color_image_) || !gfx::IsUsable(depth_image_) ||
      !gfx::IsUsable(color_view_) || !gfx::IsUsable(resolve_view_) || !gfx::IsUsable(depth_view_)) {
    Release();
    return std::unexpected("failed to create the snapshot render target");
  }
  // Recorded only after everything succeeded, so the early return above cannot accept a half-made
  // target.
  width_ = width;
  height_ = height;
  sample_count_ = sample_count;
  return {};
}

void SnapshotTarget::Release() {
  // The device ignores 0, stale ids and ids of a device that is gone.
  gfx::Destroy(depth_view_);
  // Views go before the images they refer to.
  gfx::Destroy(resolve_view_);
  gfx::Destroy(color_view_);
  gfx::Destroy(depth_image_);
  gfx::Destroy(resolved_color_image_);
  gfx::Destroy(msaa_color_image_);
  depth_view_ = {};
  resolve_view_ = {};
  color_view_ = {};
  depth_image_ = {};
  resolved_color_image_ = {};
  msaa_color_image_ = {};
  // Create rejects sizes below 1, so zeros match no valid request and the next call builds afresh.
  width_ = 0;
  height_ = 0;
  sample_count_ = 0;
}

// The caller's action chooses how the attachments are loaded and cleared; the colour store action
// and the attachments are set here whatever it says.
void SnapshotTarget::BeginPass(const gfx::PassAction& action) const {
  gfx::PassDesc pass{.action = action, .label = "snapshot-pass"};
  // Only the resolved image is read later, so the multisampled contents may be dropped. A
  // following pass that loads colour instead of clearing it would find undefined contents.
  pass.action.colors[0].store = gfx::StoreAction::kDontCare;
  pass.attachments.colors[0] = color_view_;
  pass.attachments.resolves[0] = resolve_view_;
  pass.attachments.depth_stencil = depth_view_;
  gfx::BeginPass(pass);
}

void SnapshotTarget::BeginClearedPass() const {
  gfx::PassAction action;
  action.colors[0] = {.load = gfx::LoadAction::kClear, .clear_value = {0.0f, 0.0f, 0.0f, 0.0f}};
  // Depth is reversed: ComputeViewConstants maps the near plane to 1 and the far plane to 0, so 0
  // is the farthest value. The colour's zero alpha leaves untouched pixels transparent.
  action.depth = {.load = gfx::LoadAction::kClear, .clear_value = 0.0f};
  BeginPass(action);
}

std::expected<std::vector<uint8_t>, std::string> SnapshotTarget::ReadPixels() const {
  if (!gfx::IsUsable(resolved_color_image_)) return std::unexpected("snapshot render target is not ready");
  return gfx::ReadPixels(resolved_color_image_);
}

std::expected<void, std::string> WriteSnapshotPng(const SnapshotTarget& target, const std::filesystem::path& path,
                                                  bool unpremultiply) {
  // A missing folder fails before the read-back stalls on the GPU.
  if (auto folder = CheckImageFolder(path); !folder) return folder;
  auto image = SnapshotBitmap(target);
  if (!image) return std::unexpected(std::move(image.error()));
  return WritePngFile(path, std::move(*image), unpremultiply);
}

// JPEG stores no alpha, so there is no unpremultiply choice as for PNG.
std::expected<void, std::string> WriteSnapshotJpeg(const SnapshotTarget& target, const std::filesystem::path& path,
                                                   int32_t quality) {
  if (auto folder = CheckImageFolder(path); !folder) return folder;
  const auto image = SnapshotBitmap(target);
  if (!image) return std::unexpected(image.error());
  return WriteJpegFile(path, *image, quality);
}

}  // namespace render
