// The Export Image dialog: the size, format and options of a still image of the 3D view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "application/actions/Action.h"

namespace gui::detail {

class ExportImageDialog {
 public:
  static constexpr int32_t kPresetCount = 7;
  static constexpr int32_t kCustomPreset = 6;

  // A fresh size from the viewport; format, quality and the check boxes keep their last values.
  void Open(int32_t viewport_width, int32_t viewport_height, int32_t max_side);
  void Draw(std::vector<application::Action>& actions);
  [[nodiscard]] bool IsOpen() const { return open_ || open_requested_; }

  [[nodiscard]] std::string PresetLabel(int32_t preset) const;
  void ChoosePreset(int32_t preset);
  // A side typed into one field; with the ratio kept, the other side follows within 1..max side.
  void TypeWidth(int32_t width);
  void TypeHeight(int32_t height);
  void SetKeepAspectRatio(bool keep);
  [[nodiscard]] application::ExportImageAction Result() const;

  [[nodiscard]] int32_t Width() const { return width_; }
  [[nodiscard]] int32_t Height() const { return height_; }
  [[nodiscard]] int32_t Preset() const { return preset_; }
  [[nodiscard]] double AspectRatio() const { return aspect_ratio_; }
  [[nodiscard]] int32_t MaxSide() const { return max_side_; }
  int32_t format = 0;  // 0 PNG, 1 JPEG
  int32_t quality = 90;
  bool include_guides = false;
  bool transparent_background = false;

 private:
  bool DrawSizeControls();
  [[nodiscard]] int32_t ClampSide(int64_t side) const;

  bool open_ = false;
  bool open_requested_ = false;
  int32_t viewport_width_ = 0;
  int32_t viewport_height_ = 0;
  int32_t max_side_ = 8192;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool keep_aspect_ratio_ = true;
  double aspect_ratio_ = 1.0;
  int32_t preset_ = 0;
};

}  // namespace gui::detail
