// Uniform block values of the model programs.
#include "render/ModelUniforms.h"

namespace render {

namespace {

// Texture coordinates of a range that takes its instance's material are laid out for a texture of size 1, so they
// are scaled to the instance material's texture.
std::array<float, 2> UniformTextureScale(const std::optional<model::TextureSize>& instance_texture_size) {
  // Without a texture size the coordinates pass through unchanged. For a 4 x 2 texture the scale
  // is 0.25, 0.5, which takes the coordinate (2, 1) to (0.5, 0.5).
  if (!instance_texture_size) return {1.0f, 1.0f};
  return {static_cast<float>(1.0 / instance_texture_size->width),
          static_cast<float>(1.0 / instance_texture_size->height)};
}

Vec4 UniformVec4(const std::array<float, 3>& xyz, float w) {
  return {xyz[0], xyz[1], xyz[2], w};
}

}  // namespace

// Also supplies the values of MakePbrVsParams, so a change here reaches both vertex blocks.
// Without a shadow the matrix keeps its default and the first component of shadow_params stays 0.
ModelVsParams MakeModelVsParams(const SurfaceDraw& draw, const FrameLight& light) {
  const float sun = light.sun ? 1.0f : 0.0f;
  const std::array<float, 2> scale = UniformTextureScale(draw.instance_texture_size);
  ModelVsParams params{
      .view_projection = draw.view_projection,
      .options = {0.0f, draw.hidden ? 2.0f : 1.0f, 0.0f, draw.context_fade},
      .reveal_params = {draw.pixel_scale, draw.xray ? 0.5f : 0.0f, 0.0f, 0.0f},
      .light_direction = UniformVec4(light.direction, 0.0f),
      .texture_scale = {scale[0], scale[1], 0.0f, 0.0f},
      .clip_planes = draw.clip_planes,
      .shadow_params = {0.0f, 0.0f, 0.0f, sun},
  };
  if (draw.shadow) {
    params.shadow_matrix = draw.shadow->texture_matrix;
    // This replaces the whole vector, so the sun flag in the last component has to be written
    // again. The third component is the size of one shadow map texel: a map 2048 wide gives 1 /
    // 2048.
    params.shadow_params = {1.0f, draw.shadow->normal_offset, 1.0f / static_cast<float>(draw.shadow->map_size), sun};
  }
  return params;
}

// Copies field by field, so a value that both blocks should share must be added here too. The
// light direction is left out because MakePbrFsParams passes it to the fragment stage.
PbrVsParams MakePbrVsParams(const SurfaceDraw& draw, const FrameLight& light) {
  const ModelVsParams model = MakeModelVsParams(draw, light);
  return {.view_projection = model.view_projection,
          .options = model.options,
          .reveal_params = model.reveal_params,
          .texture_scale = model.texture_scale,
          .clip_planes = model.clip_planes,
          .shadow_matrix = model.shadow_matrix,
          .shadow_params = model.shadow_params};
}

PbrFsParams MakePbrFsParams(const cgmath::Point3<double>& eye, const FrameLight& light,
                            const PbrMaterialInputs& material) {
  // A material without finish values falls back to 0 and 0.7.
  const std::array<float, 2> finish = material.finish.value_or(std::array<float, 2>{0.0f, 0.7f});
  // Turns the presence of a map into 1 or 0; the component order of .maps is the index order of
  // material.maps.
  const auto flag = [&](size_t map) { return material.maps[map] ? 1.0f : 0.0f; };
  // Here the sun flag travels in the last component of the light direction, whereas
  // MakeModelVsParams puts 0 there and carries the flag in shadow_params.
  return {.eye = {static_cast<float>(eye.x), static_cast<float>(eye.y), static_cast<float>(eye.z), 1.0f},
          .light_direction = UniformVec4(light.direction, light.sun ? 1.0f : 0.0f),
          .light_color = UniformVec4(light.color, 1.0f),
          .finish = {finish[0], finish[1], 0.0f, 0.0f},
          .maps = {flag(0), flag(1), flag(2), flag(3)},
          .sky_zenith = UniformVec4(light.sky_zenith, 1.0f),
          .sky_horizon = UniformVec4(light.sky_horizon, 1.0f),
          .ground = UniformVec4(light.ground, 1.0f),
          .tone = {light.exposure, 0.0f, 0.0f, 0.0f}};
}

// The third component of texture_scale tells the shader whether this is a cutout draw. Without a
// cutout the scale stays 1, 1 even when an instance texture size is given.
ShadowVsParams MakeShadowVsParams(const Matrix4& light_view_projection, const ClipPlanes& clip_planes, bool cutout,
                                  const std::optional<model::TextureSize>& instance_texture_size) {
  const std::array<float, 2> scale =
      cutout ? UniformTextureScale(instance_texture_size) : std::array<float, 2>{1.0f, 1.0f};
  return {.light_view_projection = light_view_projection,
          .clip_planes = clip_planes,
          .texture_scale = {scale[0], scale[1], cutout ? 1.0f : 0.0f, 0.0f}};
}

}  // namespace render
