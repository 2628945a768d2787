// Tests of the animated GIF encoder: refusals, frame merging and delays, the stream layout, and decoding the result.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/GifEncoder.h"
#include "image/detail/GifPalette.h"

namespace image {
namespace {

using Bytes = std::vector<uint8_t>;

// Red across, green down, blue shifted per frame: a smooth picture of about a thousand 15-bit colours.
Bytes Gradient(uint32_t width, uint32_t height, int shift) {
  Bytes rgba;
  rgba.reserve(size_t{width} * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Dividing by the width keeps the top value below 255: at width 16 the last column is 15 *
      // 255 / 16 = 239. `shift` changes blue alone, so 0 and 3 give 100 and 130, two frames that
      // cannot merge.
      rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 255 / width), static_cast<uint8_t>(y * 255 / height),
                               static_cast<uint8_t>(100 + shift * 10), 255});
    }
  }
  return rgba;
}

Bytes Solid(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  Bytes rgba;
  for (size_t i = 0; i < size_t{width} * height; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
  return rgba;
}

// Memory from stb_image has to go back through stbi_image_free, not delete. Pixels and delays have
// different pointer types, hence two deleters.
struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};
struct StbFreeInts {
  void operator()(int* p) const { stbi_image_free(p); }
};

// The animation as an independent decoder sees it.
struct Animation {
  int width = 0;
  int height = 0;
  std::vector<Bytes> frames;
  // Milliseconds, whereas the encoder takes hundredths of a second: a delay of 2 comes back as 20.
  std::vector<int> delays_ms;
};

Animation DecodeWithStb(const Bytes& gif) {
  int* delays = nullptr;
  int width = 0;
  int height = 0;
  int frame_count = 0;
  int channels = 0;
  // All frames come back in one block, one after the other, with four channels per pixel as the
  // last argument asks.
  std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_gif_from_memory(gif.data(), static_cast<int>(gif.size()), &delays,
                                                                     &width, &height, &frame_count, &channels, 4));
  // Taken over before the check for failure, so the delays are freed on both ways out.
  std::unique_ptr<int, StbFreeInts> owned_delays(delays);
  Animation animation;
  if (!pixels) {
    // ASSERT macros return without a value and cannot be used in this function. The failure is
    // recorded and an animation without frames returned, so the caller's count check fails too.
    ADD_FAILURE() << "stb_image refused the GIF: " << stbi_failure_reason();
    return animation;
  }
  animation.width = width;
  animation.height = height;
  const size_t frame_bytes = size_t(width) * size_t(height) * 4;
  for (int f = 0; f < frame_count; ++f) {
    // Frame f covers the bytes from f * frame_bytes up to the start of the next frame. Copying
    // them lets the result outlive the decoder's block.
    animation.frames.emplace_back(pixels.get() + f * frame_bytes, pixels.get() + (f + 1) * frame_bytes);
    animation.delays_ms.push_back(delays[f]);
  }
  return animation;
}

// The delay of every graphic control extension, read by walking the stream's blocks.
std::vector<int> ControlDelays(const Bytes& gif) {
  std::vector<int> delays;
  size_t at = 13;  // header and screen descriptor, no global table
  while (at < gif.size() && gif[at] != 0x3B) {
    if (gif[at] == 0x21) {
      // The delay is stored low byte first: 300 is 0x2C, 0x01, read back as 44 + 256.
      if (gif[at + 1] == 0xF9) delays.push_back(gif[at + 4] | (gif[at + 5] << 8));
      // Leaves `at` on the size byte of the first sub-block, for the looping extension as well as
      // for control extensions, so the skipping below serves both.
      at += 2;
    } else {  // image descriptor and its local table, then the code size byte
      // 10 descriptor bytes, 256 colours of 3 bytes, and 1. The fixed step relies on the encoder
      // giving each image a full local table, which the layout test checks.
      at += 10 + 768 + 1;
    }
    while (gif[at] != 0) at += gif[at] + size_t{1};  // sub-blocks
    // Steps over the zero byte that closes the sub-blocks, onto the next block or the trailer.
    ++at;
  }
  return delays;
}

// Finishes the encoder for good, so call it once per encoder. An error gives an empty stream, for
// which ControlDelays returns no delays.
Bytes FinishOrFail(GifEncoder& encoder) {
  auto gif = encoder.Finish();
  if (!gif) {
    ADD_FAILURE() << gif.error();
    return {};
  }
  return *gif;
}

