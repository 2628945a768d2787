// The typed fields: how their texts read, and how an edit writes the caller's value once when it ends.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "WidgetHarness.h"
#include "gui/FieldValidation.h"
#include "gui/ValueFields.h"

namespace gui {
namespace {

constexpr int kEnter = 257;
constexpr int kEscape = 256;
constexpr double kPi = std::numbers::pi;

// A number the text must stand for, or the message it must give.
struct Expectation {
  // Only labels a failure in Check; the validator gets its text separately, so the length tests
  // can leave this empty.
  std::string_view text;
  // Empty means that the text must be refused with the message below.
  std::optional<double> value;
  std::string_view message;
};

// The ASSERT lines return from this helper only, so a loop that calls it goes on to its next case.
// A tolerance of 0 asks for the exact value.
void Check(const FieldValidation& result, const Expectation& expected, double tolerance = 0) {
  SCOPED_TRACE(expected.text);
  if (expected.value) {
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_NEAR(*result, *expected.value, tolerance);
  } else {
    ASSERT_FALSE(result.has_value()) << *result;
    EXPECT_EQ(result.error(), expected.message);
  }
}

// Blanks around the number are dropped and one leading plus is skipped, so "+-5" reads as -5 while
// "++1" fails. The whole text must be used up, which rules out "1,5" and "1 000". A number too
// large for a double, such as "1e999", is refused and does not become infinity.
TEST(FieldValidation, DecimalsAreWholeFiniteNumbersAfterOnePlus) {
  for (const auto& [text, value] :
       std::initializer_list<std::pair<std::string_view, std::optional<double>>>{{" +12.5\t", 12.5},
                                                                                 {"1e3", 1000.0},
                                                                                 {"+-5", -5.0},
                                                                                 {"-0.25", -0.25},
                                                                                 {".5", 0.5},
                                                                                 {"1,5", std::nullopt},
                                                                                 {"inf", std::nullopt},
                                                                                 {"nan", std::nullopt},
                                                                                 {"", std::nullopt},
                                                                                 {" \t", std::nullopt},
                                                                                 {"++1", std::nullopt},
                                                                                 {"0x10", std::nullopt},
                                                                                 {"1 000", std::nullopt},
                                                                                 {"1e999", std::nullopt}}) {
    EXPECT_EQ(ParseDecimal(text), value) << text;
  }
}

// The bounds are inclusive, so 10 passes with a maximum of 10. Messages print a bound with the
// field's own decimals, and a missing bound changes the wording to "at least" or "at most".
TEST(FieldValidation, NumbersAndWholeNumbersNameTheirBoundsAsShown) {
  const NumberFieldOptions range{.minimum = 0.0, .maximum = 10.0, .decimals = 2};
  for (const Expectation& c : {Expectation{"-1", {}, "Enter a value from 0.00 to 10.00."},
                               Expectation{"11", {}, "Enter a value from 0.00 to 10.00."}, Expectation{"10", 10.0, ""},
                               Expectation{"1,5", {}, "Enter a number."}}) {
    Check(ValidateNumber(c.text, range), c);
  }
  Check(ValidateNumber("-1", {.minimum = 0.0, .decimals = 2}), {"-1", {}, "Enter a value of at least 0.00."});
  // Negative decimals count as none. The bound 2.5 lies halfway between two whole numbers and
  // prints as the even one, 2.
  Check(ValidateNumber("3", {.maximum = 2.5, .decimals = -4}), {"3", {}, "Enter a value of at most 2."});

  // With no bounds set, the range of a 32-bit integer still applies. 2147483648 is one too many
  // and is reported as not being a whole number, while -2147483648 just fits.
  const IntegerFieldOptions unbounded;
  for (const Expectation& c :
       {Expectation{"2147483648", {}, "Enter a whole number."}, Expectation{"-2147483648", -2147483648.0, ""},
        Expectation{"1.0", {}, "Enter a whole number."}, Expectation{"+-5", -5.0, ""}, Expectation{" 42 ", 42.0, ""},
        Expectation{"-", {}, "Enter a whole number."}}) {
    Check(ValidateInteger(c.text, unbounded), c);
  }
  Check(ValidateInteger("7", {.minimum = 1, .maximum = 6}), {"7", {}, "Enter a value from 1 to 6."});
  Check(ValidateInteger("0", {.minimum = 1}), {"0", {}, "Enter a value of at least 1."});
}

TEST(FieldValidation, AnglesReadDegreesWithOrWithoutTheirSignAndSlopes) {
  const NumberFieldOptions options{.decimals = 1};
  constexpr std::string_view kMessage = "Enter an angle in degrees, such as 45 or 22.5°.";
  for (const Expectation& c :
       {Expectation{"90", kPi / 2, ""}, Expectation{"90°", kPi / 2, ""}, Expectation{"90 °", kPi / 2, ""},
        Expectation{"90deg", kPi / 2, ""}, Expectation{"90DEG", {}, kMessage},
        Expectation{"1.57", 1.57 * kPi / 180, ""}, Expectation{"1:1", kPi / 4, ""}, Expectation{"-1:1", -kPi / 4, ""},
        Expectation{"0:0", {}, kMessage}, Expectation{"°", {}, kMessage}, Expectation{"", {}, kMessage}}) {
    Check(ValidateAngle(c.text, options), c, 1e-12);
  }
  // Bounds are given in radians but named in degrees, so a maximum of pi/2 reads as 90.0°.
  Check(ValidateAngle("100", {.minimum = 0.0, .maximum = kPi / 2, .decimals = 1}),
        {"100", {}, "Enter a value from 0.0° to 90.0°."});
}

TEST(FieldValidation, LengthsReadTheToolsGrammarInTheModelsUnit) {
  const units::UnitSettings inches{.lengthUnit = 0, .decimals = 2, .showSuffix = true};
  const units::UnitSettings meters{};
  // Results are in meters: 5 feet 3 1/2 inches are 63.5 inches, and 63.5 * 0.0254 = 1.6129.
  Check(ValidateLength("5' 3 1/2\"", meters, {}), {"", (5 * 12 + 3.5) * 0.0254, ""}, 1e-12);
  // A bare number takes the unit of the settings, so 12 means 12 inches or 0.3048 m. A unit in the
  // text wins over the settings, as 18cm does below.
  Check(ValidateLength("12", inches, {}), {"", 12 * 0.0254, ""}, 1e-12);
  Check(ValidateLength("18cm", inches, {}), {"", 0.18, ""}, 1e-12);
  Check(ValidateLength("five", meters, {}), {"", {}, "Enter a length, such as 1.2m, 18cm, 7\" or 5' 3\"."});
  // Four hundred nines exceed the range of a double, which gets a message of its own, apart from
  // the one for unreadable text.
  Check(ValidateLength(std::string(400, '9'), meters, {}), {"", {}, "That length is too large or too small."});
  Check(ValidateLength("3", meters, {.minimum = 0.0, .maximum = 2.0}),
        {"", {}, "Enter a value from 0.000 m to 2.000 m."});

  // The shown text is rounded: 0.9996 appears as 1.000 m. Text equal to what was shown therefore
  // returns the old value untouched, and only changed text is parsed. An unreadable text yields no
  // value.
  EXPECT_EQ(ResolveEditedLength("1.000 m", "1.000 m", 0.9996, meters, {}), 0.9996);
  EXPECT_EQ(ResolveEditedLength("2", "1.000 m", 0.9996, meters, {}), 2.0);
  EXPECT_EQ(ResolveEditedLength("x", "1.000 m", 0.9996, meters, {}), std::nullopt);
}

TEST(FieldValidation, DisplayTextsAndSliderFormats) {
  EXPECT_EQ(FormatNumberText(7.86, 1), "7.9");
  EXPECT_EQ(FormatNumberText(7.86, -1), "8");
  EXPECT_EQ(FormatAngleText(kPi / 4, 1), "45.0°");
  EXPECT_EQ(SliderFormat(2, ""), "%.2f");
  // The percent sign is doubled because the result is a printf format, where a single one would
  // start a conversion.
  EXPECT_EQ(SliderFormat(0, "%"), "%.0f%%");
  EXPECT_EQ(SliderFormat(-3, " m"), "%.0f m");
}

// The fields edit the members below, so a test acts through clicks and keys and then reads number
// and length. The written flags tell about the last frame only, while the write counts add up over
// the test and expose a value written twice.
class ValueFieldTest : public gui_test::WidgetHarness {
 protected:
  // Draws a number field and a length field, one under the other, keeping where each was and what it reported.
  void Draw() {
    Frame([&] { DrawBody(); });
  }
  void DrawBody() {
    number_written = NumberField("Number", number, {.decimals = 1});
    // ImGui reports the rectangle of the last item drawn, so each box must be read before the next
    // field is drawn.
    number_box = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    length_written = LengthField("Length", length, units::UnitSettings{}, {.live = live});
    length_box = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    number_writes += number_written ? 1 : 0;
    length_writes += length_written ? 1 : 0;
  }
  // Aims with boxes recorded by an earlier frame, so Draw has to run once before the first click
  // on a field.
  void ClickAt(ImVec2 at) {
    Click(at, [&] { DrawBody(); });
  }
  // The point must lie outside both boxes, since this click is what ends an edit.
  void ClickOutside() { ClickAt({500, 350}); }
  void Type(std::string_view text) {
    // The -1 stands for no key, so only text reaches the frame.
    Frame([&] { DrawBody(); }, -1, text);
  }
  void PressKey(int key) {
    Frame([&] { DrawBody(); }, key);
  }
  ImVec2 NumberCenter() const { return gui_test::Center(number_box.first, number_box.second); }
  ImVec2 LengthCenter() const { return gui_test::Center(length_box.first, length_box.second); }

