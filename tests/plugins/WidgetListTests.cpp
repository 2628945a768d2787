// Reading the widget trees plugins draw, and writing the changes the user made to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/plugincontract/WidgetList.h"

namespace plugincontract {
namespace {

// Feeds JSON texts to ParseWidgetList and checks the error message or the fields it reads, then
// checks the JSON that WidgetInputsToJson writes for a list of changes. ErrorOf turns a parse into
// its message, with an empty string for success, and One wraps a single widget in an array and
// hands back the parsed result. NestedWidgets and NestedItems build texts of a chosen depth, so
// the refusing and accepting tests can probe both sides of the nesting limit.
std::string ErrorOf(std::string_view text) {
  const auto widgets = ParseWidgetList(text);
  return widgets ? "" : widgets.error();
}

// A failed parse is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller then goes on with a default PluginWidget, whose lists may be empty, so tests
// that index into a list check its size first.
PluginWidget One(std::string_view widget) {
  const auto widgets = ParseWidgetList("[" + std::string(widget) + "]");
  EXPECT_TRUE(widgets) << widget << ": " << widgets.error();
  return widgets && widgets->size() == 1 ? widgets->front() : PluginWidget{};
}

// `depth` widgets each holding the next in "children" (or tree items in "items"/"children").
std::string NestedWidgets(int depth) {
  // The text widget sits inside the innermost section, so a depth of 1 gives one section holding
  // one text. NestedWidgets(64) is thus a chain of 65 widgets and still accepted: the outermost
  // one counts as depth 0.
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"kind": "section", "children": [)";
  text += R"({"kind": "text"})";
  for (int i = 0; i < depth; ++i) text += "]}";
  return "[" + text + "]";
}

std::string NestedItems(int depth) {
  // Built from the inside out, each pass wrapping the text so far in one more item around the
  // leaf. The result is a complete list with its own brackets, so it can also stand as the value
  // of a section's "children".
  std::string items = R"({"id": "leaf"})";
  for (int i = 0; i < depth; ++i) items = R"({"id": "n", "children": [)" + items + "]}";
  return R"([{"kind": "tree", "items": [)" + items + "]}]";
}

// Messages are compared whole, so a change of wording shows up here. Cases with two faults pin the
// order of the checks: an unknown kind is reported before a label of the wrong type, and a bad
// tone before bad children.
TEST(WidgetList, RefusesMalformedTreesWithTheFirstFault) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Faults within the list carry this prefix. A text that is not a JSON array as a whole, such as
  // one cut short or followed by a comment, gets the bare message instead.
  const std::string prefix = "Malformed widget: ";
  // Kind names are case sensitive, and a missing kind reads as an empty name. Several refusals are
  // narrower than they look when set against the accepting tests below: true is refused for
  // "number" but read as 1 for "index", null is refused for "label" but not for "min", and "red"
  // is refused as a shape's stroke but not as a widget's color.
  const std::vector<Case> cases = {
      {"null", "The widget list is not a JSON array"},
      {"{}", "The widget list is not a JSON array"},
      {"42", "The widget list is not a JSON array"},
      {"[", "The widget list is not a JSON array"},
      {"[] // note", "The widget list is not a JSON array"},
      {"[3]", prefix + "widgets must be objects"},
      {"[{}]", prefix + "unknown widget kind ''"},
      {R"([{"kind": "Text"}])", prefix + "unknown widget kind 'Text'"},
      {R"([{"kind": 3}])", prefix + "\"kind\" has the wrong type"},
      {R"([{"kind": "nope", "label": 5}])", prefix + "unknown widget kind 'nope'"},
      {R"([{"kind": "text", "tone": "loud", "children": 3}])", prefix + "unknown text tone 'loud'"},
      {R"([{"kind": "text", "label": null}])", prefix + "\"label\" has the wrong type"},
      {R"([{"kind": "number", "number": true}])", prefix + "\"number\" has the wrong type"},
      {R"([{"kind": "checkbox", "flag": 1}])", prefix + "\"flag\" has the wrong type"},
      {R"([{"kind": "radio", "index": "2"}])", prefix + "\"index\" has the wrong type"},
      {R"([{"kind": "radio", "choices": ["a", 2]}])", prefix + "\"choices\" has the wrong type"},
      {R"([{"kind": "number", "min": "0"}])", prefix + "\"min\" must be a number"},
      {R"([{"kind": "number", "max": true}])", prefix + "\"max\" must be a number"},
      {R"([{"kind": "color", "color": {"r": "x"}}])", prefix + "\"r\" has the wrong type"},
      {R"([{"kind": "row", "children": null}])", prefix + "\"children\" must be an array"},
      {R"([{"kind": "row", "children": [1]}])", prefix + "widgets must be objects"},
      {R"([{"kind": "tree", "items": {}}])", prefix + "\"items\" must be an array"},
      {R"([{"kind": "tree", "items": [1]}])", prefix + "\"items\" must hold objects"},
      {R"([{"kind": "tree", "items": [{"children": 1}]}])", prefix + "\"children\" must be an array"},
      {R"([{"kind": "tree", "items": [{"children": [1]}]}])", prefix + "\"children\" must hold objects"},
      {R"([{"kind": "table", "columns": 1}])", prefix + "\"columns\" must be an array"},
      {R"([{"kind": "table", "rows": [2]}])", prefix + "\"rows\" must hold objects"},
      {R"([{"kind": "table", "rows": [{"cells": [1]}]}])", prefix + "\"cells\" has the wrong type"},
      {R"([{"kind": "swatches", "swatches": [[1]]}])", prefix + "\"swatches\" must hold objects"},
      {R"([{"kind": "canvas", "shapes": [{}]}])", prefix + "unknown canvas shape ''"},
      {R"([{"kind": "canvas", "shapes": [{"shape": "circle", "points": [[1]]}]}])",
       prefix + "\"points\" has the wrong type"},
      {R"([{"kind": "canvas", "shapes": [{"shape": "circle", "points": [["1", 2]]}]}])",
       prefix + "\"points\" has the wrong type"},
      {R"([{"kind": "canvas", "shapes": [{"shape": "text", "stroke": "red"}]}])",
       prefix + "\"stroke\" must be a color"},
      {NestedWidgets(65), prefix + "widgets may nest at most 64 deep"},
      {NestedItems(65), prefix + "tree items may nest at most 64 deep"},
  };
  // The nested cases run to thousands of characters, so a failure shows just the start of the
  // text.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << c.text.substr(0, 200);
}

TEST(WidgetList, AcceptsTheDeepestNestingAndEmptyLists) {
  EXPECT_EQ(ErrorOf("[]"), "");
  EXPECT_EQ(ErrorOf(NestedWidgets(64)), "");
  EXPECT_EQ(ErrorOf(NestedItems(64)), "");
  // Each widget's items count from 0 again.
  EXPECT_EQ(ErrorOf("[{\"kind\": \"section\", \"children\": " + NestedItems(64) + "}]"), "");
}

TEST(WidgetList, ReadsFieldsWithTheirDefaults) {
  const PluginWidget plain = One(R"({"kind": "text"})");
  EXPECT_EQ(plain.decimals, 3);
  // A widget without "color" keeps alpha 0, while a given "color" starts from opaque black. So {}
  // and "red" both give 0, 0, 0, 1, and {"r": 1, "a": 0.5} replaces only red and alpha.
  EXPECT_EQ(plain.color, (PluginColor{0, 0, 0, 0}));
  EXPECT_EQ(plain.tone, TextTone::kNormal);
  EXPECT_FALSE(plain.min);
  EXPECT_EQ(One(R"({"kind": "color", "color": {}})").color, (PluginColor{0, 0, 0, 1}));
  EXPECT_EQ(One(R"({"kind": "color", "color": "red"})").color, (PluginColor{0, 0, 0, 1}));
  EXPECT_EQ(One(R"({"kind": "color", "color": {"r": 1, "a": 0.5}})").color, (PluginColor{1, 0, 0, 0.5}));
  // Fractions are cut towards zero: -2.9 gives -2, where rounding down would give -3.
  EXPECT_EQ(One(R"({"kind": "radio", "index": 2.9})").index, 2);
  EXPECT_EQ(One(R"({"kind": "radio", "index": -2.9})").index, -2);
  EXPECT_EQ(One(R"({"kind": "radio", "index": true})").index, 1);
  // A null limit means the same as an absent one: no minimum is set.
  EXPECT_FALSE(One(R"({"kind": "number", "min": null})").min);
  EXPECT_EQ(One(R"({"kind": "number", "min": -1.5, "max": 2})").max, 2.0);
  // A widget's negative width is raised to 0, unlike the width of a canvas shape, which stays -5
  // in the check further down.
  EXPECT_EQ(One(R"({"kind": "image", "width": -5, "height": true})").width, 0);
  EXPECT_EQ(One(R"({"kind": "image", "width": -5, "height": true})").height, 1);
  EXPECT_EQ(One(R"({"kind": "text", "tone": "warning"})").tone, TextTone::kWarning);
  EXPECT_EQ(One(R"({"kind": "row"})").kind, WidgetKind::kRow);

  // Covers the lenient side of shapes: a point's third number is dropped, true counts as the
  // coordinate 1, a null stroke means none, and a fill with only green set is opaque.
  const PluginWidget canvas =
      One(R"({"kind": "canvas", "shapes": [{"shape": "circle", "id": "c", "points": [[3, 4, 5], [true, 1]],
              "radius": 2, "stroke": null, "fill": {"g": 1}, "width": -5}]})");
  // Must stop the test here, because the next line would index an empty vector if the parse had
  // failed.
  ASSERT_EQ(canvas.shapes.size(), 1u);
  const PluginWidgetItem& shape = canvas.shapes[0];
  EXPECT_EQ(shape.kind, CanvasShapeKind::kCircle);
  EXPECT_EQ(shape.points, (std::vector<cgmath::Point2<float>>{{3, 4}, {1, 1}}));
  EXPECT_FALSE(shape.stroke);
  EXPECT_EQ(shape.fill, (PluginColor{0, 1, 0, 1}));
  EXPECT_EQ(shape.width, -5);

  const PluginWidget table = One(R"({"kind": "table", "columns": [{"title": "A", "numeric": true}],
      "rows": [{"id": "r1", "cells": ["1"]}], "selection": ["r1"], "flag": true, "activates": true})");
  EXPECT_EQ(table.columns, (std::vector<PluginTableColumn>{{"A", true}}));
  EXPECT_EQ(table.rows, (std::vector<PluginTableRow>{{"r1", {"1"}}}));
  EXPECT_EQ(table.selection, std::vector<std::string>{"r1"});
  EXPECT_TRUE(table.activates);
  const PluginWidget tree = One(R"({"kind": "tree", "items": [{"id": "a", "label": "A", "open": true,
      "children": [{"id": "b"}]}], "text": "b"})");
  ASSERT_EQ(tree.items.size(), 1u);
  EXPECT_TRUE(tree.items[0].open);
  EXPECT_EQ(tree.items[0].children[0].id, "b");
}

