// The recording's input log: one compact JSON line per synthetic input event, and the pointer state and keys text
// that later frame records carry.
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "detail/JsonText.h"
#include "detail/RecordingData.h"
#include "foundation/text/Utf8.h"
#include "mcp/Recording.h"

namespace mcp {
namespace {

using nlohmann::json;

// The held bits of the mouse buttons.
constexpr uint32_t kHeldButtons = kHeldLeftButton | kHeldRightButton | kHeldMiddleButton;

std::string_view KindName(InputEventKind kind) {
  switch (kind) {
    case InputEventKind::kMove:
      return "mouse_move";
    case InputEventKind::kButtonDown:
      return "mouse_down";
    case InputEventKind::kButtonUp:
      return "mouse_up";
    case InputEventKind::kScroll:
      return "mouse_scroll";
    case InputEventKind::kKeyDown:
      return "key_down";
    case InputEventKind::kKeyUp:
      return "key_up";
    case InputEventKind::kChar:
      return "character";
  }
  return "unknown";
}

// Every value other than middle and right reads as left.
std::string_view ButtonName(uint32_t button) {
  switch (button) {
    case kButtonMiddle:
      return "middle";
    case kButtonRight:
      return "right";
    default:
      return "left";
  }
}

struct NamedKey {
  KeyCode code;
  std::string_view name;
};

// Holds the keys whose names KeyDisplayName cannot compute from their code. The array size must
// match the rows: with fewer rows, the zeroed rest would match key code 0 with an empty name.
constexpr std::array<NamedKey, 30> kKeyNames{{
    {KeyCode::kSpace, "Space"},       {KeyCode::kApostrophe, "'"},
    {KeyCode::kComma, ","},           {KeyCode::kMinus, "-"},
    {KeyCode::kPeriod, "."},          {KeyCode::kSlash, "/"},
    {KeyCode::kSemicolon, ";"},       {KeyCode::kEqual, "="},
    {KeyCode::kLeftBracket, "["},     {KeyCode::kBackslash, "\\"},
    {KeyCode::kRightBracket, "]"},    {KeyCode::kGraveAccent, "`"},
    {KeyCode::kEscape, "Esc"},        {KeyCode::kEnter, "Enter"},
    {KeyCode::kTab, "Tab"},           {KeyCode::kBackspace, "Backspace"},
    {KeyCode::kInsert, "Insert"},     {KeyCode::kDelete, "Delete"},
    {KeyCode::kRight, "Right arrow"}, {KeyCode::kLeft, "Left arrow"},
    {KeyCode::kDown, "Down arrow"},   {KeyCode::kUp, "Up arrow"},
    {KeyCode::kPageUp, "Page Up"},    {KeyCode::kPageDown, "Page Down"},
    {KeyCode::kHome, "Home"},         {KeyCode::kEnd, "End"},
    {KeyCode::kShift, "Shift"},       {KeyCode::kControl, "Ctrl"},
    {KeyCode::kAlt, "Alt"},           {KeyCode::kSuper, "Super"},
}};

// A chord names the held modifiers in this order before the key pressed.
struct ChordModifier {
  uint32_t held;
  KeyCode key;
};
constexpr std::array<ChordModifier, 4> kChordOrder{{
    {kHeldControl, KeyCode::kControl},
    {kHeldShift, KeyCode::kShift},
    {kHeldAlt, KeyCode::kAlt},
    {kHeldSuper, KeyCode::kSuper},
}};

// Held Control and Shift with A give "Ctrl + Shift + A". The pressed key is left out of the
// modifiers, because its own held bit may be set already and Shift alone would read "Shift +
// Shift".
std::string Chord(KeyCode key, uint32_t held) {
  std::string text;
  for (const ChordModifier& modifier : kChordOrder) {
    if ((held & modifier.held) != 0 && modifier.key != key) {
      text += KeyDisplayName(std::to_underlying(modifier.key));
      text += " + ";
    }
  }
  return text + KeyDisplayName(std::to_underlying(key));
}

// Sideways needs the strictly larger distance, so a tie counts as vertical, and a vertical
// distance of zero reads as up.
std::string_view ScrollText(float x, float y) {
  if (std::fabs(x) > std::fabs(y)) return "scroll sideways";
  return y < 0 ? "scroll down" : "scroll up";
}

}  // namespace

// Digits, letters and function keys are computed, which relies on each group having consecutive
// codes: 20 + 28 is 48, the character 0, 30 + 35 is 65, the letter A, and 80 - 79 gives F1. A
// change to the KeyCode values must change these offsets too. Other keys are looked up in the
// table.
std::string KeyDisplayName(uint32_t key) {
  const auto in = [key](KeyCode first, KeyCode last) {
    return key >= std::to_underlying(first) && key <= std::to_underlying(last);
  };
  if (in(KeyCode::kDigit0, KeyCode::kDigit9)) return std::string(1, static_cast<char>(key + 28));
  if (in(KeyCode::kA, KeyCode::kZ)) return std::string(1, static_cast<char>(key + 35));
  if (in(KeyCode::kF1, KeyCode::kF12)) return "F" + std::to_string(key - 79);
  for (const NamedKey& named : kKeyNames) {
    if (std::to_underlying(named.code) == key) return std::string(named.name);
  }
  return "Unknown";
}

// Writes one log line and updates the pointer and keys that CaptureWithEncoder copies into the
// next frame record. Without an active recording it does nothing and reports success, so callers
// need not check first.
Recording::Result Recording::LogInput(const InputEvent& event, const ToolRequest* request, int64_t now_ms) {
  Data& data = *data_;
  if (!data.status.active) return {};
  const std::string_view kind = KindName(event.kind);
  const double x = event.x;
  const double y = event.y;
  // Set for key and character events too, so the kind is that of the latest event. The mask keeps
  // only the mouse buttons out of all held bits.
  data.pointer = {{"x", x}, {"y", y}, {"kind", kind}, {"buttons", event.modifiers & kHeldButtons}};

  json entry = {
      {"timestamp_ms", now_ms - data.start}, {"kind", kind}, {"x", x}, {"y", y}, {"modifiers", event.modifiers}};
  // Input that no request caused has no such entry.
  if (request != nullptr) entry["command_token"] = request->sequence;
  switch (event.kind) {
    case InputEventKind::kButtonDown:
    case InputEventKind::kButtonUp:
      entry["button"] = ButtonName(event.button);
      // Press and release give the same text, so frames on either side of the release both show
      // the click.
      data.keys = {std::string(ButtonName(event.button)) + " click"};
      break;
    case InputEventKind::kScroll:
      entry["scroll_x"] = static_cast<double>(event.scroll_x);
      entry["scroll_y"] = static_cast<double>(event.scroll_y);
      data.keys = {std::string(ScrollText(event.scroll_x, event.scroll_y))};
      break;
    case InputEventKind::kKeyDown:
    case InputEventKind::kKeyUp:
      entry["key"] = KeyDisplayName(std::to_underlying(event.key));
      // A release leaves the text alone, so the chord stays visible in frames taken after the keys
      // go up.
      if (event.kind == InputEventKind::kKeyDown) data.keys = {Chord(event.key, event.modifiers)};
      break;
    case InputEventKind::kChar: {
      std::string text;
      AppendUtf8(text, event.character);
      entry["codepoint"] = event.character;
      entry["text"] = text;
      const uint64_t sequence = request != nullptr ? request->sequence : 0;
      // Characters of one request gather in a single text, so "h" and then "i" show as "hi";
      // another sequence starts afresh. Characters without a request share sequence 0. The check
      // for empty keys also protects the front() call below.
      if (sequence != data.last_typing_sequence || data.keys.empty()) data.keys = {std::string()};
      data.last_typing_sequence = sequence;
      data.keys.front() += text;
      break;
    }
    case InputEventKind::kMove:
      break;
  }
  data.input_log << detail::JsonText(entry) << '\n';
  // Flushed for each event, so the lines so far reach the file even if the process ends abruptly,
  // and a write error shows up in the check below.
  data.input_log.flush();
  if (!data.input_log) return std::unexpected("could not write recording input log");
  // Set last, so an event that could not be logged asks for no frame.
  data.capture_now = true;
  return {};
}

}  // namespace mcp
