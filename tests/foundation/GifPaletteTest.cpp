// Tests of the per-frame median-cut palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "image/detail/GifPalette.h"

namespace image::detail {
namespace {

using Bytes = std::vector<uint8_t>;

void AddPixel(Bytes& rgba, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  rgba.insert(rgba.end(), {r, g, b, a});
}

TEST(GifPalette, OneColourGivesThatColourFirstAndBlackElsewhere) {
  Bytes rgba;
  for (int i = 0; i < 50; ++i) AddPixel(rgba, 13, 200, 77);
  const GifPalette palette = BuildGifPalette(rgba);
  EXPECT_EQ(palette.box_count, 1);
  EXPECT_EQ(palette.colours[0], 13);
  EXPECT_EQ(palette.colours[1], 200);
  EXPECT_EQ(palette.colours[2], 77);
  EXPECT_TRUE(std::all_of(palette.colours.begin() + 3, palette.colours.end(), [](uint8_t v) { return v == 0; }));
  EXPECT_EQ(palette.indices, Bytes(50, 0));
}

TEST(GifPalette, AlphaAndLowBitsDoNotSeparateColours) {
  Bytes rgba;
  AddPixel(rgba, 8, 16, 24, 255);
  AddPixel(rgba, 15, 23, 31, 0);  // same cell: only the low three bits differ
  AddPixel(rgba, 8, 16, 24, 17);  // only alpha differs
  AddPixel(rgba, 200, 0, 0);
  const GifPalette palette = BuildGifPalette(rgba);
  EXPECT_EQ(palette.box_count, 2);
  EXPECT_EQ(palette.indices[0], palette.indices[1]);
  EXPECT_EQ(palette.indices[0], palette.indices[2]);
  EXPECT_NE(palette.indices[0], palette.indices[3]);
  // The entry is the floored average of its pixels: (8 + 15 + 8) / 3 and so on.
  const size_t entry = palette.indices[0] * size_t{3};
  EXPECT_EQ(palette.colours[entry], 10);
  EXPECT_EQ(palette.colours[entry + 1], 18);
  EXPECT_EQ(palette.colours[entry + 2], 26);
}

TEST(GifPalette, KeepsOneBoxPerCellUpTo256AndStopsThere) {
  const struct {
    int cells;
    int boxes;
  } cases[] = {{2, 2}, {100, 100}, {256, 256}, {257, 256}, {1024, 256}, {32768, 256}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cells);
    Bytes rgba;
    for (int cell = 0; cell < c.cells; ++cell) {
      // Pixel counts vary per cell so the median is not simply the middle cell.
      for (int copy = 0; copy <= cell % 3; ++copy) {
        AddPixel(rgba, static_cast<uint8_t>((cell >> 10) * 8 + 3), static_cast<uint8_t>(((cell >> 5) & 31) * 8),
                 static_cast<uint8_t>((cell & 31) * 8 + 7));
      }
    }
    const GifPalette palette = BuildGifPalette(rgba);
    EXPECT_EQ(palette.box_count, c.boxes);
    const std::set<uint8_t> used(palette.indices.begin(), palette.indices.end());
    EXPECT_EQ(static_cast<int>(used.size()), c.boxes);
    EXPECT_LT(*used.rbegin(), c.boxes);
  }
}

TEST(GifPalette, ColoursStayCloseToTheirPixels) {
  // A smooth 1024-cell gradient: every pixel's palette colour is near it, and the average error is small.
  Bytes rgba;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) AddPixel(rgba, static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 4), 90);
  }
  const GifPalette palette = BuildGifPalette(rgba);
  ASSERT_EQ(palette.box_count, 256);
  int worst = 0;
  long total = 0;
  for (size_t p = 0; p < palette.indices.size(); ++p) {
    for (size_t c = 0; c < 3; ++c) {
      const int error = std::abs(int{palette.colours[palette.indices[p] * size_t{3} + c]} - int{rgba[p * 4 + c]});
      worst = std::max(worst, error);
      total += error;
    }
  }
  EXPECT_LE(worst, 16);
  EXPECT_LE(static_cast<double>(total) / static_cast<double>(palette.indices.size() * 3), 4.0);
}

TEST(GifPalette, SplitsTheWidestChannelAtThePixelMedian) {
  // With three cells every cell ends in a box of its own, but the order of the entries shows where each box was cut:
  // the lower part keeps its place and the upper part is appended.
  struct Colour {
    uint8_t r, g, b;
    int count;
  };
  const struct {
    const char* name;
    std::vector<Colour> colours;
    std::vector<int> entry_of_colour;
  } cases[] = {
      {"heavy cell last: cut before it", {{0, 0, 0, 1}, {96, 0, 0, 1}, {200, 0, 0, 10}}, {0, 2, 1}},
      {"heavy cell first: cut after it", {{0, 0, 0, 10}, {96, 0, 0, 1}, {200, 0, 0, 1}}, {0, 1, 2}},
      {"green spread widest", {{0, 0, 0, 1}, {160, 248, 0, 1}, {200, 96, 0, 1}}, {0, 1, 2}},
      {"equal spreads: red first", {{0, 0, 0, 1}, {200, 40, 0, 1}, {40, 200, 0, 1}}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes rgba;
    std::vector<size_t> first_pixel;
    for (const Colour& colour : c.colours) {
      first_pixel.push_back(rgba.size() / 4);
      for (int i = 0; i < colour.count; ++i) AddPixel(rgba, colour.r, colour.g, colour.b);
    }
    const GifPalette palette = BuildGifPalette(rgba);
    ASSERT_EQ(palette.box_count, 3);
    for (size_t k = 0; k < c.colours.size(); ++k) {
      SCOPED_TRACE(k);
      const int entry = palette.indices[first_pixel[k]];
      EXPECT_EQ(entry, c.entry_of_colour[k]);
      EXPECT_EQ(palette.colours[entry * 3], c.colours[k].r);
      EXPECT_EQ(palette.colours[entry * 3 + 1], c.colours[k].g);
    }
  }
}

}  // namespace
}  // namespace image::detail
