// The reads, lists and tree of the model data's tag-length-value records.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "openskp/ParseError.h"
#include "records/detail/ByteReads.h"
#include "records/detail/RecordLists.h"
#include "records/detail/TlvTree.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Container;
using skpwriter::Nested;
using skpwriter::Record;

// Checks the layers that read tag-length-value records, from the bottom up: little-endian numbers
// and text forms, then flat record lists, then the recursive tree. A record is a two-byte tag, a
// four-byte little-endian length and the payload, so each header takes six bytes and the expected
// offsets follow from that. The layers treat damage differently: a split keeps what came before
// it, a property list is dropped whole, and the tree marks the record as unread and tries to go
// on. The inputs come from the writer's builders or are spelled out byte by byte.
TEST(SkpByteReads, ReadLittleEndianWithinTheBuffer) {
  const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
  // The first byte is the lowest: 1 + 2 * 256 + 3 * 65536 = 197121.
  EXPECT_EQ(read_uint_le(bytes, 0, 3), 197121u);
  // Reading no bytes at the very end is within range and gives 0.
  EXPECT_EQ(read_uint_le(bytes, 9, 0), 0u);
  EXPECT_EQ(read_u16(bytes, 7), 0x0908);
  EXPECT_EQ(read_u32(bytes, 1), 0x05040302u);
  EXPECT_EQ(read_f64(skpwriter::F64(-2.5), 0), -2.5);
  // Nine bytes are present here but do not fit a 64-bit result. On the next line the buffer is
  // also too short, and the range error takes precedence.
  EXPECT_THROW(read_uint_le(bytes, 0, 9), std::overflow_error);
  EXPECT_THROW(read_uint_le(Bytes(8), 0, 9), std::out_of_range);
  EXPECT_THROW(read_u16(bytes, 8), std::out_of_range);
  EXPECT_THROW(read_u32(bytes, 6), std::out_of_range);
  EXPECT_THROW(read_f64(bytes, 2), std::out_of_range);
  // Adding 2 to this offset would wrap round to 1, so a bounds check written as a plain sum would
  // let it through.
  EXPECT_THROW(read_tag(bytes, UINT64_MAX), std::out_of_range);
}

TEST(SkpByteReads, TextForms) {
  EXPECT_EQ(read_tag(Bytes{0xF4, 0x01}, 0), "F401");
  EXPECT_EQ(bytes_to_hex(Bytes{0x0A, 0xFF}), "0AFF");
  EXPECT_EQ(bytes_to_hex(Bytes{}), "");
  Bytes guid(16);
  for (uint8_t i = 0; i < 16; ++i) guid[i] = i;
  // The first four bytes are reversed as one number, the next two pairs each on their own, and the
  // last eight keep their order.
  EXPECT_EQ(guid_to_string(guid), "030201000504070608090A0B0C0D0E0F");
  EXPECT_THROW(guid_to_string(Bytes(15)), std::invalid_argument);
}

TEST(SkpRecordLists, SplitStopsAtTheFirstRecordThatDoesNotFit) {
  const Bytes bytes = skpwriter::Concat({Record("0000", ""), Record("DE05", "id"), Record("7E15", "name")});
  std::vector<std::pair<std::string, Bytes>> split;
  for (const TlvRecord& record : split_records(bytes)) {
    split.emplace_back(record.tag.str(), Bytes(record.payload.begin(), record.payload.end()));
  }
  EXPECT_EQ(split, (std::vector<std::pair<std::string, Bytes>>{
                       {"0000", {}}, {"DE05", {'i', 'd'}}, {"7E15", {'n', 'a', 'm', 'e'}}}));
  const Bytes cut(bytes.begin(), bytes.end() - 1);
  // One missing byte costs only the last record; the two before it are kept.
  EXPECT_EQ(split_records(cut).size(), 2u);
  // A span is the record's own offset with its payload length, header not counted: "id" starts at
  // 6 and has 2 bytes, and the next record starts at 6 + 6 + 2 = 14.
  EXPECT_EQ(list_record_spans(bytes, 6, bytes.size()), (std::vector<RecordSpan>{{6, 2}, {14, 4}}));
  EXPECT_TRUE(list_record_spans(bytes, 0, 5).empty());
}

