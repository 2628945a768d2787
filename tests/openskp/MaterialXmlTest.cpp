// Material documents: their attributes, and where the texture's image comes from.
#include <gtest/gtest.h>

#include "container/detail/MaterialXml.h"
#include "openskp/ParseError.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::ToBytes;

// A container holding the given entries, with the document read from it as the parse driver would.
class MaterialDocument {
 public:
  // Builds the SKP file in memory and opens it. Entries keep the order given, which matters to the
  // texture search.
  explicit MaterialDocument(std::vector<zip::Entry> entries)
      : file_(skpwriter::SkpFile("{23.0.419}", entries)), container_(open_container(file_)) {}

  // The name must be an entry of the container, since the document is dereferenced without a
  // check. The container is passed on as well because a texture's image is read from other
  // entries.
  std::shared_ptr<RawMaterial> Read(std::string_view name) {
    const auto document = read_zip_entry(container_, name);
    return parse_material_xml(container_, name, *document);
  }

 private:
  // Must stay declared before container_: members are initialised in declaration order, and the
  // container is opened from these bytes.
  Bytes file_;
  SkpContainer container_;
};

// Reads a document that is the only entry, so a texture in it could find no image. Returns null
// when the root isn't a material element.
std::shared_ptr<RawMaterial> ReadAlone(std::string_view xml) {
  MaterialDocument document({{"materials/M/material.xml", ToBytes(xml)}});
  return document.Read("materials/M/material.xml");
}

TEST(SkpMaterialXml, AttributesWithTheirDefaults) {
  struct Case {
    const char* xml;
    std::string name;
    int32_t red, green, blue;
    double opacity;
    bool colorized;
    int32_t colorize_type;
  };
  // Numbers are read from the front of the text: "200.7" gives 200, " -5" gives -5 and "12px"
  // gives 12. Text with no number, or one too large, leaves the default 128. Values aren't held to
  // 0 to 255 here, so 300 stays. Element and attribute names match in any letter case, with or
  // without a prefix. Opacity is 1 minus trans, kept within 0 to 1, and applies only when useTrans
  // is exactly "1"; type is also compared as text, so "02" doesn't colorize.
  const Case cases[] = {
      {"<material/>", "unknown", 128, 128, 128, 1.0, false, 0},
      {R"(<material name="" colorRed="abc" colorGreen="200.7" colorBlue="300">)", "unknown", 128, 200, 300, 1.0, false,
       0},
      {R"(<sk:Material NAME="Brick &amp; Mortar" colorred=" -5" type="2" colorizeType="12px">)", "Brick & Mortar", -5,
       128, 128, 1.0, true, 12},
      {R"(<material useTrans="1" trans="0.25" type="02" colorRed="99999999999">)", "unknown", 128, 128, 128, 0.75,
       false, 0},
      {R"(<material useTrans="1" trans="-1">)", "unknown", 128, 128, 128, 1.0, false, 0},
      {R"(<material useTrans="1" trans="2">)", "unknown", 128, 128, 128, 0.0, false, 0},
      {R"(<material useTrans="0" trans="0.5">)", "unknown", 128, 128, 128, 1.0, false, 0},
      {R"(<material useTrans="1 " trans="0.5">)", "unknown", 128, 128, 128, 1.0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const auto material = ReadAlone(c.xml);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->name, c.name);
    EXPECT_EQ(material->red, c.red);
    EXPECT_EQ(material->green, c.green);
    EXPECT_EQ(material->blue, c.blue);
    EXPECT_DOUBLE_EQ(material->opacity, c.opacity);
    EXPECT_EQ(material->colorized, c.colorized);
    EXPECT_EQ(material->colorize_type, c.colorize_type);
    // Transparency is carried by opacity alone; alpha stays 255 even when trans is in force.
    EXPECT_EQ(material->alpha, 255);
    EXPECT_FALSE(material->texture.has_value());
  }
  // The element name must match whole: "materials" merely begins with "material", so the result is
  // null.
  EXPECT_EQ(ReadAlone(R"(<materials name="x"><texture textureFilename="a.png"/></materials>)"), nullptr);
}