TEST(GifEncoder, RefusesFramesThatDoNotFitTheAnimation) {
  // The last three cases pass exactly width * height * 4 bytes, so the size of the animation alone
  // is at fault. GIF stores width and height in 16 bits, which end at 65535.
  const struct {
    const char* name;
    uint32_t width, height;
    size_t bytes;
  } cases[] = {
      {"one byte short", 4, 3, 4 * 3 * 4 - 1},
      {"one byte over", 4, 3, 4 * 3 * 4 + 1},
      {"empty animation", 0, 0, 0},
      {"wider than a GIF can say", 65536, 1, 65536 * 4},
      {"taller than a GIF can say", 1, 65536, 65536 * 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GifEncoder encoder(c.width, c.height);
    const auto added = encoder.AddFrame(Bytes(c.bytes, 255), 10);
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error(), "GIF frame pixels do not match the animation size");
    // A refused frame leaves nothing behind, so finishing reports an animation without frames.
    const auto gif = encoder.Finish();
    ASSERT_FALSE(gif.has_value());
    EXPECT_EQ(gif.error(), "The animation has no frames");
  }
}

// The third frame equals the first and merges into it across the refused one: 7 + 2 = 9. A refused
// frame that still added its delay would give 14, and one that ended the pending frame would give
// two delays.
TEST(GifEncoder, RefusedFrameLeavesThePendingOneAlone) {
  GifEncoder encoder(2, 2);
  ASSERT_TRUE(encoder.AddFrame(Solid(2, 2, 1, 2, 3), 7).has_value());
  EXPECT_FALSE(encoder.AddFrame(Bytes(3, 0), 5).has_value());
  ASSERT_TRUE(encoder.AddFrame(Solid(2, 2, 1, 2, 3), 2).has_value());
  EXPECT_EQ(ControlDelays(FinishOrFail(encoder)), std::vector<int>{9});
}

TEST(GifEncoder, FinishedEncoderRefusesEverything) {
  GifEncoder encoder(2, 2);
  ASSERT_TRUE(encoder.AddFrame(Solid(2, 2, 9, 9, 9), 1).has_value());
  ASSERT_TRUE(encoder.Finish().has_value());
  const auto added = encoder.AddFrame(Solid(2, 2, 9, 9, 9), 1);
  ASSERT_FALSE(added.has_value());
  EXPECT_EQ(added.error(), "The animation is already finished");
  const auto again = encoder.Finish();
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), "The animation is already finished");
}

