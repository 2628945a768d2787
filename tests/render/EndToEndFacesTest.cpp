// Faces and edges of small models drawn end to end: colours under the headlight, depth order, edges and textures.
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "EndToEndFixture.h"
#include "SolidShapes.h"
#include "foundation/image/PngEncode.h"
#include "model/Group.h"
#include "model/ModelBuilder.h"

namespace {

using end_to_end::At;
using end_to_end::EndToEndTest;
using end_to_end::kViewSize;
using end_to_end::Near;
using gfx_test::Rgba;
using model::test::AddPolygonFace;
using model::test::Square;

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
  const model::Model model = end_to_end::BuildModel(builder);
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

TEST_F(EndToEndFacesTest, NearerOfTwoOverlappingFacesWins) {
  struct Case {
    std::string name;
    double blue_height;
    Rgba centre;
  };
  const std::vector<Case> cases{
      {"blue above red", 1.0, {0, 0, FacesLit(1.0f), 255}},
      {"blue below red", -1.0, {FacesLit(1.0f), 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::ModelBuilder builder;
    const model::Material red = builder.AddMaterial("red", {1.0f, 0.0f, 0.0f, 1.0f});
    const model::Material blue = builder.AddMaterial("blue", {0.0f, 0.0f, 1.0f, 1.0f});
    AddPolygonFace(builder, builder.RootEntities(), {Square(-1, -1, 2)}, red);
    AddPolygonFace(builder, builder.RootEntities(), {Square(-0.5, -0.5, 2, c.blue_height)}, blue);
    const model::Model model = end_to_end::BuildModel(builder);
    Upload(model);
    const std::vector<uint8_t> pixels = Render(Frame(model, {0, 0, 10}));
    EXPECT_TRUE(Near(At(pixels, kViewSize / 2, kViewSize / 2), c.centre)) << At(pixels, kViewSize / 2, kViewSize / 2);
  }
}

TEST_F(EndToEndFacesTest, EdgesDrawBlackAndFadeOutsideTheEditedGroup) {
  // Two lone edges across the view, seen from above: one at y = 1 in the root, one at y = -1 in a group.
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::ComponentDefinition contents = builder.AddComponentDefinition("contents");
  const auto edge = [&](const model::Entities& context, double y) {
    builder.AddEdge(context, builder.AddVertex(context, {-3, y, 0}), builder.AddVertex(context, {3, y, 0}),
                    std::nullopt, false, false, false);
  };
  edge(root, 1.0);
  edge(contents.GetEntities(), -1.0);
  const model::Group group = builder.AddGroup(root, "", contents, {}, std::nullopt, false);
  const model::Model model = end_to_end::BuildModel(builder);
  Upload(model);

  // One world unit is about 7.7 pixels: the edges cross the middle column near rows 24 and 40.
  const auto edge_row = [](const std::vector<uint8_t>& pixels, const Rgba& colour, int from, int to) {
    std::vector<int> rows;
    for (int y = from; y <= to; ++y) {
      if (Near(At(pixels, kViewSize / 2, y), colour, 1)) rows.push_back(y);
    }
    return rows.size();
  };
  const Rgba black{0, 0, 0, 255};
  const Rgba faded{133, 133, 133, 255};  // 65% toward grey 0.8
  drawing::FrameSnapshot frame = Frame(model, {0, 0, 10});
  const std::vector<uint8_t> top_level = Render(frame);
  EXPECT_EQ(edge_row(top_level, black, 21, 27), 1u);
  EXPECT_EQ(edge_row(top_level, black, 37, 43), 1u);

  frame.active_path_steps = {group.GetId()};
  const std::vector<uint8_t> inside_group = Render(frame);
  EXPECT_EQ(edge_row(inside_group, faded, 21, 27), 1u);
  EXPECT_EQ(edge_row(inside_group, black, 21, 27), 0u);
  EXPECT_EQ(edge_row(inside_group, black, 37, 43), 1u);
}

// A 16 x 16 image of 8 x 8 blocks, red and blue like a checkerboard.
std::vector<uint8_t> FacesCheckerPng() {
  image::ImageBitmap bitmap{16, 16, {}};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool red = ((x / 8) + (y / 8)) % 2 == 0;
      bitmap.pixels.insert(bitmap.pixels.end(), {uint8_t(red ? 255 : 0), 0, uint8_t(red ? 0 : 255), 255});
    }
  }
  auto png = image::EncodePng(bitmap);
  EXPECT_TRUE(png.has_value());
  return png.value_or(std::vector<uint8_t>{});
}

TEST_F(EndToEndFacesTest, CheckerTexturedFaceShowsBothColours) {
  // One repeat per metre: the blocks are half a metre wide, about four pixels.
  model::ModelBuilder builder;
  const model::Material checker =
      builder.AddMaterial("checker", {1.0f, 1.0f, 1.0f, 1.0f}, model::ImageTexture{FacesCheckerPng(), 1.0, 1.0});
  AddPolygonFace(builder, builder.RootEntities(), {Square(-1, -1, 2)}, checker);
  const model::Model model = end_to_end::BuildModel(builder);
  Upload(model);
  const std::vector<uint8_t> pixels = Render(Frame(model, {0, 0, 10}));

  const Rgba red{FacesLit(1.0f), 0, 0, 255};
  const Rgba blue{0, 0, FacesLit(1.0f), 255};
  // Pixel centres at about (-0.19, 0.19), (0.19, 0.19) and (0.19, -0.19) in the world: neighbouring blocks.
  const Rgba left = At(pixels, 30, 30);
  const Rgba right = At(pixels, 33, 30);
  const Rgba below = At(pixels, 33, 33);
  EXPECT_TRUE((Near(left, red) && Near(right, blue)) || (Near(left, blue) && Near(right, red)))
      << left << " and " << right;
  EXPECT_EQ(below, left);
}

TEST_F(EndToEndFacesTest, XRayBlendsEveryFaceAtHalfAlphaFarthestFirst) {
  // A blue square one unit above a red one, both over the sky in the middle of the view. Each lies in a group of its
  // own, so they are separate draws (within one mesh the triangle order would decide).
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const auto grouped = [&](const char* name, const model::Color& colour, const std::vector<model::test::P3>& loop) {
    const model::ComponentDefinition contents = builder.AddComponentDefinition(name);
    AddPolygonFace(builder, contents.GetEntities(), {loop}, builder.AddMaterial(name, colour));
    builder.AddGroup(root, name, contents, {}, std::nullopt, false);
  };
  grouped("blue", {0.0f, 0.0f, 1.0f, 1.0f}, Square(-0.5, -0.5, 1, 1.0));
  grouped("red", {1.0f, 0.0f, 0.0f, 1.0f}, Square(-1, -1, 2));
  const model::Model model = end_to_end::BuildModel(builder);
  Upload(model);
  drawing::FrameSnapshot frame = Frame(model, {0, 0, 10});
  frame.face_style = 1;
  const std::vector<uint8_t> pixels = Render(frame);
  const model::Model empty;
  Upload(empty);
  const Rgba sky = At(Render(Frame(empty, {0, 0, 10})), kViewSize / 2, kViewSize / 2);

  // Red over the sky, then blue over both.
  const int lit = FacesLit(1.0f);
  const Rgba expected{(lit + sky.r) / 4, sky.g / 4, lit / 2 + sky.b / 4, 255};
  EXPECT_TRUE(Near(At(pixels, kViewSize / 2, kViewSize / 2), expected, 3))
      << At(pixels, kViewSize / 2, kViewSize / 2) << " against " << expected;
}

// A closed box skips its back faces only while they are hidden: from inside, all its faces show their backs.
TEST_F(EndToEndFacesTest, ClosedBoxShowsItsInsideToAnEyeWithinIt) {
  model::ModelBuilder builder;
  model::test::SolidShapes(builder, builder.RootEntities()).AddBox({-2, -2, -2}, {2, 2, 2});
  const model::Model model = end_to_end::BuildModel(builder);
  Upload(model);
  const int lit = FacesLit(1.0f);
  for (const double eye_height : {10.0, 1.5}) {
    SCOPED_TRACE(eye_height);
    const std::vector<uint8_t> pixels = Render(Frame(model, {0, 0, eye_height}, {0, 0, -2}));
    EXPECT_TRUE(Near(At(pixels, kViewSize / 2, kViewSize / 2), Rgba{lit, lit, lit, 255}))
        << At(pixels, kViewSize / 2, kViewSize / 2);
  }
}

}  // namespace