TEST(SkpRecordLists, PropertyListsAreWholeOrEmpty) {
  const Bytes good = skpwriter::Concat({Record("DC05", ""), Record("0100", skpwriter::F64(1.5)), Record("DC05", "x")});
  const PropertyList list = parse_property_list(good);
  ASSERT_EQ(list.size(), 3u);
  // The key is the tag read as a little-endian number: DC 05 is 0x05DC = 1500, and 01 00 is 1.
  EXPECT_EQ(list[0].key, 1500);
  // Key 1500 occurs twice, and the first entry wins: the empty one, not "x". A present but empty
  // value is thus different from a missing key, which gives no value.
  EXPECT_EQ(find_property(list, 1500), Bytes{});
  EXPECT_EQ(find_property(list, 1), skpwriter::F64(1.5));
  EXPECT_FALSE(find_property(list, 2).has_value());

  struct Case {
    const char* name;
    Bytes bytes;
  };
  // One bad entry empties the whole list, even when sound entries precede it. A key of zero is bad
  // here, although `split_records` accepts the tag 0000.
  const Case empty_cases[] = {
      {"last entry one byte short", Bytes(good.begin(), good.end() - 1)},
      {"second key zero", skpwriter::Concat({Record("DC05", ""), Record("0000", "x")})},
      {"short header", Bytes{0x01, 0x00, 0x00}},
      {"tag bytes 00 00 alone", Record("0000", "")},
  };
  for (const Case& c : empty_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(parse_property_list(c.bytes).empty());
  }

  const Bytes vec = skpwriter::Concat({skpwriter::F64(1), skpwriter::F64(2), skpwriter::F64(3)});
  EXPECT_EQ(property_vec3(vec), (std::array<double, 3>{1, 2, 3}));
  EXPECT_FALSE(property_vec3(Bytes(23)).has_value());
  EXPECT_FALSE(property_vec3(std::nullopt).has_value());
}

TEST(SkpTlvTree, ParsesTheEighteenByteExample) {
  const Bytes bytes = {0xF4, 0x01, 0x0C, 0x00, 0x00, 0x00, 0xC4, 0x09, 0x06,
                       0x00, 0x00, 0x00, 0xDC, 0x05, 0x00, 0x00, 0x00, 0x00};
  // Each length covers the payload without its header: 18 - 6 = 12, then 12 - 6 = 6, then 0. A
  // node whose payload was split into children keeps no payload of its own.
  const auto tree = parse_tlv_tree(bytes, 0, bytes.size(), 0);
  ASSERT_EQ(tree.size(), 1u);
  const TlvNode& root = tree[0];
  EXPECT_EQ(root.tag, "F401");
  EXPECT_EQ(root.offset, 0u);
  EXPECT_EQ(root.length, 12u);
  EXPECT_TRUE(root.payload.empty());
  ASSERT_EQ(root.children.size(), 1u);
  const TlvNode& middle = root.children[0];
  EXPECT_EQ(middle.tag, "C409");
  EXPECT_EQ(middle.offset, 6u);
  EXPECT_EQ(middle.length, 6u);
  EXPECT_TRUE(middle.payload.empty());
  ASSERT_EQ(middle.children.size(), 1u);
  const TlvNode& leaf = middle.children[0];
  EXPECT_EQ(leaf.tag, "DC05");
  EXPECT_EQ(leaf.offset, 12u);
  EXPECT_EQ(leaf.length, 0u);
  EXPECT_TRUE(leaf.payload.empty());
  EXPECT_TRUE(leaf.children.empty());
}

