/*
 * Checks how a tool request becomes the list of input events that carry it out. Call turns a tool
 * name and JSON arguments into a ToolRequest; ExpandInputRequest then takes it with the
 * framebuffer size and what is held at the moment, and returns either the events or an error text.
 * Some tests fill in the ToolRequest by hand to reach the expansion without the argument check.
 * The last test covers the way back: ReleaseEvents lets go of what is held, and HeldAfter works
 * out the held flags after an event.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ToolCallSupport.h"
#include "mcp/SyntheticInput.h"

namespace {

using mcp::InputEventKind;
using mcp::KeyCode;
using mcp::QueuedInput;
using mcp::ToolRequest;
using mcp::ToolRequestKind;

// Arguments that are refused fail the test here with their message, and a default request is
// returned so that the caller can still run on.
ToolRequest Call(std::string_view name, std::string_view arguments) {
  auto request = mcp::testing::PrepareCall(name, arguments);
  EXPECT_TRUE(request.has_value()) << (request ? "" : request.error());
  return request.value_or(ToolRequest{});
}

// Keeps only the kinds, so a comparison shows the order of events; keys, positions and delays need
// checks of their own.
std::vector<InputEventKind> Kinds(const std::vector<QueuedInput>& events) {
  std::vector<InputEventKind> kinds;
  for (const QueuedInput& event : events) kinds.push_back(event.event.kind);
  return kinds;
}

TEST(SyntheticInputKeys, LooksUpNamesInAnyCase) {
  // Code 0 means no such key. Letters run from 30 and digits from 20, so "z" is 30 + 25 = 55; F1
  // to F12 run from 80 to 91. Aliases such as "Escape" and "ESC" share a code. The whole name must
  // match: a trailing space or the padded "f01" gives 0.
  const std::pair<std::string_view, uint32_t> cases[] = {
      {"A", 30},  {"z", 55},   {"0", 20},      {"9", 29},     {" ", 1},        {"space", 1},   {"'", 2},
      {"`", 12},  {"\\", 10},  {"Escape", 60}, {"ESC", 60},   {"Return", 61},  {"del", 65},    {"ArrowUp", 69},
      {"F1", 80}, {"f10", 89}, {"F12", 91},    {"Ctrl", 101}, {"option", 102}, {"META", 103},  {"!", 0},
      {"f13", 0}, {"f0", 0},   {"f01", 0},     {"", 0},       {"+", 0},        {"escape ", 0}, {"é", 0},
  };
  for (const auto& [name, code] : cases) {
    EXPECT_EQ(static_cast<uint32_t>(mcp::LookupKeyCode(name)), code) << "'" << name << "'";
  }
}

TEST(SyntheticInputText, DecodesOnlyWellFormedUtf8) {
  // The lead byte C3 gives 3 and A9 gives 0x29, so the pair is 3 * 64 + 41 = 233. U+10FFFF is the
  // highest code point there is, and U+FFFF is accepted although it is a noncharacter.
  const std::pair<std::string_view, std::vector<uint32_t>> valid[] = {
      {"", {}},
      {"h\xC3\xA9llo", {104, 233, 108, 108, 111}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"\xEF\xBF\xBF", {0xFFFF}},
  };
  // An empty text must decode to an empty list, which is not the same as being refused.
  for (const auto& [text, points] : valid) EXPECT_EQ(mcp::DecodeUtf8(text), points) << text;
  // An overlong form spells a value that fits in fewer bytes: C1 BF would be 0x7F, E0 9F BF 0x7FF
  // and F0 8F BF BF 0xFFFF, each the largest value of the next shorter length. ED A0 80 would be
  // U+D800, the first surrogate, and F4 90 80 80 would be 0x110000, one past the end.
  const std::string_view invalid[] = {
      "\x80",              // continuation without a lead
      "\xC3",              // cut off
      "\xE2\x82",          // cut off
      "\xC1\xBF",          // overlong two bytes
      "\xE0\x9F\xBF",      // overlong three bytes
      "\xF0\x8F\xBF\xBF",  // overlong four bytes
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF8\x88\x80\x80",  // five-byte lead
      "\xC3\x28",          // bad continuation
      "\xFF",
  };
  for (const std::string_view text : invalid)
    EXPECT_FALSE(mcp::DecodeUtf8(text).has_value()) << testing::PrintToString(text);
}

TEST(SyntheticInputExpansion, ChecksPointsAgainstTheCapture) {
  // Every ordering comparison with NaN is false, so a check that only asks whether x is below 0 or
  // past the width would let it through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float x;
    float y;
    bool inside;
  } cases[] = {{1919.5f, 0, true}, {1920, 0, false},    {0, 0, true},    {-0.5f, 10, false},
               {10, 1080, false},  {10, 1079.9f, true}, {nan, 10, false}};
  // The limits are half open: 1919.5 lies inside a width of 1920, while 1920 itself is outside.
  for (const auto& c : cases) {
    ToolRequest request{.kind = ToolRequestKind::kMouseClick, .x = c.x, .y = c.y, .count = 1};
    const auto events = mcp::ExpandInputRequest(request, 1920, 1080, {});
    EXPECT_EQ(events.has_value(), c.inside) << c.x << "," << c.y;
    if (!events) {
      EXPECT_EQ(events.error(), "coordinates are outside the 1920x1080 framebuffer");
    }
  }
  // The drag starts inside and ends outside, so the end point must be checked as well as the
  // start.
  ToolRequest drag{.kind = ToolRequestKind::kMouseDrag, .x = 10, .y = 10, .to_x = 2000, .to_y = 10};
  EXPECT_FALSE(mcp::ExpandInputRequest(drag, 1920, 1080, {}).has_value());
}

TEST(SyntheticInputExpansion, QueuesEachToolsEvents) {
  using enum InputEventKind;
  // Modifiers go down after the move and come up last, so they are held through both presses of a
  // double click. Text gives one kChar per code point: "héllo" is six bytes but five events. Empty
  // text and a tool without input, such as camera_get, give an empty list and no error.
  const struct {
    std::string_view tool;
    std::string_view arguments;
    std::vector<InputEventKind> kinds;
  } cases[] = {
      {"mouse_move", R"({"x":5,"y":6})", {kMove}},
      {"mouse_click", R"({"x":5,"y":6})", {kMove, kButtonDown, kButtonUp}},
      {"mouse_click",
       R"({"x":5,"y":6,"count":2,"modifiers":["ctrl"]})",
       {kMove, kKeyDown, kButtonDown, kButtonUp, kButtonDown, kButtonUp, kKeyUp}},
      {"mouse_button", R"({"x":5,"y":6,"button":"right","state":"up"})", {kMove, kButtonUp}},
      {"mouse_scroll", R"({"x":5,"y":6,"deltaY":-3})", {kMove, kScroll}},
      {"key", R"({"key":"ctrl+shift+z"})", {kKeyDown, kKeyDown, kKeyDown, kKeyUp, kKeyUp, kKeyUp}},
      {"key", R"({"key":"a","state":"down"})", {kKeyDown}},
      {"key", R"({"key":"a","state":"up"})", {kKeyUp}},
      {"type_text", R"({"text":"h\u00e9llo"})", {kChar, kChar, kChar, kChar, kChar}},
      {"type_text", R"({"text":""})", {}},
      {"camera_get", "{}", {}},
  };
  for (const auto& c : cases) {
    const auto events = mcp::ExpandInputRequest(Call(c.tool, c.arguments), 100, 100, {});
    ASSERT_TRUE(events.has_value()) << c.tool << c.arguments;
    EXPECT_EQ(Kinds(*events), c.kinds) << c.tool << c.arguments;
  }
}

TEST(SyntheticInputExpansion, ClickWithoutPressesKeepsMoveAndModifiers) {
  // With a count of 0 the press loop adds nothing, yet the pointer still moves and shift still
  // goes down and up as a pair.
  const ToolRequest request{.kind = ToolRequestKind::kMouseClick, .x = 5, .y = 6, .count = 0, .modifiers = {"shift"}};
  const auto events = mcp::ExpandInputRequest(request, 100, 100, {});
  ASSERT_TRUE(events.has_value());
  using enum InputEventKind;
  EXPECT_EQ(Kinds(*events), (std::vector{kMove, kKeyDown, kKeyUp}));
}

TEST(SyntheticInputExpansion, KeyEventsUseTheHeldPointerAndModifiersPressInOrder) {
  // A key request names no point, so its events carry the pointer position passed in as held, here
  // 7, 8.
  const auto events =
      mcp::ExpandInputRequest(Call("key", R"({"key":"ctrl+shift+z"})"), 100, 100, {.flags = 0, .pointer = {7, 8}});
  ASSERT_TRUE(events.has_value());
  // Keys are released in the reverse of the order they were pressed, so the modifiers enclose the
  // z, which is code 55.
  const std::vector<KeyCode> keys = {KeyCode::kControl, KeyCode::kShift, KeyCode{55},
                                     KeyCode{55},       KeyCode::kShift, KeyCode::kControl};
  ASSERT_EQ(events->size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ((*events)[i].event.key, keys[i]) << i;
    EXPECT_EQ((*events)[i].event.x, 7);
    EXPECT_EQ((*events)[i].event.y, 8);
  }
}

TEST(SyntheticInputExpansion, HeldModifierIsNeitherPressedNorReleased) {
  // Shift is already down when the click begins. Pressing it again would be redundant, and
  // releasing it would end a hold this click didn't start, so only alt gets a pair of events.
  const auto events = mcp::ExpandInputRequest(Call("mouse_click", R"({"x":5,"y":6,"modifiers":["shift","alt"]})"), 100,
                                              100, {.flags = mcp::kHeldShift});
  ASSERT_TRUE(events.has_value());
  using enum InputEventKind;
  EXPECT_EQ(Kinds(*events), (std::vector{kMove, kKeyDown, kButtonDown, kButtonUp, kKeyUp}));
  EXPECT_EQ((*events)[1].event.key, KeyCode::kAlt);
}

TEST(SyntheticInputExpansion, RefusesUnknownKeysAndBadText) {
  for (const std::string_view name : {"!", "F13"}) {
    ToolRequest request{.kind = ToolRequestKind::kKey, .key = std::string(name)};
    const auto events = mcp::ExpandInputRequest(request, 100, 100, {});
    ASSERT_FALSE(events.has_value());
    EXPECT_EQ(events.error(), mcp::UnsupportedKeyMessage(name));
    EXPECT_TRUE(events.error().starts_with("unsupported key: " + std::string(name) + ". Use a letter"));
  }
  // The first two letters are fine, but the cut-off byte after them refuses the whole text, so no
  // part of it is typed.
  ToolRequest text{.kind = ToolRequestKind::kTypeText, .text = "ab\xC3"};
  EXPECT_EQ(mcp::ExpandInputRequest(text, 100, 100, {}).error(), "text is not valid UTF-8");
}

TEST(SyntheticInputExpansion, SpacesDragSteps) {
  // Steps are at most 16 ms apart for short drags: 100 ms needs 7 steps, and 100000 / 7
  // microseconds is cut to 14285. Zero and negative durations give one step without delay. At
  // 120000 ms that spacing would take 7500 steps; the row expects 3750 with twice the delay, which
  // still adds up to 120 seconds.
  const struct {
    int32_t duration_ms;
    size_t steps;
    int64_t delay_us;
  } cases[] = {{100, 7, 14285}, {0, 1, 0}, {-5, 1, 0}, {16, 1, 16000}, {17, 2, 8500}, {120000, 3750, 32000}};
  for (const auto& c : cases) {
    ToolRequest drag{
        .kind = ToolRequestKind::kMouseDrag, .x = 0, .y = 0, .to_x = 90, .to_y = 30, .duration_ms = c.duration_ms};
    const auto events = mcp::ExpandInputRequest(drag, 100, 100, {});
    ASSERT_TRUE(events.has_value());
    // Move, press, the steps, release.
    ASSERT_EQ(events->size(), c.steps + 3) << c.duration_ms;
    // The move is at index 0 and the press at 1, so the steps fill 2 to steps + 1. With 7 steps
    // there are 10 events, the last step at index 8 and the release at 9.
    const QueuedInput& last_step = (*events)[c.steps + 1];
    EXPECT_EQ(last_step.event.kind, InputEventKind::kMove);
    EXPECT_EQ(last_step.delay_us, c.delay_us) << c.duration_ms;
    // The last step must land exactly on the end point, with no rounding left over from the steps
    // before it.
    EXPECT_EQ(last_step.event.x, 90);
    EXPECT_EQ(last_step.event.y, 30);
    EXPECT_EQ(events->back().event.kind, InputEventKind::kButtonUp);
    EXPECT_EQ(events->back().event.x, 90);
  }
}

TEST(SyntheticInputRelease, ReleasesButtonsThenModifiersInFixedOrder) {
  // The flags are combined with super first, but a bit mask keeps no order: the release order
  // comes from ReleaseEvents. The middle button isn't held and gets no event.
  const auto events = mcp::ReleaseEvents(
      {.flags = mcp::kHeldSuper | mcp::kHeldShift | mcp::kHeldRightButton | mcp::kHeldLeftButton, .pointer = {3, 4}});
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].event.button, mcp::kButtonLeft);
  EXPECT_EQ(events[1].event.button, mcp::kButtonRight);
  EXPECT_EQ(events[2].event.key, KeyCode::kShift);
  EXPECT_EQ(events[3].event.key, KeyCode::kSuper);
  uint32_t flags = mcp::kHeldSuper | mcp::kHeldShift | mcp::kHeldRightButton | mcp::kHeldLeftButton;
  // Running the releases back through HeldAfter must clear every flag, which shows that each held
  // button and modifier got its own release.
  for (const QueuedInput& release : events) flags = mcp::HeldAfter(flags, release.event);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(mcp::HeldAfter(0, {.kind = InputEventKind::kButtonDown, .button = mcp::kButtonMiddle}),
            mcp::kHeldMiddleButton);
  // An ordinary key, here the letter A, sets no flag; the flags stand for buttons and modifiers.
  EXPECT_EQ(mcp::HeldAfter(0, {.kind = InputEventKind::kKeyDown, .key = KeyCode{30}}), 0u);
}

}  // namespace
