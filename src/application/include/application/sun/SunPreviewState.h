// The sun settings shown before they reach the model: the Sun panel's while the user edits them, and the Sun
// tool's while the user drags the sun.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "model/SunSettings.h"
#include "tools/SunPreview.h"

namespace application {

class SunPreviewState final : public tools::SunPreview {
 public:
  // The panel's preview, made for the model of `serial` (0 without a model).
  void Preview(std::optional<model::SunSettings> settings, uint64_t serial);
  // A panel preview never outlives the model it was made for; the tool's preview is left alone.
  void DropIfStale(std::optional<uint64_t> serial);
  void ClearPreview() { panel_.reset(); }
  std::optional<model::SunSettings> ToolPreview() const { return tool_; }
  // What is drawn: the tool's sun while it places one, else the panel's.
  std::optional<model::SunSettings> Shown() const { return tool_ ? tool_ : panel_; }

  std::optional<model::SunSettings> CurrentSettings() const override { return panel_; }
  void SetPreview(std::optional<model::SunSettings> settings) override { tool_ = std::move(settings); }

 private:
  std::optional<model::SunSettings> panel_;
  uint64_t panel_serial_ = 0;
  std::optional<model::SunSettings> tool_;
};

}  // namespace application
