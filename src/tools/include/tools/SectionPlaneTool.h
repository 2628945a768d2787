// The section plane tool: a click puts a section plane through the snapped point, lying on the face under the
// pointer or facing a locked axis, makes it the active one of the context and numbers it; what is typed next names
// it, amending the placement's own history entry.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "foundation/cgmath/Plane3.h"
#include "model/Entities.h"
#include "tools/GestureTool.h"
#include "tools/Tool.h"
#include "viewport/InputPoint.h"

namespace tools {

class SectionPlaneTool final : public GestureTool {
 public:
  struct Naming {
    std::string symbol;
    std::string name;
  };

  void Deactivate(ToolContext& context) override { Reset(context.view, false); }
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view MeasurementLabel() const override { return "Name"; }
  std::string MeasurementValue() const override { return naming_ ? naming_->name : std::string(); }
  MeasurementBox MeasurementState() const override;
  bool IsTyping() const override { return naming_.has_value(); }
  ToolResult OnCharacter(ToolContext& context, uint32_t code_point) override;
  void Cancel(ToolContext& context, CancelReason) override { Reset(context.view, false); }
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;
  ToolResult OnKeyUp(ToolContext& context, Key key, Modifiers modifiers) override;

  const std::optional<Naming>& GetNaming() const { return naming_; }
  static void CollectSymbols(const model::Entities& entities, std::set<std::string>& symbols);

 private:
  // The full reset also drops the axis lock.
  void Reset(viewport::ToolView& view, bool keep_axis_lock);
  // A changed context keeps the axis lock.
  void Reset(ToolContext& context) override { Reset(context.view, true); }
  [[nodiscard]] ToolVoidResult PickCandidate(ToolContext& context, cgmath::Point2<float> position);
  cgmath::Vector3<double> CurrentNormal() const;
  void FaceAwayFromEye(const viewport::ToolView& view);
  ToolResult PlacePlane(ToolContext& context, bool amend);
  ToolResult ConsumedWithInference() const;

  viewport::InputPoint input_;
  std::optional<cgmath::Plane3<double>> candidate_;
  std::optional<cgmath::Vector3<double>> axis_lock_;
  std::optional<cgmath::Vector3<double>> held_orientation_;
  std::optional<Naming> naming_;
  cgmath::Plane3<double> placed_;
};

}  // namespace tools
