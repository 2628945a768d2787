// Multisampled passes resolved into a single-sample image.
#include "GfxTestSupport.h"

namespace gfx_test {
namespace {

using MultisampleTest = GfxTest;

// Counts the pixels of a row strictly between the clear colour and the triangle's.
int PartlyCoveredPixels(const std::vector<uint8_t>& pixels, int row) {
  int count = 0;
  for (int x = 0; x < kTargetSize; ++x) {
    // The clear gives red 0 and the triangle red 255, so a value between them means only some of a
    // pixel's samples were covered, for example about 128 for two of four.
    int red = PixelAt(pixels, kTargetSize, x, row).r;
    count += red > 0 && red < 255 ? 1 : 0;
  }
  return count;
}

TEST_F(MultisampleTest, ResolveLeavesIntermediateValuesAlongASlantedEdge) {
  struct Case {
    const char* name;
    int samples;
    bool expect_intermediate;
  };
  for (const Case& c : {Case{"4 samples", 4, true}, Case{"1 sample", 1, false}}) {
    SCOPED_TRACE(c.name);
    // Shader, pipeline and target are rebuilt for each case, because the pipeline's sample count
    // has to match the target's.
    gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
    gfx::Pipeline pipeline = gfx::MakePipeline(ColoredPipelineDesc(shader, c.samples));
    ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, c.samples, true);
    ASSERT_EQ(gfx::QueryState(target.image), gfx::ResourceState::kValid);
    // The left edge of this triangle is slanted.
    std::vector<ColoredVertex> triangle{
        {-0.9f, -0.9f, 0.5f, 1, 0, 0, 1}, {0.9f, -0.9f, 0.5f, 1, 0, 0, 1}, {0.9f, 0.83f, 0.5f, 1, 0, 0, 1}};
    auto pixels = DrawColored(target, ClearTo({0, 0, 0, 1}), pipeline, triangle);
    ASSERT_FALSE(pixels.empty());
    // Pixel (28, 28) lies well inside the triangle, at about x = 0.78, y = -0.78, so it is fully
    // red at either sample count.
    EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize - 4, kTargetSize - 4).r, 255);
    int intermediate = 0;
    for (int row = 0; row < kTargetSize; ++row) intermediate += PartlyCoveredPixels(pixels, row);
    // With one sample a pixel is either covered or not, so no intermediate value can appear.
    EXPECT_EQ(intermediate > 0, c.expect_intermediate) << intermediate;
    // The streamed message is evaluated only on failure, when the log has a first entry to show.
    EXPECT_TRUE(log_.empty()) << log_.front();
    gfx::Destroy(pipeline);
    gfx::Destroy(shader);
    target.Release();
  }
}

TEST_F(MultisampleTest, PipelineOfAnotherSampleCountDrawsNothing) {
  gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
  gfx::Pipeline pipeline = gfx::MakePipeline(ColoredPipelineDesc(shader, 1));
  ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 4, false);
  std::vector<ColoredVertex> quad_half{{-1, -1, 0.5f, 1, 0, 0, 1}, {1, -1, 0.5f, 1, 0, 0, 1}, {1, 1, 0.5f, 1, 0, 0, 1}};
  auto pixels = DrawColored(target, ClearTo({0, 0, 0, 1}), pipeline, quad_half);
  // The triangle would cover this pixel, so red 0 means the clear was resolved but the draw was
  // skipped.
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize - 2, kTargetSize - 2).r, 0);
  EXPECT_FALSE(log_.empty());
  gfx::Destroy(pipeline);
  gfx::Destroy(shader);
  target.Release();
}

}  // namespace
}  // namespace gfx_test
