// Faces and edges of small models drawn end to end: colours under the headlight, depth order, edges and textures.
#include <cmath>

#include "BuilderShapes.h"
#include "EndToEndFixture.h"
#include "model/ModelBuilder.h"

namespace {

using end_to_end::At;
using end_to_end::EndToEndTest;
using end_to_end::kViewSize;
using end_to_end::Near;
using gfx_test::Rgba;
using model::test::AddPolygonFace;
using model::test::Square;

model::Model FacesBuild(model::ModelBuilder& builder) {
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << model.error().message;
  return std::move(model).value();
}

// The headlight straight behind the viewer lights a face that looks at it by 0.28 + 0.72 x cos, with the light
// raised by 0.4 and moved left by 0.1 (a unit back vector).
int FacesLit(float channel) {
  const float cosine = 1.0f / std::sqrt(1.0f + 0.16f + 0.01f);
  return static_cast<int>(std::lround(255.0f * channel * (0.28f + 0.72f * cosine)));
}

class EndToEndFacesTest : public EndToEndTest {};

TEST_F(EndToEndFacesTest, ColouredFaceShowsItsColourInFrontOfTheSky) {
  model::ModelBuilder builder;
  const model::Material red = builder.AddMaterial("red", {1.0f, 0.0f, 0.0f, 1.0f});
  AddPolygonFace(builder, builder.RootEntities(), {Square(-1, -1, 2)}, red);
  const model::Model model = FacesBuild(builder);
  Upload(model);
  const drawing::FrameSnapshot frame = Frame(model, {0, 0, 10});
  const std::vector<uint8_t> pixels = Render(frame);

  // The sky alone, from an empty model seen the same way.
  const model::Model empty;
  Upload(empty);
  const std::vector<uint8_t> sky = Render(Frame(empty, {0, 0, 10}));

  EXPECT_TRUE(Near(At(pixels, kViewSize / 2, kViewSize / 2), Rgba{FacesLit(1.0f), 0, 0, 255}))
      << At(pixels, kViewSize / 2, kViewSize / 2);
  for (const auto& [x, y] : {std::pair{2, 2}, std::pair{61, 5}, std::pair{4, 60}, std::pair{60, 60}}) {
    EXPECT_EQ(At(pixels, x, y), At(sky, x, y)) << x << ", " << y;
    EXPECT_EQ(At(pixels, x, y).a, 255);
  }
}

}  // namespace
