// The sun settings being previewed while the sun tool is placing the sun, as the tool reads and sets them.
#pragma once

#include <optional>
#include <utility>

#include "model/SunSettings.h"

namespace tools {

class SunPreview {
 public:
  virtual ~SunPreview() = default;
  // Empty when nothing is previewed.
  virtual std::optional<model::SunSettings> CurrentSettings() const = 0;
  // Sets or, with nothing, clears the preview.
  virtual void SetPreview(std::optional<model::SunSettings> settings) = 0;
};

// Always reports the settings it was made with; what is handed to SetPreview is kept apart.
class FixedSunPreview final : public SunPreview {
 public:
  explicit FixedSunPreview(std::optional<model::SunSettings> settings) : settings_(std::move(settings)) {}
  std::optional<model::SunSettings> CurrentSettings() const override { return settings_; }
  void SetPreview(std::optional<model::SunSettings> settings) override { preview_ = std::move(settings); }
  const std::optional<model::SunSettings>& LastPreview() const { return preview_; }

 private:
  std::optional<model::SunSettings> settings_;
  std::optional<model::SunSettings> preview_;
};

}  // namespace tools
