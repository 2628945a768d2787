// Uploading interface images as OpenGL textures and deleting released ones once their frame rendered.
#include "gui/GlTextureUploader.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

namespace gui {

// Pixels are four bytes each without row padding, so a 16 by 8 image must hold exactly 512 bytes.
// The caller's texture binding and unpack alignment are put back.
std::optional<TextureId> GlTextureUploader::Upload(const image::ImageBitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0 ||
      bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4) {
    return std::nullopt;
  }
  // An error left by earlier code would read as this upload's.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return std::nullopt;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // With an inherited alignment of 8, a row 3 pixels wide (12 bytes) would be read as 16 and the
  // image would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bitmap.width, bitmap.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               bitmap.pixels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  const bool made = glGetError() == GL_NO_ERROR;
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  if (!made) {
    glDeleteTextures(1, &name);
    return std::nullopt;
  }
  live_.insert(name);
  return name;
}

int32_t GlTextureUploader::LargestSide() {
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  return side;
}

// Deletion waits because this frame's draw lists may still name the texture. Erasing from live_
// first means a second release, or one after Shutdown, queues nothing.
void GlTextureUploader::Release(TextureId texture) {
  if (live_.erase(texture) == 1) released_.push_back(texture);
}

// Call it once the draw data was rendered, with the OpenGL context current.
void GlTextureUploader::DestroyReleased() {
  for (const TextureId texture : released_) {
    const auto name = static_cast<GLuint>(texture);
    glDeleteTextures(1, &name);
  }
  released_.clear();
}

// Textures their owners never released are deleted here as well.
void GlTextureUploader::Shutdown() {
  released_.insert(released_.end(), live_.begin(), live_.end());
  live_.clear();
  DestroyReleased();
}

}  // namespace gui
