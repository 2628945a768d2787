// The text tool: a click on geometry starts a leader text saying what was clicked (a point's coordinates, an edge's
// length, a face's area), which the pointer moves and a second click places; a click on empty space places a
// screen text at once. Each placement is one operation, and what is typed afterwards replaces the label's text in
// that same history entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/cgmath/Point.h"
#include "foundation/units/UnitSettings.h"
#include "tools/GestureTool.h"
#include "tools/Tool.h"
#include "viewport/InputPoint.h"

namespace tools {

// What a label on `point` says by default: its coordinates on a point, the length of an edge, the area of a face,
// else "Text".
std::string DefaultLabelText(const viewport::InputPoint& point, const units::UnitSettings& units);

class TextTool final : public GestureTool {
 public:
  struct PlacedLabel {
    cgmath::Point3<double> point{};
    cgmath::Vector3<double> leader{};
    // For a screen text: the click's position over the viewport's width and height.
    cgmath::Point2<double> screen_position{};
    bool screen_text = false;
    std::string default_text;
    std::string typed_text;

    const std::string& Text() const { return typed_text.empty() ? default_text : typed_text; }
  };

  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view MeasurementLabel() const override { return "Text"; }
  std::string MeasurementValue() const override;
  MeasurementBox MeasurementState() const override;
  bool IsTyping() const override { return placed_.has_value(); }
  ToolResult OnCharacter(ToolContext& context, uint32_t code_point) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;

  const std::optional<PlacedLabel>& Placed() const { return placed_; }

 private:
  void Reset(viewport::ToolView& view);
  void Reset(ToolContext& context) override { Reset(context.view); }
  [[nodiscard]] ToolVoidResult UpdatePointer(ToolContext& context, cgmath::Point2<float> position);
  ToolResult Click(ToolContext& context, cgmath::Point2<float> position);
  // The first commit of a label makes a new entry; later ones amend the entry that commit made, and only that one.
  ToolResult CommitLabel(ToolContext& context, bool amend);
  ToolResult ConsumedWithInference() const;

  viewport::InputPoint current_;
  units::UnitSettings value_units_;
  std::optional<cgmath::Point3<double>> labelled_point_;
  std::string default_text_;
  cgmath::Vector3<double> leader_{};
  std::optional<PlacedLabel> placed_;
};

}  // namespace tools
