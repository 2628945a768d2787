// Tests of operand shells: outward orientation, point classification and contact between shells.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "SolidScenes.h"
#include "foundation/parallel/StopToken.h"
#include "solids/detail/OperandShells.h"

namespace model::detail {
namespace {

using test::Affine;
using test::P3;
using test::V3;

struct ShellScene {
  static OperandShell ShellOf(const Group& group) {
    return BuildOperandShell(test::ContentsOf(group), group.GetTransformation());
  }

  test::SolidSceneBuilder scene;
  Group cube = scene.AddBox({0, 0, 0}, {1, 1, 1});
  // Given the other way round, the corners make a box whose faces all point inward.
  Group inward = scene.AddBox({1, 1, 1}, {0, 0, 0});
  Group hollow = scene.AddHollowBox({0, 0, 0}, {4, 4, 4}, {1, 1, 1}, {3, 3, 3});
  Group neighbour = scene.AddBox({1, 0, 0}, {2, 1, 1});
  Group near_neighbour = scene.AddBox({1 + 1e-6, 0, 0}, {2, 1, 1});
  // Crossing the cube without a vertex in any of its face planes.
  Group crossing = scene.AddBox({0.5, 0.25, 0.25}, {1.5, 0.75, 0.75}, Affine::Translation({0, 0.01, 0.02}));
  Model model = scene.Build();
};

// The normal of the shell face whose outer loop has every point at `value` on `axis`.
std::optional<V3> NormalOfFaceAt(const OperandShell& shell, int axis, double value) {
  for (const FacePolygon& face : shell.faces) {
    const bool in_plane = std::ranges::all_of(face.loops.front(), [&](const P3& p) {
      return (axis == 0 ? p.x : axis == 1 ? p.y : p.z) == value;
    });
    if (in_plane) return face.normal;
  }
  return std::nullopt;
}

TEST(OperandShellsTest, NormalsPointOutOfTheMaterial) {
  const ShellScene s;
  const OperandShell inward = ShellScene::ShellOf(s.inward);
  EXPECT_EQ(NormalOfFaceAt(inward, 0, 1.0), (V3{1, 0, 0}));
  EXPECT_EQ(NormalOfFaceAt(inward, 2, 0.0), (V3{0, 0, -1}));
  const OperandShell hollow = ShellScene::ShellOf(s.hollow);
  EXPECT_EQ(NormalOfFaceAt(hollow, 0, 4.0), (V3{1, 0, 0}));
  // The cavity's faces point into the cavity.
  EXPECT_EQ(NormalOfFaceAt(hollow, 0, 3.0), (V3{-1, 0, 0}));
  EXPECT_EQ(NormalOfFaceAt(hollow, 0, 1.0), (V3{1, 0, 0}));
}

TEST(OperandShellsTest, PointsAreOnInsideOrOutside) {
  const ShellScene s;
  const OperandShell cube = ShellScene::ShellOf(s.cube);
  const OperandShell hollow = ShellScene::ShellOf(s.hollow);
  struct Row {
    const char* name;
    const OperandShell* shell;
    P3 point;
    std::optional<ShellClassification> expected;
  };
  const Row rows[] = {
      {"the centre", &cube, {0.5, 0.5, 0.5}, ShellClassification{{}, false, true}},
      {"far away", &cube, {0.5, 0.5, 2.5}, ShellClassification{{}, false, false}},
      {"inside the top face", &cube, {0.3, 0.6, 1}, ShellClassification{{0, 0, 1}, true, false}},
      {"5e-8 above the top face", &cube, {0.3, 0.6, 1 + 5e-8}, ShellClassification{{0, 0, 1}, true, false}},
      {"2e-7 above the top face", &cube, {0.3, 0.6, 1 + 2e-7}, ShellClassification{{}, false, false}},
      {"2e-7 below the top face", &cube, {0.3, 0.6, 1 - 2e-7}, ShellClassification{{}, false, true}},
      // The fixed direction would leave through the edge x = y = 1 and count its two faces twice or never.
      {"the probe ray through a cube edge", &cube, P3{1, 1, 0.5} - ProbeDirection() * 0.3,
       ShellClassification{{}, false, true}},
      {"in the wall of a hollow box", &hollow, {0.5, 2, 2}, ShellClassification{{}, false, true}},
      {"in the cavity", &hollow, {2, 2, 2}, ShellClassification{{}, false, false}},
      {"on a cavity face", &hollow, {3, 2, 2}, ShellClassification{{-1, 0, 0}, true, false}},
      {"against no faces", nullptr, {0, 0, 0}, ShellClassification{{}, false, false}},
  };
  const OperandShell empty;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<ShellClassification> found = ClassifyAgainstShell(row.shell ? *row.shell : empty, row.point);
    ASSERT_EQ(found.has_value(), row.expected.has_value());
    EXPECT_EQ(found->on, row.expected->on);
    if (found->on) {
      EXPECT_EQ(found->normal, row.expected->normal);
    } else {
      EXPECT_EQ(found->inside, row.expected->inside);
    }
  }
}

TEST(OperandShellsTest, ShellsTouchWhereAVertexLiesInAFacePlane) {
  const ShellScene s;
  const OperandShell cube = ShellScene::ShellOf(s.cube);
  struct Row {
    const char* name;
    Group other;
    bool touch;
  };
  const Row rows[] = {
      {"sharing a face", s.neighbour, true},
      {"1e-6 apart", s.near_neighbour, false},
      {"crossing in general position", s.crossing, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OperandShell other = ShellScene::ShellOf(row.other);
    EXPECT_EQ(AnyShellsTouch(std::array{cube, other}).value(), row.touch);
    EXPECT_EQ(AnyShellsTouch(std::array{other, cube}).value(), row.touch);
  }
  EXPECT_FALSE(AnyShellsTouch(std::array{cube, OperandShell{}}).value());
  // Among three, the pair that touches need not hold the first.
  const OperandShell crossing = ShellScene::ShellOf(s.crossing);
  EXPECT_TRUE(AnyShellsTouch(std::array{crossing, cube, ShellScene::ShellOf(s.neighbour)}).value());
  EXPECT_FALSE(AnyShellsTouch(std::array{crossing, cube, ShellScene::ShellOf(s.near_neighbour)}).value());
  // A search the run's stop cut short says so, not that the crossing shells do not touch.
  parallel::StopToken token;
  token.Stop(parallel::StopCause::kRequested);
  const parallel::StopScope scope(&token);
  EXPECT_EQ(AnyShellsTouch(std::array{cube, crossing}), std::unexpected(parallel::Stopped{}));
}

}  // namespace
}  // namespace model::detail
