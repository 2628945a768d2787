// The interface every interactive tool implements. Events never throw: each returns a ToolResult, and an event a
// tool does not use returns the unconsumed effect.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/cgmath/Point.h"
#include "tools/InputCodes.h"
#include "tools/ToolContext.h"
#include "tools/ToolKind.h"
#include "tools/ToolResult.h"
#include "tools/ToolStatus.h"

namespace tools {

// Which cursor a tool asks the viewport for; any other value counts as kOwn.
enum class CursorShape : int32_t {
  kOwn = 0,
  kCrosshair = 1,
  kNotAllowed = 2,
};

// The manager's calls follow Activate, then any mix of events, Cancel calls and Suspend/Resume pairs, then
// Deactivate; a suspended tool gets no events.
class Tool {
 public:
  Tool() = default;
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;
  virtual ~Tool() = default;

  // Selected, or pushed as a temporary tool.
  virtual void Activate(ToolContext& context);
  // No longer current: ends the gesture and removes what it shows in the view.
  virtual void Deactivate(ToolContext& context) = 0;
  // A temporary tool is pushed above this one; the tool keeps its state.
  virtual void Suspend(ToolContext& context) = 0;
  virtual void Resume(ToolContext& context);
  // Records the overlay of the frame into the context's view.
  virtual void Draw(ToolContext& context);
  virtual ToolStatus Status() const = 0;
  // The longer help text; the status message unless the tool has its own.
  virtual std::string_view Instruction() const;
  virtual std::string_view MeasurementLabel() const;
  virtual std::string MeasurementValue() const;
  // True while the tool makes copies.
  virtual bool IsCopyMode() const;
  virtual MeasurementBox MeasurementState() const;
  // True when the tool needs every pointer move of a frame rather than the one coalesced move.
  virtual bool WantsEveryPointerMove() const;
  // True while the tool holds typed characters: letter keys then reach OnKeyDown instead of selecting tools.
  virtual bool IsTyping() const;
  virtual CursorShape CursorVariant() const;
  // The tool to select after the manager cancelled this one for `reason`; empty to stay.
  virtual std::optional<ToolKind> ToolAfterCancel(CancelReason reason) const;
  // A typed Unicode code point for the measurement box.
  virtual ToolResult OnCharacter(ToolContext& context, uint32_t code_point);
  // Ends the gesture in progress; the tool stays current.
  virtual void Cancel(ToolContext& context, CancelReason reason) = 0;
  virtual ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) = 0;
  virtual ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) = 0;
  virtual ToolResult OnMiddleButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position);
  virtual ToolResult OnMiddleButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position);
  virtual ToolResult OnRightButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position);
  virtual ToolResult OnRightButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position);
  virtual ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) = 0;
  // The vertical scroll amount of a wheel step.
  virtual ToolResult OnWheel(ToolContext& context, Modifiers modifiers, float delta, cgmath::Point2<float> position);
  // `repeat` is set for auto-repeated presses. Escape never arrives here through the manager: it cancels.
  virtual ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers);
  virtual ToolResult OnKeyUp(ToolContext& context, Key key, Modifiers modifiers);
  // False leaves the normal arrow over the viewport instead of the cursor CursorVariant asks for.
  virtual bool UsesToolCursor(ToolContext& context) const;
};

}  // namespace tools
