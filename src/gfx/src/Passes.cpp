// Passes: binding the attachments, running the load actions and resolving multisampled colour at the end.
#include <fmt/format.h>

#include "detail/DeviceState.h"
#include "detail/GlEnums.h"

namespace gfx {
namespace {

// A null image stands for an empty attachment point, and AttachToFramebuffer then detaches
// whatever was there.
struct PassTarget {
  const detail::ImageRecord* image = nullptr;
  int level = 0;
};

void AttachToFramebuffer(GLenum framebuffer, GLenum attachment, PassTarget target) {
  if (target.image == nullptr) {
    glFramebufferTexture2D(framebuffer, attachment, GL_TEXTURE_2D, 0, 0);
    return;
  }
  bool multisampled = target.image->target == GL_TEXTURE_2D_MULTISAMPLE;
  // GL accepts only level 0 for a multisampled texture.
  glFramebufferTexture2D(framebuffer, attachment, target.image->target, target.image->name,
                         multisampled ? 0 : target.level);
}

// Matches the sizes MakeImage gives the levels: 100 at level 3 is 12, and 4 at level 3 is 1, not
// 0.
int LevelSize(int size, int level) {
  return std::max(1, size >> level);
}

// Binds the offscreen attachments to the pass framebuffer; empty when they form a complete framebuffer.
std::string BindAttachments(detail::DeviceState& device, const Attachments& attachments) {
  // The pass state is filled in along the way. If a problem is returned, BeginPass leaves the pass
  // unusable, so half-filled values are neither drawn to nor resolved.
  detail::PassState& pass = device.pass;
  glBindFramebuffer(GL_FRAMEBUFFER, device.pass_framebuffer);
  std::array<GLenum, kMaxColorAttachments> draw_buffers{};
  bool sized = false;
  // The first attachment sets the size and sample count of the pass and later ones must match it.
  // Sizes are those of the chosen level, so level 1 of a 1920 by 1080 image fits with level 0 of a
  // 960 by 540 one.
  auto take_size = [&](const detail::ImageRecord& image, int level) {
    int width = LevelSize(image.width, level);
    int height = LevelSize(image.height, level);
    if (!sized) {
      pass.width = width;
      pass.height = height;
      pass.sample_count = image.sample_count;
      sized = true;
    }
    return pass.width == width && pass.height == height && pass.sample_count == image.sample_count;
  };
  for (size_t i = 0; i < kMaxColorAttachments; ++i) {
    PassTarget color;
    if (attachments.colors[i].id != 0) {
      color.image = detail::FindViewImage(device, attachments.colors[i], ViewKind::kColorAttachment);
      if (color.image == nullptr) return fmt::format("colour attachment {} is not a valid view", i);
      color.level = device.views.Find(attachments.colors[i].id)->mip_level;
      if (!take_size(*color.image, color.level)) return "its attachments differ in size or samples";
      pass.has_color = true;
      pass.source_levels[i] = color.level;
      // Slots without an attachment keep 0, which is GL_NONE, so shader output to them is dropped
      // and the other slots keep their numbers.
      draw_buffers[i] = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
    }
    // Runs for empty slots too, because the framebuffer is reused and would still hold the
    // attachment of an earlier pass.
    AttachToFramebuffer(GL_FRAMEBUFFER, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i), color);
    if (attachments.resolves[i].id != 0) {
      const detail::ImageRecord* target =
          detail::FindViewImage(device, attachments.resolves[i], ViewKind::kResolveAttachment);
      // A resolve needs a colour attachment in the same slot to read from.
      if (target == nullptr || color.image == nullptr) return fmt::format("resolve attachment {} is not valid", i);
      int level = device.views.Find(attachments.resolves[i].id)->mip_level;
      if (LevelSize(target->width, level) != pass.width || LevelSize(target->height, level) != pass.height) {
        return fmt::format("resolve attachment {} differs in size", i);
      }
      // Keeps image ids rather than record pointers, as EndPass looks them up again after the pass
      // has run.
      pass.resolve_sources[i] = device.views.Find(attachments.colors[i].id)->image;
      pass.resolve_targets[i] = device.views.Find(attachments.resolves[i].id)->image;
      pass.resolve_levels[i] = level;
    }
  }
  PassTarget depth;
  if (attachments.depth_stencil.id != 0) {
    depth.image = detail::FindViewImage(device, attachments.depth_stencil, ViewKind::kDepthStencilAttachment);
    if (depth.image == nullptr) return "its depth-stencil attachment is not a valid view";
    depth.level = device.views.Find(attachments.depth_stencil.id)->mip_level;
    if (!take_size(*depth.image, depth.level)) return "its attachments differ in size or samples";
  }
  // Both points are emptied first. After a pass with stencil, attaching depth alone would leave
  // the old stencil image in place and could make the framebuffer incomplete.
  AttachToFramebuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, {});
  AttachToFramebuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, {});
  bool with_stencil = depth.image != nullptr && depth.image->format == PixelFormat::kDepthStencil;
  AttachToFramebuffer(GL_FRAMEBUFFER, with_stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depth);
  if (!sized) return "has no attachments";
  glDrawBuffers(kMaxColorAttachments, draw_buffers.data());
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return "is not a complete framebuffer";
  return {};
}

