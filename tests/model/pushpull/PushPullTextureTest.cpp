// Tests of the texture placement push/pull gives the faces it moves: a textured face shows its texture on the
// moved face where the texture would be had it travelled with the face, and a base face left behind and turned
// over shows it on the same points as before.
#include <gtest/gtest.h>

#include <vector>

#include "ValidModel.h"
#include "pushpull/PushPullFixtures.h"

namespace model {
namespace pushpull_texture_test {

using test::P3;
using test::V3;
using test::pushpull::BuildMesh;
using test::pushpull::ExtrudeCommitted;
using test::pushpull::FaceAtHeight;

// Stretched, sheared and shifted, so that a placement carried wrongly shows at every sample.
constexpr UvTransform kPlacement{2, 0.5, 0.3, 0, 1.5, 0.1, 0, 0, 1};
const std::vector<P3> kSamples{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.25, 0.75, 0}};

Model PlacedSquare() {
  Model model = BuildMesh({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}});
  auto operation = model.BeginOperation("Place");
  EXPECT_TRUE(operation.has_value());
  EXPECT_TRUE(model.GetRootEntities().GetFaces().front().SetUvTransform(*operation, kPlacement).has_value());
  EXPECT_TRUE(operation->Commit().has_value());
  return model;
}

TEST(PushPullTextureTest, TheMovedFaceAndTheBaseLeftBehindShowTheTextureWhereItWas) {
  for (const double distance : {0.75, -0.75}) {
    SCOPED_TRACE(distance);
    Model model = PlacedSquare();
    const Face square = model.GetRootEntities().GetFaces().front();
    std::vector<cgmath::Point2<double>> shown;
    for (const P3& p : kSamples) shown.push_back(square.GetTextureCoordinates(p));

    auto result = ExtrudeCommitted(model, square, distance);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    ASSERT_TRUE(result->face.has_value());
    // A free face pulled up leaves its base turned down; pushed down, the moved face is the one turned.
    const std::optional<Face> base = FaceAtHeight(model, 0, distance > 0 ? -1 : 1);
    ASSERT_TRUE(base.has_value());
    for (size_t k = 0; k < kSamples.size(); ++k) {
      const P3 moved = kSamples[k] + V3{0, 0, distance};
      const cgmath::Point2<double> on_cap = result->face->GetTextureCoordinates(moved);
      EXPECT_NEAR(on_cap.x, shown[k].x, 1e-9) << "moved face at sample " << k;
      EXPECT_NEAR(on_cap.y, shown[k].y, 1e-9) << "moved face at sample " << k;
      const cgmath::Point2<double> on_base = base->GetTextureCoordinates(kSamples[k]);
      EXPECT_NEAR(on_base.x, shown[k].x, 1e-9) << "base at sample " << k;
      EXPECT_NEAR(on_base.y, shown[k].y, 1e-9) << "base at sample " << k;
    }
    test::ExpectValidModel(model);
  }
}

TEST(PushPullTextureTest, AFaceWithoutTextureOrPlacementGetsNoPlacement) {
  Model model = BuildMesh({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}});
  auto result = ExtrudeCommitted(model, model.GetRootEntities().GetFaces().front(), 0.5);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  ASSERT_TRUE(result->face.has_value());
  EXPECT_FALSE(result->face->GetUvTransform().has_value());
}

}  // namespace pushpull_texture_test
}  // namespace model