TEST(GifEncoder, IdenticalFramesMergeWithTheirDelaysSummed) {
  const Bytes red = Solid(3, 2, 255, 0, 0);
  Bytes red_see_through = red;
  // Changes the alpha of the first pixel by one and no colour, the smallest difference that has to
  // keep two frames apart.
  red_see_through[3] = 254;
  const Bytes blue = Solid(3, 2, 0, 0, 255);
  struct Frame {
    const Bytes* pixels;
    int32_t delay;
  };
  // Only neighbours merge. A negative delay is raised to 0 before it is added, so -5 and 3 make 3,
  // not -2. The delay field has 16 bits, so 40000 + 40000 is held at 65535 instead of wrapping to
  // 14464.
  const struct {
    const char* name;
    std::vector<Frame> frames;
    std::vector<int> delays;
  } cases[] = {
      {"three equal frames", {{&red, 5}, {&red, 5}, {&red, 5}}, {15}},
      {"equal frames apart are not merged", {{&red, 5}, {&blue, 6}, {&red, 7}}, {5, 6, 7}},
      {"runs merge separately", {{&red, 1}, {&red, 2}, {&blue, 3}, {&blue, 4}}, {3, 7}},
      {"alpha counts as a difference", {{&red, 5}, {&red_see_through, 5}}, {5, 5}},
      {"negative delays count as 0", {{&red, -5}, {&red, 3}, {&blue, -1}}, {3, 0}},
      {"sum capped at 65535", {{&red, 40000}, {&red, 40000}, {&blue, 65535}}, {65535, 65535}},
      // Summed in 32 bits this would overflow and come out negative, then 0.
      {"sum beyond 32 bits", {{&red, INT32_MAX}, {&red, INT32_MAX}, {&red, 1}}, {65535}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GifEncoder encoder(3, 2);
    for (const Frame& frame : c.frames) ASSERT_TRUE(encoder.AddFrame(*frame.pixels, frame.delay).has_value());
    const Bytes gif = FinishOrFail(encoder);
    EXPECT_EQ(ControlDelays(gif), c.delays);
    // Counts the frames a second way, so a mistake in ControlDelays cannot hide a wrong number of
    // images.
    const Animation animation = DecodeWithStb(gif);
    EXPECT_EQ(animation.frames.size(), c.delays.size());
  }
}

TEST(GifEncoder, TwoFramesFollowTheGif89aLayout) {
  GifEncoder encoder(2, 1);
  ASSERT_TRUE(encoder.AddFrame(Bytes{10, 20, 30, 255, 10, 20, 30, 255}, 300).has_value());
  ASSERT_TRUE(encoder.AddFrame(Bytes{200, 0, 0, 255, 10, 20, 30, 255}, 4).has_value());
  const Bytes gif = FinishOrFail(encoder);

  // 13 bytes of signature and screen descriptor, then 19 of the looping extension. The top bit of
  // 0x70 is clear, so there is no global colour table, and the loop count of 0 means forever.
  const Bytes head{'G',  'I',  'F',  '8', '9', 'a', 2,   0,   1,   0,   0x70, 0,   0,  //
                   0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',  '2', '.', '0', 3, 1, 0, 0, 0};
  ASSERT_GT(gif.size(), head.size());
  EXPECT_EQ(Bytes(gif.begin(), gif.begin() + static_cast<ptrdiff_t>(head.size())), head);

  size_t at = head.size();
  // Equal pixels share one entry, so the first table has a single colour. The second lists 10, 20,
  // 30 first although its first pixel is 200, 0, 0: entries do not follow pixel order.
  const std::vector<Bytes> expected_colours = {{10, 20, 30}, {10, 20, 30, 200, 0, 0}};
  const int expected_delays[] = {300, 4};
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    // The packed byte 0x04 stands for disposal method 1, leaving the frame in place, with no
    // transparent colour.
    const Bytes control{0x21,
                        0xF9,
                        0x04,
                        0x04,
                        static_cast<uint8_t>(expected_delays[frame] & 0xFF),
                        static_cast<uint8_t>(expected_delays[frame] >> 8),
                        0,
                        0};
    EXPECT_EQ(Bytes(gif.begin() + at, gif.begin() + at + 8), control);
    at += 8;
    // The image covers the whole 2 by 1 screen. 0x87 announces a local table of 2^(7 + 1) = 256
    // colours, the 768 bytes compared next; unused entries must be zero.
    EXPECT_EQ(Bytes(gif.begin() + at, gif.begin() + at + 10), (Bytes{0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0x87}));
    at += 10;
    const Bytes& colours = expected_colours[frame];
    Bytes table(768, 0);
    std::copy(colours.begin(), colours.end(), table.begin());
    EXPECT_EQ(Bytes(gif.begin() + at, gif.begin() + at + 768), table);
    at += 768;
    EXPECT_EQ(gif[at++], 0x08);
    while (gif[at] != 0) at += gif[at] + size_t{1};
    ++at;
  }
  // After the second image one byte may remain, the trailer.
  EXPECT_EQ(at + 1, gif.size());
  EXPECT_EQ(gif.back(), 0x3B);
}

TEST(GifEncoder, DecodedFramesShowThePaletteColoursOfTheirPixels) {
  // Large, varied frames fill the LZW table many times; the decoder must see every pixel in its palette colour.
  const struct {
    const char* name;
    uint32_t width, height;
  } cases[] = {{"small", 16, 9}, {"odd sizes", 101, 37}, {"window sized", 960, 640}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Bytes> sources = {Gradient(c.width, c.height, 0), Gradient(c.width, c.height, 3),
                                        Solid(c.width, c.height, 40, 80, 120)};
    GifEncoder encoder(c.width, c.height);
    for (size_t f = 0; f < sources.size(); ++f) {
      // The delays become 2, 3 and 4 hundredths, which the decoder reports as 20, 30 and 40
      // milliseconds.
      ASSERT_TRUE(encoder.AddFrame(sources[f], static_cast<int32_t>(f + 2)).has_value());
    }
    const Animation animation = DecodeWithStb(FinishOrFail(encoder));
    ASSERT_EQ(animation.width, static_cast<int>(c.width));
    ASSERT_EQ(animation.height, static_cast<int>(c.height));
    ASSERT_EQ(animation.frames.size(), sources.size());
    EXPECT_EQ(animation.delays_ms, (std::vector<int>{20, 30, 40}));

    for (size_t f = 0; f < sources.size(); ++f) {
      SCOPED_TRACE(f);
      // Builds the palette again from the source pixels and compares the decoded frame with it, so
      // the pixels must match exactly although the palette has fewer colours than the picture may
      // have.
      const detail::GifPalette palette = detail::BuildGifPalette(sources[f]);
      const Bytes& decoded = animation.frames[f];
      // Mismatches are counted and checked once. An expectation per channel could print over a
      // million failures for the 960 by 640 case.
      size_t mismatches = 0;
      // The largest possible sum, 614,400 pixels * 3 * 255 = 470,016,000, fits even where long has
      // 32 bits.
      long error = 0;
      for (size_t p = 0; p < palette.indices.size(); ++p) {
        for (size_t ch = 0; ch < 3; ++ch) {
          mismatches += decoded[p * 4 + ch] != palette.colours[palette.indices[p] * size_t{3} + ch];
          error += std::abs(int{decoded[p * 4 + ch]} - int{sources[f][p * 4 + ch]});
        }
        mismatches += decoded[p * 4 + 3] != 255;
      }
      EXPECT_EQ(mismatches, 0u);
      // The exact match above would also hold for a poor palette. This bounds the mean error per
      // channel against the source, on the scale of 0 to 255.
      EXPECT_LE(static_cast<double>(error) / static_cast<double>(palette.indices.size() * 3), 6.0);
    }
  }
}

}  // namespace
}  // namespace image
