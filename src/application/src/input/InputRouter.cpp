// Routing one viewport event to the tools, a shortcut's action, a tool key, a context click, an orbit or a zoom.
#include "application/input/InputRouter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "application/commands/DefaultShortcuts.h"
#include "tools/Tool.h"
#include "tools/ToolCatalog.h"
#include "tools/ToolContext.h"
#include "tools/Tools.h"
#include "tools/ZoomAtPointer.h"

namespace application {
namespace {

using Kind = ViewportEventKind;

// Right clicks that move further than this between press and release are drags, not context clicks.
constexpr float kClickSlop = 4.0f;

// Turns one viewport event into one RouteResult, such as a tool's answer, a session action, a tool
// key press or a context click. RouteViewportInput builds a short-lived Router, whose Route
// settles the right button first, then key chords, and hands what remains to the tools. The
// caller's RouterState carries what spans several events: the armed right press, the modifier a
// tool consumed and the pushed orbit tool. The capture bits hold back mouse or keyboard input,
// with exceptions for a tool that has captured the pointer and for releases that must still get
// through.
struct ToolKeyPair {
  InputKey input;
  tools::Key tool;
};

// The keys the tools see; any other key, Delete included, reaches them as none.
constexpr auto kToolKeys = std::to_array<ToolKeyPair>({
    {InputKey::kPlus, tools::Key::kPlus},     {InputKey::kMinus, tools::Key::kMinus},
    {InputKey::kEscape, tools::Key::kEscape}, {InputKey::kBackspace, tools::Key::kBackspace},
    {InputKey::kA, tools::Key::kA},           {InputKey::kB, tools::Key::kB},
    {InputKey::kC, tools::Key::kC},           {InputKey::kD, tools::Key::kD},
    {InputKey::kE, tools::Key::kE},           {InputKey::kF, tools::Key::kF},
    {InputKey::kG, tools::Key::kG},           {InputKey::kH, tools::Key::kH},
    {InputKey::kI, tools::Key::kI},           {InputKey::kJ, tools::Key::kJ},
    {InputKey::kK, tools::Key::kK},           {InputKey::kL, tools::Key::kL},
    {InputKey::kM, tools::Key::kM},           {InputKey::kN, tools::Key::kN},
    {InputKey::kO, tools::Key::kO},           {InputKey::kP, tools::Key::kP},
    {InputKey::kQ, tools::Key::kQ},           {InputKey::kR, tools::Key::kR},
    {InputKey::kS, tools::Key::kS},           {InputKey::kT, tools::Key::kT},
    {InputKey::kU, tools::Key::kU},           {InputKey::kV, tools::Key::kV},
    {InputKey::kW, tools::Key::kW},           {InputKey::kX, tools::Key::kX},
    {InputKey::kY, tools::Key::kY},           {InputKey::kZ, tools::Key::kZ},
    {InputKey::kSpace, tools::Key::kSpace},   {InputKey::kShift, tools::Key::kShift},
    {InputKey::kControl, tools::Key::kCtrl},  {InputKey::kAlt, tools::Key::kAlt},
    {InputKey::kSuper, tools::Key::kCommand}, {InputKey::kDown, tools::Key::kDown},
    {InputKey::kLeft, tools::Key::kLeft},     {InputKey::kRight, tools::Key::kRight},
    {InputKey::kUp, tools::Key::kUp},         {InputKey::kEnter, tools::Key::kEnter},
});

// Relies on the enumerators from kShift to kSuper being contiguous; another key placed between
// them would count as a modifier.
bool IsModifierKey(InputKey key) {
  return key >= InputKey::kShift && key <= InputKey::kSuper;
}

// Shift gives 0 like an ordinary key, so RememberModifierChord never records it, although
// IsModifierKey accepts it.
uint32_t ModifierBit(InputKey key) {
  switch (key) {
    case InputKey::kControl:
      return kModifierCtrl;
    case InputKey::kAlt:
      return kModifierAlt;
    case InputKey::kSuper:
      return kModifierSuper;
    default:
      return 0;
  }
}

float Distance(cgmath::Point2<float> a, cgmath::Point2<float> b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The session action of a viewport shortcut.
std::optional<SessionAction> ShortcutAction(ShortcutCommand command) {
  switch (command) {
    case ShortcutCommand::kCut:
      return CutAction{};
    case ShortcutCommand::kCopy:
      return CopyAction{};
    case ShortcutCommand::kPaste:
      return PasteAction{};
    case ShortcutCommand::kPasteInPlace:
      return PasteInPlaceAction{};
    case ShortcutCommand::kSelectAll:
      return SelectAllAction{};
    case ShortcutCommand::kMakeGroup:
      return MakeGroupAction{};
    case ShortcutCommand::kMakeComponent:
      return RequestMakeComponentAction{};
    case ShortcutCommand::kDelete:
      return DeleteSelectionAction{};
    case ShortcutCommand::kZoomExtents:
      return ZoomExtentsAction{};
    // For a command without a session action, KeyChord swallows the key and starts nothing.
    default:
      return std::nullopt;
  }
}

const DefaultShortcut* FindViewportShortcut(const ViewportEvent& event) {
  for (const DefaultShortcut& shortcut : DefaultShortcuts()) {
    // The modifiers must match exactly: a chord with Ctrl alone is not found while Shift is held
    // too. The first match in the table wins.
    if (shortcut.scope == ShortcutScope::kViewport && shortcut.chord.key == event.key &&
        shortcut.chord.Modifiers() == event.modifiers) {
      return &shortcut;
    }
  }
  return nullptr;
}

bool IsTyping(const tools::Tools& tools) {
  const tools::Tool* tool = tools.FindCurrent();
  return tool != nullptr && tool->IsTyping();
}

bool Succeeded(const tools::ToolResult& result) {
  return result.has_value();
}
// An error counts as handled, so the failure is reported and the fallback, deleting the selection
// or zooming, does not run after it.
bool ConsumedOrFailed(const tools::ToolResult& result) {
  return !result || result->consumed;
}

// Serves a single event: it holds references to the caller's objects and Route moves result_ out,
// so an instance must be neither kept nor routed twice.
class Router {
 public:
  Router(RouterState& state, tools::Tools& tools, tools::ToolContext& context, const ViewportEvent& event,
         uint16_t capture)
      : state_(state), tools_(tools), context_(context), event_(event), capture_(capture) {}

  RouteResult Route() {
    state_.capture = capture_;
    // From here on positions are in scaled units: at a pixel scale of 2, an event at (300, 200)
    // becomes (150, 100). kClickSlop and the tools use these units.
    const float scale = context_.view.GetPixelScale();
    position_ = {event_.position.x / scale, event_.position.y / scale};
    KeepPointer();
    // Must run before RightButton, so that a release under a nonzero capture finds the press
    // already disarmed and gives no context click.
    Disarm();
    // Right-button events end here in every case and never reach the tools.
    if (IsButton(MouseButton::kRight)) return RightButton();
    // Has to come before KeyChord, which can return at once: the tool must get its second modifier
    // press before a shortcut's action is returned.
    UndoModifierChord();
    if (event_.kind == Kind::kKeyDown || event_.kind == Kind::kKeyUp) {
      if (auto chord = KeyChord()) return std::move(*chord);
    }
    RouteToTool();
    // Reads the result the tools have just given, so it has to follow RouteToTool.
    RememberModifierChord();
    return std::move(result_);
  }

 private:
  bool WantsMouse() const { return (capture_ & kCaptureMouse) != 0; }
  bool WantsKeyboard() const { return (capture_ & kCaptureKeyboard) != 0; }
  bool IsButton(MouseButton button) const {
    return (event_.kind == Kind::kButtonDown || event_.kind == Kind::kButtonUp) && event_.button == button;
  }
  tools::Modifiers Modifiers() const { return event_.modifiers; }

  void Record(tools::ToolResult result) { result_ = std::move(result); }

  // Only an enter event sets inside; moves and buttons update the position alone. Leaving or
  // losing focus keeps the last position and just clears inside.
  void KeepPointer() {
    switch (event_.kind) {
      case Kind::kPointerEntered:
        state_.inside = true;
        state_.pointer = position_;
        break;
      case Kind::kButtonDown:
      case Kind::kButtonUp:
      case Kind::kPointerMove:
      case Kind::kWheel:
        state_.pointer = position_;
        break;
      case Kind::kPointerLeft:
      case Kind::kFocusLost:
        state_.inside = false;
        break;
      default:
        break;
    }
  }

  // Drops a pending context click as soon as anything else happens between press and release. Once
  // disarmed, moving back to the start does not arm it again.
  void Disarm() {
    const bool other_press = event_.kind == Kind::kButtonDown && event_.button != MouseButton::kRight;
    // The distance is taken from the press point, not from the last move: an offset of (3, 2) is
    // about 3.6 and stays armed, while (3, 3) is about 4.2 and counts as a drag. Exactly 4 is
    // still a click.
    const bool dragged =
        event_.kind == Kind::kPointerMove && state_.press_armed && Distance(position_, state_.press) > kClickSlop;
    if (capture_ != 0 || event_.kind == Kind::kPointerLeft || event_.kind == Kind::kWheel ||
        event_.kind == Kind::kKeyDown || event_.kind == Kind::kFocusLost || other_press || dragged) {
      state_.press_armed = false;
    }
  }

  RouteResult RightButton() {
    if (event_.kind == Kind::kButtonDown) {
      // A press arms only when no capture is set, no tool holds the pointer and a document exists.
      if (capture_ == 0 && !tools_.IsPointerCaptured() && context_.document) {
        state_.press_armed = true;
        state_.press = position_;
      }
      return std::monostate();
    }
    if (!state_.press_armed) return std::monostate();
    state_.press_armed = false;
    // Everything is checked again, since the release can come at a new position with no move
    // before it, and the tool's pointer capture or the document can have changed since the press.
    if (Distance(position_, state_.press) > kClickSlop || tools_.IsPointerCaptured() || !context_.document) {
      return std::monostate();
    }
    return ContextClick{position_};
  }

  // A modifier that a tool consumed on its own may turn out to be the start of a chord. When an
  // ordinary key follows, the modifier is pressed a second time for the tool, so that a tool that
  // toggles on it flips back. Releasing the modifier or losing focus just forgets it.
  void UndoModifierChord() {
    if (event_.kind == Kind::kFocusLost || (event_.kind == Kind::kKeyUp && event_.key == state_.chord_modifier)) {
      state_.chord_modifier = InputKey::kNone;
      return;
    }
    if (event_.kind != Kind::kKeyDown || IsModifierKey(event_.key) || state_.chord_modifier == InputKey::kNone) {
      return;
    }
    // The second press is sent only while the modifier is still held and the same kind of tool is
    // current; another tool never saw the first press.
    if ((event_.modifiers & ModifierBit(state_.chord_modifier)) != 0 && tools_.CurrentKind() == state_.chord_tool) {
      (void)tools_.OnKeyDown(context_, TranslateViewportKey(state_.chord_modifier), false, Modifiers());
    }
    state_.chord_modifier = InputKey::kNone;
  }

  // Returns nullopt when the event should go on to the tools. An empty result inside the optional
  // means that the key was swallowed.
  std::optional<RouteResult> KeyChord() {
    const bool key_down = event_.kind == Kind::kKeyDown;
    if (event_.key == InputKey::kDelete || event_.key == InputKey::kBackspace) {
      // Backspace is offered to the current tool first, for press and release alike and with
      // modifiers passed as 0. Only if the tool leaves it unused does it act like Delete.
      if (event_.key == InputKey::kBackspace && !WantsKeyboard()) {
        tools::ToolResult backspace = key_down ? tools_.OnKeyDown(context_, tools::Key::kBackspace, event_.repeat, 0)
                                               : tools_.OnKeyUp(context_, tools::Key::kBackspace, 0);
        if (ConsumedOrFailed(backspace)) return RouteResult(std::move(backspace));
      }
      if (!key_down) return RouteResult(std::monostate());
      // A repeat, a held modifier or a captured keyboard must not delete, so a held Delete key
      // removes the selection once.
      if (event_.repeat || event_.modifiers != 0 || WantsKeyboard()) return RouteResult(ClearOutcome{});
      return RouteResult(SessionAction(DeleteSelectionAction{}));
    }
    const DefaultShortcut* shortcut = FindViewportShortcut(event_);
    // While a tool is typing, plain keys belong to its text; only chords with Ctrl still act as
    // shortcuts.
    if (shortcut == nullptr || (IsTyping(tools_) && !shortcut->chord.ctrl)) return std::nullopt;
    if (key_down && !event_.repeat && !WantsKeyboard()) {
      if (auto action = ShortcutAction(shortcut->command)) return RouteResult(std::move(*action));
    }
    // Reached for repeats, releases and a captured keyboard. The zoom key goes on to the tools in
    // these cases, while the keys of the other shortcuts are swallowed so that a tool does not see
    // half of a chord.
    if (shortcut->command == ShortcutCommand::kZoomExtents) return std::nullopt;
    return RouteResult(std::monostate());
  }

  void RouteToTool() {
    switch (event_.kind) {
      case Kind::kPointerLeft:
      case Kind::kFocusLost:
        tools_.Cancel(context_, tools::CancelReason::kFocusLost);
        // After a cancel, a late middle release must not pop a tool.
        state_.orbit_pushed = false;
        break;
      case Kind::kButtonDown:
        ButtonDown();
        break;
      case Kind::kButtonUp:
        ButtonUp();
        break;
      case Kind::kPointerMove:
        // A captured mouse stops moves unless a tool holds the pointer, so a drag that began in
        // the viewport carries on over other parts of the window.
        if (!(WantsMouse() && !tools_.IsPointerCaptured()))
          Record(tools_.OnPointerMove(context_, Modifiers(), position_));
        break;
      case Kind::kWheel:
        Wheel();
        break;
      case Kind::kKeyDown:
        KeyDown();
        break;
      case Kind::kKeyUp:
        KeyUp();
        break;
      case Kind::kCharacter:
        if (!WantsKeyboard()) Record(tools_.OnCharacter(context_, static_cast<uint32_t>(event_.character)));
        break;
      default:
        break;
    }
  }

  void ButtonDown() {
    if (WantsMouse() || (event_.button != MouseButton::kLeft && event_.button != MouseButton::kMiddle)) return;
    const bool middle = event_.button == MouseButton::kMiddle;
    // The push comes before the button event, so that the orbit tool receives the press. The flag
    // is set only if the push succeeded, since ButtonUp pops on it.
    if (middle && tools_.PushTemporary(context_, tools::ToolKind::kOrbit)) state_.orbit_pushed = true;
    Record(tools_.OnButtonDown(context_, middle ? tools::kMiddleButton : tools::kLeftButton, Modifiers(), position_));
  }

  void ButtonUp() {
    if (event_.button != MouseButton::kLeft && event_.button != MouseButton::kMiddle) return;
    const bool middle = event_.button == MouseButton::kMiddle;
    // There is no early return for a captured mouse here: the release may be withheld from the
    // tools, but the orbit tool below still has to be popped.
    if (!(WantsMouse() && !tools_.IsPointerCaptured())) {
      Record(tools_.OnButtonUp(context_, middle ? tools::kMiddleButton : tools::kLeftButton, Modifiers(), position_));
    }
    // Popped after OnButtonUp, so that the orbit tool sees its own release before it goes.
    if (middle && state_.orbit_pushed) {
      (void)tools_.PopTemporary(context_);
      state_.orbit_pushed = false;
    }
  }

  void Wheel() {
    // NaN counts as a step: it is not 0.
    if (WantsMouse() || event_.scroll_y == 0.0f) return;
    tools::ToolResult step = tools_.OnWheel(context_, Modifiers(), event_.scroll_y, position_);
    // The tool has first claim on the wheel; the view zooms only when the tool neither used the
    // step nor failed.
    if (ConsumedOrFailed(step)) {
      Record(std::move(step));
      return;
    }
    Record(tools::ZoomAtPointer(context_, position_, event_.scroll_y));
  }

  void KeyDown() {
    if (event_.key == InputKey::kEscape) {
      // Escape gets through a captured keyboard while a tool holds the pointer, so a running drag
      // can still be cancelled.
      if (!(WantsKeyboard() && !tools_.IsPointerCaptured())) {
        Record(tools_.OnKeyDown(context_, tools::Key::kEscape, event_.repeat, Modifiers()));
        state_.orbit_pushed = false;
      }
      return;
    }
    if (WantsKeyboard()) return;
    const tools::Key key = TranslateViewportKey(event_.key);
    // A tool key counts only on its first press, without modifiers and while no text is being
    // typed. The tool is not switched here; the caller gets the wanted kind in ToolKeyPress.
    if (event_.modifiers == 0 && !event_.repeat) {
      const tools::ToolKind shortcut = tools::ToolForShortcutKey(key);
      if (shortcut != tools::ToolKind::kNone && !IsTyping(tools_)) {
        result_ = ToolKeyPress{shortcut};
        state_.orbit_pushed = false;
        return;
      }
    }
    Record(tools_.OnKeyDown(context_, key, event_.repeat, Modifiers()));
  }

  void KeyUp() {
    // Modifier releases pass even when the keyboard is captured, or the tool would go on treating
    // the modifier as held.
    if (WantsKeyboard() && !IsModifierKey(event_.key)) return;
    tools::ToolResult released = tools_.OnKeyUp(context_, TranslateViewportKey(event_.key), Modifiers());
    const bool measure_key =
        event_.key == InputKey::kPlus || event_.key == InputKey::kMinus || event_.key == InputKey::kEnter;
    // An unused release of these keys leaves result_ at its default instead of reporting a tool
    // result. A failure is still recorded.
    if (measure_key && Succeeded(released) && !released->consumed) return;
    Record(std::move(released));
  }

  void RememberModifierChord() {
    // Only the first press of Ctrl, Alt or Super can start a chord; repeats would record it again
    // after UndoModifierChord had cleared it.
    if (event_.kind != Kind::kKeyDown || event_.repeat || ModifierBit(event_.key) == 0) return;
    const auto* result = std::get_if<tools::ToolResult>(&result_);
    if (result != nullptr && result->has_value() && (*result)->consumed) {
      state_.chord_modifier = event_.key;
      state_.chord_tool = tools_.CurrentKind();
    }
  }

  RouterState& state_;
  tools::Tools& tools_;
  tools::ToolContext& context_;
  const ViewportEvent& event_;
  uint16_t capture_;
  cgmath::Point2<float> position_;
  RouteResult result_;
};

}  // namespace

tools::Key TranslateViewportKey(InputKey key) {
  // A linear search over a small table; a key that is missing from it gives kNone, which is not an
  // error.
  const auto found = std::ranges::find(kToolKeys, key, &ToolKeyPair::input);
  return found == kToolKeys.end() ? tools::Key::kNone : found->tool;
}

// The same state must be passed for successive events of one viewport, since a press and its
// release, or a modifier and its key, arrive in separate calls.
RouteResult RouteViewportInput(RouterState& state, tools::Tools& tools, tools::ToolContext& context,
                               const ViewportEvent& event, uint16_t capture) {
  return Router(state, tools, context, event, capture).Route();
}

}  // namespace application
