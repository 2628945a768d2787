// The values the renderer writes into the model programs' uniform blocks, from what one draw decided.
#pragma once

#include <array>
#include <optional>

#include "foundation/cgmath/Point.h"
#include "model/TexturePlacement.h"
#include "render/ClipPlanes.h"
#include "render/Matrix4.h"
#include "render/ModelShaders.h"

namespace render {

// The light of one drawn frame: the sun, or the headlight that follows the viewer.
struct FrameLight {
  std::array<float, 3> direction{};  // toward the light
  std::array<float, 3> color{};      // colour times intensity
  std::array<float, 3> sky_zenith{};
  std::array<float, 3> sky_horizon{};
  std::array<float, 3> ground{};
  float exposure = 1.0f;
  bool sun = false;
};

// The shadow map a view samples, as the last shadow pass left it.
struct ShadowLookup {
  Matrix4 texture_matrix{};    // world to (u, v, depth)
  float normal_offset = 0.0f;  // world units
  int map_size = 0;            // texels per side
};

// What the view drawing decided for one surface draw (a batch's range, one side or both). The programs tell the
// sides apart by the facing of each fragment, which the pipeline's winding decides.
struct SurfaceDraw {
  Matrix4 view_projection{};
  bool hidden = false;        // the batch's representative instance or the range is hidden
  float context_fade = 0.0f;  // 0, or 0.65 outside the active editing context
  float pixel_scale = 1.0f;   // device pixels per logical pixel
  bool xray = false;
  // The instance material's texture size, set when the range takes the instance's material.
  std::optional<model::TextureSize> instance_texture_size;
  ClipPlanes clip_planes{};  // the batch's representative instance's, zero with section cuts off
  // Set while the shadow map applies to this view.
  std::optional<ShadowLookup> shadow;
};

// The range's material as the physically based program sees it.
struct PbrMaterialInputs {
  // Metallic and roughness; none when the range has no material.
  std::optional<std::array<float, 2>> finish;
  // Whether the material has a metallic, roughness, normal and opacity map with a valid texture view.
  std::array<bool, 4> maps{};
};

[[nodiscard]] ModelVsParams MakeModelVsParams(const SurfaceDraw& draw, const FrameLight& light);
[[nodiscard]] PbrVsParams MakePbrVsParams(const SurfaceDraw& draw, const FrameLight& light);
[[nodiscard]] PbrFsParams MakePbrFsParams(const cgmath::Point3<double>& eye, const FrameLight& light,
                                          const PbrMaterialInputs& material);
// `cutout`: the range casts its shadow through the cutout test.
[[nodiscard]] ShadowVsParams MakeShadowVsParams(const Matrix4& light_view_projection, const ClipPlanes& clip_planes,
                                                bool cutout,
                                                const std::optional<model::TextureSize>& instance_texture_size);

}  // namespace render
