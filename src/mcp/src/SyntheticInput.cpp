// Turning an input tool's request into a timed list of synthetic events.
#include "mcp/SyntheticInput.h"

#include <algorithm>
#include <array>
#include <ranges>
#include <utility>

#include "foundation/text/AsciiCase.h"

namespace mcp {
namespace {

// Turns a tool request into the list of events a user would have caused, and works out which
// modifiers and buttons an event leaves held. ExpandInputRequest validates the request, moves the
// pointer for mouse requests, and for clicks, drags and keys wraps the action in presses and
// releases of the modifiers that aren't held yet. It keeps no state: held flags and pointer
// position come in as HeldInput. A caller can pass events through HeldAfter to keep those flags
// current, and use ReleaseEvents to let go of whatever is still down.
struct ModifierKey {
  std::string_view name;
  KeyCode key;
  uint32_t flag;
};

// ModifierPress matches these four names exactly; aliases such as "ctrl" are in kNamedKeys
// instead. ReleaseEvents lets modifiers go in this order.
constexpr std::array<ModifierKey, 4> kModifierKeys{{
    {"shift", KeyCode::kShift, kHeldShift},
    {"control", KeyCode::kControl, kHeldControl},
    {"alt", KeyCode::kAlt, kHeldAlt},
    {"super", KeyCode::kSuper, kHeldSuper},
}};

const ModifierKey* FindModifier(std::string_view name) {
  for (const ModifierKey& key : kModifierKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

// Button numbers in release order with their held flags.
constexpr std::array<std::pair<uint32_t, uint32_t>, 3> kButtonFlags{{
    {kButtonLeft, kHeldLeftButton},
    {kButtonMiddle, kHeldMiddleButton},
    {kButtonRight, kHeldRightButton},
}};

// Works only where the key codes are consecutive from `first`, which the digits, letters, function
// keys and punctuation rely on.
KeyCode Offset(KeyCode first, uint32_t offset) {
  return static_cast<KeyCode>(std::to_underlying(first) + offset);
}

// A character's position here is its distance from kSpace: the apostrophe is at 1, the comma at 2,
// the backquote at 11. The order must follow that of the KeyCode values.
constexpr std::string_view kPunctuation = " ',-./;=[\\]`";

// Names are in lower case because LookupKeyCode lowers its input before comparing. Several names
// may share a code.
constexpr std::array<std::pair<std::string_view, KeyCode>, 31> kNamedKeys{{
    {"space", KeyCode::kSpace},
    {"escape", KeyCode::kEscape},
    {"esc", KeyCode::kEscape},
    {"enter", KeyCode::kEnter},
    {"return", KeyCode::kEnter},
    {"tab", KeyCode::kTab},
    {"backspace", KeyCode::kBackspace},
    {"insert", KeyCode::kInsert},
    {"delete", KeyCode::kDelete},
    {"del", KeyCode::kDelete},
    {"right", KeyCode::kRight},
    {"arrowright", KeyCode::kRight},
    {"left", KeyCode::kLeft},
    {"arrowleft", KeyCode::kLeft},
    {"down", KeyCode::kDown},
    {"arrowdown", KeyCode::kDown},
    {"up", KeyCode::kUp},
    {"arrowup", KeyCode::kUp},
    {"pageup", KeyCode::kPageUp},
    {"pagedown", KeyCode::kPageDown},
    {"home", KeyCode::kHome},
    {"end", KeyCode::kEnd},
    {"shift", KeyCode::kShift},
    {"control", KeyCode::kControl},
    {"ctrl", KeyCode::kControl},
    {"alt", KeyCode::kAlt},
    {"option", KeyCode::kAlt},
    {"super", KeyCode::kSuper},
    {"command", KeyCode::kSuper},
    {"cmd", KeyCode::kSuper},
    {"meta", KeyCode::kSuper},
}};

// "f1" to "f12"; none for anything else, "f01" included.
std::optional<KeyCode> FunctionKey(std::string_view name) {
  // Length and first digit are checked up front, so "f", "f01" and "f123" fail at once; "f13"
  // passes here and fails the range test below.
  if (name.size() < 2 || name.size() > 3 || name[0] != 'f' || name[1] == '0') return std::nullopt;
  uint32_t number = 0;
  for (const char c : name.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<uint32_t>(c - '0');
  }
  if (number < 1 || number > 12) return std::nullopt;
  return Offset(KeyCode::kF1, number - 1);
}

// The far edges are outside: at width 800, 799.5 is in and 800 is not. A NaN coordinate fails the
// comparisons and counts as outside.
bool Inside(float x, float y, int32_t width, int32_t height) {
  return x >= 0.0f && x < static_cast<float>(width) && y >= 0.0f && y < static_cast<float>(height);
}

InputEvent At(InputEventKind kind, cgmath::Point2<float> point) {
  return {.kind = kind, .x = point.x, .y = point.y};
}

// The key-downs of the request's modifiers that are not held yet, and their key-ups in reverse order.
class ModifierPress {
 public:
  // `down` starts from what is held and grows with each key taken, so a repeated name is pressed
  // once. If shift is already held and the request names shift and control, only control goes into
  // `keys_`, and the held shift survives Release.
  ModifierPress(const ToolRequest& request, const HeldInput& held) : pointer_(held.pointer) {
    uint32_t down = held.flags;
    for (const std::string& name : request.modifiers) {
      const ModifierKey* key = FindModifier(name);
      if (key == nullptr || (down & key->flag) != 0) continue;
      down |= key->flag;
      keys_.push_back(key->key);
    }
  }

  void Press(std::vector<QueuedInput>& events) const {
    for (const KeyCode key : keys_) events.push_back({Key(InputEventKind::kKeyDown, key)});
  }
  void Release(std::vector<QueuedInput>& events) const {
    for (const KeyCode key : keys_ | std::views::reverse) events.push_back({Key(InputEventKind::kKeyUp, key)});
  }

 private:
  InputEvent Key(InputEventKind kind, KeyCode key) const {
    InputEvent event = At(kind, pointer_);
    event.key = key;
    return event;
  }

  cgmath::Point2<float> pointer_;
  std::vector<KeyCode> keys_;
};

InputEvent Button(InputEventKind kind, uint32_t button, cgmath::Point2<float> point) {
  InputEvent event = At(kind, point);
  event.button = button;
  return event;
}

// Adds moves along a straight line, one per 16 ms, rounded up. For 100 ms that is (100 + 15) / 16
// = 7 moves, each with a delay of 100000 / 7 = 14285 microseconds, provided kMaxDragSteps allows
// that many; a drag that reaches the cap gets longer delays instead of more moves.
void AppendDragSteps(const ToolRequest& request, std::vector<QueuedInput>& events) {
  const int64_t duration = request.duration_ms;
  // A duration of zero or less gives one move straight to the end, which also keeps the divisions
  // below from dividing by zero.
  const int64_t steps = duration <= 0 ? 1 : std::min((duration + 15) / 16, kMaxDragSteps);
  const int64_t delay = duration * 1000 / steps;
  for (int64_t i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const cgmath::Point2<float> point{request.x + (request.to_x - request.x) * t,
                                      request.y + (request.to_y - request.y) * t};
    events.push_back({At(InputEventKind::kMove, point), delay > 0 ? delay : 0});
  }
}

}  // namespace

// Single characters go by arithmetic, longer names by table and then by FunctionKey. "A" and "a"
// give the same code, and an empty or unknown name gives kNone, which ExpandInputRequest reports
// as unsupported.
KeyCode LookupKeyCode(std::string_view name) {
  const std::string lowered = AsciiLower(name);
  if (lowered.size() == 1) {
    const char c = lowered[0];
    if (const size_t at = kPunctuation.find(c); at != std::string_view::npos) {
      return Offset(KeyCode::kSpace, static_cast<uint32_t>(at));
    }
    if (c >= '0' && c <= '9') return Offset(KeyCode::kDigit0, static_cast<uint32_t>(c - '0'));
    if (c >= 'a' && c <= 'z') return Offset(KeyCode::kA, static_cast<uint32_t>(c - 'a'));
    return KeyCode::kNone;
  }
  for (const auto& [key_name, code] : kNamedKeys) {
    if (key_name == lowered) return code;
  }
  return FunctionKey(lowered).value_or(KeyCode::kNone);
}

// Returns the code points, or nothing at all if a single sequence is malformed. The lead byte
// gives the length, and `least` is the smallest value that needs that length. For 0xC3 0xA9 the
// lead leaves 3, the next byte 0x29, and (3 << 6) | 0x29 is 0xE9.
std::optional<std::vector<uint32_t>> DecodeUtf8(std::string_view text) {
  std::vector<uint32_t> points;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    size_t length = 0;
    uint32_t point = 0;
    uint32_t least = 0;
    if (lead < 0x80) {
      length = 1;
      point = lead;
    } else if (lead >= 0xC0 && lead < 0xE0) {
      length = 2;
      point = lead & 0x1Fu;
      least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3;
      point = lead & 0x0Fu;
      least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF8) {
      length = 4;
      point = lead & 0x07u;
      least = 0x10000;
    } else {
      return std::nullopt;
    }
    // Keeps the loop below from reading past the end when the text stops in mid-sequence.
    if (text.size() - i < length) return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return std::nullopt;
      point = (point << 6) | (next & 0x3Fu);
    }
    // Refuses overlong forms, values beyond Unicode and surrogates. The bytes 0xC0 0x80 decode to
    // 0, below the 0x80 that two bytes require, so they are turned down.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
    points.push_back(point);
    i += length;
  }
  return points;
}

std::string CoordinatesMessage(int32_t width, int32_t height) {
  return "coordinates are outside the " + std::to_string(width) + "x" + std::to_string(height) + " framebuffer";
}

std::string UnsupportedKeyMessage(std::string_view name) {
  return "unsupported key: " + std::string(name) +
         ". Use a letter, digit or punctuation character, or escape, enter, tab, backspace, delete, insert, space, "
         "up, down, left, right, pageup, pagedown, home, end, f1-f12, shift, control, alt or super; a chord such as "
         "ctrl+z also works";
}

// Gives either the complete list or an error and no events. Request kinds that neither switch
// names give an empty list.
std::expected<std::vector<QueuedInput>, std::string> ExpandInputRequest(const ToolRequest& request, int32_t width,
                                                                        int32_t height, const HeldInput& held) {
  using enum InputEventKind;
  std::vector<QueuedInput> events;
  const cgmath::Point2<float> point{request.x, request.y};
  const auto button = static_cast<uint32_t>(request.button);
  const ModifierPress modifiers(request, held);
  switch (request.kind) {
    case ToolRequestKind::kMouseMove:
    case ToolRequestKind::kMouseClick:
    case ToolRequestKind::kMouseButton:
    case ToolRequestKind::kMouseScroll:
    case ToolRequestKind::kMouseDrag:
      if (!Inside(request.x, request.y, width, height) ||
          (request.kind == ToolRequestKind::kMouseDrag && !Inside(request.to_x, request.to_y, width, height))) {
        return std::unexpected(CoordinatesMessage(width, height));
      }
      // The pointer moves first, before modifiers go down, so that the click, drag or scroll
      // happens where the interface already has the pointer.
      events.push_back({At(kMove, point)});
      break;
    default:
      break;
  }
  switch (request.kind) {
    case ToolRequestKind::kMouseClick:
      modifiers.Press(events);
      for (int32_t i = 0; i < request.count; ++i) {
        events.push_back({Button(kButtonDown, button, point)});
        events.push_back({Button(kButtonUp, button, point)});
      }
      modifiers.Release(events);
      break;
    case ToolRequestKind::kMouseButton:
      events.push_back({Button(request.button_action == ButtonAction::kDown ? kButtonDown : kButtonUp, button, point)});
      break;
    case ToolRequestKind::kMouseDrag:
      modifiers.Press(events);
      events.push_back({Button(kButtonDown, button, point)});
      AppendDragSteps(request, events);
      // Uses the exact end from the request instead of the last interpolated point, which float
      // rounding may have shifted.
      events.push_back({Button(kButtonUp, button, {request.to_x, request.to_y})});
      modifiers.Release(events);
      break;
    case ToolRequestKind::kMouseScroll: {
      InputEvent scroll = At(kScroll, point);
      scroll.scroll_x = request.delta_x;
      scroll.scroll_y = request.delta_y;
      events.push_back({scroll});
      break;
    }
    case ToolRequestKind::kKey: {
      const KeyCode key = LookupKeyCode(request.key);
      if (key == KeyCode::kNone) return std::unexpected(UnsupportedKeyMessage(request.key));
      modifiers.Press(events);
      InputEvent event = At(kKeyDown, held.pointer);
      event.key = key;
      // One event object serves for both halves: a press alone skips the key-up, a release alone
      // skips the key-down, and any other action gets the pair. Keys have no position of their
      // own, so they carry the held pointer's.
      if (request.key_action != KeyAction::kUp) events.push_back({event});
      event.kind = kKeyUp;
      if (request.key_action != KeyAction::kDown) events.push_back({event});
      modifiers.Release(events);
      break;
    }
    case ToolRequestKind::kTypeText: {
      const auto points = DecodeUtf8(request.text);
      if (!points) return std::unexpected("text is not valid UTF-8");
      for (const uint32_t code_point : *points) {
        InputEvent event = At(kChar, held.pointer);
        event.character = code_point;
        events.push_back({event});
      }
      break;
    }
    default:
      break;
  }
  return events;
}

// Buttons go first, while the modifiers are still down, so a drag ends under the modifiers it was
// made with.
std::vector<QueuedInput> ReleaseEvents(const HeldInput& held) {
  std::vector<QueuedInput> events;
  for (const auto& [button, flag] : kButtonFlags) {
    if (held.flags & flag) events.push_back({Button(InputEventKind::kButtonUp, button, held.pointer)});
  }
  for (const ModifierKey& modifier : kModifierKeys) {
    if ((held.flags & modifier.flag) == 0) continue;
    InputEvent event = At(InputEventKind::kKeyUp, held.pointer);
    event.key = modifier.key;
    events.push_back({event});
  }
  return events;
}

// Returns the flags after one event. A move, scroll or character leaves `flag` at 0, and clearing
// no bits returns the flags unchanged; a key that isn't a modifier likewise changes nothing.
uint32_t HeldAfter(uint32_t flags, const InputEvent& event) {
  const bool down = event.kind == InputEventKind::kKeyDown || event.kind == InputEventKind::kButtonDown;
  uint32_t flag = 0;
  if (event.kind == InputEventKind::kKeyDown || event.kind == InputEventKind::kKeyUp) {
    const auto* key = std::ranges::find(kModifierKeys, event.key, &ModifierKey::key);
    if (key != kModifierKeys.end()) flag = key->flag;
  } else if (event.kind == InputEventKind::kButtonDown || event.kind == InputEventKind::kButtonUp) {
    const auto* button = std::ranges::find(kButtonFlags, event.button, &std::pair<uint32_t, uint32_t>::first);
    if (button != kButtonFlags.end()) flag = button->second;
  }
  return down ? (flags | flag) : (flags & ~flag);
}

}  // namespace mcp