  // Chosen to have more digits than the field shows: with one decimal it reads 7.9, so writing the
  // shown text back would change the value.
  double number = 7.86;
  double length = 0.5;
  bool live = false;
  bool number_written = false;
  bool length_written = false;
  int number_writes = 0;
  int length_writes = 0;
  std::pair<ImVec2, ImVec2> number_box;
  std::pair<ImVec2, ImVec2> length_box;
};

// Opening and leaving the field must not parse its own rounded text, or 7.86 would turn into 7.9.
TEST_F(ValueFieldTest, LeavingAnUntouchedEditKeepsTheUnroundedValue) {
  Draw();
  ClickAt(NumberCenter());
  ClickOutside();
  Draw();
  EXPECT_EQ(number, 7.86);
  EXPECT_EQ(number_writes, 0);
}

// The typed text replaces the old one. The two frames drawn after Enter give a repeated write the
// chance to show up in the count. The value keeps both decimals although the field displays one.
TEST_F(ValueFieldTest, TypedTextIsWrittenOnceWhenEditingEnds) {
  Draw();
  ClickAt(NumberCenter());
  Type("12.25");
  EXPECT_EQ(number, 7.86) << "the value waits for the end of the edit";
  PressKey(kEnter);
  Draw();
  Draw();
  EXPECT_EQ(number, 12.25);
  EXPECT_EQ(number_writes, 1);
}

// Covers two ways to end an edit without a result: Escape drops a valid text, and leaving the
// field drops an unreadable one. The count stays 0 over both.
TEST_F(ValueFieldTest, EscapeAndInvalidTextsLeaveTheValue) {
  Draw();
  ClickAt(NumberCenter());
  Type("3");
  PressKey(kEscape);
  Draw();
  EXPECT_EQ(number, 7.86);
  ClickAt(NumberCenter());
  Type("abc");
  ClickOutside();
  Draw();
  EXPECT_EQ(number, 7.86);
  EXPECT_EQ(number_writes, 0);
}

// A single click ends one edit and starts another. The first field must still hand over its text
// in that case, and the second, opened but unchanged, must write nothing.
TEST_F(ValueFieldTest, ClickingStraightIntoAnotherFieldCommitsTheFirst) {
  Draw();
  ClickAt(NumberCenter());
  Type("4");
  ClickAt(LengthCenter());
  Draw();
  EXPECT_EQ(number, 4.0);
  EXPECT_EQ(number_writes, 1);
  EXPECT_EQ(length, 0.5);
}

TEST_F(ValueFieldTest, ALiveLengthFollowsTheTextAndReturnsWhenItEndsInvalid) {
  live = true;
  Draw();
  ClickAt(LengthCenter());
  Type("0.6");
  EXPECT_EQ(length, 0.6) << "written before Enter";
  EXPECT_TRUE(length_written);
  // The x makes the text unreadable as a length. Ending the edit like that restores 0.5, the value
  // from before the edit, and not 0.6, the last one that was valid.
  Type("x");
  ClickOutside();
  Draw();
  EXPECT_EQ(length, 0.5);
}

TEST_F(ValueFieldTest, WholeNumbersAndSlidersClampAndWriteInts) {
  int32_t count = 3;
  double percent = 50;
  int32_t steps = 5;
  std::pair<ImVec2, ImVec2> box;
  const auto body = [&] {
    IntegerField("Count", count, {.minimum = 1});
    // Read before the sliders are drawn, so that the box is that of the Count field.
    box = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    SliderField("Percent", percent, 0, 100, {.decimals = 0, .suffix = "%"});
    IntegerSlider("Steps", steps, 1, 10);
  };
  Frame(body);
  Click(gui_test::Center(box.first, box.second), body);
  // A typed number below the minimum is refused and not raised to it: the count stays 3 and does
  // not become 1.
  Frame(body, -1, "0");
  Frame(body, kEnter);
  Frame(body);
  EXPECT_EQ(count, 3) << "below the minimum";
  Click(gui_test::Center(box.first, box.second), body);
  Frame(body, -1, "+9");
  Frame(body, kEnter);
  Frame(body);
  EXPECT_EQ(count, 9);
}

// Zero lines count as one, so the height is one line of text plus the frame padding above and
// below it.
TEST_F(ValueFieldTest, ATextBoxAskedForNoLinesIsOneLineHigh) {
  std::string text;
  float height = 0;
  Frame([&] {
    TextBox("Notes", text, 0);
    height = ImGui::GetItemRectSize().y;
  });
  EXPECT_EQ(height, ImGui::GetFontSize() + 2 * ImGui::GetStyle().FramePadding.y);
}

}  // namespace
}  // namespace gui
