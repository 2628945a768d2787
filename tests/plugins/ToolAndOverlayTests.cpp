// The texts of plugin tools and viewport drawings: events out, tool states and overlay drawings back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/plugincontract/OverlayDrawing.h"
#include "plugins/plugincontract/ToolState.h"

namespace plugincontract {
namespace {

// The whole text is compared, so key order, number format and the choice of members per event type
// are all pinned. Keys come out alphabetically, and alt, ctrl, shift, type, x and y appear for
// each event here, even when they hold defaults.
TEST(ToolEvents, WriteTheMembersOfEachType) {
  EXPECT_EQ(ToolEventsToJson({}), "[]");
  // Only this event's JSON carries "repeat"; the key-up below also has the field but leaves it
  // out. 1.5 is exact in binary, so the float prints without stray digits.
  PluginToolEvent key_down{
      .type = ToolEventType::kKeyDown, .x = 1.5f, .y = 2, .ctrl = true, .key = "K", .repeat = true};
  PluginToolEvent key_up{.type = ToolEventType::kKeyUp, .key = "K"};
  // The byte FF can't occur in UTF-8. The writer replaces it with U+FFFD, the bytes EF BF BD,
  // instead of failing, so that expected piece is an ordinary literal where hex escapes work.
  PluginToolEvent value{.type = ToolEventType::kValue, .text = "12\xFF"};
  PluginToolEvent cancel{.type = ToolEventType::kCancel, .reason = "escape"};
  // Face and vertex stay unset and must be written as null, not dropped. The empty pick path
  // becomes [], and the inferences keep their given order.
  PluginToolEvent down{.type = ToolEventType::kDown,
                       .point = PluginToolPoint{.position = {1, 2, 3},
                                                .inferences = {InferenceKind::kEndpoint, InferenceKind::kOther},
                                                .edge = model::EntityId(7),
                                                .path = {model::EntityId(2)}},
                       .picked = PluginToolPick{.leaf = model::EntityId(9), .path = {}}};
  const std::vector<PluginToolEvent> events = {key_down, key_up, value, cancel, down};
  EXPECT_EQ(ToolEventsToJson(events),
            "["
            R"({"alt":false,"ctrl":true,"key":"K","repeat":true,"shift":false,"type":"keyDown","x":1.5,"y":2.0},)"
            R"({"alt":false,"ctrl":false,"key":"K","shift":false,"type":"keyUp","x":0.0,"y":0.0},)"
            "{\"alt\":false,\"ctrl\":false,\"shift\":false,\"text\":\"12\xEF\xBF\xBD\",\"type\":\"value\",\"x\":0.0,"
            "\"y\":0.0},"
            R"({"alt":false,"ctrl":false,"reason":"escape","shift":false,"type":"cancel","x":0.0,"y":0.0},)"
            R"({"alt":false,"ctrl":false,"picked":{"leaf":9,"path":[]},"point":{"edge":7,"face":null,)"
            R"("inferences":["endpoint","other"],"path":[2],"position":[1.0,2.0,3.0],"vertex":null},"shift":false,)"
            R"("type":"down","x":0.0,"y":0.0})"
            "]");
}

// The results are tested as booleans before use: a parse gives either a state or an error text.
TEST(ToolState, ReadsWhatTheToolShows) {
  const auto empty = ParseToolState("{}");
  ASSERT_TRUE(empty);
  // Each member is optional, so an empty object equals a default-constructed state.
  EXPECT_EQ(*empty, PluginToolState{});
  const auto state = ParseToolState(R"({"status": "Pick", "measurementLabel": "Length", "measurement": "2m",
      "reference": [1, 2], "shapes": [{"kind": "lines", "points": [[0, 0], [1, 1, 1]], "stipple": "dashed"}]})");
  // The streamed error() is evaluated only when the assertion fails, so it is not called on a
  // successful result.
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(state->status, "Pick");
  EXPECT_EQ(state->measurement_label, "Length");
  // A two-number point gets z = 0, so [1, 2] reads as (1, 2, 0). The outer parentheses keep the
  // macro from splitting its arguments at the commas inside the braces.
  EXPECT_EQ(state->reference, (cgmath::Point3<double>{1, 2, 0}));
  ASSERT_EQ(state->shapes.size(), 1u);
  EXPECT_EQ(state->shapes[0].stipple, Stipple::kDashed);
  // Null counts as no reference and still parses, whereas a reference of the wrong length is
  // refused below.
  EXPECT_FALSE(ParseToolState(R"({"reference": null})")->reference);