// The inputs are picked so that plain narrowing would give a wrong but harmless-looking number.
// Keeping the low 32 bits would turn 18446744073709551615 (2^64 - 1) into -1, and both
// -9223372036854775808 (-2^63) and 4294967296 (2^32) into 0.
TEST(WidgetList, ClampsNumbersBeyondThirtyTwoBits) {
  EXPECT_EQ(One(R"({"kind": "radio", "index": 1e300})").index, INT32_MAX);
  EXPECT_EQ(One(R"({"kind": "radio", "index": -1e300})").index, INT32_MIN);
  EXPECT_EQ(One(R"({"kind": "radio", "index": 18446744073709551615})").index, INT32_MAX);
  EXPECT_EQ(One(R"({"kind": "radio", "index": -9223372036854775808})").index, INT32_MIN);
  EXPECT_EQ(One(R"({"kind": "number", "decimals": 4294967296})").decimals, INT32_MAX);
  // 1e300 is far beyond the float range, so it becomes the largest finite float and not infinity.
  // The radius below keeps its sign, as it is not raised to 0.
  EXPECT_EQ(One(R"({"kind": "image", "width": 1e300})").width, std::numeric_limits<float>::max());
  EXPECT_EQ(One(R"({"kind": "canvas", "shapes": [{"shape": "text", "radius": -1e300}]})").shapes[0].radius,
            -std::numeric_limits<float>::max());
}

