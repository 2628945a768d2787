/*
 * Checks the per-instance record made from a placement transform and an optional colour, and the
 * vertex layout through which pipelines read it. The first two tests call MakePlacementInstance
 * and compare its fields exactly. The last one fills pipeline descriptions and reads back stride,
 * step, offsets and formats. Everything here works on plain values and creates no device objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/PlacementInstance.h"

namespace {

using Affine = cgmath::Affine3<double>;
using Axes = std::array<std::array<float, 4>, 3>;
using render::MakePlacementInstance;

TEST(PlacementInstanceTest, NormalAxesAreTheInverseTranspose) {
  struct Case {
    const char* name;
    Affine transform;
    Axes axes;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each axis of an invertible case has dot product 1 with the transform axis of the same index
  // and 0 with the other two. In the sheared case (1, -1, 0) gives 1 with (1, 0, 0) and 0 with (1,
  // 1, 0).
  const Case cases[] = {
      {"identity", Affine{}, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}},
      {"stretched", Affine::Scaling(2, 4, 1), {{{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 1, 0}}}},
      {"mirrored", Affine::Scaling(-1, 1, 1), {{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}},
      {"sheared", Affine{{1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {}}, {{{1, -1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}},
      // Singular placements keep finite normals: flattening onto z = 0 leaves only the z axis.
      {"flattened", Affine::Scaling(2, 2, 0), {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}}}},
      {"collapsed", Affine::Scaling(0, 0, 0), {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}},
      {"not finite", Affine::Scaling(nan, 1, 1), {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakePlacementInstance(c.transform, std::nullopt).normal_axes, c.axes);
  }
}

TEST(PlacementInstanceTest, PlacementAndColour) {
  // The scaling applies first, so the offset stays 1, 2, 3 instead of doubling to 2, 4, 6. It
  // fills elements 12 to 14 of the matrix.
  const Affine moved = Affine::Translation({1, 2, 3}).Compose(Affine::Scaling(2, 2, 2));
  const auto plain = MakePlacementInstance(moved, std::nullopt);
  EXPECT_EQ(plain.placement, (render::Matrix4{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}));
  EXPECT_EQ(plain.normal_axes[0][3], 0);
  EXPECT_EQ(plain.color, (std::array<float, 4>{}));

  const auto coloured = MakePlacementInstance(moved, std::array<float, 4>{0.25f, 0.5f, 0.75f, 0.5f});
  // The spare fourth component of the first axis tells whether the instance has a colour; the
  // other two stay 0.
  EXPECT_EQ(coloured.normal_axes[0][3], 1);
  EXPECT_EQ(coloured.normal_axes[1][3], 0);
  EXPECT_EQ(coloured.normal_axes[2][3], 0);
  EXPECT_EQ(coloured.color, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 0.5f}));
}

TEST(PlacementInstanceTest, LayoutStepsPerInstanceOverTheRecord) {
  gfx::PipelineDesc surfaces;
  render::AddPlacementInstanceLayout(surfaces, 1, 5, 9, 12);
  // Eight attributes of 16 bytes make 128: the matrix at locations 5 to 8, the normal axes at 9 to
  // 11 and the colour at 12.
  EXPECT_EQ(surfaces.layout.buffers[1].stride, 128);
  EXPECT_EQ(surfaces.layout.buffers[1].step, gfx::VertexStep::kPerInstance);
  const int offsets[] = {0, 16, 32, 48, 64, 80, 96, 112};
  for (int location = 5; location <= 12; ++location) {
    SCOPED_TRACE(location);
    const gfx::VertexAttribute& attribute = surfaces.layout.attributes[location];
    EXPECT_EQ(attribute.buffer_slot, 1);
    EXPECT_EQ(attribute.offset, offsets[location - 5]);
    EXPECT_EQ(attribute.format, gfx::VertexFormat::kFloat4);
  }

  gfx::PipelineDesc shadow;
  // A location of -1 leaves that part out, so only the four matrix attributes at 2 to 5 get a
  // format.
  render::AddPlacementInstanceLayout(shadow, 1, 2, -1, -1);
  for (int location = 0; location < gfx::kMaxVertexAttributes; ++location) {
    SCOPED_TRACE(location);
    const bool placement = location >= 2 && location <= 5;
    EXPECT_EQ(shadow.layout.attributes[location].format,
              placement ? gfx::VertexFormat::kFloat4 : gfx::VertexFormat::kInvalid);
  }
}

}  // namespace
