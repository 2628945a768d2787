// The scanners of layer, named-record and material ids.
#include <gtest/gtest.h>

#include <stdexcept>

#include "openskp/ParseError.h"
#include "records/detail/IdTables.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Concat;
using skpwriter::Container;
using skpwriter::Le32;
using skpwriter::Record;

// Parses the whole buffer into the tree that the scan functions take; read_named_records is given
// the bytes themselves.
std::vector<TlvNode> Tree(const Bytes& bytes) {
  return parse_tlv_tree(bytes, 0, bytes.size(), 0);
}

// Builds an 8C3C layer record from a DC05 id header and an 8D3C name. The 8E3C flag and the 903C
// reference are left out when not given, which is a different input from a value of 0.
Bytes Layer(const Bytes& header, std::string_view name, std::optional<uint8_t> hidden = std::nullopt,
            std::optional<uint32_t> reference = std::nullopt) {
  Bytes children = Concat({Record("DC05", header), Record("8D3C", name)});
  if (hidden) children = Concat({children, Record("8E3C", Bytes{*hidden})});
  if (reference) children = Concat({children, Record("903C", Le32(*reference))});
  return Record("8C3C", children);
}

TEST(SkpIdTables, EntityIdsInTheirTwoForms) {
  struct Case {
    const char* name;
    Bytes header;
    int64_t id;
  };
  // The third wrap announces 16 bytes but holds 2, so all 8 bytes are read as one little-endian
  // number, with the last byte, 02, at the top. An empty wrap decodes to 0.
  const Case cases[] = {
      {"wrapped", {0xDE, 0x05, 0x04, 0, 0, 0, 0x2A, 0, 0, 0}, 42},
      {"bare", {0x2A, 0x00}, 42},
      {"wrapped, announcing more than it holds", {0xDE, 0x05, 0x10, 0, 0, 0, 0x01, 0x02}, 0x0201000000'1005DE},
      {"empty wrap", {0xDE, 0x05, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_entity_id(c.header), c.id);
  }
  // The limit of 8 bytes applies to the id after unwrapping: the first case above is 10 bytes long
  // and still decodes, while a wrap holding 9 bytes throws.
  EXPECT_THROW(decode_entity_id(Bytes(9, 1)), std::overflow_error);
  EXPECT_THROW(decode_entity_id(Bytes{0xDE, 0x05, 9, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), std::overflow_error);
}

// Scans layers straight under a 993A record. Those with no id or no name are dropped, as is the
// one a level deeper in 9013.
TEST(SkpIdTables, LayersTheirFlagsAndReferences) {
  const Bytes bytes = Container("F401", {Container("993A", {Layer(Le32(2), "Walls", 1, 7), Layer(Le32(3), "Roof", 2),
                                                            Layer(Le32(4), "Walls", 0, 0), Layer({}, "No id"),
                                                            Record("8C3C", Record("DC05", Le32(5))),
                                                            Container("9013", {Layer(Le32(6), "Too deep")})})});
  LayerTables tables;
  scan_layers(Tree(bytes), tables);
  EXPECT_EQ(tables.names_by_id, (std::map<int64_t, std::string>{{2, "Walls"}, {3, "Roof"}, {4, "Walls"}}));
  // Flags and references are keyed by name, so the two Walls layers share an entry. The later flag
  // 0 replaces the earlier 1, and a flag of 2 doesn't hide Roof.
  EXPECT_EQ(tables.hidden, (std::map<std::string, bool>{{"Walls", false}, {"Roof", false}}));
  // A reference of 0 counts as none, so the second Walls layer leaves the 7 of the first in place.
  EXPECT_EQ(tables.references, (std::map<std::string, int64_t>{{"Walls", 7}}));
}

// Finds 7640 records however deep they lie in the payloads, and enters one only when it has both a
// nonzero id and a 7740 name. Ids 8 and 0 therefore stay out of the table.
TEST(SkpIdTables, NamedRecordsAtAnyPayloadLevel) {
  const Bytes named = Record("7640", Concat({Record("DC05", Le32(7)), Record("7740", "Exterior")}));
  const Bytes nameless = Record("7640", Record("DC05", Le32(8)));
  const Bytes bytes = Container(
      "F401", {Record("0802", Concat({Record("1111", Record("2222", named)), nameless,
                                      Record("7640", Concat({Record("DC05", Le32(0)), Record("7740", "Zero")}))}))});
  std::map<int64_t, std::string> table;
  scan_named_records(Tree(bytes), table);
  EXPECT_EQ(table, (std::map<int64_t, std::string>{{7, "Exterior"}}));

  // Nesting beyond the limit throws instead of being skipped: 63 records around the named one
  // still read, 64 don't.
  const Bytes too_deep = skpwriter::Nested("1111", 64, named);
  EXPECT_THROW(read_named_records(too_deep, table), SkpParseError);
  const Bytes deepest = skpwriter::Nested("1111", 63, named);
  EXPECT_NO_THROW(read_named_records(deepest, table));
}

// Joins a material's id and name although they lie in different children, here D007 and 8813. A
// C832 record nested in another is a material of its own: its id 12 and name Glass don't replace
// the 11 and Brick of the outer one. A material without an id is left out.
TEST(SkpIdTables, MaterialIdsFromNestedRecords) {
  const Bytes bytes = Container(
      "F401",
      {Container("C832", {Container("D007", {Record("DC05", Le32(11))}), Container("8813", {Record("CC32", "Brick")}),
                          Container("C832", {Record("DC05", Le32(12)), Record("CC32", "Glass")})}),
       Container("C832", {Record("CC32", "No id")})});
  std::map<int64_t, std::string> names;
  scan_material_ids(Tree(bytes), names);
  EXPECT_EQ(names, (std::map<int64_t, std::string>{{11, "Brick"}, {12, "Glass"}}));
}

}  // namespace
}  // namespace openskp
