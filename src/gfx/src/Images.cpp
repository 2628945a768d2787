// Images: immutable textures with their mip levels, and attachments, multisampled or not.
#include <string_view>

#include "detail/DeviceState.h"
#include "detail/GlEnums.h"

namespace gfx {
namespace {

// Only kDefault is replaced, by the environment format that Setup stored; the usage decides
// between depth and colour.
PixelFormat ResolveImageFormat(const detail::DeviceState& device, const ImageDesc& desc) {
  if (desc.format != PixelFormat::kDefault) return desc.format;
  return desc.usage == ImageUsage::kDepthStencilAttachment ? device.environment.depth_format
                                                           : device.environment.color_format;
}

// Empty when the description can be made, else why not.
std::string_view ImageDescProblem(const ImageDesc& desc, PixelFormat format) {
  if (desc.width < 1 || desc.height < 1) return "has no pixels";
  if (desc.mip_levels < 1) return "has no mip level";
  if (desc.sample_count < 1) return "has no samples";
  // Catches kNone, and also an environment whose own format is kNone or kDefault.
  if (detail::ToGl(format).internal_format == 0) return "has no pixel format";
  bool depth = detail::IsDepthFormat(format);
  if ((desc.usage == ImageUsage::kDepthStencilAttachment) != depth) return "mixes depth and colour";
  // A multisampled texture has exactly one level and cannot be filled from memory, and a resolve
  // target has to be single-sampled.
  if (desc.sample_count > 1 &&
      (desc.mip_levels > 1 || desc.usage == ImageUsage::kImmutable || desc.usage == ImageUsage::kResolveAttachment)) {
    return "cannot be multisampled";
  }
  if (desc.usage == ImageUsage::kImmutable) {
    if (std::ssize(desc.levels) != desc.mip_levels) return "needs data for each mip level";
    // Each level halves the size, rounded down and never below 1. For an image of 256 by 64, level
    // 7 is 2 by 1, so it needs 2 * 1 * 4 = 8 bytes.
    for (int level = 0; level < desc.mip_levels; ++level) {
      size_t width = static_cast<size_t>(std::max(1, desc.width >> level));
      size_t height = static_cast<size_t>(std::max(1, desc.height >> level));
      // Four bytes per pixel holds here because depth formats were refused for this usage above,
      // which leaves kRgba8.
      if (desc.levels[static_cast<size_t>(level)].size() != width * height * 4)
        return "has a mip level of the wrong size";
    }
  }
  return {};
}

}  // namespace

// A refused image still gets a record in the failed state, so the caller receives a handle whose
// QueryState says kFailed. Without a device the handle is empty and its state is kInvalid.
Image MakeImage(const ImageDesc& desc) {
  detail::DeviceState* device = detail::Device();
  if (device == nullptr) return {};
  PixelFormat format = ResolveImageFormat(*device, desc);
  detail::ImageRecord record{.state = ResourceState::kFailed,
                             .usage = desc.usage,
                             .width = desc.width,
                             .height = desc.height,
                             .mip_levels = desc.mip_levels,
                             .format = format,
                             .sample_count = desc.sample_count};
  if (std::string_view problem = ImageDescProblem(desc, format); !problem.empty()) {
    detail::Log(*device, "image '" + desc.label + "' " + std::string(problem));
  } else {
    // Empties the queue of errors left by earlier GL calls, so the check after the upload sees
    // only those of this image.
    while (glGetError() != GL_NO_ERROR) {
    }
    detail::GlPixelFormat gl_format = detail::ToGl(format);
    glGenTextures(1, &record.name);
    if (desc.sample_count > 1) {
      record.target = GL_TEXTURE_2D_MULTISAMPLE;
      glBindTexture(record.target, record.name);
      glTexImage2DMultisample(record.target, desc.sample_count, gl_format.internal_format, desc.width, desc.height,
                              GL_TRUE);
    } else {
      record.target = GL_TEXTURE_2D;
      glBindTexture(record.target, record.name);
      // By default GL expects a full chain down to 1 by 1 and treats a shorter one as incomplete
      // when sampling with mipmaps.
      glTexParameteri(record.target, GL_TEXTURE_MAX_LEVEL, desc.mip_levels - 1);
      // The level data has no padding between rows, as the size check requires.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      for (int level = 0; level < desc.mip_levels; ++level) {
        // Attachments get storage with undefined contents; the load action of a pass can clear it.
        const void* pixels =
            desc.usage == ImageUsage::kImmutable ? desc.levels[static_cast<size_t>(level)].data() : nullptr;
        glTexImage2D(record.target, level, static_cast<GLint>(gl_format.internal_format),
                     std::max(1, desc.width >> level), std::max(1, desc.height >> level), 0, gl_format.format,
                     gl_format.type, pixels);
      }
    }
    if (glGetError() == GL_NO_ERROR) {
      record.state = ResourceState::kValid;
    } else {
      detail::Log(*device, "image '" + desc.label + "' was refused by the driver");
    }
  }
  uint32_t id = device->images.Add(record);
  // An id of 0 means the pool took no record, so nothing else would hold the texture name. GL
  // ignores the name 0 that a refused description leaves.
  if (id == 0) glDeleteTextures(1, &record.name);
  return {id};
}

ResourceState QueryState(Image image) {
  detail::DeviceState* device = detail::Device();
  const detail::ImageRecord* record = device != nullptr ? device->images.Find(image.id) : nullptr;
  return record != nullptr ? record->state : ResourceState::kInvalid;
}

void Destroy(Image image) {
  detail::DeviceState* device = detail::Device();
  detail::ImageRecord* record = device != nullptr ? device->images.Find(image.id) : nullptr;
  if (record == nullptr) return;
  // The name is read from the record, so the texture goes before Remove. An empty or unknown
  // handle returned earlier, which makes a second Destroy harmless.
  glDeleteTextures(1, &record->name);
  device->images.Remove(image.id);
}

}  // namespace gfx
