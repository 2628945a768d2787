// The offset tool: draws a copy of a face's whole boundary, or of a chain of selected coplanar edges, moved
// sideways within its plane. The distance follows the pointer or is typed; a length typed after the offset
// replaces it in the same undo step, and a double click on another face repeats the last distance there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/BoundaryOffset.h"
#include "tools/GestureTool.h"
#include "tools/OffsetSource.h"
#include "tools/ToolResult.h"
#include "tools/TypedValue.h"

namespace tools {

class OffsetTool final : public GestureTool {
 public:
  enum class State : int32_t {
    // Waiting for a source under the pointer.
    kFace = 0,
    // The distance follows the pointer or the typed text.
    kDistance = 1,
    // The offset is committed; a typed distance replaces it.
    kAdjust = 2,
  };

  void Suspend(ToolContext& context) override;
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string MeasurementValue() const override;
  MeasurementBox MeasurementState() const override;
  bool IsTyping() const override;
  ToolResult OnCharacter(ToolContext& context, uint32_t character) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;

  State GetState() const { return state_; }
  const std::optional<OffsetSource>& Candidate() const { return candidate_; }
  const std::vector<model::BoundaryContour>& Preview() const { return preview_; }

 private:
  void Reset(ToolContext& context) override;
  // Refreshes the candidate under the pointer: a face of the active context, or the selected edge chain.
  [[nodiscard]] ToolVoidResult PickSource(ToolContext& context, cgmath::Point2<float> position);
  ToolResult StartOffset(ToolContext& context, cgmath::Point2<float> position);
  // Where the pick ray meets the source's plane in front of the eye.
  std::optional<cgmath::Point3<double>> IntersectPickRay(ToolContext& context, cgmath::Point2<float> position) const;
  void UpdateDistanceFromPointer(ToolContext& context, cgmath::Point2<float> position);
  // Offsets the source by the typed or pointed distance; a refusal is kept as the message.
  void UpdatePreview();
  ToolResult Commit(ToolContext& context, bool amend);
  bool TypedIsNonzeroLength() const;

  std::optional<OffsetSource> candidate_;
  std::optional<OffsetSource> source_;
  // Where the starting press met the source plane, and the unit direction across the nearest source segment.
  cgmath::Point3<double> anchor_{};
  cgmath::Vector3<double> direction_{};
  std::vector<model::BoundaryContour> preview_;
  TypedValue typed_;
  // A refusal shown with the status's error flag; a commit waits until it clears.
  std::string message_;
  // Signed, in metres; positive on the side (segment × normal) points to.
  double distance_ = 0;
  // A typed magnitude goes to the side the pointer is on.
  double typed_sign_ = 1;
  std::optional<double> last_distance_;
  State state_ = State::kFace;
  bool second_press_ = false;
  bool keep_overlaps_ = false;
  // A double click applied the last distance; its release commits.
  bool repeat_pending_ = false;
};

}  // namespace tools
