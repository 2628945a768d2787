// Typed values beyond the model's coordinate range or below its tolerance, in every drawing tool that takes a
// length: Enter draws nothing, the measurement box says the value is out of range and, for a shape beyond the range,
// the status line says which range; or the shape is drawn.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "DrawingToolFixture.h"
#include "tools/ArcTool.h"
#include "tools/LineTool.h"
#include "tools/RadialDrawingTool.h"
#include "tools/RectangleTool.h"
#include "tools/ShapeFault.h"

namespace tools::test {
namespace {

// Decimal texts as typed: the measurement box takes no exponents.
std::string Huge(int zeros) {
  return "1" + std::string(static_cast<size_t>(zeros), '0');
}
std::string Tiny(int zeros) {
  return "0." + std::string(static_cast<size_t>(zeros), '0') + "5";
}

// 1.5e9, 1e100, 1e300, 5e-301 and 5e-324 (a denormal), with whether the shape lies beyond the range.
struct OutOfRange {
  std::string text;
  bool beyond;
};
const std::vector<OutOfRange>& OutOfRangeTexts() {
  static const std::vector<OutOfRange> texts = {
      {"1500000000", true}, {Huge(100), true}, {Huge(300), true}, {Tiny(300), false}, {Tiny(323), false}};
  return texts;
}

class TypedRangeTest : public DrawingToolFixture {
 protected:
  // Types the text and presses Enter: nothing is drawn, and the box is invalid with `message` while the text stands.
  void ExpectRefused(Tool& tool, const std::string& text, std::string_view message) {
    ExpectConsumed(Type(tool, text));
    const MeasurementBox box = tool.MeasurementState();
    EXPECT_EQ(box.state, MeasurementBox::State::kTypedInvalid);
    EXPECT_EQ(box.message, message);
    const ToolResult entered = Press(tool, Key::kEnter);
    ASSERT_TRUE(entered.has_value()) << entered.error().message;
    EXPECT_TRUE(Edges().empty());
  }
  // ExpectRefused for a shape tool; one beyond the range says so in the status line as an error.
  void ExpectShapeRefused(Tool& tool, const OutOfRange& value, const std::string& suffix, std::string_view message) {
    const std::string hint(tool.Status().message);
    ExpectRefused(tool, value.text + suffix, message);
    const ToolStatus status = tool.Status();
    EXPECT_EQ(status.message, value.beyond ? ShapeFaultMessage(ShapeFault::kOutsideRange) : hint);
    EXPECT_EQ(status.error, value.beyond);
  }
};

TEST_F(TypedRangeTest, CircleAndPolygonRadius) {
  // Just beyond the edge: the vertex on the radius reaches 2 + 99998.001.
  std::vector<OutOfRange> values = OutOfRangeTexts();
  values.push_back({"99998.001", true});
  for (const RadialDrawingTool::Shape shape : {RadialDrawingTool::Shape::kCircle, RadialDrawingTool::Shape::kPolygon}) {
    for (const OutOfRange& value : values) {
      SCOPED_TRACE(value.text);
      RadialDrawingTool tool(shape);
      ExpectConsumed(Click(tool, P3{2, 2, 0}));
      ExpectConsumed(Move(tool, P3{3, 2, 0}));
      ExpectShapeRefused(tool, value, "", "Radius out of range");
    }
  }
  // At the edge.
  CircleTool circle;
  ExpectConsumed(Click(circle, P3{2, 2, 0}));
  ExpectConsumed(Move(circle, P3{3, 2, 0}));
  ExpectConsumed(Type(circle, "99998"));
  ExpectConsumed(Press(circle, Key::kEnter));
  EXPECT_EQ(Edges().size(), 24u);
}

TEST_F(TypedRangeTest, LineLength) {
  for (const OutOfRange& value : OutOfRangeTexts()) {
    SCOPED_TRACE(value.text);
    LineTool line;
    ExpectConsumed(Click(line, P3{0, 0, 0}));
    ExpectConsumed(Move(line, P3{3, 0, 0}));
    ExpectRefused(line, value.text, "Length out of range");
  }
  LineTool line;
  ExpectConsumed(Click(line, P3{0, 0, 0}));
  ExpectConsumed(Type(line, "[" + Huge(100) + ",0,0]"));
  EXPECT_EQ(line.MeasurementState().state, MeasurementBox::State::kTypedInvalid);
  ExpectConsumed(Press(line, Key::kEnter));
  EXPECT_TRUE(Edges().empty());
}

TEST_F(TypedRangeTest, RectangleSize) {
  for (const OutOfRange& value : OutOfRangeTexts()) {
    SCOPED_TRACE(value.text);
    RectangleTool rectangle;
    ExpectConsumed(Click(rectangle, P3{0, 0, 0}));
    ExpectConsumed(Move(rectangle, P3{2, 2, 0}));
    ExpectShapeRefused(rectangle, value, ",1", "Size out of range");
  }
}

TEST_F(TypedRangeTest, ArcBulge) {
  for (const OutOfRange& value : OutOfRangeTexts()) {
    SCOPED_TRACE(value.text);
    ArcTool arc;
    ExpectConsumed(Click(arc, P3{0, 0, 0}));
    ExpectConsumed(Click(arc, P3{2, 0, 0}));
    ExpectConsumed(Move(arc, P3{1, -1, 0}));
    ExpectShapeRefused(arc, value, "", "Bulge out of range");
  }
}

}  // namespace
}  // namespace tools::test
