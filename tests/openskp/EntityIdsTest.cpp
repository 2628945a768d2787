// Entity ids in their forms, and the byte ranges of the definition records.
#include <gtest/gtest.h>

#include <set>

#include "records/detail/EntityIds.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Concat;
using skpwriter::Container;
using skpwriter::Le32;
using skpwriter::Record;

// Checks entity_id_bytes, which strips an optional wrap: the two bytes DE 05, a 4-byte
// little-endian length, then the id. Without a usable wrap the bytes come back as they are.
TEST(SkpEntityIds, IdBytesOfAnEntityHeader) {
  struct Case {
    const char* name;
    Bytes header;
    Bytes id;
  };
  // In the first case the length is 4 and 4 bytes follow, so those 4 are the id. In the
  // overrunning case the length says 5 with only 4 left, so the header isn't taken as a wrap and
  // all 10 bytes count as the id. An empty wrap is valid and gives an empty id.
  const Case cases[] = {
      {"wrapped", {0xDE, 0x05, 4, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0}},
      {"not wrapped", {0x2A, 0x00}, {0x2A, 0x00}},
      {"wrap overrunning", {0xDE, 0x05, 5, 0, 0, 0, 1, 0, 0, 0}, {0xDE, 0x05, 5, 0, 0, 0, 1, 0, 0, 0}},
      {"empty wrap", {0xDE, 0x05, 0, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(entity_id_bytes(c.header), c.id);
    EXPECT_EQ(bytes_to_hex(entity_id_bytes(c.header)), bytes_to_hex(c.id));
  }
  EXPECT_EQ(decode_entity_id(Bytes{0xDE, 0x05, 4, 0, 0, 0, 1, 0, 0, 0}), 1);
}

TEST(SkpEntityIds, DrawingElementIdThroughItsFirstEntityHeader) {
  // Builds one property: a 2-byte little-endian key, a 4-byte length and the value. Key 1500 is
  // 0x05DC, so it is written DC 05, and 1502 is written DE 05; these are the same bytes as the
  // DC05 and DE05 records used further down.
  const auto prop = [](uint16_t key, const Bytes& value) {
    return Concat({Bytes{static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8)},
                   Le32(static_cast<uint32_t>(value.size())), value});
  };
  struct Case {
    const char* name;
    Bytes list;
    int64_t id;
  };
  // An id that is absent, empty, too wide or unreadable gives 0 here and doesn't throw. Eight
  // bytes are the most an int64_t can hold, so the 9-byte id counts as none.
  const Case cases[] = {
      {"id of 2 bytes", prop(1500, prop(1502, {0x34, 0x12})), 0x1234},
      {"only the first header counts", Concat({prop(1500, prop(7, {1})), prop(1500, prop(1502, {5}))}), 0},
      {"id of 9 bytes", prop(1500, prop(1502, Bytes(9, 1))), 0},
      {"empty id", prop(1500, prop(1502, {})), 0},
      {"no header", prop(1502, {5}), 0},
      {"malformed header list", prop(1500, Bytes{1, 2, 3}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(drawing_element_id(parse_property_list(c.list)), c.id);
  }
}

TEST(SkpEntityIds, RecordIdsDirectFirstThenNested) {
  // A record's own DE05 or DC05 child is preferred over a deeper one, whatever their order. The
  // search goes down through D007 and 8813 records but not into F601, and it stops after 24
  // levels.
  struct Case {
    const char* name;
    Bytes record;
    std::optional<int64_t> id;
  };
  const Bytes wrapped_7 = Bytes{0xDE, 0x05, 1, 0, 0, 0, 7};
  const Case cases[] = {
      {"direct", Container("7C15", {Record("7E15", "n"), Record("DE05", Le32(3))}), 3},
      {"wrapped in a header", Container("7C15", {Record("DC05", wrapped_7)}), 7},
      {"a 9-byte id is passed over", Container("7C15", {Record("DE05", Bytes(9, 1)), Record("DE05", Bytes{4})}), 4},
      {"direct beats an earlier nested one",
       Container("7C15", {Container("D007", {Record("DE05", Bytes{9})}), Record("DE05", Bytes{2})}), 2},
      {"two levels down",
       Container("7C15", {Record("7E15", "n"), Container("8813", {Container("D007", {Record("DC05", wrapped_7)})})}),
       7},
      {"only in other records", Container("7C15", {Container("F601", {Record("DE05", Bytes{1})})}), std::nullopt},
      {"nested 24 levels", Record("7C15", skpwriter::Nested("D007", 24, Record("DE05", Bytes{6}))), 6},
      {"nested 25 levels", Record("7C15", skpwriter::Nested("D007", 25, Record("DE05", Bytes{6}))), std::nullopt},
      {"header shorter than a record", Bytes{0x7C, 0x15, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(record_entity_id(c.record, 0, c.record.size(), 0), c.id);
  }
}

TEST(SkpEntityIds, DefinitionSpansOfKnownDefinitions) {
  // Each record is a 6-byte header and its payload, so this one takes 6 + 6 + 1 = 13 bytes.
  const Bytes first = Container("7C15", {Record("DE05", Bytes{1})});
  const Bytes unknown = Container("7C15", {Record("DE05", Bytes{2})});
  const Bytes without_id = Container("7C15", {Record("7E15", "x")});
  const Bytes nested = Container("7C15", {Record("DE05", Bytes{3}), Container("7C15", {Record("DE05", Bytes{4})})});
  const Bytes list = Container("F901", {Container("7017", {Container("7117", {first, unknown, without_id, nested})})});
  // Id 4 is known as well, but its record lies inside that of definition 3, so it gets no span of
  // its own.
  const std::set<int64_t> known = {1, 3, 4};
  const auto is_known = [&](int64_t id) { return known.contains(id); };

  const Bytes model = Concat({Record("FA01", "s"), list});
  const uint64_t at = 7 + 6 + 6 + 6;  // FA01, then the headers of F901, 7017 and 7117
  // The three records before it take 13 bytes each, so this is 25 + 39 = 64. The expected spans
  // are 25 to 38 and 64 to 90, with the end exclusive and the header included.
  const uint64_t nested_at = at + first.size() + unknown.size() + without_id.size();
  EXPECT_EQ(definition_spans(model, is_known),
            (std::vector<DefinitionSpan>{{at, at + first.size(), 1}, {nested_at, nested_at + nested.size(), 3}}));

  // A single F401 record around the whole model is looked through. With a second record beside it,
  // the definitions inside are no longer found.
  const Bytes wrapped = Container("F401", {list});
  EXPECT_EQ(definition_spans(wrapped, is_known).size(), 2u);
  const Bytes wrapped_with_sibling = Concat({Container("F401", {list}), Record("FA01", "s")});
  EXPECT_TRUE(definition_spans(wrapped_with_sibling, is_known).empty());
  // Five bytes can't hold even one 6-byte record header, which gives an empty list and no failure.
  EXPECT_TRUE(definition_spans(Bytes(5, 0), is_known).empty());
}

}  // namespace
}  // namespace openskp
