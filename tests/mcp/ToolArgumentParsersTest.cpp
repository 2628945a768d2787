/*
 * Sends JSON texts through PrepareCall, which runs a tool's schema check and then its parser, and
 * looks at the outcome: a filled request or the text of a refusal. The first test holds calls that
 * must be refused, and the next three hold accepted calls whose request fields are compared with
 * the given values or the defaults. The last test skips that path and builds ToolArguments
 * directly on a catalogue schema, to see where a value comes from when the caller leaves it out.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "ToolCallSupport.h"
#include "mcp/ToolArgumentParsers.h"

namespace {

using mcp::testing::PrepareCall;

// Several rules here join two arguments. scene_show refuses name with index and also neither of
// them, with one text for both; camera_fit likewise has one text for target given with bounds and
// for a min above its max, as with min x 1 against max x 0.
TEST(ToolArgumentParsers, RefusesWhatTheSchemaCannotSay) {
  const struct {
    const char* tool;
    const char* arguments;
    // Compared as a whole, including the way a refused number is written back: 1e39 is shown as
    // 1e+39, and 1.5e9 as 1500000000.0.
    const char* message;
  } cases[] = {
      {"mouse_scroll", R"({"x": 1, "y": 1})", "deltaX or deltaY must be nonzero"},
      {"mouse_move", R"({"x": 1e39, "y": 1})", "`x` must be at most 3.4028234663852886e+38 in magnitude, not 1e+39"},
      {"mouse_drag", R"({"fromX": 1, "fromY": 2, "toX": 3, "toY": 1e39})",
       "`toY` must be at most 3.4028234663852886e+38 in magnitude, not 1e+39"},
      {"camera_fit", R"({"target": "model", "bounds": {"min": [0, 0, 0], "max": [1, 1, 1]}})",
       "pass target or bounds, not both, with each bounds.min no larger than bounds.max"},
      {"camera_fit", R"({"bounds": {"min": [1, 0, 0], "max": [0, 1, 1]}})",
       "pass target or bounds, not both, with each bounds.min no larger than bounds.max"},
      {"scene_show", R"({"name": "a", "index": 0})", "pass exactly one of name and index"},
      {"scene_show", "{}", "pass exactly one of name and index"},
      {"scene_show", R"({"index": 2147483648})", "`index` must be at most 2147483647, not 2147483648"},
      {"camera_set",
       R"({"camera": {"eye": [1e100, 0, 0], "target": [0, 0, 0], "up": [0, 0, 1], "perspective": true,
           "fieldOfView": 35}})",
       "Camera eye and target must lie within ±1e8 m, a thousand times the supported coordinate range: `camera.eye` is "
       "[1e+100,0,0]"},
      {"camera_set",
       R"({"camera": {"eye": [1, 0, 0], "target": [0, 1.5e9, 0], "up": [0, 0, 1], "perspective": true,
           "fieldOfView": 35}})",
       "Camera eye and target must lie within ±1e8 m, a thousand times the supported coordinate range: `camera.target` "
       "is [0,1500000000.0,0]"},
      {"camera_set",
       R"({"camera": {"eye": [1, 0, 0], "target": [0, 0, 0], "up": [0, 0, 1e300], "perspective": true,
           "fieldOfView": 35}})",
       "`camera.up` coordinates must lie within the supported coordinate range of ±1e5 m, not [0,0,1e+300]"},
      {"camera_fit", R"({"bounds": {"min": [-1e300, 0, 0], "max": [1, 1, 1]}})",
       "`bounds.min` coordinates must lie within the supported coordinate range of ±1e5 m, not [-1e+300,0,0]"},
      {"camera_fit", R"({"bounds": {"min": [0, 0, 0], "max": [1, 1, 1e100]}})",
       "`bounds.max` coordinates must lie within the supported coordinate range of ±1e5 m, not [1,1,1e+100]"},
      // The file calls would stop at the NUL and reach another file than the one the extension rules saw.
      {"save_model", R"({"path": "/tmp/evil.txt\u0000.qrvl"})", "A path can't contain a NUL character (U+0000)"},
      {"screenshot", R"({"path": "a.txt\u0000.png"})", "A path can't contain a NUL character (U+0000)"},
      {"open_model", R"({"path": "y\u0000.qrvl"})", "A path can't contain a NUL character (U+0000)"},
      {"recording_start", R"({"outputDirectory": "rec\u0000x"})", "A path can't contain a NUL character (U+0000)"},
  };
  for (const auto& c : cases) {
    const auto request = PrepareCall(c.tool, c.arguments);
    // An accepted call has no error to read, so the test must stop here before error() is reached.
    // The streamed tool and arguments tell which row failed.
    ASSERT_FALSE(request) << c.tool << " " << c.arguments;
    EXPECT_EQ(request.error(), c.message) << c.tool << " " << c.arguments;
  }
}

TEST(ToolArgumentParsers, PointerToolsReadCoordinatesAndDefaults) {
  // One nonzero delta is enough: deltaY is 0 here and the call passes, while the call with neither
  // delta is refused in the test above.
  const auto scroll = PrepareCall("mouse_scroll", R"({"x": 1, "y": 2, "deltaX": 0.5, "deltaY": 0})");
  ASSERT_TRUE(scroll) << scroll.error();
  // 0.5 has an exact float form, so comparing with == is sound.
  EXPECT_EQ(scroll->delta_x, 0.5f);
  EXPECT_EQ(scroll->kind, mcp::ToolRequestKind::kMouseScroll);

  // This is the largest finite float, and the limit includes it. Together with the refused 1e39 it
  // fixes the bound from both sides.
  EXPECT_TRUE(PrepareCall("mouse_move", R"({"x": 3.4028234663852886e38, "y": 1})"));

  // Only the position is given, so the count, button and modifiers checked below are the defaults
  // of a plain single left click.
  const auto click = PrepareCall("mouse_click", R"({"x": 4, "y": 5})");
  ASSERT_TRUE(click);
  EXPECT_EQ(click->count, 1);
  EXPECT_EQ(click->button, mcp::MouseButton::kLeft);
  EXPECT_TRUE(click->modifiers.empty());
  EXPECT_EQ(click->x, 4.0f);
  EXPECT_EQ(click->y, 5.0f);

  const auto drag = PrepareCall("mouse_drag", R"({"fromX": 1, "fromY": 2, "toX": 3, "toY": 4, "button": "right"})");
  ASSERT_TRUE(drag);
  // The call names no duration, so 300 is the default.
  EXPECT_EQ(drag->duration_ms, 300);
  EXPECT_EQ(drag->button, mcp::MouseButton::kRight);
  // Four different values make a swap of start and end, or of x and y, show up. The extra
  // parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::array{drag->x, drag->y, drag->to_x, drag->to_y}), (std::array{1.0f, 2.0f, 3.0f, 4.0f}));

  // Neither value is the default left button or a press, so both must really have been read from
  // the arguments.
  const auto button = PrepareCall("mouse_button", R"({"x": 1, "y": 1, "button": "middle", "state": "up"})");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->button, mcp::MouseButton::kMiddle);
  EXPECT_EQ(button->button_action, mcp::ButtonAction::kUp);

  // A key call carries no pointer position.
  const auto key = PrepareCall("key", R"({"key": "a"})");
  ASSERT_TRUE(key);
  // The position fields exist in every request, whatever its kind, and stay at zero when the tool
  // has no use for them.
  EXPECT_EQ(key->x, 0.0f);
  EXPECT_EQ(key->y, 0.0f);
}

TEST(ToolArgumentParsers, CameraToolsFillTheirFields) {
  const auto set = PrepareCall(
      "camera_set",
      R"({"camera": {"eye": [1, 2, 3], "target": [4, 5, 6], "up": [0, 0, 1], "perspective": false, "fieldOfView": 35}})");
  ASSERT_TRUE(set) << set.error();
  // Eye and target use six different numbers, so a mixed-up axis or point would not compare equal.
  // The field of view is kept even though perspective is false.
  EXPECT_EQ(set->camera, camera::Camera::MakeCamera({1, 2, 3}, {4, 5, 6}, {0, 0, 1}, false, 35));
  EXPECT_FALSE(set->transition_ms);

  // Tiny and denormal coordinates are ordinary values.
  EXPECT_TRUE(PrepareCall("camera_fit", R"({"bounds": {"min": [5e-324, 0, 0], "max": [1e-300, 1, 1]}})"));

  // A box whose min equals its max is accepted, since the rule refuses a min only when it is
  // larger than the max.
  const auto fit = PrepareCall("camera_fit", R"({"bounds": {"min": [1, 1, 1], "max": [1, 1, 1]}, "view": "top"})");
  ASSERT_TRUE(fit) << fit.error();
  EXPECT_EQ(fit->bounds, (cgmath::BBox3<double>{{1, 1, 1}, {1, 1, 1}}));
  EXPECT_EQ(fit->view, mcp::FitView::kTop);
  EXPECT_FALSE(fit->perspective);
  EXPECT_FALSE(fit->transition_ms);

  const auto selection = PrepareCall("camera_fit", R"({"target": "selection", "durationMs": 0, "padding": 0.25})");
  ASSERT_TRUE(selection);
  EXPECT_EQ(selection->fit_target, mcp::FitTarget::kSelection);
  // A duration of 0 is a valid value of its own and reaches the request as 0.
  EXPECT_EQ(selection->transition_ms, 0);
  EXPECT_EQ(selection->padding, 0.25);

  // The largest index accepted; 2147483648, one more, is refused in the first test.
  const auto scene = PrepareCall("scene_show", R"({"index": 2147483647, "durationMs": 250})");
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->scene_index, 2147483647);
  EXPECT_EQ(scene->transition_ms, 250);
}

TEST(ToolArgumentParsers, TextToolsLeaveOptionalTextsEmpty) {
  const auto screenshot = PrepareCall("screenshot", "{}");
  ASSERT_TRUE(screenshot);
  EXPECT_TRUE(screenshot->path.empty());
  // The parser hands on a path without an extension as it was given and appends nothing.
  EXPECT_EQ(PrepareCall("save_model", R"({"path": "plan"})")->path, "plan");

  const auto script = PrepareCall("run_script", R"({"source": "1"})");
  ASSERT_TRUE(script);
  // The default time limit when the call gives only the source.
  EXPECT_EQ(script->timeout_ms, 30000);

  const auto open = PrepareCall("open_model", R"({"path": "a.skp"})");
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->discard);

  const auto mark = PrepareCall("recording_mark", R"({"caption": "c"})");
  ASSERT_TRUE(mark);
  EXPECT_TRUE(mark->label.empty());
  EXPECT_FALSE(mark->clear_keys);

  const auto configure = PrepareCall("capture_configure", R"({"width": 1280, "height": 800, "hideAutomation": false})");
  ASSERT_TRUE(configure);
  EXPECT_EQ((std::array{configure->width, configure->height}), (std::array{1280, 800}));
  // Interface inclusion was not mentioned and defaults to true, while the explicit false for
  // hideAutomation below must not be replaced by a default.
  EXPECT_TRUE(configure->include_interface);
  EXPECT_FALSE(configure->hide_automation);

  const auto start = PrepareCall("recording_start", R"({"outputDirectory": "rec"})");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->fps, 10);
  EXPECT_TRUE(start->title.empty());

  // The id of command_run arrives in command_text, the same field that command_list leaves empty
  // when called without arguments.
  EXPECT_EQ(PrepareCall("command_run", R"({"id": "edit.undo"})")->command_text, "edit.undo");
  EXPECT_TRUE(PrepareCall("command_list", "{}")->command_text.empty());
}

TEST(ToolArgumentParsers, ArgumentsReadTheSchemaDefault) {
  const mcp::ToolDescriptor& tool = *mcp::FindTool("mouse_click");
  // Only count is given, so button and capture below can come from nowhere but the schema's
  // defaults.
  const nlohmann::json given = {{"count", 2}};
  const mcp::ToolArguments arguments(tool.input_schema, given);
  // A given value wins over the default: 2 here, where a click without a count gets 1.
  EXPECT_EQ(arguments.Value("count"), 2);
  EXPECT_EQ(arguments.Value("button"), "left");
  EXPECT_TRUE(arguments.Bool("capture"));
  // A property without a default is a fault of the catalogue, reported by the JSON library.
  EXPECT_THROW((void)arguments.Value("x"), nlohmann::json::out_of_range);
  // The count is present but is a number, and Bool does not convert it: 2 is not read as true.
  EXPECT_THROW((void)arguments.Bool("count"), nlohmann::json::type_error);
}

}  // namespace
