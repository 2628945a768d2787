// A white box under the default headlight, seen as a new model first shows it: 15 degrees above the ground from the
// front right. Its three visible faces take three different greys, each the headlight's 0.28 + 0.72 x cos for its
// normal, so the box reads as a solid.
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "BuilderShapes.h"
#include "EndToEndFixture.h"
#include "model/ModelBuilder.h"
#include "render/ViewConstants.h"

namespace {

using end_to_end::At;
using end_to_end::EndToEndTest;
using end_to_end::kViewSize;
using gfx_test::Rgba;
using P3 = cgmath::Point3<double>;
using V3 = cgmath::Vector3<double>;

// The first camera's direction from its target: cos 15 x sin 45, -cos 15 x sin 45, sin 15.
constexpr V3 kFirstEyeDirection{0.6830127018922194, -0.6830127018922194, 0.25881904510252074};

// The headlight for that direction and the up axis +z: from the viewer, raised by 0.4 and moved left by 0.1.
V3 FirstHeadlight() {
  const V3 back = kFirstEyeDirection;
  const V3 side = cgmath::Normalized(cgmath::Cross(V3{0, 0, 1}, back));
  return cgmath::Normalized(back + cgmath::Cross(back, side) * 0.4 - side * 0.1);
}

int LitGrey(const V3& normal) {
  return static_cast<int>(std::lround(255.0 * (0.28 + 0.72 * std::max(cgmath::Dot(normal, FirstHeadlight()), 0.0))));
}

// The unit cube around the origin, each face wound counter-clockwise seen from outside.
model::Model WhiteBox() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const auto corner = [](int i) { return P3{(i & 1) - 0.5, ((i >> 1) & 1) - 0.5, (i >> 2) - 0.5}; };
  constexpr std::array<std::array<int, 4>, 6> kFaces{
      {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
  for (const std::array<int, 4>& face : kFaces) {
    model::test::AddPolygonFace(builder, root, {{corner(face[0]), corner(face[1]), corner(face[2]), corner(face[3])}});
  }
  return end_to_end::BuildModel(builder);
}

class EndToEndLightingTest : public EndToEndTest {
 protected:
  drawing::FrameSnapshot FirstView(const model::Model& model) const {
    drawing::FrameSnapshot frame = Frame(
        model, {kFirstEyeDirection.x * 4, kFirstEyeDirection.y * 4, kFirstEyeDirection.z * 4}, {0, 0, 0}, {0, 0, 1});
    frame.environment = {.kind = static_cast<int32_t>(drawing::EnvironmentKind::kStudio), .backdrop = {201, 204, 207}};
    return frame;
  }

  // The pixel a world point falls on.
  static std::array<int, 2> PixelOf(const drawing::FrameSnapshot& frame, const P3& point) {
    const render::ViewConstants view = render::ComputeViewConstants(std::nullopt, frame, render::ClipDepthZeroToOne());
    const render::Matrix4& m = view.view_projection;
    const double x = m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12];
    const double y = m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13];
    const double w = m[3] * point.x + m[7] * point.y + m[11] * point.z + m[15];
    return {static_cast<int>((x / w * 0.5 + 0.5) * kViewSize), static_cast<int>((0.5 - y / w * 0.5) * kViewSize)};
  }
};

TEST_F(EndToEndLightingTest, VisibleFacesOfAWhiteBoxTakeTheirOwnGreys) {
  const model::Model model = WhiteBox();
  Upload(model);
  const drawing::FrameSnapshot frame = FirstView(model);
  const std::vector<uint8_t> pixels = Render(frame);

  struct Face {
    const char* name;
    V3 normal;
  };
  const Face faces[] = {{"top", {0, 0, 1}}, {"front", {0, -1, 0}}, {"right", {1, 0, 0}}};
  std::vector<int> greys;
  for (const Face& face : faces) {
    SCOPED_TRACE(face.name);
    const auto [x, y] = PixelOf(frame, P3{0, 0, 0} + face.normal * 0.5);
    const Rgba seen = At(pixels, x, y);
    const int grey = LitGrey(face.normal);
    EXPECT_TRUE(end_to_end::Near(seen, {grey, grey, grey, 255})) << seen << " at " << x << ", " << y;
    greys.push_back(seen.g);
  }
  // The right face turns most from the light; top and front differ by the light's rise.
  EXPECT_GE(greys[0] - greys[2], 15);
  EXPECT_GE(greys[1] - greys[2], 15);
  EXPECT_GE(std::abs(greys[0] - greys[1]), 5);
}

}  // namespace
