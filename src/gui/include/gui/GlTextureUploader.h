// GUI textures as OpenGL textures: RGBA8, linear filtering, clamped to the edge. The id is the GL texture name the
// OpenGL3 backend of Dear ImGui binds. A released texture lives until the frame that may still draw it has been
// rendered.
#pragma once

#include <unordered_set>
#include <vector>

#include "gui/TextureUploader.h"

namespace gui {

class GlTextureUploader final : public TextureUploader {
 public:
  GlTextureUploader() = default;
  // Makes no GL call: Shutdown must come first while the context exists.
  ~GlTextureUploader() override = default;
  GlTextureUploader(const GlTextureUploader&) = delete;
  GlTextureUploader& operator=(const GlTextureUploader&) = delete;

  // Needs a current GL context.
  [[nodiscard]] std::optional<TextureId> Upload(const image::ImageBitmap& bitmap) override;
  void Release(TextureId texture) override;
  // Deletes the textures released so far; called after the GUI's draw data was rendered.
  void DestroyReleased();
  // Releases and deletes every texture.
  void Shutdown();

  // The largest texture side the GL device takes; needs a current context.
  [[nodiscard]] static int32_t LargestSide();

 private:
  std::unordered_set<TextureId> live_;
  std::vector<TextureId> released_;
};

}  // namespace gui
