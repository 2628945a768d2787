// Attribute dictionaries and their typed values.
#include <gtest/gtest.h>

#include "openskp/ParseError.h"
#include "records/detail/Attributes.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Concat;
using skpwriter::Container;
using skpwriter::F64;
using skpwriter::Record;

// Takes the whole buffer as one bare value record. The A438 wrapper that dictionaries and lists
// put around a value isn't part of it; Entry adds that one.
ParsedAttribute ValueOf(const Bytes& value_record) {
  return read_attribute_value(value_record, 0, value_record.size(), 0);
}

// The key record has to come before the wrapped value, because the reader gives a value to the key
// read last.
Bytes Entry(std::string_view key, const Bytes& value_record) {
  return Concat({Record("B636", key), Record("A438", value_record)});
}

TEST(SkpAttributes, ValueKindsBySizeAndTag) {
  struct Case {
    const char* name;
    Bytes record;
    ParsedAttribute value;
  };
  // Fields a case leaves out keep their defaults and are compared too, so {} means that nothing
  // was read from the record. A payload of the wrong size (3 bytes for an integer, 16 for a point,
  // 2 for a boolean) gives that empty value instead of an error. The boolean byte 2 comes back as
  // 1, and the list passes over its 0100 record.
  const Case cases[] = {
      {"text", Record("AD38", "hello"), {.kind = 1, .text = "hello"}},
      {"empty text", Record("AD38", ""), {.kind = 1}},
      {"integer, sign-extended", Record("A738", Bytes{0xFF, 0xFF, 0xFF, 0xFF}), {.kind = 2, .int_value = -1}},
      {"integer of 3 bytes", Record("A738", Bytes{1, 2, 3}), {}},
      {"number", Record("A938", F64(2.5)), {.kind = 3, .number = 2.5}},
      {"number of the other code", Record("AF38", F64(-1)), {.kind = 7, .number = -1}},
      {"point", Record("B538", Concat({F64(1), F64(2), F64(3)})), {.kind = 4, .point = {1, 2, 3}}},
      {"point of 16 bytes", Record("B438", Bytes(16)), {}},
      {"boolean 02", Record("AA38", Bytes{2}), {.kind = 6, .int_value = 1}},
      {"boolean of two bytes", Record("AA38", Bytes{1, 0}), {}},
      {"unknown tag", Record("0000", "x"), {}},
      {"list",
       Container("AE38",
                 {Record("A438", Record("AD38", "a")), Record("0100", "skip"), Record("A438", Record("A938", F64(4)))}),
       {.kind = 5, .items = {{.kind = 1, .text = "a"}, {.kind = 3, .number = 4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValueOf(c.record), c.value);
  }
  EXPECT_EQ(ValueOf({}), ParsedAttribute{});
}

TEST(SkpAttributes, ListsNestAtMostSixtyFourDeep) {
  const auto lists = [](int depth) {
    Bytes value = Record("AD38", "innermost");
    // Each round adds two records, the list AE38 and the A438 wrapper of its item, but counts as
    // one level of nesting.
    for (int i = 0; i < depth; ++i) value = Record("AE38", Record("A438", value));
    return value;
  };
  ParsedAttribute deepest = ValueOf(lists(64));
  // The item lives inside the value being assigned to, so it is copied to a temporary first; the
  // assignment would otherwise replace the list that holds its own source.
  for (int i = 0; i < 64; ++i) deepest = ParsedAttribute(deepest.items.at(0));
  EXPECT_EQ(deepest.text, "innermost");
  try {
    ValueOf(lists(65));
    FAIL() << "lists nested 65 deep were read";
  } catch (const SkpParseError& error) {
    // The limit is met at the value wrapper inside the list, so the error names A438 and not AE38.
    EXPECT_EQ(error.tag, "A438");
  }
}

TEST(SkpAttributes, DictionariesCollectTheirEntriesAtAnyDepth) {
  const Bytes inner =
      Concat({Record("B436", "inner"), Container("B036", {Entry("depth", Record("A738", skpwriter::Le32(2)))})});
  // "lost" is followed by another key and never gets a value. The A438 after "twice" has no key
  // left, so its text is dropped. The last name has no B036 after it and still makes an empty
  // dictionary.
  const Bytes bytes = Concat({
      Record("B436", "outer"),
      Container("B036",
                {Record("B636", "lost"), Entry("kept", Record("AA38", Bytes{1})), Entry("twice", Record("AD38", "x")),
                 Record("A438", Record("AD38", "searched, not stored")), Container("B136", {inner})}),
      Record("B436", "empty at the end"),
  });
  AttributeDictionaries out{{"untouched", {}}};
  extract_attribute_dictionaries(bytes, out);
  // The entry already in the map stays: "untouched", "outer", "inner" and "empty at the end" make
  // four.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_TRUE(out.contains("untouched"));
  EXPECT_TRUE(out.at("empty at the end").empty());
  const auto& outer = out.at("outer");
  EXPECT_EQ(outer.size(), 3u);  // kept, twice, and the nested dictionary's entry
  EXPECT_EQ(outer.at("kept").int_value, 1);
  EXPECT_EQ(outer.at("depth").int_value, 2);
  // The nested entry is stored twice, under its own dictionary and under the one around it.
  EXPECT_EQ(out.at("inner").at("depth").int_value, 2);

  // Two keys in a row: only the second gets the value. A key followed by two values: the second is only searched.
  AttributeDictionaries keys;
  // "first" loses its place to "second", which takes "v". The next A438 finds no waiting key, but
  // the search inside it meets "third" and its value "w", which leaves two entries.
  extract_attribute_dictionaries(
      Concat({Record("B436", "d"), Container("B036", {Record("B636", "first"), Entry("second", Record("AD38", "v")),
                                                      Record("A438", Concat({Record("B636", "third"),
                                                                             Record("A438", Record("AD38", "w"))}))})}),
      keys);
  EXPECT_EQ(keys.at("d").size(), 2u);
  EXPECT_TRUE(keys.at("d").contains("second"));
  EXPECT_TRUE(keys.at("d").contains("third"));

  AttributeDictionaries none;
  extract_attribute_dictionaries(Bytes{}, none);
  EXPECT_TRUE(none.empty());
}

TEST(SkpAttributes, DictionaryNestingIsBounded) {
  Bytes nested = Record("B436", "deep");
  for (int i = 0; i < 70; ++i) nested = Record("DD05", nested);
  AttributeDictionaries out;
  try {
    extract_attribute_dictionaries(nested, out);
    FAIL() << "dictionaries nested 70 deep were read";
  } catch (const SkpParseError& error) {
    EXPECT_EQ(error.tag, "DD05");
    // A record header takes 6 bytes (2 of tag, 4 of length), and each DD05 starts right after the
    // header of the one around it. The 66th therefore starts at 65 * 6 = 390, the first one too
    // deep.
    EXPECT_EQ(error.offset, 65u * 6);
  }
}

TEST(SkpAttributes, NodeAttributesComeFromTheEntityHeadersOfTheContextRecord) {
  const Bytes dictionary =
      Concat({Record("B436", "dynamic"), Container("B036", {Entry("size", Record("A938", F64(3)))})});
  // Just the header below F601 counts. The second 8813 lies directly in the node, and its
  // dictionary would show up by name even though it is empty, so a map of one entry proves that it
  // was not visited.
  const Bytes node_bytes = Container(
      "7C15",
      {Container("F601", {Container("8813", {Container("D007", {Record("DC05", dictionary), Record("DE05", "1")})})}),
       Container("8813",
                 {Container("D007", {Record("DC05", Concat({Record("B436", "ignored"), Record("B036", "")}))})})});
  const auto tree = parse_tlv_tree(node_bytes, 0, node_bytes.size(), 0);
  AttributeDictionaries out;
  read_node_attributes(tree.at(0), out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out.at("dynamic").at("size").number, 3);
}

}  // namespace
}  // namespace openskp
