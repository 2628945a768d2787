/*
 * Checks that render::FillClipPlanes turns section planes into plane equations whose sign tells
 * the surviving side, and that it leaves its output alone when cuts are off or the plane list is
 * empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "render/ClipPlanes.h"

namespace {

using Plane = cgmath::Plane3<double>;

float ClipSurvival(const std::array<float, 4>& plane, float x, float y, float z) {
  return plane[0] * x + plane[1] * y + plane[2] * z + plane[3];
}

TEST(ClipPlanesTest, TheFirstFourPlanesClipWhileSectionCutsAreOn) {
  const std::vector<Plane> planes{
      {{0, 0, 2}, {0, 0, 1}},  {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, -1, 0}},
      {{1, 1, 1}, {0, 0, -1}}, {{0, 0, 9}, {0, 0, 1}},
  };
  drawing::FrameSnapshot frame;
  frame.section_cuts = true;
  render::ClipPlanes clip{};
  render::FillClipPlanes(clip, planes, frame);

  // The last value is minus normal times point, here -2, plus a small slack that keeps points on
  // the plane: 1e-5 and 2e-6 at z = 2, but 1e-5 and 1e-6 for plane 3 at z = 1.
  EXPECT_EQ(clip[0], (std::array<float, 4>{0, 0, 1, static_cast<float>(-2 + 1e-5 + 2e-6)}));
  EXPECT_EQ(clip[3], (std::array<float, 4>{0, 0, -1, static_cast<float>(1 + 1e-5 + 1e-6)}));
  // The side the normal points to survives, and so does a point lying on the plane; just below, it is clipped.
  EXPECT_GE(ClipSurvival(clip[0], 0, 0, 3), 0);
  EXPECT_GE(ClipSurvival(clip[0], 5, 5, 2), 0);
  EXPECT_LT(ClipSurvival(clip[0], 0, 0, 1.9999f), 0);
  EXPECT_LT(ClipSurvival(clip[1], -0.001f, 0, 0), 0);
}

TEST(ClipPlanesTest, NothingIsWrittenWithoutCutsOrPlanes) {
  const std::vector<Plane> planes{{{0, 0, 2}, {0, 0, 1}}};
  drawing::FrameSnapshot frame;
  frame.section_cuts = false;
  render::ClipPlanes clip{};
  render::FillClipPlanes(clip, planes, frame);
  EXPECT_EQ(clip, render::ClipPlanes{});

  frame.section_cuts = true;
  // Non-zero values show that an empty list leaves the slots untouched instead of clearing them.
  clip[0] = {1, 2, 3, 4};
  render::FillClipPlanes(clip, {}, frame);
  EXPECT_EQ(clip[0], (std::array<float, 4>{1, 2, 3, 4}));
}

}  // namespace
