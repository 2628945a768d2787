// Places the sun by hand: drag it over a compass dome drawn over the model, or type "azimuth, elevation". The
// shadows follow through the sun preview while dragging; the model changes once, as "Move sun", on release.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/cgmath/BBox3.h"
#include "model/SunSettings.h"
#include "tools/SunDome.h"
#include "tools/SunPreview.h"
#include "tools/Tool.h"

namespace tools {

class SunTool final : public Tool {
 public:
  explicit SunTool(SunPreview& preview) : preview_(preview) {}

  void Activate(ToolContext& context) override;
  void Deactivate(ToolContext& context) override;
  void Suspend(ToolContext& context) override;
  void Resume(ToolContext& context) override;
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view Instruction() const override;
  std::string_view MeasurementLabel() const override;
  std::string MeasurementValue() const override;
  MeasurementBox MeasurementState() const override;
  bool IsTyping() const override;
  ToolResult OnCharacter(ToolContext& context, uint32_t code_point) override;
  void Cancel(ToolContext& context, CancelReason reason) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;
  bool UsesToolCursor(ToolContext& context) const override;

  // Not valid without an open document.
  SunDome ComputeDome(ToolContext& context);

 private:
  const model::SunSettings& Current() const { return drag_ ? *drag_ : settings_; }
  void RefreshFromPreview(ToolContext& context);
  ToolResult Commit(ToolContext& context, model::SunSettings settings);
  void DrawDome(ToolContext& context, const SunDome& dome);

  SunPreview& preview_;
  uint64_t cached_revision_ = 0;
  bool cached_hidden_geometry_ = false;
  bool cached_hidden_objects_ = false;
  cgmath::BBox3<double> model_bounds_;
  bool bounds_valid_ = false;
  bool cache_filled_ = false;
  model::SunSettings settings_;
  std::optional<model::SunSettings> drag_;
  bool far_side_ = false;
  bool hovered_ = false;
  std::string typed_;
};

}  // namespace tools
