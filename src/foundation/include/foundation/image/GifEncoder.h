// Endlessly looping animated GIF (GIF89a) built in memory from RGBA frames of one size.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace image {

// Each frame gets its own 256-colour median-cut palette. A frame is written only when a different frame arrives or
// the animation is finished, so identical successors merge into one frame with the summed delay.
// Not thread-safe: its owner calls it from one thread at a time.
class GifEncoder {
 public:
  // Writes the header, the screen descriptor and the looping extension at once. Sizes outside 1..65535 are accepted
  // here, but every frame of such an animation is refused.
  GifEncoder(uint32_t width, uint32_t height);

  // `rgba` holds width * height pixels of R, G, B, A bytes, rows top to bottom; `delay` is in hundredths of a
  // second, negative counting as 0. Fails with "The animation is already finished" or "GIF frame pixels do not match
  // the animation size", leaving the encoder unchanged.
  [[nodiscard]] std::expected<void, std::string> AddFrame(std::span<const uint8_t> rgba, int32_t delay);

  // The complete GIF, moved out of the encoder; fails with "The animation is already finished" or "The animation has
  // no frames".
  [[nodiscard]] std::expected<std::vector<uint8_t>, std::string> Finish();

 private:
  void WritePendingFrame();

  uint32_t width_;
  uint32_t height_;
  std::vector<uint8_t> output_;
  std::vector<uint8_t> pending_frame_;
  // Summed over merged frames in 64 bits so that long still stretches cannot overflow; written capped at 65535.
  int64_t pending_delay_ = 0;
  bool finished_ = false;
};

}  // namespace image