// The image is looked for in three steps: the entry named by textureFilename, then the first other
// entry of the document's folder, then the path of an image element.
TEST(SkpMaterialXml, TextureImageByNameThenFolderThenImagePath) {
  const std::string doc = "materials/Oak/material.xml";
  struct Case {
    const char* name;
    std::string xml;
    std::vector<zip::Entry> others;
    std::string file_name;
    std::optional<std::string> data;
    // A case that gives no xScale expects 0, the value for a missing attribute.
    double x_scale = 0;
  };
  // Leaves the material element open, so that a case can append an image element after the
  // texture.
  const auto tex = [](std::string attributes) { return "<material name=\"Oak\"><texture " + attributes + "/>"; };
  // The name in the document is kept as file_name even when another entry supplies the data, as
  // with "wood.png" and b.jpg; only without one does the name come from the entry found. The
  // folder walk follows container order, so b.jpg wins over a.png, and it skips names ending in
  // lower-case .xml. An image path loses its leading "../" or "./" and is also tried beside the
  // document, where it may name an .xml entry that the walk passes over.
  const Case cases[] = {
      {"by its file name",
       tex(R"(textureFilename="wood.png" xScale="12.5")"),
       {{"materials/Oak/a.png", ToBytes("first")}, {"materials/Oak/wood.png", ToBytes("wood")}},
       "wood.png",
       "wood",
       12.5},
      {"file name in other letter case",
       tex(R"(textureFilename="WOOD.PNG")"),
       {{"materials/Oak/wood.png", ToBytes("wood")}},
       "WOOD.PNG",
       "wood"},
      {"first other entry of the folder",
       tex(R"(textureFilename="wood.png")"),
       {{"materials/Oak/x.xml", ToBytes("xml")},
        {"materials/Oak/b.jpg", ToBytes("b")},
        {"materials/Oak/a.png", ToBytes("a")}},
       "wood.png",
       "b"},
      {"upper-case .XML is a candidate", tex(""), {{"materials/Oak/tex.XML", ToBytes("t")}}, "tex.XML", "t"},
      {"the folder walk keeps letter case", tex(""), {{"materials/oak/a.png", ToBytes("a")}}, "", std::nullopt},
      {"image path stripped",
       tex("") + R"(<sk:image path="../tex/a.png">)",
       {{"tex/a.png", ToBytes("outside")}},
       "a.png",
       "outside"},
      {"image path tried beside the document",
       tex("") + R"(<image path="./a.xml">)",
       {{"materials/Oak/a.xml", ToBytes("beside")}},
       "a.xml",
       "beside"},
      {"image path beside the document",
       tex("") + R"(<image path="./a.png")",
       {{"materials/Oak2/a.png", ToBytes("x")}},
       "",
       std::nullopt},
      {"no image anywhere", tex(R"(textureFilename="gone.png")"), {}, "gone.png", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<zip::Entry> entries = {{doc, ToBytes(c.xml)}};
    entries.insert(entries.end(), c.others.begin(), c.others.end());
    MaterialDocument document(entries);
    const auto material = document.Read(doc);
    ASSERT_NE(material, nullptr);
    ASSERT_TRUE(material->texture.has_value());
    EXPECT_EQ(material->texture->file_name, c.file_name);
    EXPECT_EQ(material->texture->x_scale, c.x_scale);
    EXPECT_EQ(material->texture->y_scale, 0);
    if (c.data) {
      EXPECT_EQ(material->texture->data, ToBytes(*c.data));
    } else {
      // A texture without an image is still kept, with its name and scales; only the data is
      // absent.
      EXPECT_FALSE(material->texture->data.has_value());
    }
  }
}

TEST(SkpMaterialXml, AnEntryOverTheCeilingEndsTheRead) {
  const std::string doc = "materials/Oak/material.xml";
  Bytes file = skpwriter::SkpFile("{23.0.419}", {{doc, ToBytes(R"(<material><texture textureFilename="big.png">)")},
                                                 {"materials/Oak/big.png", {}}});
  // Changes only the declared sizes: 1 byte packed and 2147483648 unpacked, while the entry itself
  // is empty. The parse must throw here and not treat the image as missing.
  skpwriter::SetDeclaredSizes(file, "materials/Oak/big.png", 1, 2147483648u);
  SkpContainer container = open_container(file);
  const auto document = read_zip_entry(container, doc);
  EXPECT_THROW(parse_material_xml(container, doc, *document), SkpParseError);
}

TEST(SkpMaterialXml, BaseNames) {
  EXPECT_EQ(base_name("a/b/c.png"), "c.png");
  EXPECT_EQ(base_name("c.png"), "c.png");
  // A trailing slash leaves nothing after it, so the base name is empty.
  EXPECT_EQ(base_name("a/b/"), "");
}

// TextureCandidates answers with an index into the names it was built from, choosing the lowest
// index and not the first in alphabetical order. Under "m/a/" that is 1 for "1.png", although
// "0.png" at 3 sorts before it.
TEST(SkpTextureCandidates, FirstInContainerOrderUnderAPrefix) {
  const std::vector<std::string> names = {"m/b/z.png", "m/a/1.png", "m/a.xml", "m/a/0.png", "m/x", "m/ab/q.png"};
  const TextureCandidates candidates(names);
  EXPECT_EQ(candidates.FirstWithPrefix("m/a/"), 1u);
  EXPECT_EQ(candidates.FirstWithPrefix("m/"), 0u);
  EXPECT_EQ(candidates.FirstWithPrefix("m/ab/"), 5u);
  EXPECT_FALSE(candidates.FirstWithPrefix("m/c/").has_value());
  EXPECT_FALSE(TextureCandidates().FirstWithPrefix("").has_value());

  // Against a plain walk, over many names.
  std::vector<std::string> many;
  // 7919 leaves 2 when divided by 13, so successive names go to f0, f2, f4 and so on. Each
  // folder's names are scattered over the list, and sorted order differs from container order.
  for (int i = 0; i < 300; ++i) many.push_back("f" + std::to_string(i * 7919 % 13) + "/t" + std::to_string(i) + ".png");
  const TextureCandidates indexed(many);
  // The prefix has no slash, so "f1" also covers f10 to f12: the first match is index 5,
  // "f10/t5.png", ahead of "f1/t7.png". The last prefix, "f13", matches nothing, so both sides
  // must be empty.
  for (int folder = 0; folder < 14; ++folder) {
    const std::string prefix = "f" + std::to_string(folder);
    std::optional<size_t> walked;
    for (size_t i = 0; i < many.size() && !walked; ++i) {
      if (many[i].starts_with(prefix)) walked = i;
    }
    EXPECT_EQ(indexed.FirstWithPrefix(prefix), walked) << prefix;
  }
}

}  // namespace
}  // namespace openskp
