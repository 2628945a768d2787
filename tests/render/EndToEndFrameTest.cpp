// What a frame draws as a whole: nothing for an empty target or a stale revision, the sky alone before any upload,
// and no surfaces in wireframe.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "EndToEndFixture.h"
#include "model/ModelBuilder.h"

namespace {

using end_to_end::At;
using end_to_end::EndToEndTest;
using end_to_end::kViewSize;
using gfx_test::Rgba;

// A red square around the origin, its edges black.
model::Model FrameRedSquare() {
  model::ModelBuilder builder;
  const model::Material red = builder.AddMaterial("red", {1.0f, 0.0f, 0.0f, 1.0f});
  // The corner at (-1, -1) and side 2 put the centre of the square at the origin. At about 7.7
  // pixels per unit it covers columns 24 to 39 or so of the 64, which leaves the corners of the
  // view to the background.
  model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(-1, -1, 2)}, red);
  return end_to_end::BuildModel(builder);
}

// Looks at the alpha bytes alone (3, 7, 11 and so on): Render clears to alpha 0, so a pixel drawn
// opaque, even a black one, ends the scan. An empty buffer counts as failure, because Render
// returns one when the read-back fails.
bool FrameNothingDrawn(const std::vector<uint8_t>& pixels) {
  for (size_t alpha = 3; alpha < pixels.size(); alpha += 4) {
    if (pixels[alpha] != 0) return false;
  }
  return !pixels.empty();
}

class EndToEndFrameTest : public EndToEndTest {};

TEST_F(EndToEndFrameTest, EmptyTargetOrAnotherRevisionDrawsNothingAtAll) {
  const model::Model model = FrameRedSquare();
  Upload(model);
  struct Case {
    std::string name;
    std::function<void(drawing::FrameSnapshot&)> change;
  };
  const std::vector<Case> cases{
      {"zero width", [](auto& f) { f.framebuffer_size.width = 0; }},
      {"zero height", [](auto& f) { f.framebuffer_size.height = 0; }},
      {"another revision", [](auto& f) { ++f.model_revision; }},
      {"another model", [](auto& f) { ++f.model_serial; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh frame for each case, so that one case's change cannot carry over into the next.
    drawing::FrameSnapshot frame = Frame(model, {0, 0, 10});
    c.change(frame);
    EXPECT_TRUE(FrameNothingDrawn(Render(frame)));
  }
}

TEST_F(EndToEndFrameTest, BeforeAnyUploadOnlyTheSkyIsDrawn) {
  const model::Model model = FrameRedSquare();
  // Must come before the first Upload: the frame names a real model's serial and revision while
  // the renderer holds no scene.
  const std::vector<uint8_t> before = Render(Frame(model, {0, 0, 10}));
  const model::Model empty;
  Upload(empty);
  const std::vector<uint8_t> sky = Render(Frame(empty, {0, 0, 10}));
  EXPECT_EQ(before, sky);
  // Equal images could both be blank; an opaque corner shows that the sky was really drawn.
  EXPECT_EQ(At(before, 0, 0).a, 255);
}

TEST_F(EndToEndFrameTest, WireframeDrawsEdgesButNoSurfaces) {
  const model::Model model = FrameRedSquare();
  Upload(model);
  drawing::FrameSnapshot frame = Frame(model, {0, 0, 10});
  const std::vector<uint8_t> shaded = Render(frame);
  frame.face_style = 2;
  const std::vector<uint8_t> wireframe = Render(frame);
  const model::Model empty;
  Upload(empty);
  const std::vector<uint8_t> sky = Render(Frame(empty, {0, 0, 10}));

  // The lit red is about 241, so 200 leaves a margin while still telling the face from an unlit
  // one.
  EXPECT_GT(At(shaded, kViewSize / 2, kViewSize / 2).r, 200);
  EXPECT_EQ(At(wireframe, kViewSize / 2, kViewSize / 2), At(sky, kViewSize / 2, kViewSize / 2));
  // The square's left edge, x = -1, crosses the middle row near column 24.
  int black = 0;
  // Exact black in one of the seven columns: the range allows for rounding of the position, the
  // count holds the edge to one pixel in width.
  for (int x = 21; x <= 27; ++x) black += At(wireframe, x, kViewSize / 2) == Rgba{0, 0, 0, 255};
  EXPECT_EQ(black, 1);
}

TEST_F(EndToEndFrameTest, TransparentBackgroundLeavesTheSkyOut) {
  const model::Model model = FrameRedSquare();
  Upload(model);
  drawing::FrameSnapshot frame = Frame(model, {0, 0, 10});
  frame.transparent_background = true;
  const std::vector<uint8_t> pixels = Render(frame);
  // Pixel (2, 2) lies outside the square and keeps the clear colour, alpha included.
  EXPECT_EQ(At(pixels, 2, 2), (Rgba{0, 0, 0, 0}));
  EXPECT_GT(At(pixels, kViewSize / 2, kViewSize / 2).r, 200);
}

// A red right triangle whose long side runs slanted through the view.
model::Model FrameRedTriangle() {
  model::ModelBuilder builder;
  const model::Material red = builder.AddMaterial("red", {1.0f, 0.0f, 0.0f, 1.0f});
  // At y = 0 the side from (3, -3) to (-3, 2) is at x = -0.6, so the middle row crosses it near
  // column 27.
  model::test::AddPolygonFace(builder, builder.RootEntities(), {{{-3, -3, 0}, {3, -3, 0}, {-3, 2, 0}}}, red);
  return end_to_end::BuildModel(builder);
}

TEST_F(EndToEndFrameTest, FourSamplesBlendTheSlantedSideOfAFace) {
  const model::Model model = FrameRedTriangle();
  const model::Model empty;
  const auto blended_pixels = [&](int samples) {
    // SetUp has already prepared one sample. Renderer and target are both set up again with the
    // same count, since a pipeline's sample count has to match its attachment's, and the scenes
    // are uploaded only afterwards.
    renderer_.Shutdown();
    EXPECT_TRUE(renderer_.Initialize(samples).has_value());
    EXPECT_TRUE(target_.Create(kViewSize, kViewSize, samples).has_value());
    Upload(empty);
    const std::vector<uint8_t> sky = Render(Frame(empty, {0, 0, 10}));
    Upload(model);
    const std::vector<uint8_t> pixels = Render(Frame(model, {0, 0, 10}));
    // Pixels of the middle row that are neither sky, nor the lit face, nor its black edge.
    int blended = 0;
    for (int x = 0; x < kViewSize; ++x) {
      const Rgba pixel = At(pixels, x, kViewSize / 2);
      // The sky is compared at the same column, so a sky that varies across the view is not
      // counted as blending.
      const bool pure = end_to_end::Near(pixel, At(sky, x, kViewSize / 2), 8) ||
                        end_to_end::Near(pixel, {241, 0, 0, 255}, 8) || end_to_end::Near(pixel, {0, 0, 0, 255}, 8);
      blended += !pure;
    }
    return blended;
  };
  EXPECT_EQ(blended_pixels(1), 0);
  EXPECT_GT(blended_pixels(4), 0);
}

}  // namespace
