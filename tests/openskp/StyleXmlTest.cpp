// Style documents: items, colours and screen images.
#include <gtest/gtest.h>

#include "container/detail/StyleXml.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

std::optional<RawStyle> Read(std::string_view xml) {
  return parse_style_xml(skpwriter::ToBytes(xml));
}

// The body goes in unescaped, so a test can nest markup in it, as the screen images do.
std::string Item(std::string_view id, std::string_view body) {
  return "<item id=\"" + std::string(id) + "\">" + std::string(body) + "</item>";
}

TEST(SkpStyleXml, ItemsAndTheirVariants) {
  // Items without a style element around or before them give no style at all.
  EXPECT_FALSE(Read(Item("7", "<variant>1</variant>")).has_value());
  // Ids that are negative or not numbers are dropped, as is an item without a variant. Of two
  // items with id 7 the later wins; its type "x" isn't a number and reads as 0, and its text is
  // trimmed. Item 8 shows that blank text still makes an item. Item 9 counts although it follows
  // the closing tag, and its prefix, capital and single quotes don't matter.
  const auto style =
      Read(R"(<sk:Style name="Default" DESC="Plain &amp; simple">)" + Item("-5", "<variant>x</variant>") +
           Item("abc", "<variant>x</variant>") + Item("3", "no variant") +
           Item("7", R"(<variant type="4">first</variant>)") + Item("7", "<variant type=\"x\"> 12 \r\n</variant>") +
           Item("8", "<variant> \t</variant>") + "</style>" + Item("9", "<sk:Variant type='2'>after</sk:Variant>"));
  ASSERT_TRUE(style.has_value());
  EXPECT_EQ(style->name, "Default");
  EXPECT_EQ(style->description, "Plain & simple");
  EXPECT_EQ(style->items, (std::map<int32_t, RawStyleItem>{{7, {0, "12"}}, {8, {0, ""}}, {9, {2, "after"}}}));
  EXPECT_TRUE(style->screen_images.empty());

  // A self-closing item takes the next item's body as its own.
  const auto swallowed = Read("<style>" + std::string(R"(<item id="1"/>)") + Item("2", "<variant>two</variant>"));
  ASSERT_TRUE(swallowed.has_value());
  EXPECT_EQ(swallowed->items, (std::map<int32_t, RawStyleItem>{{1, {0, "two"}}}));
}

TEST(SkpStyleXml, ColoursFromTheLowBytesOfTheirItems) {
  struct Case {
    const char* text;
    std::optional<Rgb8> colour;
  };
  // The lowest byte is red, the next green, the third blue: 16711680 is 0xFF0000, pure blue.
  // Higher bytes are ignored, so 4311810305 (0x101010101), wider than 32 bits, still gives 1, 1,
  // 1.
  const Case cases[] = {{"255", Rgb8{255, 0, 0}},
                        {"16711680", Rgb8{0, 0, 255}},
                        {"-1", Rgb8{255, 255, 255}},
                        {"4311810305", Rgb8{1, 1, 1}},
                        {"abc", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto style = Read("<style>" + Item("2002", "<variant>" + std::string(c.text) + "</variant>") +
                            Item("2003", "<variant>258</variant>"));
    ASSERT_TRUE(style.has_value());
    // Text that isn't a number leaves the colour unset but keeps the item, and doesn't disturb
    // 2003, where 258 (0x102) gives 2, 1, 0.
    EXPECT_EQ(style->color_2002, c.colour);
    EXPECT_EQ(style->color_2003, (Rgb8{2, 1, 0}));
    EXPECT_TRUE(style->items.contains(2002));
  }
}

TEST(SkpStyleXml, ScreenImagesOfItem5001) {
  const std::string screens =
      R"(<screenimage name="Watermark" opacity='0.5' blend="a &amp; b"><image path="./img/w.png" file_name="w.png"></screenimage>)"
      R"(<screenimage name="&lt;MODEL SPACE&gt;"><image path="m.png"></screenimage>)"
      R"(<screenimage Name="Capital" mode="tile"/>)";
  const auto style = Read("<style>" + Item("5001", "<variant>" + screens + "</variant>"));
  ASSERT_TRUE(style.has_value());
  // Three elements give two images: the one whose decoded name is <MODEL SPACE> is left out.
  ASSERT_EQ(style->screen_images.size(), 2u);
  const RawScreenImage& first = style->screen_images[0];
  EXPECT_EQ(first.name, "Watermark");
  // The lower-case name is taken out of the attributes, and the values left there are
  // entity-decoded.
  EXPECT_EQ(first.attributes, (std::map<std::string, std::string>{{"blend", "a & b"}, {"opacity", "0.5"}}));
  EXPECT_EQ(first.path, "./img/w.png");
  EXPECT_EQ(first.file_name, "w.png");
  const RawScreenImage& second = style->screen_images[1];
  EXPECT_EQ(second.name, "Capital");
  // The capitalised Name still supplies the image's name, but it also stays among the attributes
  // under its own spelling.
  EXPECT_EQ(second.attributes, (std::map<std::string, std::string>{{"Name", "Capital"}, {"mode", "tile"}}));
  EXPECT_EQ(second.path, "");
  EXPECT_FALSE(second.data.has_value());
}

}  // namespace
}  // namespace openskp
