// Positions the texture of one face: drag the texture to move it, drag one of four pins to turn, scale, shear or
// distort it, click a pin to put it on another point of the texture, and flip, turn or reset it from the context
// menu. Every change is stored on the face in a "Position Texture" operation; one drag is one history entry. The
// session starts it on a face and it hands back to the tool selected before.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/cgmath/Point.h"
#include "model/Face.h"
#include "model/TexturePlacement.h"
#include "tools/ClickTracker.h"
#include "tools/EditContextStamp.h"
#include "tools/Tool.h"
#include "viewport/InputPoint.h"

namespace tools {

// The context-menu entries RunCommand carries out.
enum class TextureCommand : uint32_t {
  kDone = 0,
  kReset = 1,
  kFlipLeftRight = 2,
  kFlipUpDown = 3,
  kRotate90 = 4,
  kRotate180 = 5,
  kRotate270 = 6,
  kToggleFixedPins = 7,
};

class TexturePositionTool final : public Tool {
 public:
  // Texture coordinates in metres; with fixed pins 0 red moves, 1 green turns and scales about red, 2 blue scales
  // and shears, 3 yellow distorts in perspective.
  using Pins = std::array<cgmath::Point2<double>, 4>;
  using PinPointList = std::array<cgmath::Point3<double>, 4>;

  // Lays the pins on the corners of the texture tile under `world_point` (the face's first corner without one).
  // A face without a normal is not held, and the caller hands back to `return_tool`.
  void Begin(ToolContext& context, const model::Face& face, const std::optional<cgmath::Point3<double>>& world_point,
             ToolKind return_tool);
  bool FixedPins() const { return fixed_pins_; }
  // The face being positioned, while one is held.
  std::optional<model::Face> PositionedFace() const { return face_; }
  const Pins& PinCoordinates() const { return pins_; }
  // Where each pin shows on the face's plane under `placement`, in the face's context.
  std::optional<PinPointList> PinPoints(const std::optional<model::UvTransform>& placement) const;
  // A context-menu entry, numbered as TextureCommand.
  ToolResult RunCommand(ToolContext& context, uint32_t command);

  void Deactivate(ToolContext& context) override;
  void Suspend(ToolContext& context) override;
  void Resume(ToolContext& context) override;
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view Instruction() const override;
  std::optional<ToolKind> ToolAfterCancel(CancelReason reason) const override;
  void Cancel(ToolContext& context, CancelReason reason) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;

 private:
  enum class DragMode { kNone, kPin, kTexture };

  // What a press saw: the placement and pin points then, and what the press grabbed.
  struct PressSnapshot {
    DragMode mode = DragMode::kNone;
    size_t pin = 0;
    cgmath::Point3<double> grab;
    std::optional<model::UvTransform> placement;
    PinPointList pin_points{};
  };

  struct Placing {
    size_t pin = 0;
    std::optional<cgmath::Point3<double>> preview;
  };

  bool IsFaceCurrent(const ToolContext& context) const;
  void LayOutPins(const cgmath::Point3<double>& point);
  std::optional<cgmath::Point3<double>> PointOnFacePlane(ToolContext& context, cgmath::Point2<float> position);
  std::optional<size_t> HitPin(const ToolContext& context, cgmath::Point2<float> position) const;
  std::optional<model::UvTransform> SolveDrag(const cgmath::Point3<double>& pointer) const;
  std::optional<model::UvTransform> PlaceByPins(const PinPointList& points) const;
  ToolResult CommitPlacement(ToolContext& context, std::optional<model::UvTransform> placement, bool amend);
  ToolResult StartPress(ToolContext& context, cgmath::Point2<float> position);
  // Keeps the face after an undo or a resume that left its context in place; drops it otherwise.
  void RecaptureOrDrop(const ToolContext& context);
  void ResetGesture();
  void DropFace();
  std::string_view Message() const;
  ToolKind ReturnTool() const;

  std::optional<model::Face> face_;
  EditContextStamp stamp_;
  ToolKind return_tool_ = ToolKind::kNone;
  Pins pins_{};
  bool fixed_pins_ = true;
  std::optional<model::UvTransform> starting_placement_;
  ClickTracker clicks_;
  bool dragging_ = false;
  bool drag_committed_ = false;
  PressSnapshot press_;
  std::optional<Placing> placing_;
  std::optional<size_t> hover_;
  viewport::InputPoint input_;
};

}  // namespace tools