TEST(SkpTlvTree, KeepsPayloadsWhereNoRecordsAreFound) {
  // A container of two leaves, then a leaf: absolute offsets throughout.
  const Bytes siblings =
      skpwriter::Concat({Container("F601", {Record("DE05", "a"), Record("7E15", "bc")}), Record("7E15", "tail")});
  const auto tree = parse_tlv_tree(siblings, 0, siblings.size(), 0);
  ASSERT_EQ(tree.size(), 2u);
  ASSERT_EQ(tree[0].children.size(), 2u);
  // Offsets count from the start of the buffer, not of the container: 6 for the container's header
  // plus 7 for the first child make 13.
  EXPECT_EQ(tree[0].children[1].offset, 13u);
  EXPECT_EQ(Bytes(tree[0].children[1].payload.begin(), tree[0].children[1].payload.end()), (Bytes{'b', 'c'}));
  EXPECT_EQ(tree[1].offset, 21u);
  EXPECT_EQ(Bytes(tree[1].payload.begin(), tree[1].payload.end()), skpwriter::ToBytes("tail"));

  const auto empty_container = parse_tlv_tree(Record("F401", ""), 0, 6, 0);
  ASSERT_EQ(empty_container.size(), 1u);
  EXPECT_TRUE(empty_container[0].children.empty() && empty_container[0].payload.empty());

  // Read as a header, this text claims a length far beyond its end, so it is kept as a raw
  // payload.
  const Bytes opaque = Record("F401", "not records");
  const auto kept = parse_tlv_tree(opaque, 0, opaque.size(), 0);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(Bytes(kept[0].payload.begin(), kept[0].payload.end()), skpwriter::ToBytes("not records"));

  // Fewer than six bytes cannot hold a header, and the result is an empty tree, not an error.
  // Bounds that are reversed or outside the buffer do throw.
  for (uint64_t size = 0; size < 6; ++size) EXPECT_TRUE(parse_tlv_tree(Bytes(size, 0), 0, size, 0).empty());
  EXPECT_THROW(parse_tlv_tree(opaque, 5, 4, 0), std::out_of_range);
  EXPECT_THROW(parse_tlv_tree(opaque, 0, opaque.size() + 1, 0), std::out_of_range);
}

// The tags of a level, an unread record's with a '!'.
std::vector<std::string> LevelTags(const std::vector<TlvNode>& nodes) {
  std::vector<std::string> tags;
  for (const TlvNode& node : nodes) tags.push_back(node.tag.str() + (node.unread ? "!" : ""));
  return tags;
}

