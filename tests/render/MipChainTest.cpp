#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "detail/MipChain.h"

namespace {

using image::ImageBitmap;
using render::detail::BuildMipChain;
using render::detail::MipLevelCount;

ImageBitmap MipImage(int32_t width, int32_t height, std::vector<uint8_t> pixels) {
  return ImageBitmap{width, height, std::move(pixels)};
}

// Every channel of a pixel holds the same byte.
ImageBitmap MipGreyImage(int32_t width, int32_t height, const std::vector<uint8_t>& greys) {
  ImageBitmap image{width, height, {}};
  for (uint8_t grey : greys) image.pixels.insert(image.pixels.end(), {grey, grey, grey, grey});
  return image;
}

std::vector<std::pair<int32_t, int32_t>> MipSizes(const std::vector<ImageBitmap>& levels) {
  std::vector<std::pair<int32_t, int32_t>> sizes;
  for (const ImageBitmap& level : levels) {
    sizes.emplace_back(level.width, level.height);
    EXPECT_EQ(level.pixels.size(), static_cast<size_t>(level.width) * level.height * 4);
  }
  return sizes;
}

TEST(MipChainTest, LevelCountFollowsTheLongestSide) {
  struct Case {
    int32_t width;
    int32_t height;
    int32_t levels;
  };
  const Case cases[] = {
      {0, 0, 1},    {1, 1, 1},   {1, 2, 2},      {3, 1, 2},      {5, 5, 3},      {256, 64, 9},
      {64, 256, 9}, {255, 1, 8}, {32768, 1, 16}, {65535, 1, 16}, {65536, 1, 16}, {1 << 20, 1 << 20, 16},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.width << " x " << test.height);
    EXPECT_EQ(MipLevelCount(test.width, test.height), test.levels);
  }
}

TEST(MipChainTest, EachLevelHalvesTheOneBeforeDownToOnePixel) {
  using Sizes = std::vector<std::pair<int32_t, int32_t>>;
  struct Case {
    int32_t width;
    int32_t height;
    Sizes sizes;
  };
  const Case cases[] = {
      {256, 64, {{128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
      {5, 5, {{2, 2}, {1, 1}}},
      {1, 4, {{1, 2}, {1, 1}}},
      {1, 1, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.width << " x " << test.height);
    const ImageBitmap base{test.width, test.height, std::vector<uint8_t>(size_t(test.width) * test.height * 4, 9)};
    for (const bool byte_wise : {true, false}) {
      EXPECT_EQ(MipSizes(BuildMipChain(base, MipLevelCount(test.width, test.height), byte_wise)), test.sizes);
    }
  }
}

TEST(MipChainTest, ByteWiseAveragingRoundsHalvesUp) {
  // Two by two blocks of four bytes each, their rounded means: (sum + 2) / 4.
  struct Case {
    std::vector<uint8_t> block;
    uint8_t mean;
  };
  const Case cases[] = {
      {{0, 0, 255, 255}, 128}, {{10, 20, 30, 41}, 25},      {{0, 0, 1, 1}, 1},
      {{0, 0, 0, 1}, 0},       {{255, 255, 255, 255}, 255},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << int{test.mean});
    const auto levels = BuildMipChain(MipGreyImage(2, 2, test.block), 2, true);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].pixels, std::vector<uint8_t>(4, test.mean));
  }
}

TEST(MipChainTest, ColourAveragesInLinearLightAndAlphaByteWise) {
  // Black and white, the same in every channel: linear light averages the colour to a brighter grey than bytes do.
  const ImageBitmap checker = MipGreyImage(2, 2, {0, 255, 255, 0});
  EXPECT_EQ(BuildMipChain(checker, 2, false)[0].pixels, (std::vector<uint8_t>{188, 188, 188, 128}));
  EXPECT_EQ(BuildMipChain(checker, 2, true)[0].pixels, (std::vector<uint8_t>{128, 128, 128, 128}));

  // Channels are filtered apart: an opaque red and green pair.
  const ImageBitmap pair = MipImage(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
  EXPECT_EQ(BuildMipChain(pair, 2, false)[0].pixels, (std::vector<uint8_t>{188, 188, 0, 255}));

  const auto& tables = render::detail::GetSrgbTables();
  EXPECT_EQ(tables.to_linear[0], 0.0f);
  EXPECT_FLOAT_EQ(tables.to_linear[255], 1.0f);
  EXPECT_EQ(tables.to_srgb[0], 0);
  EXPECT_EQ(tables.to_srgb[4095], 255);
}

// The fifth row and column of a 5 x 5 image fall out of the second level; the third level averages what is left.
TEST(MipChainTest, OddLastRowAndColumnAreDropped) {
  std::vector<uint8_t> greys(25, 0);
  for (int32_t i = 0; i < 5; ++i) greys[size_t(4 * 5 + i)] = greys[size_t(i * 5 + 4)] = 255;
  greys[0] = 40;  // top left block: (40 + 0 + 0 + 0 + 2) / 4
  const auto levels = BuildMipChain(MipGreyImage(5, 5, greys), 3, true);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].pixels, MipGreyImage(2, 2, {10, 0, 0, 0}).pixels);
  EXPECT_EQ(levels[1].pixels, MipGreyImage(1, 1, {3}).pixels);
}

// A side of one pixel samples it twice, so a 2 x 1 level averages its two pixels.
TEST(MipChainTest, SingleRowOrColumnSamplesItsPixelTwice) {
  for (const auto& [width, height] : {std::pair{2, 1}, std::pair{1, 2}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    const auto levels = BuildMipChain(MipGreyImage(width, height, {1, 4}), 2, true);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].pixels, MipGreyImage(1, 1, {3}).pixels);  // (1 + 4 + 1 + 4 + 2) / 4
  }
}

}  // namespace
