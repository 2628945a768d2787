// SketchUp materials written by the tests: names, colours, transparency, the texture's three ways of being found,
// the finish and its maps, the XML scanner's rules, and texts that are not UTF-8.
#include <gtest/gtest.h>

#include <algorithm>

#include "ArchiveBuilder.h"
#include "interchange/materialfile/MaterialFileIo.h"
#include "interchange/materialfile/SkmMaterial.h"
#include "materialfile/detail/XmlScan.h"

namespace materialfile::test {
namespace {

// Builds small zip archives in memory around a document.xml and checks what ReadSkmMaterial makes
// of them. ReadSkm passes on the reader's result, or an error starting with "zip: " if the archive
// itself could not be written, so a broken setup is not mistaken for a refusal. ReadOk goes
// through ReadSkm, records a failure when reading fails and then returns an empty material, which
// lets the remaining cases run. Many of the documents leave their elements unclosed, which the
// reader accepts.
std::expected<MaterialFile, std::string> ReadSkm(
    std::string_view document, std::initializer_list<std::pair<std::string, std::vector<uint8_t>>> others = {}) {
  std::vector<zip::Entry> entries{{"document.xml", Bytes(document)}};
  for (const auto& [name, data] : others) entries.push_back({name, data});
  const auto archive = zip::WriteArchive(entries);
  if (!archive) return std::unexpected("zip: " + archive.error());
  return ReadSkmMaterial(*archive);
}

MaterialFile ReadOk(std::string_view document,
                    std::initializer_list<std::pair<std::string, std::vector<uint8_t>>> others = {}) {
  auto read = ReadSkm(document, others);
  // A fatal ASSERT can't be used in a function that returns a value, so the failure is only
  // recorded here.
  EXPECT_TRUE(read.has_value()) << document << ": " << (read ? "" : read.error());
  return read.value_or(MaterialFile{});
}

// Brackets go only as a pair and only once: "[[x]]" keeps its inner pair, and a lone "[" or
// "Wood]" stays whole. "[]" leaves nothing, so the title takes over just as for an empty
// attribute.
TEST(SkmMaterialTest, NameLosesOnePairOfBracketsAndFallsBackToTheTitle) {
  // The title is expected trimmed, with its reference decoded, and is found despite its "dc:"
  // prefix.
  const std::vector<uint8_t> properties = Bytes("<props><dc:title> Old &amp; Oak </dc:title><creator>Ann</creator>");
  const struct {
    std::string name_attribute;
    std::string name;
  } cases[] = {{"[Wood]", "Wood"}, {"[]", "Old & Oak"}, {"Wood]", "Wood]"},
               {"[", "["},         {"", "Old & Oak"},   {"[[x]]", "[x]"}};
  for (const auto& [attribute, name] : cases) {
    const MaterialFile read =
        ReadOk("<material name=\"" + attribute + "\"/>", {{"documentProperties.xml", properties}});
    EXPECT_EQ(read.name, name) << attribute;
    EXPECT_EQ(read.credit.authors, std::vector<std::string>{"Ann"});
  }
  // With neither a name nor a title the name stays empty, and reading still succeeds.
  EXPECT_EQ(ReadOk("<material/>").name, "");
}

// Channels are clamped to 0..255 and divided by 255: 300 gives 1, -4 gives 0, 51 gives 0.2. Text
// that isn't wholly a finite number, even " 1" with its leading space, counts as absent. Opacity
// is one minus trans, clamped as well: 0.25 gives 0.75 and 2 gives 0. It applies only when
// useTrans is exactly "1", not "true" or "01".
TEST(SkmMaterialTest, ColourAndTransparencyAttributes) {
  // The value of a channel that is absent or unreadable, about 0.502.
  constexpr float kGrey = static_cast<float>(128.0 / 255.0);
  const struct {
    std::string attributes;
    std::array<float, 4> color;
  } cases[] = {
      {"", {kGrey, kGrey, kGrey, 1}},
      {R"(colorRed="300" colorGreen="-4" colorBlue="51")", {1, 0, 0.2f, 1}},
      {R"(colorRed="12px" colorGreen=" 1" colorBlue="abc")", {kGrey, kGrey, kGrey, 1}},
      {R"(colorRed="inf" colorGreen="nan" colorBlue="1e999")", {kGrey, kGrey, kGrey, 1}},
      {R"(useTrans="1" trans="0.25")", {kGrey, kGrey, kGrey, 0.75f}},
      {R"(useTrans="1" trans="-1")", {kGrey, kGrey, kGrey, 1}},
      {R"(useTrans="1" trans="2")", {kGrey, kGrey, kGrey, 0}},
      {R"(useTrans="true" trans="0.5")", {kGrey, kGrey, kGrey, 1}},
      {R"(useTrans="01" trans="0.5")", {kGrey, kGrey, kGrey, 1}},
  };
  for (const auto& [attributes, color] : cases) {
    EXPECT_EQ(ReadOk("<material " + attributes + "/>").color, color) << attributes;
  }
}

// An image path loses its leading "../" and is tried under ref/ before the archive's root, so
// ref/ref/wood.jpg beats ref/wood.jpg. A textureFilename is tried in the same two places but as
// written: "./b.png" finds nothing and falls through. The last resort is the first entry under
// ref/ that has bytes and an image extension in any case, which passes over readme, notes.txt and
// empty.png.
TEST(SkmMaterialTest, TextureIsFoundByImagePathThenFileNameThenFirstRefImage) {
  const struct {
    std::string texture;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
    std::optional<std::string> file;  // the entry chosen, by its full name
  } cases[] = {
      {R"(<texture><image path="../ref/wood.jpg"/></texture>)",
       {{"ref/wood.jpg", kPng}, {"ref/ref/wood.jpg", kJpeg}},
       "ref/ref/wood.jpg"},
      {R"(<texture><image path="../ref/wood.jpg"/></texture>)",
       {{"ref/a.png", kPng}, {"ref/wood.jpg", kPng}},
       "ref/wood.jpg"},
      {R"(<texture><image/></texture>)", {{"ref/a.png", kPng}}, "ref/a.png"},
      {R"(<texture textureFilename="b.png"/>)", {{"ref/a.png", kPng}, {"ref/b.png", kPng}}, "ref/b.png"},
      {R"(<texture textureFilename="b.png"/>)", {{"ref/a.png", kPng}, {"b.png", kPng}}, "b.png"},
      {R"(<texture textureFilename="./b.png"/>)", {{"b.png", kPng}, {"ref/a.png", kPng}}, "ref/a.png"},
      {R"(<texture/>)", {{"ref/readme", kPng}, {"ref/notes.txt", kPng}, {"ref/photo.JPG", kJpeg}}, "ref/photo.JPG"},
      {R"(<texture/>)", {{"ref/a.tiff", kJpeg}}, "ref/a.tiff"},
      {R"(<texture/>)", {{"ref/empty.png", {}}, {"other/a.png", kPng}, {"ref/readme", kPng}}, std::nullopt},
  };
  for (const auto& [texture, entries, file] : cases) {
    // The red of 0 lets the whitening checked at the end of the loop show.
    std::vector<zip::Entry> archive{{"document.xml", Bytes("<material colorRed=\"0\">" + texture)}};
    for (const auto& [name, data] : entries) archive.push_back({name, data});
    // Each entry's bytes end in its own position, so the chosen one shows in the image.
    for (size_t index = 1; index < archive.size(); ++index) {
      // Entry 0 is document.xml and must stay intact. Empty entries stay empty because a case
      // depends on it. The archive is written only afterwards, so the marked bytes are also the
      // ones compared with.
      if (!archive[index].data.empty()) archive[index].data.push_back(static_cast<uint8_t>(index));
    }
    const auto read = ReadSkmMaterial(*zip::WriteArchive(archive));
    ASSERT_TRUE(read.has_value()) << texture;
    ASSERT_EQ(read->image.has_value(), file.has_value()) << texture;
    // The cases without a texture end here, since there is no image to look into.
    if (!file) continue;
    const auto chosen = std::ranges::find(archive, *file, &zip::Entry::name);
    EXPECT_EQ(read->image->data, chosen->data) << texture << " " << *file;
    // For a name without a slash rfind gives npos, and adding one wraps to 0, so the whole name is
    // kept.
    EXPECT_EQ(read->image->file, file->substr(file->rfind('/') + 1)) << texture;
    EXPECT_EQ(read->color[0], 1.0f) << "a texture whitens an untyped material";
  }
}

// A scale is multiplied by 0.0254, so 10 becomes 0.254, while zero or a negative one gives the
// size 1. Type 1 whitens the colour as a missing type does; type 2 keeps the colour and its
// transparency. Only hasTexture="0" turns the texture off, "no" does not.
TEST(SkmMaterialTest, TextureSizeTypeAndHasTexture) {
  const auto read = [](std::string_view material, std::string_view texture) {
    return ReadOk(std::string(material) + std::string(texture), {{"ref/a.png", kPng}});
  };
  const MaterialFile scaled = read(R"(<material colorRed="0" type="1">)", R"(<texture xScale="10" yScale="-2"/>)");
  ASSERT_TRUE(scaled.image.has_value());
  EXPECT_DOUBLE_EQ(scaled.image->width, 0.254);
  EXPECT_EQ(scaled.image->height, 1.0);
  EXPECT_EQ(scaled.color[0], 1.0f);
  const MaterialFile coloured = read(R"(<material colorRed="0" type="2" useTrans="1" trans="0.5">)", "<texture/>");
  EXPECT_EQ(coloured.color[0], 0.0f);
  EXPECT_EQ(coloured.color[3], 0.5f);
  EXPECT_EQ(read(R"(<material colorRed="0">)", R"(<texture xScale="0"/>)").image->width, 1.0);
  EXPECT_FALSE(read(R"(<material hasTexture="0">)", "<texture/>").image.has_value());
  EXPECT_TRUE(read(R"(<material hasTexture="no">)", "<texture/>").image.has_value());
  EXPECT_FALSE(read("<material>", "").image.has_value());
}

// Factors out of range are passed over, not clamped as colours are: 1.5 gives way to the 0.3 of
// the other spelling, and -0.2 leaves the default roughness of 0.7. The maps are indexed metallic,
// roughness, normal, opacity. The normal map takes its bytes from the entry at path but its name
// from file_name.
TEST(SkmMaterialTest, FinishAndMaps) {
  const MaterialFile read =
      ReadOk(R"(<material><pbrMR metallicFactor="1.5" metallic_factor="0.3" roughness="-0.2">)"
             R"(<metallic_texture path="./m.png"/><normal_texture path="n.png" file_name="Normal Map.png"/></pbrMR>)"
             R"(<roughness_texture path="r.png"/>)",
             {{"ref/m.png", kPng}, {"n.png", kJpeg}, {"ref/r.png", kPng}});
  EXPECT_EQ(read.metallic, 0.3);
  EXPECT_EQ(read.roughness, 0.7);
  ASSERT_TRUE(read.maps[0].has_value());
  EXPECT_EQ(read.maps[0]->file, "m.png");
  // r.png is in the archive, but its element comes after pbrMR has closed, so it is not read.
  EXPECT_FALSE(read.maps[1].has_value()) << "after the end of pbrMR";
  ASSERT_TRUE(read.maps[2].has_value());
  EXPECT_EQ(read.maps[2]->file, "Normal Map.png");
  EXPECT_EQ(read.maps[2]->data, kJpeg);
  EXPECT_FALSE(read.maps[3].has_value());

  const MaterialFile plain = ReadOk("<material/>");
  EXPECT_EQ(plain.metallic, 0.0);
  EXPECT_EQ(plain.roughness, 0.7);
}

// Whatever name the material gives a map, what opens can be saved again.
TEST(SkmMaterialTest, MapNamesThatNoArchiveCouldHoldAreMadeFileNames) {
  // Only what follows the last slash of either kind is kept, without characters such as NUL and
  // the colon. When nothing usable remains, as with ".." or "maps/", the name of the entry at path
  // is used. The explicit length of 11 is needed because a plain literal would end at its NUL.
  const struct {
    std::string file_name;
    std::string kept;
  } cases[] = {
      {std::string("Nor\0mal.png", 11), "Normal.png"},
      {"maps\\normal.png", "normal.png"},
      {"..", "n.png"},
      {"../../normal.png", "normal.png"},
      {"C:normal.png", "Cnormal.png"},
      {"maps/", "n.png"},
  };
  for (const auto& [file_name, kept] : cases) {
    const std::string document =
        R"(<material><pbrMR><normal_texture path="n.png" file_name=")" + file_name + R"("/></pbrMR>)";
    const MaterialFile read = ReadOk(document, {{"n.png", kPng}});
    ASSERT_TRUE(read.maps[2].has_value()) << file_name;
    EXPECT_EQ(read.maps[2]->file, kept) << file_name;
    // The document gives the material no name, so one is set before the material is written.
    MaterialFile named = read;
    named.name = "Oak";
    const auto written = WriteMaterialFile(named);
    EXPECT_TRUE(written.has_value()) << file_name << ": " << (written ? "" : written.error());
  }
}

TEST(SkmMaterialTest, ThumbnailIsCopied) {
  EXPECT_EQ(ReadOk("<material/>", {{"doc_thumbnail.png", kPng}}).thumbnail, kPng);
}

// An empty document.xml is refused in the same words as a missing one.
TEST(SkmMaterialTest, Refusals) {
  EXPECT_EQ(ReadSkmMaterial(Bytes("PK")).error(), "This isn't a SketchUp material: Not a zip archive");
  EXPECT_EQ(ReadSkmMaterial(Zip({{"other.xml", Bytes("<material/>")}})).error(),
            "This isn't a SketchUp material: it has no document.xml");
  EXPECT_EQ(ReadSkmMaterial(Zip({{"document.xml", {}}})).error(),
            "This isn't a SketchUp material: it has no document.xml");
  const struct {
    std::string document;
  } no_material[] = {{"<materials/>"},
                     {"<!-- <broken --> <material/>"},
                     {"<a b><material/>"},
                     {"<a b='x><material/>"},
                     {"<material name=\"x"}};
  // The element's name must match whole, so "materials" doesn't count. An attribute without a
  // value or with an unclosed quote, even in an earlier element, keeps the material from being
  // found.
  for (const auto& [document] : no_material) {
    EXPECT_EQ(ReadSkm(document).error(), "This isn't a SketchUp material: its document.xml has no material")
        << document;
  }
}

// The limit is inclusive: exactly kMaxImageBytes is read and one byte more is refused, with a
// message that says whether the image or which map was too large.
TEST(SkmMaterialTest, ImagesAndMapsMayHoldUpTo32MiB) {
  const std::vector<uint8_t> limit(kMaxImageBytes, 1);
  std::vector<uint8_t> over = limit;
  over.push_back(1);
  EXPECT_TRUE(ReadSkm("<material><texture/>", {{"ref/a.png", limit}})->image.has_value());
  EXPECT_EQ(ReadSkm("<material><texture/>", {{"ref/a.png", over}}).error(),
            "The material's image is larger than 32 MB");
  EXPECT_EQ(ReadSkm(R"(<material><pbrMR><roughness_texture path="r.png"/>)", {{"r.png", over}}).error(),
            "The material's roughness map is larger than 32 MB");
}

// The prefix is ignored on the element, so su:material is the material, but su:name does not stand
// in for name: Q is read although su:name comes first. Single quotes work like double ones.
TEST(SkmMaterialTest, ScannerSkipsCommentsAndDeclarationsAndIgnoresPrefixes) {
  const MaterialFile read = ReadOk(
      "<?xml version=\"1.0\"?><!-- note --><su:material su:name=\"[P]\" name='Q' colorRed=\"0\" colorRed=\"255\"/>");
  EXPECT_EQ(read.name, "Q");
  EXPECT_EQ(read.color[0], 0.0f) << "the first of two equal names wins";
}

// What can't be decoded stays in the text as written: code 0, codes above 10FFFF, missing digits,
// unknown names and a missing semicolon. Eight digits are still decoded, nine are not. A surrogate
// such as D800 is no character of its own and becomes U+FFFD.
TEST(SkmMaterialTest, ReferencesDecodeOnlyWhenWellFormed) {
  const struct {
    std::string text;
    std::string decoded;
  } cases[] = {
      {"&lt;&amp;&gt;&quot;&apos;", "<&>\"'"},
      {"&#65;&#x41;&#X41;&#x0041;", "AAAA"},
      {"&#0;&#x110000;&#;&#x;&nbsp;&#65", "&#0;&#x110000;&#;&#x;&nbsp;&#65"},
      {"&#x10FFFF;", "\U0010FFFF"},
      {"&#x1F600;&#233;", "\U0001F600\u00e9"},
      {"&#00000065;", "A"},
      {"&#000000065;", "&#000000065;"},
      {"&#xD800;", "\ufffd"},
      {"a & b; c", "a & b; c"},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(detail::DecodeXmlReferences(text), decoded) << text;
}

// The surrogate reference and the stray byte FF each become one replacement character, hence two
// before " Oak". C3 opens a two-byte sequence that the "<" cuts short, which gives one more in the
// author.
TEST(SkmMaterialTest, NamesThatAreNotUtf8BecomeReplacementCharacters) {
  const MaterialFile read =
      ReadOk("<material name=\"&#xD800;\xFF Oak\"/>", {{"documentProperties.xml", Bytes("<creator>B\xC3</creator>")}});
  EXPECT_EQ(read.name, "\ufffd\ufffd Oak");
  EXPECT_EQ(read.credit.authors, std::vector<std::string>{"B\ufffd"});
}

}  // namespace
}  // namespace materialfile::test