// Decides in BeginPass between the offscreen framebuffer and the one of the swapchain.
bool AttachmentsEmpty(const Attachments& attachments) {
  auto empty = [](View view) { return view.id == 0; };
  return std::ranges::all_of(attachments.colors, empty) && attachments.depth_stencil.id == 0;
}

void RunLoadActions(const PassAction& action, bool offscreen, const Attachments& attachments) {
  // Clears obey the write masks and the scissor test, which the last pipeline may have changed.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  for (size_t i = 0; i < kMaxColorAttachments; ++i) {
    // The swapchain has only colour 0, so clears for higher slots are ignored there.
    bool present = offscreen ? attachments.colors[i].id != 0 : i == 0;
    if (present && action.colors[i].load == LoadAction::kClear) {
      // The index names a draw buffer, which is the attachment slot because BindAttachments maps
      // slot i to draw buffer i.
      glClearBufferfv(GL_COLOR, static_cast<GLint>(i), action.colors[i].clear_value.data());
    }
  }
  bool clear_depth = action.depth.load == LoadAction::kClear;
  bool clear_stencil = action.stencil.load == LoadAction::kClear;
  if (clear_depth && clear_stencil) {
    // One call clears both, which suits formats that pack depth and stencil into one value.
    glClearBufferfi(GL_DEPTH_STENCIL, 0, action.depth.clear_value, action.stencil.clear_value);
  } else if (clear_depth) {
    glClearBufferfv(GL_DEPTH, 0, &action.depth.clear_value);
  } else if (clear_stencil) {
    glClearBufferiv(GL_STENCIL, 0, &action.stencil.clear_value);
  }
}

}  // namespace

// Begins a pass that must be closed with EndPass, even when its attachments are refused: the pass
// is then active but unusable, so pipelines are ignored, and another BeginPass is rejected until
// it ends.
void BeginPass(const PassDesc& desc) {
  detail::DeviceState* device = detail::Device();
  if (device == nullptr) return;
  // The outer pass goes on untouched.
  if (device->pass.active) {
    detail::Log(*device, "pass '" + desc.label + "' begins inside another pass");
    return;
  }
  // Every other field returns to its default, so no size, resolve or usable flag of the last pass
  // remains.
  device->pass = {.active = true};
  device->pass_draws = {};
  // Other GL users of the context (the interface's renderer) may have bound their own vertex array.
  glBindVertexArray(device->vertex_array);
  device->current_pipeline = {};
  device->bindings_ready = false;
  bool offscreen = !AttachmentsEmpty(desc.attachments);
  if (offscreen) {
    if (std::string problem = BindAttachments(*device, desc.attachments); !problem.empty()) {
      detail::Log(*device, "pass '" + desc.label + "' " + problem);
      return;
    }
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, desc.swapchain.gl_framebuffer);
    device->pass.width = desc.swapchain.width;
    device->pass.height = desc.swapchain.height;
    device->pass.sample_count = desc.swapchain.sample_count;
    device->pass.has_color = true;
  }
  // Taken from the attachment level, so rendering into a smaller mip level covers exactly that
  // level.
  glViewport(0, 0, device->pass.width, device->pass.height);
  RunLoadActions(desc.action, offscreen, desc.attachments);
  // Set last, as ApplyPipeline takes it to mean that the framebuffer is bound and cleared.
  device->pass.usable = true;
}

void EndPass() {
  detail::DeviceState* device = detail::Device();
  if (device == nullptr || !device->pass.active) return;
  detail::PassState& pass = device->pass;
  // Blits obey the scissor test of the draw framebuffer, so a leftover rectangle would cut the
  // resolve short.
  glDisable(GL_SCISSOR_TEST);
  // An unusable pass resolves nothing but still gets its state reset below.
  for (size_t i = 0; i < kMaxColorAttachments && pass.usable; ++i) {
    const detail::ImageRecord* source = device->images.Find(pass.resolve_sources[i].id);
    const detail::ImageRecord* target = device->images.Find(pass.resolve_targets[i].id);
    // Skips slots without a resolve, and those whose image was destroyed during the pass.
    if (source == nullptr || target == nullptr) continue;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device->pass_framebuffer);
    // A blit reads from a single colour buffer, so each slot is chosen in turn.
    glReadBuffer(static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, device->resolve_framebuffer);
    AttachToFramebuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, {target, pass.resolve_levels[i]});
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // Copying from a multisampled to a single-sampled framebuffer averages the samples. Source and
    // target rectangles must be the same size for that, which BindAttachments has checked.
    glBlitFramebuffer(0, 0, pass.width, pass.height, 0, 0, pass.width, pass.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Detached so that the resolve framebuffer does not keep the image's storage alive after the
    // image is destroyed.
    AttachToFramebuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, {});
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Ends the pass and with it the current pipeline and bindings, so a stray Draw between passes
  // does nothing.
  device->pass = {};
  device->current_pipeline = {};
  device->bindings_ready = false;
}

}  // namespace gfx
