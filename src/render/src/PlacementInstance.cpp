// Placement instance records: the float placement, its normal axes with the colour flag, and the instance colour.
#include "render/PlacementInstance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace render {

namespace {

using Vector = cgmath::Vector3<double>;

// The fourth component is skipped: it is no part of the axis and carries the colour flag.
bool AxesAreFinite(const std::array<std::array<float, 4>, 3>& axes) {
  return std::ranges::all_of(axes, [](const auto& axis) {
    return std::isfinite(axis[0]) && std::isfinite(axis[1]) && std::isfinite(axis[2]);
  });
}

std::array<std::array<float, 4>, 3> ScaledAxes(const Vector (&axes)[3], double factor) {
  std::array<std::array<float, 4>, 3> result{};
  for (int i = 0; i < 3; ++i) {
    result[i] = {static_cast<float>(axes[i].x * factor), static_cast<float>(axes[i].y * factor),
                 static_cast<float>(axes[i].z * factor), 0.0f};
  }
  return result;
}

// Normals need the inverse transpose of the transform, whose columns are the cofactors over the
// determinant. Scaling x by 2 gives cofactors (1,0,0), (0,2,0), (0,0,2) and determinant 2, so the
// axes are (0.5,0,0), (0,1,0), (0,0,1).
std::array<std::array<float, 4>, 3> NormalAxes(const cgmath::Affine3<double>& transform) {
  const Vector& c0 = transform.XAxis();
  const Vector& c1 = transform.YAxis();
  const Vector& c2 = transform.ZAxis();
  const Vector cofactors[3] = {cgmath::Cross(c1, c2), cgmath::Cross(c2, c0), cgmath::Cross(c0, c1)};
  const double determinant = cgmath::Dot(c0, cofactors[0]);
  // Dividing by the signed determinant keeps normals right under mirroring. A zero determinant
  // gives infinities or NaNs, which the check below turns away.
  std::array<std::array<float, 4>, 3> axes = ScaledAxes(cofactors, 1 / determinant);
  if (AxesAreFinite(axes)) return axes;

  // A flattening transform still has a usable normal direction. Scaling z by 0 leaves only the
  // cofactor (0,0,1), so normals end up along z. Only their length is lost.
  double longest = 0;
  for (const Vector& cofactor : cofactors) longest = std::max(longest, cgmath::Length(cofactor));
  if (longest > 0 && std::isfinite(longest)) {
    axes = ScaledAxes(cofactors, 1 / longest);
    if (AxesAreFinite(axes)) return axes;
  }
  // Reached when the transform collapses everything to a line or point, or its values overflow:
  // unit axes keep the record finite.
  return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
}

}  // namespace

PlacementInstance MakePlacementInstance(const cgmath::Affine3<double>& transform,
                                        const std::optional<std::array<float, 4>>& color) {
  PlacementInstance instance;
  instance.placement = ToFloatMatrix(transform);
  instance.normal_axes = NormalAxes(transform);
  if (color) {
    // Marks the colour as set; without the flag, `color` keeps its default.
    instance.normal_axes[0][3] = 1.0f;
    instance.color = *color;
  }
  return instance;
}

// A negative location leaves that attribute out, as the shadow pipelines do for normals and
// colour. The placement takes four consecutive locations and the normal axes three, one per
// column. The stride covers the whole record either way, so one buffer serves every such layout.
void AddPlacementInstanceLayout(gfx::PipelineDesc& desc, int slot, int placement_location, int normal_axes_location,
                                int color_location) {
  desc.layout.buffers[slot] = {kPlacementInstanceStride, gfx::VertexStep::kPerInstance};
  const auto add = [&](int location, size_t offset) {
    desc.layout.attributes[location] = {slot, static_cast<int>(offset), gfx::VertexFormat::kFloat4};
  };
  constexpr size_t kColumn = 4 * sizeof(float);
  if (placement_location >= 0) {
    for (int i = 0; i < 4; ++i) add(placement_location + i, offsetof(PlacementInstance, placement) + i * kColumn);
  }
  if (normal_axes_location >= 0) {
    for (int i = 0; i < 3; ++i) add(normal_axes_location + i, offsetof(PlacementInstance, normal_axes) + i * kColumn);
  }
  if (color_location >= 0) add(color_location, offsetof(PlacementInstance, color));
}

}  // namespace render
