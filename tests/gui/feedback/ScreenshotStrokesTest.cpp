/*
 * Checks how strokes become line segments, how those are painted into an RGBA image and how the
 * result is encoded as a PNG. The segment tests compare geometry alone, while the painting tests
 * read single pixels back from small canvases. Most painting is in opaque red on white, where the
 * green channel shows the coverage: 255 is untouched and 0 is fully painted.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "detail/ScreenshotStrokes.h"

namespace gui {
namespace {

using Point = cgmath::Point2<float>;

constexpr uint32_t kOpaqueRed = 0xFF0000FFu;

// The grey value fills the alpha byte too, so a canvas of 0 is black and fully transparent.
image::ImageBitmap Canvas(int32_t width, int32_t height, uint8_t grey = 255) {
  return {
      .width = width, .height = height, .pixels = std::vector<uint8_t>(static_cast<size_t>(width * height) * 4, grey)};
}

// Rows follow one another from the top with four bytes a pixel: in an image 20 wide, (8, 10)
// starts at byte (10 * 20 + 8) * 4 = 832. The coordinates are not checked, so they must lie inside
// the image.
const uint8_t* Pixel(const image::ImageBitmap& image, int32_t x, int32_t y) {
  return &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
}

float Length(const StrokeSegment& segment) {
  return std::hypot(segment.second.x - segment.first.x, segment.second.y - segment.first.y);
}

struct SegmentCase {
  const char* name;
  FeedbackStroke stroke;
  std::vector<StrokeSegment> expected;
};

TEST(ScreenshotStrokes, SegmentsFollowTheKindOfStroke) {
  // A pen uses each of its points, but an arrow and a box use only the first and the last. The box
  // from (1, 2) to (10, 20) ignores (7, 7) on the way, and the arrow that returns to (9, 9) has no
  // length and so no direction for barbs. Order matters, as the lists are compared element by
  // element.
  const std::vector<SegmentCase> cases{
      {"no points", {.kind = StrokeKind::kPen, .width = 4, .points = {}}, {}},
      {"a pen click is a dot", {.kind = StrokeKind::kPen, .width = 4, .points = {{3, 4}}}, {{{3, 4}, {3, 4}}}},
      {"a pen line joins its points",
       {.kind = StrokeKind::kPen, .width = 4, .points = {{0, 0}, {5, 0}, {5, 7}}},
       {{{0, 0}, {5, 0}}, {{5, 0}, {5, 7}}}},
      {"an arrow back at its start has only its shaft",
       {.kind = StrokeKind::kArrow, .width = 4, .points = {{9, 9}, {12, 1}, {9, 9}}},
       {{{9, 9}, {9, 9}}}},
      {"a box has four sides from the first to the last point",
       {.kind = StrokeKind::kBox, .width = 4, .points = {{1, 2}, {7, 7}, {10, 20}}},
       {{{1, 2}, {10, 2}}, {{10, 2}, {10, 20}}, {{10, 20}, {1, 20}}, {{1, 20}, {1, 2}}}},
      {"an unknown kind draws nothing",
       {.kind = static_cast<StrokeKind>(7), .width = 4, .points = {{1, 1}, {2, 2}}},
       {}},
  };
  for (const SegmentCase& test : cases) {
    EXPECT_EQ(StrokeSegments(test.stroke), test.expected) << test.name;
  }
}

TEST(ScreenshotStrokes, ArrowBarbsAreHalfTheArrowOrFourWidthsAndPointBack) {
  struct Case {
    float length;
    float barb;
  };
  // With a width of 4, four widths are 16. An arrow of length 10 takes half its length, 5, as that
  // is shorter; one of length 200 would get 100 and is held at 16.
  for (const Case& test : {Case{10.0f, 5.0f}, Case{200.0f, 16.0f}}) {
    const FeedbackStroke arrow{.kind = StrokeKind::kArrow, .width = 4, .points = {{0, 0}, {test.length, 0}}};
    const std::vector<StrokeSegment> segments = StrokeSegments(arrow);
    ASSERT_EQ(segments.size(), 3u) << test.length;
    EXPECT_EQ(segments[0], (StrokeSegment{{0, 0}, {test.length, 0}}));
    for (size_t barb = 1; barb < 3; ++barb) {
      EXPECT_EQ(segments[barb].first, (Point{test.length, 0}));
      EXPECT_NEAR(Length(segments[barb]), test.barb, 1e-4) << test.length;
      // Back along the shaft, one to either side.
      EXPECT_LT(segments[barb].second.x, test.length);
    }
    // The shaft lies on y = 0, so a negative product means that the barb ends are on opposite
    // sides of it.
    EXPECT_LT(segments[1].second.y * segments[2].second.y, 0.0f);
  }
}

TEST(ScreenshotStrokes, ABoxDraggedEitherWayHasTheSameOutline) {
  const FeedbackStroke down{.kind = StrokeKind::kBox, .color = kOpaqueRed, .width = 2, .points = {{2, 3}, {20, 15}}};
  const FeedbackStroke up{.kind = StrokeKind::kBox, .color = kOpaqueRed, .width = 2, .points = {{20, 15}, {2, 3}}};
  image::ImageBitmap first = Canvas(24, 20);
  image::ImageBitmap second = Canvas(24, 20);
  PaintStrokes(first, std::vector{down});
  PaintStrokes(second, std::vector{up});
  // The two boxes list their sides from opposite corners, yet the pixels must match exactly.
  EXPECT_EQ(first, second);
  // Without this, two canvases left blank would pass as equal.
  EXPECT_NE(first, Canvas(24, 20));
}

TEST(ScreenshotStrokes, APenDotCoversAsWideAsTheStroke) {
  image::ImageBitmap image = Canvas(20, 20);
  PaintStrokes(image, std::vector{FeedbackStroke{
                          .kind = StrokeKind::kPen, .color = kOpaqueRed, .width = 6, .points = {{10, 10}}}});
  // Fully red inside the radius, untouched a pixel beyond it, blended on the one-pixel soft edge.
  EXPECT_EQ(std::vector<uint8_t>(Pixel(image, 10, 10), Pixel(image, 10, 10) + 4),
            (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(image, 8, 10)[1], 0);
  EXPECT_EQ(Pixel(image, 14, 10)[1], 255);
  EXPECT_EQ(Pixel(image, 10, 14)[1], 255);
  // The centre of this pixel, (12.5, 10.5), is about 2.55 from the dot's middle, close enough to
  // the radius of 3 to be partly covered.
  const uint8_t edge = Pixel(image, 12, 10)[1];
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 255);
}

TEST(ScreenshotStrokes, LaterStrokesCoverEarlierOnesAndJoinsBlendOnce) {
  image::ImageBitmap image = Canvas(30, 10, 0);
  // The colour is half transparent, so a join painted once for each segment would come out
  // stronger than the rest of the line.
  const uint32_t half_green = 0x8000FF00u;
  // Two segments meeting at (15, 5): the join is as green as the middle of either segment.
  PaintStrokes(image,
               std::vector{FeedbackStroke{
                   .kind = StrokeKind::kPen, .color = half_green, .width = 4, .points = {{5, 5}, {15, 5}, {25, 5}}}});
  EXPECT_EQ(Pixel(image, 15, 5)[1], Pixel(image, 10, 5)[1]);
  // This opaque stroke crosses the join from top to bottom and must leave no green under it.
  PaintStrokes(image, std::vector{FeedbackStroke{
                          .kind = StrokeKind::kPen, .color = kOpaqueRed, .width = 4, .points = {{15, 0}, {15, 10}}}});
  EXPECT_EQ(Pixel(image, 15, 5)[0], 255);
  EXPECT_EQ(Pixel(image, 15, 5)[1], 0);
}

TEST(ScreenshotStrokes, StrokesPastTheEdgePaintOnlyWhatTheyCover) {
  image::ImageBitmap image = Canvas(10, 10);
  // The line enters from the left at y = 5, turns at (5, 5) and leaves at the bottom. Its points
  // lie as far out as -50 and 80 on a 10 by 10 image, so painting has to be clipped to the image.
  PaintStrokes(image,
               std::vector{FeedbackStroke{
                   .kind = StrokeKind::kPen, .color = kOpaqueRed, .width = 4, .points = {{-50, 5}, {5, 5}, {5, 80}}}});
  EXPECT_EQ(Pixel(image, 0, 5)[1], 0);
  EXPECT_EQ(Pixel(image, 5, 9)[1], 0);
  EXPECT_EQ(Pixel(image, 9, 0)[1], 255);
}

TEST(ScreenshotStrokes, MalformedImagesStayAsTheyAreAndDoNotEncode) {
  const FeedbackStroke dot{.kind = StrokeKind::kPen, .color = kOpaqueRed, .width = 4, .points = {{1, 1}}};
  // The first image is one byte short of the 64 that 4 by 4 pixels need. The last has negative
  // sides whose product still matches its 16 bytes, so comparing the byte count with the product
  // alone would accept it.
  std::vector<image::ImageBitmap> malformed{{.width = 4, .height = 4, .pixels = std::vector<uint8_t>(63, 9)},
                                            {.width = 0, .height = 4, .pixels = {}},
                                            {.width = -2, .height = -2, .pixels = std::vector<uint8_t>(16, 9)}};
  for (image::ImageBitmap& image : malformed) {
    const image::ImageBitmap before = image;
    PaintStrokes(image, std::vector{dot});
    EXPECT_EQ(image, before);
    EXPECT_EQ(EncodeScreenshotPng(image).error(), "the screenshot has no pixels");
  }
}

TEST(ScreenshotStrokes, TheMarkedScreenshotIsAValidPng) {
  image::ImageBitmap image = Canvas(33, 17, 128);
  PaintStrokes(
      image,
      std::vector{FeedbackStroke{
          .kind = StrokeKind::kArrow, .color = kStrokeColors[3].packed, .width = 3, .points = {{2, 2}, {30, 14}}}});
  const auto png = EncodeScreenshotPng(image);
  ASSERT_TRUE(png.has_value());
  ASSERT_GT(png->size(), 8u);
  // A PNG file begins with an eight-byte signature that has these letters in its second to fourth
  // bytes.
  EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
  // The checks above run everywhere; only the full check of the file depends on the tool.
  if (std::system("command -v pngcheck > /dev/null 2>&1") != 0) GTEST_SKIP() << "pngcheck is not installed";
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("quarvel-marked-" + std::to_string(::getpid()) + ".png");
  // The temporary stream closes with this statement, so the file is complete when pngcheck reads
  // it.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  const int status = std::system(("pngcheck -q " + file.string()).c_str());
  // Removed before the check, so that a failure leaves no file behind.
  std::filesystem::remove(file);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace gui
