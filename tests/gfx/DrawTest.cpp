// Drawing headless and reading the pixels back: clears, triangles, instancing and reversed depth.
#include "GfxTestSupport.h"

namespace gfx_test {
namespace {

using DrawTest = GfxTest;

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};

// A triangle around (cx, cy) in device coordinates, at depth z.
std::vector<ColoredVertex> Triangle(float cx, float cy, float half, float z, std::array<float, 4> c) {
  return {{cx - half, cy - half, z, c[0], c[1], c[2], c[3]},
          {cx + half, cy - half, z, c[0], c[1], c[2], c[3]},
          {cx, cy + half, z, c[0], c[1], c[2], c[3]}};
}

struct DrawSetup {
  gfx::Shader shader;
  gfx::Pipeline pipeline;
  ColorTarget target;

  void Release() const {
    gfx::Destroy(pipeline);
    gfx::Destroy(shader);
    target.Release();
  }
};

DrawSetup MakeDrawSetup(gfx::DepthState depth = {}) {
  DrawSetup setup;
  setup.shader = gfx::MakeShader(ColoredShaderDesc());
  gfx::PipelineDesc desc = ColoredPipelineDesc(setup.shader, 1);
  desc.depth = depth;
  setup.pipeline = gfx::MakePipeline(desc);
  setup.target = MakeColorTarget(kTargetSize, kTargetSize, 1, true);
  EXPECT_EQ(gfx::QueryState(setup.pipeline), gfx::ResourceState::kValid);
  return setup;
}

TEST_F(DrawTest, ClearColourIsReadBackInRgbaOrder) {
  ColorTarget target = MakeColorTarget(4, 3, 1, false);
  gfx::BeginPass(target.Pass(ClearTo({0.2f, 0.4f, 0.6f, 1.0f})));
  gfx::EndPass();
  auto pixels = gfx::ReadPixels(target.image);
  ASSERT_TRUE(pixels.has_value()) << pixels.error();
  ASSERT_EQ(pixels->size(), 4u * 3u * 4u);
  EXPECT_EQ(PixelAt(*pixels, 4, 3, 2), (Rgba{51, 102, 153, 255}));
  target.Release();
}

TEST_F(DrawTest, TriangleShowsItsColourAtItsCentreAndRowsStartAtTheTop) {
  DrawSetup setup = MakeDrawSetup();
  // In the upper half of the target only.
  auto pixels =
      DrawColored(setup.target, ClearTo({0, 0, 0, 1}), setup.pipeline, Triangle(0.0f, 0.5f, 0.4f, 0.5f, {1, 0, 0, 1}));
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 4), kRed);
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, 3 * kTargetSize / 4), kBlack);
  EXPECT_EQ(PixelAt(pixels, kTargetSize, 1, 1), kBlack);
  EXPECT_TRUE(log_.empty()) << log_.front();
  setup.Release();
}

TEST_F(DrawTest, InstancesAreMovedByTheirOwnOffsets) {
  DrawSetup setup = MakeDrawSetup();
  auto pixels = DrawColored(setup.target, ClearTo({0, 0, 0, 1}), setup.pipeline,
                            Triangle(0.0f, 0.0f, 0.2f, 0.5f, {0, 1, 0, 1}), {-0.5f, 0.0f, 0.5f, 0.0f});
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 4, kTargetSize / 2), kGreen);
  EXPECT_EQ(PixelAt(pixels, kTargetSize, 3 * kTargetSize / 4, kTargetSize / 2), kGreen);
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2), kBlack);
  setup.Release();
}

