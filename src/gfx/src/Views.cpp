// Views: how a pass or a shader sees an image.
#include <string_view>

#include "detail/DeviceState.h"
#include "detail/GlEnums.h"

namespace gfx {
namespace {

// Checks a view's description against its image and stores the result as a pooled record, valid or
// failed. A view holds its image by id, not by pointer, and does not own it. The image may
// therefore be destroyed first, which is why lookups for use go through the finders below and test
// the image again. The problem texts are literals, so returning them as string_view leaves nothing
// dangling.
std::string_view ViewDescProblem(const detail::ImageRecord* image, const ViewDesc& desc) {
  if (image == nullptr || image->state != ResourceState::kValid) return "has no valid image";
  // With 4 mip levels, 0 to 3 pass.
  if (desc.mip_level < 0 || desc.mip_level >= image->mip_levels) return "names a mip level the image lacks";
  switch (desc.kind) {
    case ViewKind::kTexture:
      if (image->sample_count > 1) return "cannot sample a multisampled image";
      break;
    case ViewKind::kColorAttachment:
      // An image made as a resolve target may also be drawn to directly, so both usages pass.
      if (image->usage != ImageUsage::kColorAttachment && image->usage != ImageUsage::kResolveAttachment) {
        return "needs a colour attachment image";
      }
      break;
    case ViewKind::kResolveAttachment:
      if (image->usage != ImageUsage::kResolveAttachment) return "needs a resolve attachment image";
      break;
    case ViewKind::kDepthStencilAttachment:
      if (image->usage != ImageUsage::kDepthStencilAttachment) return "needs a depth-stencil attachment image";
      break;
  }
  return {};
}

}  // namespace

namespace detail {

// A view of another kind counts as not found, so callers need only a null check.
ViewRecord* FindView(DeviceState& device, View view, ViewKind kind) {
  ViewRecord* record = device.views.Find(view.id);
  return record != nullptr && record->state == ResourceState::kValid && record->kind == kind ? record : nullptr;
}

// Looks the image up afresh on each call: once it is destroyed its id is stale, and the result is
// null although the view itself is still valid.
ImageRecord* FindViewImage(DeviceState& device, View view, ViewKind kind) {
  ViewRecord* record = FindView(device, view, kind);
  ImageRecord* image = record != nullptr ? device.images.Find(record->image.id) : nullptr;
  return image != nullptr && image->state == ResourceState::kValid ? image : nullptr;
}

}  // namespace detail

View MakeView(const ViewDesc& desc) {
  detail::DeviceState* device = detail::Device();
  if (device == nullptr) return {};
  std::string_view problem = ViewDescProblem(device->images.Find(desc.image.id), desc);
  if (!problem.empty()) detail::Log(*device, "view '" + desc.label + "' " + std::string(problem));
  return {device->views.Add({.state = problem.empty() ? ResourceState::kValid : ResourceState::kFailed,
                             .kind = desc.kind,
                             .image = desc.image,
                             .mip_level = desc.mip_level})};
}

// Reports the view's own stored state, without looking at whether its image still exists.
ResourceState QueryState(View view) {
  detail::DeviceState* device = detail::Device();
  const detail::ViewRecord* record = device != nullptr ? device->views.Find(view.id) : nullptr;
  return record != nullptr ? record->state : ResourceState::kInvalid;
}

void Destroy(View view) {
  detail::DeviceState* device = detail::Device();
  if (device != nullptr) device->views.Remove(view.id);
}

}  // namespace gfx
