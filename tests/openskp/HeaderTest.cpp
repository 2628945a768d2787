// Recognising SKP files by their first bytes, and the units text of the meta entry.
#include <gtest/gtest.h>

#include "container/detail/Header.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Header;
using skpwriter::Record;

// The magic is exactly FF FE FF 0E. The version is the first part of the text in braces, braces
// included, so text around it is dropped and a missing brace on either side gives "unknown".
TEST(SkpHeader, MagicAndVersionText) {
  EXPECT_TRUE(has_skp_header(Bytes{0xFF, 0xFE, 0xFF, 0x0E}));
  EXPECT_FALSE(has_skp_header(Bytes{0xFF, 0xFE, 0xFF, 0x0D}));
  EXPECT_FALSE(has_skp_header(Bytes{0xFF, 0xFE, 0xFF}));
  EXPECT_EQ(read_version_text(Bytes{0xFF, 0xFE, 0xFF, 0x0E}), "unknown");
  EXPECT_EQ(read_version_text(Header("{23.0.419}")), "{23.0.419}");
  EXPECT_EQ(read_version_text(Header("v{23.1}x")), "{23.1}");
  EXPECT_EQ(read_version_text(Header("23.0.419")), "unknown");
  EXPECT_EQ(read_version_text(Header("{23.0.419")), "unknown");

  // The version record's text must start by offset 511.
  const auto placed_at = [](size_t offset) {
    // Puts a version record at the given offset: FF FE FF, a count of 4 characters, then "{9.}" in
    // two bytes each. The text starts 4 bytes after the offset, so 508 puts it at 512, one past
    // the limit.
    Bytes bytes = {0xFF, 0xFE, 0xFF, 0x0E};
    bytes.resize(offset, 0x20);
    bytes.insert(bytes.end(), {0xFF, 0xFE, 0xFF, 4, '{', 0, '9', 0, '.', 0, '}', 0});
    return bytes;
  };
  EXPECT_EQ(read_version_text(placed_at(100)), "{9.}");
  EXPECT_EQ(read_version_text(placed_at(508)), "unknown");
}

// A major version below 21 means the older format. The number is read from after the brace, with
// leading spaces and trailing letters allowed, and a dot must follow: "{20}" has none and isn't
// legacy. A number too large for the integer isn't legacy either.
TEST(SkpHeader, OlderFormatByMajorVersion) {
  struct Case {
    const char* version;
    bool legacy;
  };
  const Case cases[] = {{"{20.0.1}", true},         {"{3.0.1}", true}, {"{21.0.339}", false}, {"{8x.1}", true},
                        {"{abc.1}", false},         {"{20}", false},   {"{ 7.1}", true},      {"{-1.0}", true},
                        {"{99999999999.0}", false}, {"{}", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(is_legacy_container(Header(c.version)), c.legacy);
  }
  // Without the magic even version 3 isn't reported as legacy.
  Bytes no_magic = Header("{3.0.1}");
  no_magic[3] = 0;
  EXPECT_FALSE(is_legacy_container(no_magic));
}

TEST(SkpHeader, MetaUnitsThroughTheFirstMetaRecordOfEachLevel) {
  struct Case {
    const char* name;
    Bytes meta;
    std::optional<std::string> units;
  };
  // The 6D00 record holds the units text and may sit inside 6400 records. The walk enters the
  // first 6400 record of a level and doesn't return to what follows it, so units placed after one
  // are not found.
  const Bytes units = Record("6D00", "Millimeters");
  const Case cases[] = {
      {"inside a meta record", skpwriter::MetaUnits("Millimeters"), "Millimeters"},
      {"at the top level", skpwriter::Concat({Record("0100", "x"), units}), "Millimeters"},
      {"after a meta record", skpwriter::Concat({Record("6400", "no units"), units}), std::nullopt},
      {"declared past the end", Bytes(units.begin(), units.end() - 1), std::nullopt},
      {"nested 64 deep", skpwriter::Nested("6400", 64, units), "Millimeters"},
      {"nested 65 deep", skpwriter::Nested("6400", 65, units), std::nullopt},
      {"empty", Bytes{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_meta_units(c.meta), c.units);
  }
}

}  // namespace
}  // namespace openskp
