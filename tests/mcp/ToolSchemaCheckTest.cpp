/*
 * Checks the schema check that runs before any tool's parser, mostly through CheckToolArguments
 * with schemas from the catalogue. The table fixes the exact message for the first problem found,
 * and which values at the limits pass. The last test calls ValidateAgainstSchema with small
 * schemas of its own, for values and types that the table of calls doesn't cover.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ToolCallSupport.h"
#include "mcp/ToolSchemaCheck.h"

namespace {

using nlohmann::json;

// The middle of a camera object, without its braces, eye or field of view; CameraSet puts those
// around it.
constexpr char kCamera[] = R"("target": [0, 0, 0], "up": [0, 0, 1], "perspective": true)";

// The parts are JSON text, not numbers, so a case can pass an array of the wrong length or type.
// `extra` must start with its own comma: , "roll": 0 lands after the field of view and inside the
// camera object.
std::string CameraSet(const std::string& eye, const std::string& field_of_view, const std::string& extra = "") {
  return R"({"camera": {"eye": )" + eye + ", " + kCamera + R"(, "fieldOfView": )" + field_of_view + extra + "}}";
}

// The check's message for a call, or "" when it accepts the arguments.
std::string Check(const char* tool, const std::string& arguments) {
  // The tool name must be in the catalogue, because the pointer is dereferenced at once.
  const auto checked = mcp::CheckToolArguments(*mcp::FindTool(tool), json::parse(arguments));
  return checked ? "" : checked.error();
}

// Only one problem is reported per call: a camera with just eye and target also lacks perspective
// and fieldOfView, yet the message names only `camera.up`. Limits differ in kind: a count of 3
// passes because its maximum is inclusive, while a field of view of 180 fails and 179.5 passes.
// Modifier names are lower-cased before they are compared, so Shift and shift count as a repeat.
TEST(ToolSchemaCheck, WordsTheFirstProblem) {
  const struct {
    const char* tool;
    std::string arguments;
    // An empty message means that the call must be accepted.
    const char* message;
  } cases[] = {
      {"mouse_move", "null", "arguments must be an object, not null"},
      {"mouse_move", "[]", "arguments must be an object, not an array"},
      {"mouse_move", R"({"x": "5", "y": 0})", "`x` must be a number, not a string"},
      {"mouse_move", R"({"x": -1, "y": 0})", "`x` must be at least 0, not -1"},
      {"mouse_move", R"({"x": 0, "y": 0})", ""},
      {"mouse_click", R"({"x": 0, "y": 0, "count": 2.0})", "`count` must be an integer, not a number"},
      {"mouse_click", R"({"x": 0, "y": 0, "count": 4})", "`count` must be at most 3, not 4"},
      {"mouse_click", R"({"x": 0, "y": 0, "count": 3})", ""},
      {"camera_set", CameraSet("[1, 2, 3]", "0"), "`camera.fieldOfView` must be greater than 0"},
      {"camera_set", CameraSet("[1, 2, 3]", "180"), "`camera.fieldOfView` must be less than 180"},
      {"camera_set", CameraSet("[1, 2, 3]", "179.5"), ""},
      {"camera_set", CameraSet("[1, 2]", "30"), "`camera.eye` needs at least 3 items, not 2"},
      {"camera_set", CameraSet("[1, 2, 3, 4]", "30"), "`camera.eye` takes at most 3 items, not 4"},
      {"camera_set", CameraSet(R"([1, "a", 3])", "30"), "`camera.eye[1]` must be a number, not a string"},
      {"camera_set", CameraSet("[1, 2, 3]", "30", R"(, "roll": 0)"),
       "unknown argument `camera.roll`; expected eye, fieldOfView, perspective, target, up"},
      {"camera_set", R"({"camera": {"eye": [1, 2, 3], "target": [0, 0, 0]}})", "`camera.up` is required"},
      {"mouse_button", R"({"x": 0, "y": 0, "button": "top", "state": "up"})",
       R"(`button` must be one of left, middle, right, not "top")"},
      {"run_script", R"({"source": ""})", "`source` must not be empty"},
      {"mouse_click", R"({"x": 0, "y": 0, "modifiers": ["Shift", "shift"]})", R"(`modifiers` repeats "shift")"},
      {"mouse_click", R"({"x": 0, "y": 0, "modifiers": ["Shift"]})", ""},
      {"mouse_click", R"({"x": 0, "y": 0, "modifiers": ["Shift", "hyper"]})",
       R"(`modifiers[1]` must be one of shift, control, ctrl, alt, option, super, command, cmd, meta, not "hyper")"},
      {"mouse_move", R"({"y": 0})", "`x` is required"},
      {"mouse_button", R"({"y": 0, "state": "up"})", "`x` is required"},
      {"mouse_move", R"({"x": 0, "y": 0, "z": 0})", "unknown argument `z`; expected capture, x, y"},
      {"recording_stop", R"({"now": true})", "unknown argument `now`; this tool takes no arguments"},
      {"recording_stop", "{}", ""},
      // A missing member comes before an unknown one; members are checked in key order.
      {"mouse_move", R"({"a": 0, "y": 0})", "`x` is required"},
      {"mouse_move", R"({"y": "b", "x": "a"})", "`x` must be a number, not a string"},
      {"camera_fit", R"({"padding": 0.5})", "`padding` must be at most 0.4, not 0.5"},
      {"scene_show", R"({"index": 1.5})", "`index` must be an integer, not a number"},
      {"capture_configure", R"({"width": 320, "height": true})", "`height` must be an integer, not a boolean"},
  };
  for (const auto& c : cases) EXPECT_EQ(Check(c.tool, c.arguments), c.message) << c.tool << " " << c.arguments;
}

TEST(ToolSchemaCheck, LowerCasesModifierNamesAndNothingElse) {
  const auto checked =
      mcp::CheckToolArguments(*mcp::FindTool("key"), json::parse(R"({"key": "Z", "modifiers": ["SHIFT", "Cmd"]})"));
  ASSERT_TRUE(checked) << checked.error();
  // The key keeps its capital Z. Whole equality also shows that the check adds no defaults to the
  // arguments; those are looked up later, when the values are read.
  EXPECT_EQ(*checked, json::parse(R"({"key": "Z", "modifiers": ["shift", "cmd"]})"));
}

TEST(ToolSchemaCheck, ReadsTheKindsTheSchemaNames) {
  const json schema = {{"type", "integer"}};
  // The result is empty when the value fits, so EXPECT_FALSE means accepted. This number is the
  // largest 64-bit unsigned value, which the library stores as a different kind from -3 below;
  // both must count as integers.
  EXPECT_FALSE(mcp::ValidateAgainstSchema(schema, json(18446744073709551615ull), "n"));
  EXPECT_FALSE(mcp::ValidateAgainstSchema(schema, json(-3), "n"));
  EXPECT_EQ(mcp::ValidateAgainstSchema(schema, json(true), "n"), "`n` must be an integer, not a boolean");
  // JSON text has no way to write infinity, so the value is built directly instead of parsed.
  EXPECT_EQ(mcp::ValidateAgainstSchema({{"type", "number"}}, json(std::numeric_limits<double>::infinity()), "n"),
            "`n` must be finite");
  // An unknown type name checks nothing; a schema without properties takes any members.
  EXPECT_FALSE(mcp::ValidateAgainstSchema({{"type", "tuple"}}, json::object(), ""));
  EXPECT_FALSE(mcp::ValidateAgainstSchema({{"type", "object"}}, {{"any", 1}}, ""));
  // A number-valued enum compares numbers by value and shows the list as JSON.
  EXPECT_FALSE(mcp::ValidateAgainstSchema({{"enum", {1, 2.5}}}, json(1.0), "v"));
  // The 2 lies between the two listed numbers but equals neither: the list names single values,
  // not a range.
  EXPECT_EQ(mcp::ValidateAgainstSchema({{"enum", {1, 2.5}}}, json(2), "v"), "`v` must be one of 1, 2.5, not 2");
}

}  // namespace