  const std::string prefix = "Malformed plugin tool state: ";
  // Valid JSON of another type, unparsable text and empty text share one message, which lacks the
  // prefix used for faults inside the object.
  for (const char* text : {"[]", "3", "nope", ""}) {
    EXPECT_EQ(ParseToolState(text).error(), "A plugin tool's state is not a JSON object") << text;
  }
  EXPECT_EQ(ParseToolState(R"({"reference": [1]})").error(), prefix + "points must be arrays of two or three numbers");
  EXPECT_EQ(ParseToolState(R"({"shapes": 1})").error(), prefix + "\"shapes\" must be an array");
  // A member of the wrong type is the JSON library's own error, not a validator message.
  const std::string status_error = ParseToolState(R"({"status": 5})").error();
  // Only the start is compared, which leaves the rest of the library's wording free to change.
  EXPECT_TRUE(status_error.starts_with(prefix + "[json.exception.type_error")) << status_error;
}

TEST(OverlayDrawing, ReadsShapesSnapsAndItems) {
  const auto empty = ParseOverlayDrawing("{}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->shapes.empty() && empty->snaps.empty() && empty->items.empty());
  // The input mixes odd but accepted values: a colour name, a boolean width, opacities out of
  // range, a polygon without points, an empty item id and an unknown "errors" member. None of them
  // may make the parse fail.
  const auto drawing = ParseOverlayDrawing(R"({
      "shapes": [{"kind": "text", "points": [[1, 2], [3, 4, 5]], "color": "red", "text": "hi", "width": true},
                 {"kind": "image", "image": "i", "points": [[0,0],[1,0],[1,1],[0,1]], "opacity": 2},
                 {"kind": "image", "image": "i", "points": [[0,0],[1,0],[1,1],[0,1]], "opacity": -1},
                 {"kind": "polygon", "color": {"r": 1}, "opacity": 9}],
      "snaps": [{"kind": "point", "points": [[0, 0]]},
                {"kind": "line", "points": [[0, 0, 0], [1, 0, 0]], "infinite": true, "label": "axis"},
                {"kind": "plane", "points": [[0, 0, 1]], "normal": [0, 1]}],
      "items": [{"id": ""}, {"id": "a", "segments": [[0,0],[1,0],[1,1],[2,2]], "points": [[5, 5]]}],
      "errors": ["ignored"]})");
  ASSERT_TRUE(drawing) << drawing.error();
  ASSERT_EQ(drawing->shapes.size(), 4u);
  EXPECT_EQ(drawing->shapes[0].points, (std::vector<cgmath::Point3<double>>{{1, 2, 0}, {3, 4, 5}}));
  // A colour that isn't an object falls back to opaque black without an error. In an object,
  // missing channels get the same defaults, so {"r": 1} gives (1, 0, 0, 1) further down.
  EXPECT_EQ(drawing->shapes[0].color, (PluginColor{0, 0, 0, 1}));
  // A boolean width is accepted and gives 1, but the string "2" is refused in the next test.
  EXPECT_EQ(drawing->shapes[0].width, 1);
  // Image opacity is clamped to the range 0 to 1: 2 becomes 1 here, and -1 becomes 0 in the next
  // shape.
  EXPECT_EQ(drawing->shapes[1].opacity, 1);
  EXPECT_EQ(drawing->shapes[2].opacity, 0);
  EXPECT_EQ(drawing->shapes[3].color, (PluginColor{1, 0, 0, 1}));
  EXPECT_EQ(drawing->shapes[3].opacity, 1);  // read for images only
  ASSERT_EQ(drawing->snaps.size(), 3u);
  // A point target without a normal gets +z. A plane has no such default: leaving out its normal
  // is an error in the next test.
  EXPECT_EQ(drawing->snaps[0].normal, (cgmath::Vector3<double>{0, 0, 1}));
  EXPECT_TRUE(drawing->snaps[1].infinite);
  // The second entry of a line's "points" lands in its own field.
  EXPECT_EQ(drawing->snaps[1].secondPoint, (cgmath::Point3<double>{1, 0, 0}));
  EXPECT_EQ(drawing->snaps[1].label, "axis");
  EXPECT_EQ(drawing->snaps[2].normal, (cgmath::Vector3<double>{0, 1, 0}));
  ASSERT_EQ(drawing->items.size(), 2u);
  // Segments are stored as a flat list of end points, two per segment, so two segments give a size
  // of 4.
  EXPECT_EQ(drawing->items[1].segments.size(), 4u);
  EXPECT_EQ(drawing->items[1].points.size(), 1u);
}

// Sections are checked in the order shapes, snaps, items, and only the first fault is reported.
// The last two cases show this: with all three faulty the shape error wins, and once the shapes
// are gone the snap error does.
TEST(OverlayDrawing, RefusesWithTheFirstFaultySection) {
  const std::string prefix = "Malformed plugin overlay drawing: ";
  struct Case {
    std::string text;
    std::string message;
  };
  // Some boundaries to keep: text after the closing brace is refused, a missing kind is reported
  // as '', and booleans or numeric strings are not coordinates. A line target needs exactly two
  // points, so both one and three fail, and an odd number of segment points leaves one without a
  // partner.
  const std::vector<Case> cases = {
      {"[]", "A plugin's overlay drawing is not a JSON object"},
      {"{} x", "A plugin's overlay drawing is not a JSON object"},
      {R"({"shapes": null})", prefix + "\"shapes\" must be an array"},
      {R"({"shapes": [1]})", prefix + "shapes must be objects"},
      {R"({"shapes": [{}]})", prefix + "unknown shape kind ''"},
      {R"({"shapes": [{"kind": "lines", "points": null}]})", prefix + "\"points\" must be an array"},
      {R"({"shapes": [{"kind": "lines", "points": [[1, 2, 3, 4]]}]})",
       prefix + "points must be arrays of two or three numbers"},
      {R"({"shapes": [{"kind": "lines", "points": [["1", 2]]}]})",
       prefix + "points must be arrays of two or three numbers"},
      {R"({"shapes": [{"kind": "lines", "points": [[true, 2]]}]})",
       prefix + "points must be arrays of two or three numbers"},
      {R"({"shapes": [{"kind": "lines", "stipple": "wavy"}]})", prefix + "unknown stipple 'wavy'"},
      {R"({"shapes": [{"kind": "image", "image": "i", "points": [[0,0],[1,0],[1,1]]}]})",
       prefix + "images need an image id and four corners"},
      {R"({"shapes": [{"kind": "image", "points": [[0,0],[1,0],[1,1],[0,1]]}]})",
       prefix + "images need an image id and four corners"},
      {R"({"snaps": {}})", prefix + "\"snaps\" must be an array"},
      {R"({"snaps": [2]})", prefix + "snap targets must be objects"},
      {R"({"snaps": [{"kind": "circle"}]})", prefix + "unknown snap target kind 'circle'"},
      {R"({"snaps": [{"kind": "line", "points": [[0, 0]]}]})", prefix + "a line snap target needs 2 point(s)"},
      {R"({"snaps": [{"kind": "line", "points": [[0,0],[1,1],[2,2]]}]})",
       prefix + "a line snap target needs 2 point(s)"},
      {R"({"snaps": [{"kind": "point"}]})", prefix + "a point snap target needs 1 point(s)"},
      {R"({"items": 1})", prefix + "\"items\" must be an array"},
      {R"({"items": [{"id": 7}]})", prefix + "pickable items must be objects with a string id"},
      {R"({"items": [[]]})", prefix + "pickable items must be objects with a string id"},
      {R"({"items": [{"id": "a", "segments": {}}]})", prefix + "an item's \"segments\" must be an array"},
      {R"({"items": [{"id": "a", "segments": [[0,0],[1,1],[2,2]]}]})",
       prefix + "an item's segments need two points each"},
      {R"({"shapes": [{}], "snaps": [2], "items": 1})", prefix + "unknown shape kind ''"},
      {R"({"snaps": [2], "items": 1})", prefix + "snap targets must be objects"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseOverlayDrawing(c.text).error(), c.message) << c.text;
  // The JSON library's own errors keep its text after the prefix.
  for (const char* text :
       {R"({"snaps": [{"kind": "plane", "points": [[0, 0]]}]})", R"({"shapes": [{"kind": 1}]})",
        R"({"shapes": [{"kind": "text", "width": "2"}]})", R"({"shapes": [{"kind": "text", "color": {"r": "1"}}]})"}) {
    // The four inputs are a plane without a normal, a numeric kind, a string width and a string
    // colour channel. Only the common start is checked, so the exception type may differ between
    // them.
    const std::string error = ParseOverlayDrawing(text).error();
    EXPECT_TRUE(error.starts_with(prefix + "[json.exception.")) << text << ": " << error;
  }
}

}  // namespace
}  // namespace plugincontract
