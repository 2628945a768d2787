/*
 * Checks an offscreen snapshot target through its whole life: creation and resizing, clearing and
 * drawing, reading back, writing image files and release. The fixture owns one target and one
 * temporary folder per test. A test creates the target, fills it with ClearTo or a pass of its
 * own, and compares ReadBack with the bytes that Filled builds. File tests go one step further and
 * decode what was written. A pass has to be ended before its pixels are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GfxTestSupport.h"
#include "foundation/image/ImageDecode.h"
#include "gfx/Device.h"
#include "render/SnapshotTarget.h"

namespace {

namespace fs = std::filesystem;

class SnapshotTargetTest : public gfx_test::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    if (HasFatalFailure()) return;
    // The test's name is part of the path, so tests of this fixture do not share files.
    folder_ = fs::temp_directory_path() /
              ("quarvel-snapshot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }

  void TearDown() override {
    // The target lets go of its images before the base fixture is torn down.
    target_.Release();
    GfxTest::TearDown();
    fs::remove_all(folder_);
  }

  // Clears the target to `rgba` through the caller-action pass and ends it.
  void ClearTo(std::array<float, 4> rgba) {
    gfx::PassAction action;
    action.colors[0] = {.load = gfx::LoadAction::kClear, .clear_value = rgba};
    action.depth = {.load = gfx::LoadAction::kClear, .clear_value = 0.0f};
    target_.BeginPass(action);
    gfx::EndPass();
  }

  std::vector<uint8_t> ReadBack() const {
    auto pixels = target_.ReadPixels();
    // A failed read is reported here without stopping the test; the empty result then differs from
    // any non-empty expectation.
    EXPECT_TRUE(pixels.has_value()) << pixels.error();
    return pixels.value_or(std::vector<uint8_t>{});
  }

  // Tightly packed RGBA rows without padding: 7 by 5 gives 35 pixels, 140 bytes.
  static std::vector<uint8_t> Filled(int32_t width, int32_t height, std::array<uint8_t, 4> rgba) {
    std::vector<uint8_t> pixels;
    for (int32_t i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    return pixels;
  }

  static std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  render::SnapshotTarget target_;
  fs::path folder_;
};

TEST_F(SnapshotTargetTest, CreateRefusesNonPositiveSizesAndKeepsThePreviousImages) {
  ASSERT_TRUE(target_.Create(8, 6, 4).has_value());
  ClearTo({1.0f, 0.0f, 0.0f, 1.0f});
  struct Case {
    int32_t width, height, samples;
  };
  // Zero and then a negative value for width, height and sample count in turn, with the other two
  // arguments valid.
  for (const Case& c : {Case{0, 6, 4}, Case{8, 0, 4}, Case{8, 6, 0}, Case{-1, 6, 4}, Case{8, -3, 4}, Case{8, 6, -1}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " with " << c.samples << " samples");
    const auto created = target_.Create(c.width, c.height, c.samples);
    ASSERT_FALSE(created.has_value());
    EXPECT_EQ(created.error(), "snapshot dimensions and sample count must be positive");
    // Checked after each refusal: the size and the red pixels must survive, so arguments have to
    // be rejected before the old images are touched.
    EXPECT_EQ(target_.GetSize(), std::pair(8, 6));
    EXPECT_EQ(ReadBack(), Filled(8, 6, {255, 0, 0, 255}));
  }
}

TEST_F(SnapshotTargetTest, CreateKeepsTheImagesForTheSameSizeAndRemakesThemOtherwise) {
  ASSERT_TRUE(target_.Create(8, 6, 4).has_value());
  ClearTo({0.0f, 1.0f, 0.0f, 1.0f});
  // Fresh images would not hold the green of the last pass.
  ASSERT_TRUE(target_.Create(8, 6, 4).has_value());
  EXPECT_EQ(ReadBack(), Filled(8, 6, {0, 255, 0, 255}));

  struct Case {
    int32_t width, height, samples;
  };
  // Each case differs from the one before in a single argument, starting from 8 x 6 with 4
  // samples: first the width, then the height, then the sample count.
  for (const Case& c : {Case{5, 6, 4}, Case{5, 9, 4}, Case{5, 9, 1}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " with " << c.samples << " samples");
    ASSERT_TRUE(target_.Create(c.width, c.height, c.samples).has_value());
    EXPECT_EQ(target_.GetSize(), std::pair(c.width, c.height));
    ClearTo({0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(ReadBack(), Filled(c.width, c.height, {0, 0, 255, 255}));
  }
}

TEST_F(SnapshotTargetTest, PassesResolveTheirClearIntoTheReadBack) {
  ASSERT_TRUE(target_.Create(7, 5, 4).has_value());
  ClearTo({1.0f, 0.5f, 0.0f, 1.0f});
  const std::vector<uint8_t> coloured = ReadBack();
  ASSERT_EQ(coloured.size(), 7u * 5u * 4u);
  EXPECT_EQ(coloured[0], 255);
  // 0.5 * 255 is 127.5, so 127 and 128 are both accepted.
  EXPECT_NEAR(coloured[1], 128, 1);
  EXPECT_EQ(coloured[2], 0);
  EXPECT_EQ(coloured[3], 255);
  // The first pixel as read serves as the reference, which tests that the clear is uniform
  // whichever way the green was rounded.
  EXPECT_EQ(coloured, Filled(7, 5, {coloured[0], coloured[1], coloured[2], coloured[3]}));

  // This pass takes no action from the caller and clears to transparent black, so alpha is 0 too
  // and nothing of the orange remains.
  target_.BeginClearedPass();
  gfx::EndPass();
  EXPECT_EQ(ReadBack(), Filled(7, 5, {0, 0, 0, 0}));
}

// Red above the middle of the target and blue below it, drawn without vertex buffers.
gfx::ShaderDesc SnapshotHalvesShader() {
  // Vertices 0, 1 and 2 land on (-1, -1), (3, -1) and (-1, 3), one triangle that covers the whole
  // target. The fragment shader picks the colour from the interpolated height.
  return {.vertex_source = R"(#version 410
out vec2 ndc;
void main() {
  ndc = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(ndc, 0.5, 1.0);
}
)",
          .fragment_source = R"(#version 410
in vec2 ndc;
out vec4 frag_color;
void main() { frag_color = ndc.y > 0.0 ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 0.0, 1.0, 1.0); }
)",
          .label = "snapshot-test-halves"};
}

TEST_F(SnapshotTargetTest, ReadBackStartsWithTheTopRow) {
  constexpr int32_t kWidth = 6;
  constexpr int32_t kHeight = 8;
  ASSERT_TRUE(target_.Create(kWidth, kHeight, 4).has_value());
  const gfx::Shader shader = gfx::MakeShader(SnapshotHalvesShader());
  // The pipeline's sample count matches the 4 samples the target was created with.
  const gfx::Pipeline pipeline = gfx::MakePipeline({.shader = shader, .sample_count = 4, .label = "snapshot-test"});
  ASSERT_EQ(gfx::QueryState(pipeline), gfx::ResourceState::kValid);
  target_.BeginClearedPass();
  gfx::ApplyPipeline(pipeline);
  // The vertex shader needs only gl_VertexID, so there is nothing to bind.
  gfx::ApplyBindings({});
  gfx::Draw(0, 3, 1);
  gfx::EndPass();
  gfx::Destroy(pipeline);
  gfx::Destroy(shader);

  const std::vector<uint8_t> pixels = ReadBack();
  // With 8 rows the border falls between two of them: the centres of rows 3 and 4 lie at heights
  // 0.125 and -0.125. No row is mixed, and the comparison can be exact.
  const std::vector<uint8_t> red = Filled(kWidth, kHeight / 2, {255, 0, 0, 255});
  const std::vector<uint8_t> blue = Filled(kWidth, kHeight / 2, {0, 0, 255, 255});
  std::vector<uint8_t> expected = red;
  expected.insert(expected.end(), blue.begin(), blue.end());
  EXPECT_EQ(pixels, expected);
}

TEST_F(SnapshotTargetTest, ReadingAndWritingNeedACreatedTarget) {
  const std::string not_ready = "snapshot render target is not ready";
  auto pixels = target_.ReadPixels();
  ASSERT_FALSE(pixels.has_value());
  EXPECT_EQ(pixels.error(), not_ready);
  EXPECT_EQ(target_.GetSize(), std::pair(0, 0));

  // The read error is passed on unchanged, and no file is left behind.
  auto png = render::WriteSnapshotPng(target_, folder_ / "a.png", false);
  ASSERT_FALSE(png.has_value());
  EXPECT_EQ(png.error(), not_ready);
  EXPECT_FALSE(fs::exists(folder_ / "a.png"));

  // The folder is checked before the pixels.
  const fs::path missing = folder_ / "missing";
  auto jpeg = render::WriteSnapshotJpeg(target_, missing / "a.jpg", 90);
  ASSERT_FALSE(jpeg.has_value());
  EXPECT_EQ(jpeg.error(), "snapshot parent directory does not exist: " + missing.string());

  // Release returns a created target to the state it had before Create, with the same error and a
  // size of 0 by 0.
  ASSERT_TRUE(target_.Create(4, 4, 1).has_value());
  target_.Release();
  pixels = target_.ReadPixels();
  ASSERT_FALSE(pixels.has_value());
  EXPECT_EQ(pixels.error(), not_ready);
  EXPECT_EQ(target_.GetSize(), std::pair(0, 0));
}

TEST_F(SnapshotTargetTest, SnapshotFilesDecodeBackToTheTargetSize) {
  ASSERT_TRUE(target_.Create(24, 10, 4).has_value());
  ClearTo({0.0f, 0.0f, 1.0f, 1.0f});

  const fs::path png_path = folder_ / "view.png";
  auto png = render::WriteSnapshotPng(target_, png_path, false);
  ASSERT_TRUE(png.has_value()) << png.error();
  const auto png_image = image::DecodeRgba8(FileBytes(png_path));
  ASSERT_TRUE(png_image.has_value());
  EXPECT_EQ(png_image->width, 24);
  EXPECT_EQ(png_image->height, 10);
  // PNG is lossless, so the pixels must match exactly. For the lossy JPEG below only the size is
  // compared.
  EXPECT_EQ(png_image->pixels, Filled(24, 10, {0, 0, 255, 255}));

  const fs::path jpeg_path = folder_ / "view.jpg";
  auto jpeg = render::WriteSnapshotJpeg(target_, jpeg_path, 90);
  ASSERT_TRUE(jpeg.has_value()) << jpeg.error();
  const auto jpeg_image = image::DecodeRgba8(FileBytes(jpeg_path));
  ASSERT_TRUE(jpeg_image.has_value());
  EXPECT_EQ(jpeg_image->width, 24);
  EXPECT_EQ(jpeg_image->height, 10);
}

// Red is stored as about 64 and alpha as about 128. Written as read, red stays 64; unpremultiplied
// it becomes 64 * 255 / 128 = 127.5, so 128 within the tolerance of 1. Alpha must come back
// unchanged both ways.
TEST_F(SnapshotTargetTest, PngOfATransparentBackgroundIsUnpremultipliedOnlyWhenAsked) {
  ASSERT_TRUE(target_.Create(3, 2, 1).has_value());
  // Red at half coverage, as blending onto transparent black leaves it.
  ClearTo({0.25f, 0.0f, 0.0f, 0.5f});
  const std::vector<uint8_t> read = ReadBack();
  ASSERT_FALSE(read.empty());
  struct Case {
    bool unpremultiply;
    int expected_red;
  };
  // Both cases write to the same path, so the second also replaces an existing file.
  for (const Case& c : {Case{false, read[0]}, Case{true, 128}}) {
    SCOPED_TRACE(c.unpremultiply ? "unpremultiplied" : "as read");
    const fs::path path = folder_ / "transparent.png";
    auto written = render::WriteSnapshotPng(target_, path, c.unpremultiply);
    ASSERT_TRUE(written.has_value()) << written.error();
    const auto decoded = image::DecodeRgba8(FileBytes(path));
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->pixels.size(), read.size());
    EXPECT_NEAR(decoded->pixels[0], c.expected_red, 1);
    EXPECT_EQ(decoded->pixels[3], read[3]);
  }
}

// One target has 4 samples and the other 1, so release is tried for both kinds. TearDown releases
// `target_` a second time, which therefore has to be harmless as well.
TEST_F(SnapshotTargetTest, ReleaseAfterTheDeviceIsGoneIsSafe) {
  render::SnapshotTarget other;
  ASSERT_TRUE(target_.Create(4, 4, 4).has_value());
  ASSERT_TRUE(other.Create(4, 4, 1).has_value());
  gfx::Shutdown();
  target_.Release();
  EXPECT_EQ(target_.GetSize(), std::pair(0, 0));
  const auto pixels = target_.ReadPixels();
  ASSERT_FALSE(pixels.has_value());
  EXPECT_EQ(pixels.error(), "snapshot render target is not ready");
  // `other` is released by its destructor, also after the device is gone.
}

}  // namespace