// Depth is cleared to 0 and the nearer surface has the larger depth; the draw order must not matter.
TEST_F(DrawTest, ReversedDepthKeepsTheNearerOfTwoTriangles) {
  struct Case {
    const char* name;
    bool near_first;
  };
  for (const Case& c : {Case{"near drawn first", true}, Case{"near drawn last", false}}) {
    SCOPED_TRACE(c.name);
    DrawSetup setup = MakeDrawSetup({.compare = gfx::CompareFunc::kGreaterEqual, .write_enabled = true});
    std::vector<ColoredVertex> near = Triangle(0.0f, 0.0f, 0.8f, 0.9f, {1, 0, 0, 1});
    std::vector<ColoredVertex> far = Triangle(0.0f, 0.0f, 0.8f, 0.1f, {0, 1, 0, 1});
    std::vector<ColoredVertex> vertices = c.near_first ? near : far;
    vertices.insert(vertices.end(), (c.near_first ? far : near).begin(), (c.near_first ? far : near).end());
    auto pixels = DrawColored(setup.target, ClearTo({0, 0, 0, 1}, 0.0f), setup.pipeline, vertices);
    EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2), kRed);
    setup.Release();
  }
}

TEST_F(DrawTest, CullingFollowsTheWinding) {
  struct Case {
    const char* name;
    gfx::FaceWinding winding;
    Rgba expected;
  };
  // The test triangle runs counter-clockwise on screen.
  for (const Case& c : {Case{"counter-clockwise front kept", gfx::FaceWinding::kCounterClockwise, kRed},
                        Case{"clockwise front culled", gfx::FaceWinding::kClockwise, kBlack}}) {
    SCOPED_TRACE(c.name);
    gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
    gfx::PipelineDesc desc = ColoredPipelineDesc(shader, 1);
    desc.cull_mode = gfx::CullMode::kBack;
    desc.face_winding = c.winding;
    gfx::Pipeline pipeline = gfx::MakePipeline(desc);
    ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 1, false);
    auto pixels = DrawColored(target, ClearTo({0, 0, 0, 1}), pipeline, Triangle(0.0f, 0.0f, 0.8f, 0.5f, {1, 0, 0, 1}));
    EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2), c.expected);
    gfx::Destroy(pipeline);
    gfx::Destroy(shader);
    target.Release();
  }
}

TEST_F(DrawTest, BlendingMixesWithWhatIsThere) {
  gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
  gfx::PipelineDesc desc = ColoredPipelineDesc(shader, 1);
  desc.color.blend = {.enabled = true,
                      .src_rgb = gfx::BlendFactor::kSrcAlpha,
                      .dst_rgb = gfx::BlendFactor::kOneMinusSrcAlpha,
                      .src_alpha = gfx::BlendFactor::kOne,
                      .dst_alpha = gfx::BlendFactor::kOneMinusSrcAlpha};
  gfx::Pipeline pipeline = gfx::MakePipeline(desc);
  ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 1, false);
  auto pixels = DrawColored(target, ClearTo({0, 0, 1, 1}), pipeline, Triangle(0.0f, 0.0f, 0.8f, 0.5f, {1, 0, 0, 0.5f}));
  Rgba centre = PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2);
  EXPECT_NEAR(centre.r, 128, 1);
  EXPECT_NEAR(centre.b, 128, 1);
  gfx::Destroy(pipeline);
  gfx::Destroy(shader);
  target.Release();
}

TEST_F(DrawTest, ColourWriteMaskKeepsMaskedChannels) {
  gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
  gfx::PipelineDesc desc = ColoredPipelineDesc(shader, 1);
  desc.color.write_mask = gfx::kColorMaskR | gfx::kColorMaskA;
  gfx::Pipeline pipeline = gfx::MakePipeline(desc);
  ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 1, false);
  auto pixels = DrawColored(target, ClearTo({0, 0, 1, 1}), pipeline, Triangle(0.0f, 0.0f, 0.8f, 0.5f, {1, 1, 0, 1}));
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2), (Rgba{255, 0, 255, 255}));
  gfx::Destroy(pipeline);
  gfx::Destroy(shader);
  target.Release();
}

}  // namespace
}  // namespace gfx_test