TEST(SkpTlvTree, ARecordRunningPastItsContainerIsUnreadAndTheLevelResumes) {
  // Takes a copy and overwrites the four length bytes after the tag at `at`, lowest byte first.
  // Nothing else moves, so the record claims more than it holds while the bytes behind it stay in
  // place.
  const auto with_length = [](Bytes bytes, size_t at, uint32_t length) {
    for (size_t i = 0; i < 4; ++i) bytes[at + 2 + i] = static_cast<uint8_t>(length >> (8 * i));
    return bytes;
  };
  const Bytes face = Container("AC0D", {Record("DC05", "h"), Record("AD0D", "n")});
  const Bytes placement = Container("6419", {Record("6519", "name"), Record("6619", "matrix")});
  // Three faces and a placement in a definition's contents.
  const Bytes contents = Container("F601", {face, face, face, placement});
  // The contents' header and the first face come before it: 6 + 20 = 26.
  const uint64_t second_face = kRecordHeaderSize + face.size();
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<std::string> tags;  // of the contents' level
  };
  // The matrix record is the last 12 bytes, a header of 6 and the 6 letters of "matrix", hence
  // `size() - 12`. Its damage lies one level down, so the tags of the contents' level look the
  // same as in the sound case.
  const Case cases[] = {
      {"sound", contents, {"AC0D", "AC0D", "AC0D", "6419"}},
      // The face's own records stand in the level: nothing after it is lost.
      {"a face claiming 2 GiB",
       with_length(contents, second_face, 0x80000024),
       {"AC0D", "AC0D!", "DC05", "AD0D", "AC0D", "6419"}},
      {"the first face claiming 61,866 bytes",
       with_length(contents, kRecordHeaderSize, 61866),
       {"AC0D!", "DC05", "AD0D", "AC0D", "AC0D", "6419"}},
      // A leaf's raw bytes hold no records: the level resumes at its next sibling.
      {"the placement's matrix claiming 4 GiB",
       with_length(contents, contents.size() - 12, 0xFFFFFFFF),
       {"AC0D", "AC0D", "AC0D", "6419"}},
      // Nothing resumes: the rest of the level is the unread record.
      {"the only record, raw",
       with_length(Container("F601", {Record("6619", "matrix")}), kRecordHeaderSize, 1000),
       {"6619!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tree = parse_tlv_tree(c.bytes, 0, c.bytes.size(), 0);
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(LevelTags(tree[0].children), c.tags);
    // The flag also has to rise from deeper levels: in the matrix case the unread record is a
    // grandchild of this node.
    EXPECT_EQ(tree[0].holds_unread, c.bytes != contents);
  }
  // The placement holds the unread matrix.
  const Bytes damaged_matrix = with_length(contents, contents.size() - 12, 0xFFFFFFFF);
  const auto damaged_tree = parse_tlv_tree(damaged_matrix, 0, damaged_matrix.size(), 0);
  const TlvNode& damaged_placement = damaged_tree[0].children[3];
  EXPECT_TRUE(damaged_placement.holds_unread);
  EXPECT_EQ(LevelTags(damaged_placement.children), (std::vector<std::string>{"6519", "6619!"}));

  // Among leaves a later record may resume; a payload whose first record overruns and where none resumes stays raw.
  Bytes overrun = skpwriter::Concat({Record("7E15", "a"), Record("7E15", "b"), Record("7E15", "c")});
  // The second record starts at 7, so byte 9 is the lowest of its length. It now claims 64 bytes
  // where 8 remain, and reading resumes at the third record.
  overrun[9] = 0x40;
  EXPECT_EQ(LevelTags(parse_tlv_tree(overrun, 0, overrun.size(), 0)),
            (std::vector<std::string>{"7E15", "7E15!", "7E15"}));
  // As a header these bytes claim 0x7FFFFFFF bytes with a single one left. The payload stays whole
  // and is not reported as damage.
  const Bytes raw = Record("C832", Bytes{0x01, 0x02, 0xFF, 0xFF, 0xFF, 0x7F, 0x00});
  const auto kept_raw = parse_tlv_tree(raw, 0, raw.size(), 0);
  EXPECT_TRUE(kept_raw[0].children.empty());
  EXPECT_EQ(kept_raw[0].payload.size(), 7u);
  EXPECT_FALSE(kept_raw[0].holds_unread);
}

TEST(SkpTlvTree, ContainersNestAtMostSixtyFourDeep) {
  // 64 containers: the innermost is met at depth 63 and its leaf forms level 64.
  const Bytes deepest_allowed = Nested("C409", 64, Record("DE05", "x"));
  const auto tree = parse_tlv_tree(deepest_allowed, 0, deepest_allowed.size(), 0);
  const TlvNode* node = &tree.at(0);
  // `tree` already gives the container at depth 0, so 63 steps down reach the innermost of the 64.
  for (int depth = 1; depth < 64; ++depth) node = &node->children.at(0);
  ASSERT_EQ(node->children.size(), 1u);
  EXPECT_EQ(node->children[0].tag, "DE05");

  const Bytes too_deep = Nested("C409", 65, Record("DE05", "x"));
  try {
    parse_tlv_tree(too_deep, 0, too_deep.size(), 0);
    FAIL() << "nesting past 64 levels was accepted";
  } catch (const SkpParseError& error) {
    // The offset is that of the 65th container, which stands behind 64 headers: 64 * 6 = 384 =
    // 0x180.
    EXPECT_STREQ(error.what(), "TLV records nest deeper than 64 levels | stage=tlv_walk | tag=C409 | offset=0x180");
  }
  // An empty container is a leaf at any depth.
  const Bytes empty_at_depth = Nested("C409", 64, Record("C409", ""));
  EXPECT_NO_THROW(parse_tlv_tree(empty_at_depth, 0, empty_at_depth.size(), 0));
}

TEST(SkpTlvTree, FindsDescendantsInPreOrder) {
  const Bytes bytes = Container("F401", {Container("C409", {Record("0702", "nested")}), Record("0702", "direct")});
  const auto tree = parse_tlv_tree(bytes, 0, bytes.size(), 0);
  const TlvNode* found = find_descendant(tree.at(0), "0702");
  ASSERT_NE(found, nullptr);
  // "nested" lies deeper but comes first, because a child's whole subtree is searched before its
  // next sibling.
  EXPECT_EQ(Bytes(found->payload.begin(), found->payload.end()), skpwriter::ToBytes("nested"));
  // The search leaves out the starting node itself, whereas `find_0702_record` below returns its
  // argument when that already is a 0702 record.
  EXPECT_EQ(find_descendant(tree.at(0), "F401"), nullptr);
  EXPECT_EQ(find_0702_record(tree.at(0)), found);
  EXPECT_EQ(find_0702_record(*found), found);
}

}  // namespace
}  // namespace openskp
