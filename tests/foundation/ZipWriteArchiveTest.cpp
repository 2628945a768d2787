// Tests of the zip writer: its exact bytes, refused input, and archives that read back unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/zip/ReadArchive.h"
#include "foundation/zip/WriteArchive.h"
#include "support/ByteText.h"

namespace zip {
namespace {

using testsupport::ToBytes;
using Bytes = std::vector<uint8_t>;

// An archive without entries is still a valid one: 22 bytes, of which only the four signature
// bytes aren't zero. Reading it with both limits at 0 shows that a limit equal to what the archive
// holds is accepted.
TEST(ZipWriteArchive, EmptyListIsTheEndRecordAlone) {
  const auto archive = WriteArchive({});
  ASSERT_TRUE(archive.has_value()) << archive.error();
  Bytes expected(22, 0);
  expected[0] = 0x50, expected[1] = 0x4b, expected[2] = 0x05, expected[3] = 0x06;
  EXPECT_EQ(*archive, expected);
  const auto entries = ReadArchive(*archive, Limits{0, 0}, PathSeparators::kSlash);
  ASSERT_TRUE(entries.has_value()) << entries.error();
  EXPECT_TRUE(entries->empty());
}

TEST(ZipWriteArchive, WritesStoredEntriesWithFixedFields) {
  // The second entry has no data, so its CRC-32 and sizes must be zero. The offsets follow from
  // the lengths: 30 + 8 + 2 puts the second header at 40, 30 + 1 more puts the directory at 71,
  // and its two records take 46 + 8 and 46 + 1, together 101 bytes.
  const std::vector<Entry> entries = {{"a/hi.txt", ToBytes("hi")}, {"e", {}}};
  const auto archive = WriteArchive(entries);
  ASSERT_TRUE(archive.has_value()) << archive.error();
  // clang-format off
  const Bytes expected = {
      // local header of a/hi.txt at 0: version 20, flags 0x0800, stored, 00:00:00 on 1 January 1980, CRC-32, sizes
      0x50, 0x4b, 0x03, 0x04, 20, 0, 0x00, 0x08, 0, 0, 0, 0, 0x21, 0,
      0xac, 0x2a, 0x93, 0xd8, 2, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0,
      'a', '/', 'h', 'i', '.', 't', 'x', 't', 'h', 'i',
      // local header of e at 40: CRC-32 and sizes zero
      0x50, 0x4b, 0x03, 0x04, 20, 0, 0x00, 0x08, 0, 0, 0, 0, 0x21, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
      'e',
      // central directory at 71
      0x50, 0x4b, 0x01, 0x02, 20, 0, 20, 0, 0x00, 0x08, 0, 0, 0, 0, 0x21, 0,
      0xac, 0x2a, 0x93, 0xd8, 2, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      'a', '/', 'h', 'i', '.', 't', 'x', 't',
      0x50, 0x4b, 0x01, 0x02, 20, 0, 20, 0, 0x00, 0x08, 0, 0, 0, 0, 0x21, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0,
      'e',
      // end record: two entries, directory of 101 bytes at 71, no comment
      0x50, 0x4b, 0x05, 0x06, 0, 0, 0, 0, 2, 0, 2, 0, 101, 0, 0, 0, 71, 0, 0, 0, 0, 0,
  };
  // clang-format on
  EXPECT_EQ(*archive, expected);
}

TEST(ZipWriteArchive, ReadsBackTheSameEntriesAndBytesEveryTime) {
  // More than 65535 bytes, so the size needs more than the low two bytes of its field.
  Bytes binary(70000);
  // The term i / 256 shifts the pattern from one run of 256 bytes to the next: byte 0 is 0 while
  // byte 256 is 1. Without it every run would be the same, and a misplaced run could go unnoticed.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>(i * 7 + i / 256);
  // A.txt and a.txt must stay two entries, as names are compared with case. The last name holds
  // UTF-8 sequences of two and three bytes.
  const std::vector<Entry> entries = {{"material.json", ToBytes("{\"name\":\"Brick\"}")},
                                      {"textures/brick.png", binary},
                                      {"empty", {}},
                                      {"A.txt", ToBytes("upper")},
                                      {"a.txt", ToBytes("lower")},
                                      {"\xC3\xBC/\xE2\x82\xAC.txt", ToBytes("unicode")}};
  const auto first = WriteArchive(entries);
  ASSERT_TRUE(first.has_value()) << first.error();
  const auto second = WriteArchive(entries);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*first, *second);

  // The first limit is exactly the entry count; the second leaves 100 bytes beyond the large
  // entry, enough for the 33 bytes of the others.
  const auto read = ReadArchive(*first, Limits{entries.size(), binary.size() + 100}, PathSeparators::kSlash);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, entries);
}

TEST(ZipWriteArchive, RefusesNamesThatCantBeUnpackedSafely) {
  // The name with a NUL needs its explicit length, or it would end up as the valid name "a". \xE9
  // alone isn't UTF-8, \xC0\xAF is an overlong form of a slash, and 65536 letters are one more
  // than the 16-bit length field can hold.
  const std::string names[] = {
      "",     "dir/", "a\\b",    "c:a",      std::string("a\0b", 3), "/abs", "a//b", "./a", "a/./b",
      "../a", "a/..", "caf\xE9", "\xC0\xAF", std::string(65536, 'n')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 16));
    // A valid entry comes first, so one bad name must refuse the whole archive rather than be
    // skipped.
    const std::vector<Entry> entries = {{"fine", ToBytes("1")}, {name, ToBytes("2")}};
    const auto archive = WriteArchive(entries);
    ASSERT_FALSE(archive.has_value());
    EXPECT_EQ(archive.error(), "'" + name + "' isn't a valid path in a zip archive");
  }

  const std::vector<Entry> longest = {{std::string(65535, 'n'), {}}};
  EXPECT_TRUE(WriteArchive(longest).has_value());
}

TEST(ZipWriteArchive, RefusesDuplicateNames) {
  // The equal names have different contents and another entry between them, so neither comparing
  // contents nor comparing neighbours would find them.
  const std::vector<Entry> entries = {{"a/b", ToBytes("1")}, {"c", {}}, {"a/b", ToBytes("other")}};
  const auto archive = WriteArchive(entries);
  ASSERT_FALSE(archive.has_value());
  EXPECT_EQ(archive.error(), "The archive would hold 'a/b' more than once");
}

TEST(ZipWriteArchive, EntryCountStaysBelowTheZip64Marker) {
  // The end record counts entries in 16 bits, where 65535 marks a Zip64 archive. So 65534 is the
  // largest count that can be written plainly.
  std::vector<Entry> entries(65534);
  // Each entry needs a name of its own, as empty and repeated names are refused.
  for (size_t i = 0; i < entries.size(); ++i) entries[i].name = std::to_string(i);
  const auto most = WriteArchive(entries);
  ASSERT_TRUE(most.has_value()) << most.error();
  const auto read = ReadArchive(*most, Limits{65534, 0}, PathSeparators::kSlash);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->size(), 65534u);

  entries.push_back({"one more", {}});
  const auto too_many = WriteArchive(entries);
  ASSERT_FALSE(too_many.has_value());
  EXPECT_EQ(too_many.error(), "Too many files for a zip archive");
}

}  // namespace
}  // namespace zip
