// Component definitions by id, and the parse result they go into.
#include <gtest/gtest.h>

#include <stdexcept>

#include "records/detail/Definitions.h"
#include "records/detail/RawParsed.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Concat;
using skpwriter::Container;
using skpwriter::EntityId;
using skpwriter::F64;
using skpwriter::Record;

// Checks how definition records become entries in a map keyed by id, and what a fresh parse result
// holds. The helpers write records as bytes, and ScanDefinitions parses them into a tree and
// passes that to scan_definitions. The tests then look entries up by id, covering single fields
// first and nesting and repeated ids after that. The last test runs no reader and looks at default
// values only.
Bytes Code(std::string_view tag, uint8_t value) {
  return Record(tag, Bytes{value});
}
// Puts the id first and the children behind it in the order given, which matters where a later
// record overrides an earlier one. A child may itself be several records joined together, as in
// the field cases.
Bytes Definition(uint8_t id, std::initializer_list<Bytes> children) {
  Bytes all = EntityId(id);
  for (const Bytes& child : children) all = Concat({all, child});
  return Record("7C15", all);
}

RawDefinitions ScanDefinitions(const Bytes& bytes) {
  RawDefinitions definitions;
  // The call needs a counter for losses, but its value is dropped, so these tests say nothing
  // about it. Exceptions pass through to the caller.
  uint64_t lost = 0;
  scan_definitions(parse_tlv_tree(bytes, 0, bytes.size(), 0), definitions, lost);
  return definitions;
}

TEST(SkpDefinitions, FieldsOfOneDefinition) {
  // The first three groups of a GUID are stored low byte first: 03 02 01 00 reads as 00010203, 05
  // 04 as 0405 and 07 06 as 0607. The last eight bytes keep their order.
  const Bytes guid = {0x03, 0x02, 0x01, 0x00, 0x05, 0x04, 0x07, 0x06, 8, 9, 10, 11, 12, 13, 14, 15};
  // Fields a case doesn't name must stay empty or false, so every case also checks that its
  // records set nothing else.
  struct Expected {
    std::string guid, name, text_5503, text_5504;
    bool faces_camera = false, flag_7006 = false, kind_is_2 = false, is_group = false, has_5507 = false;
  };
  struct Case {
    const char* name;
    Bytes children;
    Expected expected;
  };
  // Kinds 1 and 2 each set their own flag, and any kind with a value sets has_5507, even an
  // unlisted one such as 7. A GUID one byte short is ignored without an error.
  const Case cases[] = {
      {"nothing but the id", {}, {}},
      {"texts",
       Concat({Record("7D15", guid), Record("7E15", "Window"), Record("7F15", "about"), Record("8015", "x")}),
       {.guid = "000102030405060708090A0B0C0D0E0F", .name = "Window", .text_5503 = "about", .text_5504 = "x"}},
      {"guid of 15 bytes", Record("7D15", Bytes(15)), {}},
      {"later name wins", Concat({Record("7E15", "a"), Record("7E15", "b")}), {.name = "b"}},
      {"group", Code("8315", 1), {.is_group = true, .has_5507 = true}},
      {"kind 2", Code("8315", 2), {.kind_is_2 = true, .has_5507 = true}},
      {"kind 7", Code("8315", 7), {.has_5507 = true}},
      {"empty kind", Record("8315", ""), {}},
      {"faces the camera",
       Record("581B", Concat({Code("5D1B", 1), Code("5E1B", 1)})),
       {.faces_camera = true, .flag_7006 = true}},
      {"camera code 2", Record("581B", Code("5D1B", 2)), {}},
      {"last code of the block wins",
       Record("581B", Concat({Code("5D1B", 1), Code("5D1B", 0), Record("5D1B", "")})),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RawDefinitions definitions = ScanDefinitions(Definition(9, {c.children}));
    ASSERT_EQ(definitions.size(), 1u);
    const RawDefinition& d = definitions.at(9);
    EXPECT_EQ(d.id, 9);
    EXPECT_EQ(d.guid, c.expected.guid);
    EXPECT_EQ(d.name, c.expected.name);
    EXPECT_EQ(d.text_5503, c.expected.text_5503);
    EXPECT_EQ(d.text_5504, c.expected.text_5504);
    EXPECT_EQ(d.faces_camera, c.expected.faces_camera);
    EXPECT_EQ(d.flag_7006, c.expected.flag_7006);
    EXPECT_EQ(d.kind_is_2, c.expected.kind_is_2);
    EXPECT_EQ(d.is_group, c.expected.is_group);
    EXPECT_EQ(d.has_5507, c.expected.has_5507);
  }
  // Nine bytes don't fit a 64-bit integer, and that has to throw rather than be cut off. The
  // parentheses in Bytes(9, 1) make nine bytes of value 1; braces would make two bytes.
  EXPECT_THROW(ScanDefinitions(Definition(9, {Record("8315", Bytes(9, 1))})), std::overflow_error);
}

TEST(SkpDefinitions, ContentsAttributesAndNesting) {
  const Bytes vertex = Container("C409", {EntityId(1), Record("C509", Concat({F64(1), F64(2), F64(3)}))});
  const Bytes dictionary = Concat({Record("B436", "d"), Container("B036", {Record("B636", "k")})});
  const Bytes inner = Definition(5, {Record("7E15", "inner"), vertex});
  // Three definitions carry an id, two of them the id 5, and a fourth has none. Two entries must
  // come out: the one without an id isn't stored.
  const RawDefinitions definitions = ScanDefinitions(Concat({
      Container(
          "F401",
          {Container(
              "F901",
              {Container("7017",
                         {Definition(4, {Record("7E15", "outer"), inner,
                                         Container("8813", {Container("D007", {Record("DC05", dictionary)})})})})})}),
      Definition(5, {Record("7E15", "later")}),
      Record("7C15", Record("7E15", "no id")),
  }));
  ASSERT_EQ(definitions.size(), 2u);
  // A nested definition is stored on its own, and its geometry also belongs to the definition around it.
  EXPECT_EQ(definitions.at(4).name, "outer");
  EXPECT_EQ(definitions.at(4).contents.vertices.size(), 1u);
  EXPECT_EQ(definitions.at(4).attributes.count("d"), 1u);
  // The later record with id 5 replaces the nested one as a whole. Nothing is merged, so the
  // vertex of the first is gone from this entry while definition 4 still has it.
  EXPECT_EQ(definitions.at(5).name, "later");
  EXPECT_TRUE(definitions.at(5).contents.vertices.empty());
}

TEST(SkpDefinitions, NewParseResult) {
  // Default construction alone must give usable placeholders, since a reader fills in only what
  // the file contains.
  const RawParsed parsed;
  EXPECT_EQ(parsed.version, "unknown");
  EXPECT_FALSE(parsed.units);
  EXPECT_FALSE(parsed.camera);
  EXPECT_EQ(parsed.unreadable_item_count, 0u);
  EXPECT_EQ(parsed.root.guid, "ROOT");
  EXPECT_EQ(parsed.root.name, "ROOT_MODEL");
  EXPECT_EQ(parsed.root.id, 0);
  EXPECT_TRUE(parsed.layers.empty() && parsed.definitions.empty() && parsed.materials_by_name.empty() &&
              parsed.pages.empty() && parsed.styles.empty() && parsed.layer_order.empty());
}

}  // namespace
}  // namespace openskp
