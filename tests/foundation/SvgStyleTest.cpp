/*
 * Checks how the text of SVG paints, opacities, lengths and style attributes is turned into
 * values, and how those values pass from parent to child. The first two tests feed single values
 * through the parsers, both accepted and refused ones. The last one applies a list of declarations
 * to a parent's style, hands the inherited part on to a grandchild, and then resolves currentColor
 * against a colour.
 */
#include <gtest/gtest.h>

#include "image/detail/SvgStyle.h"

namespace image::detail {
namespace {

TEST(SvgStyleValues, PaintsKeepTheirAlphaAndAnOpaqueForm) {
  using Kind = SvgPaint::Kind;
  // The opaque form is the colour without its alpha, in lower case and with commas. A short hex
  // digit is doubled, so the 4 of "#1234" is 0x44 = 68 of 255. An alpha of 2 is capped at 1, and a
  // reference has black as its opaque form.
  const struct {
    const char* value;
    Kind kind;
    double alpha;
    const char* opaque;
  } kCases[] = {
      {"none", Kind::kNone, 1.0, ""},
      {" #ABC ", Kind::kColor, 1.0, "#abc"},
      {"#11223380", Kind::kColor, 128 / 255.0, "#112233"},
      {"#1234", Kind::kColor, 4 * 17 / 255.0, "#123"},
      {"rgba(10, 20, 30, 0.25)", Kind::kColor, 0.25, "rgb(10, 20, 30)"},
      {"rgb(10 20 30 / 40%)", Kind::kColor, 0.4, "rgb(10, 20, 30)"},
      {"hsla(120, 50%, 50%, 2)", Kind::kColor, 1.0, "hsl(120, 50%, 50%)"},
      {"RGB(1,2,3)", Kind::kColor, 1.0, "rgb(1, 2, 3)"},
      {"transparent", Kind::kColor, 0.0, "#000000"},
      {"SteelBlue", Kind::kColor, 1.0, "steelblue"},
      {"aliceblue", Kind::kColor, 1.0, "aliceblue"},
      {"yellowgreen", Kind::kColor, 1.0, "yellowgreen"},
      {"currentColor", Kind::kCurrentColor, 1.0, "currentColor"},
      {"url(#shade) red", Kind::kReference, 1.0, "#000000"},
      {"url(#a-b_c.d)", Kind::kReference, 1.0, "#000000"},
  };
  for (const auto& c : kCases) {
    const auto paint = ParsePaint(c.value);
    ASSERT_TRUE(paint.has_value()) << c.value;
    EXPECT_EQ(paint->kind, c.kind) << c.value;
    EXPECT_NEAR(paint->alpha, c.alpha, 1e-9) << c.value;
    // The text of a reference stays as written, including a fallback colour after it.
    if (c.kind == Kind::kReference) {
      EXPECT_EQ(paint->text, c.value) << c.value;
    }
    if (c.kind != Kind::kNone) {
      EXPECT_EQ(paint->opaque_text, c.opaque) << c.value;
    }
  }
  // A ';' or '}' could end a declaration or a rule in CSS, so a value holding one is refused, even
  // inside url().
  for (const char* bad : {"", "#12", "#12345", "#ggg", "rgb(1, 2)", "rgba(1, 2, 3, x)", "cmyk(1, 2, 3)", "1px", "bogus",
                          "zz", "url(#a;b)", "url()", "url(#a", "url(#a) url(#b)", "url(#a) ;}", "rgb(1;, 2, 3)"}) {
    EXPECT_FALSE(ParsePaint(bad).has_value()) << bad;
  }
}

TEST(SvgStyleValues, OpacitiesAndLengths) {
  // Numbers outside 0 to 1 are moved to the nearer end, while text that is not wholly a number or
  // a percentage is refused.
  EXPECT_EQ(ParseOpacity("0.22"), 0.22);
  EXPECT_EQ(ParseOpacity("50%"), 0.5);
  EXPECT_EQ(ParseOpacity("1.5"), 1.0);
  EXPECT_EQ(ParseOpacity("-1"), 0.0);
  EXPECT_FALSE(ParseOpacity("half").has_value());
  EXPECT_FALSE(ParseOpacity("0.5px").has_value());

  // Units convert at 96 pixels to the inch: 3pt is 3 * 96 / 72 = 4, and 10 mm is 10 / 25.4 * 96 =
  // 37.795. A space may stand before the unit.
  const struct {
    const char* value;
    double pixels;
  } kLengths[] = {{"1.5", 1.5}, {"+2px", 2.0}, {"3pt", 4.0}, {"1in", 96.0}, {"2.54cm", 96.0}, {"1e1 mm", 37.795275}};
  // A refused length shows up as -1, which no row expects.
  for (const auto& c : kLengths) EXPECT_NEAR(ParseLength(c.value).value_or(-1.0), c.pixels, 1e-5) << c.value;
  for (const char* bad : {"", "-1", "2em", "50%", "wide", "nan", "inf"}) EXPECT_FALSE(ParseLength(bad)) << bad;
}

TEST(SvgStyleValues, StyleAttributesAndInheritance) {
  // Names are trimmed and put in lower case, and "!important" is dropped. Entries lacking a colon,
  // a name or a value are skipped without losing the others.
  EXPECT_EQ(ParseStyleAttribute(" FILL : red ; ; stroke-width:2 !important;broken; :x; opacity:"),
            (SvgDeclarations{{"fill", "red"}, {"stroke-width", "2"}}));

  SvgInheritedStyle parent;
  parent.stroke = *ParsePaint("blue");
  parent.stroke_width = 3.0;
  parent.visibility_hidden = true;
  // A declaration with an invalid value is ignored, not reset: "bogus" leaves the earlier fill of
  // none, and a width of -2 leaves the parent's 3. A colour cannot be none, so it stays black.
  const SvgElementStyle child = ApplyDeclarations(parent, {{"fill", "none"},
                                                           {"fill", "bogus"},
                                                           {"stroke", "inherit"},
                                                           {"opacity", "0.5"},
                                                           {"visibility", "visible"},
                                                           {"display", "none"},
                                                           {"stroke-width", "-2"},
                                                           {"color", "none"}});
  EXPECT_EQ(child.inherited.fill.kind, SvgPaint::Kind::kNone);
  EXPECT_EQ(child.inherited.stroke.text, "blue");
  EXPECT_EQ(child.inherited.stroke_width, 3.0);
  EXPECT_EQ(child.inherited.color.text, "#000000");
  EXPECT_FALSE(child.inherited.visibility_hidden);
  EXPECT_EQ(child.opacity, 0.5);
  EXPECT_TRUE(child.display_none);
  // Opacity and display belong to the element alone.
  const SvgElementStyle grandchild = ApplyDeclarations(child.inherited, {});
  EXPECT_EQ(grandchild.opacity, 1.0);
  EXPECT_FALSE(grandchild.display_none);

  const SvgPaint translucent = *ParsePaint("#0008");
  // currentColor takes over the colour with its alpha; a paint with a colour of its own ignores
  // it.
  EXPECT_EQ(ResolvePaint(*ParsePaint("currentColor"), translucent).text, "#0008");
  EXPECT_EQ(ResolvePaint(*ParsePaint("red"), translucent).text, "red");
}

}  // namespace
}  // namespace image::detail
