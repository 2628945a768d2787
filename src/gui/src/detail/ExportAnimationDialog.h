// The Export Animation dialog: the width and frame rate of a looping GIF of the model's scenes; the height follows
// the view's shape.
#pragma once

#include <cstdint>
#include <vector>

#include "application/actions/Action.h"

namespace gui::detail {

class ExportAnimationDialog {
 public:
  void Open(int32_t viewport_width, int32_t viewport_height);
  void Draw(std::vector<application::Action>& actions);
  [[nodiscard]] bool IsOpen() const { return open_ || open_requested_; }

  // Clamped to 16..the largest width; the height follows.
  void TypeWidth(int32_t width);
  [[nodiscard]] int32_t LargestWidth() const;
  [[nodiscard]] application::ExportAnimationAction Result() const;
  [[nodiscard]] int32_t Width() const { return width_; }
  [[nodiscard]] int32_t Height() const { return height_; }
  [[nodiscard]] double AspectRatio() const { return aspect_ratio_; }
  int32_t frames_per_second = 15;

 private:
  bool open_ = false;
  bool open_requested_ = false;
  double aspect_ratio_ = 16.0 / 9.0;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace gui::detail
