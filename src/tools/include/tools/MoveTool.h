// The move tool: moves what the user picks (the selection, or what lies under the first press) by the vector between
// a reference point and a destination, given by two clicks, one drag or a typed length along the pointer's
// direction. With Ctrl it leaves a copy instead, and a count, spacing or per-copy scale typed after the copy
// replaces it by an array of copies within the same undo step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Entity.h"
#include "model/ModelOperation.h"
#include "model/Text.h"
#include "tools/ClickTracker.h"
#include "tools/CopyArray.h"
#include "tools/RotateTool.h"
#include "tools/Tool.h"
#include "tools/TransformPreview.h"
#include "tools/TypedValue.h"
#include "viewport/InputPoint.h"

namespace tools {

// The live screen texts among `elements`, in order.
std::vector<model::Text> CollectScreenTexts(std::span<const model::DrawingElement> elements);
// Where a screen text moved by `delta` pixels goes, its label box kept inside the viewport.
cgmath::Point2<double> MovedScreenPosition(const model::Text& text, cgmath::Point2<float> delta,
                                           const viewport::ToolView& view);

class MoveTool final : public Tool {
 public:
  enum class State : int32_t {
    kReferencePoint = 0,
    kDestination = 1,
    // A copy was committed; typed array input replaces it.
    kCopies = 2,
  };

  void Deactivate(ToolContext& context) override;
  void Suspend(ToolContext& context) override;
  void Resume(ToolContext& context) override;
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view MeasurementLabel() const override;
  std::string MeasurementValue() const override;
  bool IsCopyMode() const override;
  MeasurementBox MeasurementState() const override;
  bool IsTyping() const override;
  ToolResult OnCharacter(ToolContext& context, uint32_t code_point) override;
  void Cancel(ToolContext& context, CancelReason reason) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;
  ToolResult OnKeyUp(ToolContext& context, Key key, Modifiers modifiers) override;

  // Red grips on the box face of a group or component under the pointer; a drag from one rotates it.
  struct RotateGrips {
    model::Entity target;
    cgmath::Point3<double> centre;
    // The face's outward normal in the world: the rotation axis.
    cgmath::Vector3<double> axis;
    std::array<cgmath::Point3<double>, 4> grips;
    int32_t hot = -1;
  };

  State GetState() const { return state_; }
  const std::optional<RotateGrips>& Grips() const { return grips_; }
  const CopyArray& GetCopyArray() const { return copy_array_; }

 private:
  // A destination this close to the reference point is no move.
  static constexpr double kSamePoint = 1e-9;

  void Reset(viewport::ToolView& view);
  // The rotate grips (MoveToolGrips.cpp).
  void UpdateGrips(ToolContext& context, cgmath::Point2<float> position);
  void DrawGrips(viewport::ToolView& view) const;
  ToolResult PressGrip(ToolContext& context, cgmath::Point2<float> position);
  // Screen texts (MoveToolScreenTexts.cpp): the pixels they move by, alone or beside a world move to `destination`.
  std::optional<cgmath::Point2<float>> ScreenTextDelta(const viewport::ToolView& view,
                                                       const std::optional<cgmath::Point3<double>>& destination) const;
  [[nodiscard]] std::expected<void, model::ModelError> MoveScreenTexts(const model::ModelOperation& operation,
                                                                       const viewport::ToolView& view,
                                                                       cgmath::Point2<float> delta) const;
  void DrawScreenTextPreview(viewport::ToolView& view, cgmath::Point2<float> delta) const;
  ToolResult ApplyScreenTexts(ToolContext& context);
  [[nodiscard]] ToolVoidResult TrackPointer(ToolContext& context, cgmath::Point2<float> position);
  ToolResult PickTargets(ToolContext& context, cgmath::Point2<float> position);
  void ParseTypedValue(ToolContext& context);
  // The typed destination, recomputed from the text (MoveToolApply.cpp).
  ToolResult Apply(ToolContext& context);
  ToolResult ApplyMove(ToolContext& context, const cgmath::Vector3<double>& displacement);
  ToolResult ApplyCopy(ToolContext& context, const cgmath::Vector3<double>& displacement);
  // The world transform of copy k of `array` for a gesture of `displacement`.
  cgmath::Affine3<double> CopyTransform(const CopyArray& array, uint64_t k,
                                        const cgmath::Vector3<double>& displacement) const;
  std::optional<InferenceReport> Report() const;
  ToolResult ConsumedWithReport() const;
  void DrawArrayPreview(viewport::ToolView& view) const;

  std::optional<RotateGrips> grips_;
  // Runs a grip drag; while it is engaged every event goes to it.
  RotateTool rotate_;
  State state_ = State::kReferencePoint;
  bool copy_mode_ = false;
  // Every target is a screen text: the move follows the pointer in pixels from the press.
  bool screen_text_mode_ = false;
  cgmath::Point2<float> press_position_{};
  cgmath::Vector3<double> last_displacement_{};
  CopyArray copy_array_;
  std::optional<model::Entity> single_vertex_;
  ClickTracker clicks_;
  cgmath::Point2<float> last_pointer_{};
  TransformPreview preview_;
  TypedValue typed_;
  std::string message_;
  viewport::InputPoint current_;
  std::optional<viewport::InputPoint> reference_;
  cgmath::Vector3<double> typing_direction_{};
  std::optional<cgmath::Point3<double>> typed_destination_;
  bool press_started_move_ = false;
  // The tool selected the targets itself; a move clears the selection again.
  bool clear_selection_after_ = false;
  bool shift_lock_ = false;
};

}  // namespace tools