TEST(WidgetChanges, WriteOneMemberPerKey) {
  using extensions::WidgetChange;
  EXPECT_EQ(WidgetInputsToJson({}), "{}");
  // "name" comes twice and the later value wins, so eight changes give seven members. The 4 after
  // "on" leaves no trace in the JSON.
  const std::vector<WidgetChange> changes = {
      {"name", std::string("first")},
      {"on", true, 4},
      {"name", std::string("second")},
      {"size", 2.5},
      {"tint", PluginColor{0.1f, 0, 1, 0.5f}},
      {"rows", std::vector<std::string>{"r1", "r2"}},
      {"sketch", extensions::CanvasEvent{extensions::CanvasEventType::kDrag, 1, 2, 0.5f, -1, "", 1}},
      {"parts", extensions::TableSelection{{"r2"}, "r2"}},
  };
  // Members come out sorted by key, not in the order of the changes, and the same holds inside
  // nested objects. Floats are widened to double before they are written, which is why 0.1f
  // appears as 0.10000000149011612 while 0.5f, exact in binary, stays 0.5.
  EXPECT_EQ(WidgetInputsToJson(changes),
            R"({"name":"second","on":true,"parts":{"activated":"r2","selection":["r2"]},"rows":["r1","r2"],)"
            R"("size":2.5,"sketch":{"button":1,"dx":0.5,"dy":-1.0,"item":"","type":"drag","x":1.0,"y":2.0},)"
            R"("tint":{"a":0.5,"b":1.0,"g":0.0,"r":0.10000000149011612}})");
}

TEST(WidgetChanges, TextThatIsNotUtf8IsReplaced) {
  // Three kinds of bad bytes, in a key, a value and a list entry. 0xFF never occurs in UTF-8. 0xC3
  // opens a two-byte sequence that "(" cannot continue, so only that byte is replaced and "(b"
  // survives. 0xE2 0x82 is a three-byte sequence cut short, and the pair becomes a single U+FFFD,
  // written EF BF BD.
  const std::vector<extensions::WidgetChange> changes = {{"bad\xFF", std::string("a\xC3(b")},
                                                         {"list", std::vector<std::string>{"\xE2\x82"}}};
  EXPECT_EQ(WidgetInputsToJson(changes), "{\"bad\xEF\xBF\xBD\":\"a\xEF\xBF\xBD(b\",\"list\":[\"\xEF\xBF\xBD\"]}");
}

}  // namespace
}  // namespace plugincontract
