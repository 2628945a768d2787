// Tests of the zip reader against archives crafted here byte by byte, hostile ones included, and made by other writers.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "bytes/detail/LittleEndian.h"
#include "foundation/zip/ReadArchive.h"
#include "support/ByteText.h"
#include "zip/detail/ZipNames.h"

namespace zip {
namespace {

using bytes::AppendLe16;
using bytes::AppendLe32;
using testsupport::ToBytes;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;
using namespace std::string_literals;

// Writes the low 32 bits first and then the high 32 bits, which together give little-endian order.
// For example, 2^32 becomes four zero bytes, then 01 00 00 00.
void AppendLe64(Bytes& out, uint64_t value) {
  AppendLe32(out, static_cast<uint32_t>(value)), AppendLe32(out, static_cast<uint32_t>(value >> 32));
}

// Negative window bits make zlib emit a bare deflate stream without its own header and checksum
// trailer, which is the form a zip entry of method 8 holds.
Bytes RawDeflate(const Bytes& data) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The bound depends on the parameters set by deflateInit2, so it is asked for after that call.
  // With this much room a single deflate call with Z_FINISH can complete, which the Z_STREAM_END
  // check relies on.
  Bytes out(deflateBound(&stream, data.size()));
  // The cast drops const because next_in may be declared as a pointer to non-const; deflate reads
  // the input and doesn't write to it.
  stream.next_in = const_cast<uint8_t*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  // Cuts the buffer from the upper bound down to the bytes really produced. Otherwise the slack
  // would be stored as part of the entry and counted in its compressed size.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// One entry as the test wants it stored; every header field that a hostile archive might lie about can be set.
struct CraftedEntry {
  std::string name{};  // raw bytes
  Bytes data{};        // the content the entry really holds
  // Build deflates the data for method 8 alone. Any other number is written to the headers while
  // the data is stored as it is, so an unknown method needs no codec here.
  uint16_t method = 0;
  uint16_t flags = 0;
  uint8_t host = 0;
  uint32_t external = 0;
  // The CRC and the uncompressed size still come from data; the compressed size follows these
  // bytes instead.
  std::optional<Bytes> stored{};  // bytes placed in the archive instead of the (deflated) data
  // The CRC and size overrides go to the local and the central header alike, while local_offset
  // appears in the central one only. When zip64 is set the CRC override still applies, but the
  // 32-bit sizes and offset are written as 0xFFFFFFFF whatever is set here.
  std::optional<uint32_t> crc{}, compressed_size{}, uncompressed_size{}, local_offset{};
  std::string extra{}, comment{};
  // Changes the first byte of the local header's signature, leaving the central header intact.
  bool bad_local_signature = false;
  // ZIP64: the headers' sizes and offset saturated, their values in the extra field (the overrides go there).
  bool zip64 = false;
  // These change the central block only; the local block keeps the true sizes.
  std::optional<uint64_t> zip64_compressed{}, zip64_uncompressed{}, zip64_offset{};
  // Replaces the whole block, its id and length included, so an empty value leaves the saturated
  // sizes without any block to explain them. The bytes of extra still follow it.
  std::optional<Bytes> zip64_extra{};  // the central header's ZIP64 block as stored, instead of the one made
};

// Without overrides this describes a consistent archive, so a test copies it and changes just the
// field it is about.
struct CraftedArchive {
  std::vector<CraftedEntry> entries{};
  std::string comment{};
  uint16_t this_disk = 0, directory_disk = 0;
  // If entries_on_disk is unset it follows total_entries. Changing the total alone therefore gives
  // a wrong count, not an archive that looks split over disks.
  std::optional<uint16_t> entries_on_disk{}, total_entries{};
  std::optional<uint32_t> directory_size{}, directory_offset{};
  // A ZIP64 end record and its locator, the end record's fields saturated (unless set above).
  bool zip64_end = false;
  // Used only when zip64_end is set. They change what the ZIP64 record and locator say, not where
  // the parts really lie.
  std::optional<uint64_t> zip64_entries{}, zip64_directory_size{}, zip64_directory_offset{}, zip64_record_offset{};
  uint32_t zip64_record_disk = 0, zip64_locator_disk = 0;

  // Local headers with their data go to out while the central headers gather in directory, since
  // each of those needs the offset of its local header. The directory is then appended, followed
  // by the optional ZIP64 record and locator, and last the end record with the comment. Nothing is
  // checked, so contradictory fields are written as given.
  Bytes Build() const {
    Bytes out, directory;
    for (const CraftedEntry& e : entries) {
      // An explicit stored value wins over the method, which lets a test pair method 8 with bytes
      // that aren't a valid stream.
      const Bytes stored = e.stored ? *e.stored : e.method == 8 ? RawDeflate(e.data) : e.data;
      // Taken over the unpacked content, as zip demands, and not over the stored bytes.
      const uint32_t crc =
          e.crc.value_or(static_cast<uint32_t>(crc32(0, e.data.data(), static_cast<uInt>(e.data.size()))));
      // The value that tells a reader to look for the real number in the ZIP64 extra field.
      const uint32_t saturated = 0xFFFFFFFF;
      const uint32_t csize = e.zip64 ? saturated : e.compressed_size.value_or(static_cast<uint32_t>(stored.size()));
      const uint32_t usize = e.zip64 ? saturated : e.uncompressed_size.value_or(static_cast<uint32_t>(e.data.size()));
      // Must be taken before the local header is appended below, while the size of out is still
      // the position where that header will start.
      const uint32_t offset = e.zip64 ? saturated : e.local_offset.value_or(static_cast<uint32_t>(out.size()));
      Bytes zip64_local, zip64_central;
      if (e.zip64) {
        // Block id 1, then the length of what follows: 16 bytes for two 64-bit sizes, the
        // uncompressed one first. The local header has no offset field, so its block carries none.
        AppendLe16(zip64_local, 1), AppendLe16(zip64_local, 16);
        AppendLe64(zip64_local, e.data.size()), AppendLe64(zip64_local, stored.size());
        // Here the length is 24, as the offset of the local header follows the two sizes. The
        // order is fixed, because the values carry no labels of their own.
        AppendLe16(zip64_central, 1), AppendLe16(zip64_central, 24);
        AppendLe64(zip64_central, e.zip64_uncompressed.value_or(e.data.size()));
        AppendLe64(zip64_central, e.zip64_compressed.value_or(stored.size()));
        AppendLe64(zip64_central, e.zip64_offset.value_or(out.size()));
        if (e.zip64_extra) zip64_central = *e.zip64_extra;
      }

      AppendLe32(out, e.bad_local_signature ? 0x04034b51 : 0x04034b50);
      // The version needed to extract, the flags, the method, and then a zero time and date.
      AppendLe16(out, 20), AppendLe16(out, e.flags), AppendLe16(out, e.method), AppendLe16(out, 0), AppendLe16(out, 0);
      AppendLe32(out, crc), AppendLe32(out, csize), AppendLe32(out, usize);
      // The extra length counts the three filler bytes plus the ZIP64 block, 3 + 20 = 23 for a
      // ZIP64 entry. The central header's extra field has a different length, so the data can't be
      // located from that one.
      AppendLe16(out, static_cast<uint16_t>(e.name.size())),
          AppendLe16(out, static_cast<uint16_t>(3 + zip64_local.size()));
      // For a plain entry the data therefore starts 30 + name length + 3 bytes after the header's
      // offset, for example 34 bytes on for the name "a".
      Append(out, e.name), Append(out, "xyz");  // a local extra field the reader must step over
      out.insert(out.end(), zip64_local.begin(), zip64_local.end());
      out.insert(out.end(), stored.begin(), stored.end());

      AppendLe32(directory, 0x02014b50);
      // The two bytes of the "version made by" field: the version in the low byte and the host
      // system in the high one. The host decides how the external attributes are to be read.
      directory.push_back(20), directory.push_back(e.host);
      AppendLe16(directory, 20), AppendLe16(directory, e.flags), AppendLe16(directory, e.method),
          AppendLe16(directory, 0), AppendLe16(directory, 0);
      AppendLe32(directory, crc), AppendLe32(directory, csize), AppendLe32(directory, usize);
      // The three lengths must match the name, extra field and comment appended below, in that
      // order, or a reader would look for the next header in the wrong place.
      AppendLe16(directory, static_cast<uint16_t>(e.name.size())),
          AppendLe16(directory, static_cast<uint16_t>(zip64_central.size() + e.extra.size())),
          AppendLe16(directory, static_cast<uint16_t>(e.comment.size()));
      // Zeros for the starting disk and the internal attributes, then the external attributes and
      // the local header's offset.
      AppendLe16(directory, 0), AppendLe16(directory, 0), AppendLe32(directory, e.external),
          AppendLe32(directory, offset);
      Append(directory, e.name);
      // The ZIP64 block precedes the caller's extra bytes, so a test that wants another block in
      // front has to build the whole field through zip64_extra.
      directory.insert(directory.end(), zip64_central.begin(), zip64_central.end());
      Append(directory, e.extra), Append(directory, e.comment);
    }
    // With a ZIP64 end the classic fields default to their saturated values. They are defaults
    // only: an explicit override still wins when the end record is written.
    const auto count = zip64_end ? uint16_t{0xFFFF} : static_cast<uint16_t>(entries.size());
    const auto offset = zip64_end ? uint32_t{0xFFFFFFFF} : static_cast<uint32_t>(out.size());
    const auto size = zip64_end ? uint32_t{0xFFFFFFFF} : static_cast<uint32_t>(directory.size());
    // Kept apart from offset, which may be saturated, and taken before the directory is appended,
    // so it is where the first central header will be.
    const uint64_t real_offset = out.size();
    out.insert(out.end(), directory.begin(), directory.end());
    if (zip64_end) {
      // The record's own position, which the locator has to point at.
      const uint64_t record = out.size();
      // The size field leaves out the signature and itself, 12 bytes, so 44 describes a record of
      // 56 bytes. The two 45s are the version made by and the version needed.
      AppendLe32(out, 0x06064b50), AppendLe64(out, 44), AppendLe16(out, 45), AppendLe16(out, 45);
      AppendLe32(out, zip64_record_disk), AppendLe32(out, 0);
      // The count on this disk and the total get the same value, so a false count isn't mistaken
      // for a split archive.
      AppendLe64(out, zip64_entries.value_or(entries.size())), AppendLe64(out, zip64_entries.value_or(entries.size()));
      AppendLe64(out, zip64_directory_size.value_or(directory.size()));
      AppendLe64(out, zip64_directory_offset.value_or(real_offset));
      // The locator takes 20 bytes and sits directly before the end record, which is how a reader
      // finds it. The closing 1 is the number of disks.
      AppendLe32(out, 0x07064b50), AppendLe32(out, zip64_locator_disk);
      AppendLe64(out, zip64_record_offset.value_or(record)), AppendLe32(out, 1);
    }
    // The fixed part of this record is 22 bytes, and the comment after it is the last thing in the
    // archive.
    AppendLe32(out, 0x06054b50);
    AppendLe16(out, this_disk), AppendLe16(out, directory_disk);
    AppendLe16(out, entries_on_disk.value_or(total_entries.value_or(count))),
        AppendLe16(out, total_entries.value_or(count));
    AppendLe32(out, directory_size.value_or(size));
    AppendLe32(out, directory_offset.value_or(offset));
    AppendLe16(out, static_cast<uint16_t>(comment.size()));
    Append(out, comment);
    return out;
  }

  // Taking a string_view keeps NUL bytes inside a std::string, which the test of a name with a NUL
  // depends on.
  static void Append(Bytes& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }
};

// 64 entries and 1048576 unpacked bytes, which the messages show as 1 MB.
constexpr Limits kRoomy{64, 1 << 20};

auto Read(const Bytes& archive, Limits limits = kRoomy, PathSeparators separators = PathSeparators::kSlash) {
  return ReadArchive(archive, limits, separators);
}

// A name ending in a slash with empty content gives a directory entry, such as "docs/".
CraftedEntry File(std::string name, std::string_view content, uint16_t method = 0) {
  return CraftedEntry{.name = std::move(name), .data = ToBytes(content), .method = method};
}

// The expected list keeps the order of the central directory, leaves out "docs/", and holds
// "A.txt" and "a.txt" as two different names.
TEST(ZipReadArchive, ReadsStoredAndDeflatedFilesInDirectoryOrder) {
  const std::string big(100000, 'q');
  CraftedArchive crafted{
      .entries = {File("z/last-name-first.txt", "stored text"), File("docs/", ""), File("docs/readme.md", big, 8),
                  File("empty", ""), File("empty-deflated", "", 8), File("A.txt", "upper"), File("a.txt", "lower")},
      .comment = "archive comment"};
  // Variable parts on the first central header: a reader that didn't step over them would miss the
  // headers after it.
  crafted.entries[0].extra = "extra!";
  crafted.entries[0].comment = "entry comment";
  const auto entries = Read(crafted.Build());
  ASSERT_TRUE(entries.has_value()) << entries.error();
  const std::vector<Entry> expected = {{"z/last-name-first.txt", ToBytes("stored text")},
                                       {"docs/readme.md", ToBytes(big)},
                                       {"empty", {}},
                                       {"empty-deflated", {}},
                                       {"A.txt", ToBytes("upper")},
                                       {"a.txt", ToBytes("lower")}};
  EXPECT_EQ(*entries, expected);
}

TEST(ZipReadArchive, FindsTheEndRecord) {
  const Bytes empty = CraftedArchive{}.Build();
  // An archive without entries is just the end record, the smallest valid input.
  ASSERT_EQ(empty.size(), 22u);
  const auto none = Read(empty);
  ASSERT_TRUE(none.has_value()) << none.error();
  EXPECT_TRUE(none->empty());

  // 65535 is the longest comment its 16-bit length can state. It puts the end record 65557 bytes
  // before the end of the archive, the farthest back a search has to go.
  CraftedArchive longest{.entries = {File("f", "data")}, .comment = std::string(65535, 'c')};
  const auto found = Read(longest.Build());
  ASSERT_TRUE(found.has_value()) << found.error();
  EXPECT_EQ(found->size(), 1u);

  // A comment that holds a lookalike end record must not fool the search: the real one reaches exactly to the end.
  CraftedArchive decoy{.entries = {File("f", "data")}};
  // This lookalike declares no comment, yet "tail" follows it, so it ends four bytes short of the
  // end. A reader that accepted it would return no entries instead of one.
  const Bytes lookalike = CraftedArchive{}.Build();
  decoy.comment = std::string(lookalike.begin(), lookalike.end()) + "tail";
  const auto decoyed = Read(decoy.Build());
  ASSERT_TRUE(decoyed.has_value()) << decoyed.error();
  EXPECT_EQ(decoyed->size(), 1u);

  Bytes trailing = longest.Build();
  trailing.push_back('!');  // one byte more than the comment declares
  // 21 bytes, one fewer than an end record needs, so the search must not start before the buffer.
  Bytes too_short(empty.begin(), empty.end() - 1);
  for (const Bytes& bad : {trailing, too_short, Bytes(100, 0), Bytes{}}) {
    SCOPED_TRACE(bad.size());
    const auto result = Read(bad);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Not a zip archive");
  }
}

// The last two members have defaults, so a row names limits or separators only when its case
// depends on them.
struct Refusal {
  const char* name;
  CraftedArchive archive;
  // A std::string and not a char pointer, because one expected message contains a NUL byte.
  std::string message;
  Limits limits = kRoomy;
  PathSeparators separators = PathSeparators::kSlash;
};

CraftedArchive One(CraftedEntry entry) {
  return CraftedArchive{.entries = {std::move(entry)}};
}

// Works on its own copy and returns it, so an entry can be built and altered inside a single table
// row.
template <typename Change>
CraftedEntry With(CraftedEntry entry, Change change) {
  change(entry);
  return entry;
}

// The archive is taken by value, so the shared kTwoFiles stays unchanged from row to row.
template <typename Change>
CraftedArchive WithArchive(CraftedArchive archive, Change change) {
  change(archive);
  return archive;
}

// One stored and one deflated entry. Both are valid, so a refusal comes from the field that a row
// changes.
const CraftedArchive kTwoFiles{.entries = {File("a", "one"), File("b", "two", 8)}};

// Each message is compared in full, so a row also fixes which check answers first. For example,
// the unknown method is refused for an entry without content, and a bomb is refused by its
// declared size without being inflated.
std::vector<Refusal> Refusals() {
  const std::string kDamaged = "The zip archive is damaged";
  const Bytes hello = ToBytes("hello");
  // Must run before a row sets its own size. The data is then a valid stream of 5 bytes, so
  // declared sizes of 6, 4 and 0 each disagree with what it inflates to.
  const auto deflated_hello = [&](CraftedEntry& e) { e.method = 8, e.data = ToBytes("hello"); };
  // A count of 0xFFFF without a ZIP64 record is taken as 65535 files and meets the limit of 64.
  // Directory entries count too: "d/" and "a" exceed a limit of 1. Sizes are summed, so two files
  // of 600000 bytes pass 1048576 together though neither does alone. Sizes of 0x80000001 get the
  // limit message even under a limit of 2^32 bytes.
  return {
      {"disk number", WithArchive(kTwoFiles, [](auto& a) { a.this_disk = 1; }),
       "Zip archives split into several parts aren't supported"},
      {"directory disk", WithArchive(kTwoFiles, [](auto& a) { a.directory_disk = 2; }),
       "Zip archives split into several parts aren't supported"},
      {"entries on this disk", WithArchive(kTwoFiles, [](auto& a) { a.entries_on_disk = 1; }),
       "Zip archives split into several parts aren't supported"},
      {"saturated entry count without a ZIP64 record",
       WithArchive(kTwoFiles, [](auto& a) { a.total_entries = 0xFFFF; }), "The archive holds more than 64 files"},
      {"saturated directory size without a ZIP64 record",
       WithArchive(kTwoFiles, [](auto& a) { a.directory_size = 0xFFFFFFFF; }), kDamaged},
      {"saturated directory offset without a ZIP64 record",
       WithArchive(kTwoFiles, [](auto& a) { a.directory_offset = 0xFFFFFFFF; }), kDamaged},
      {"too many entries, a directory among them", CraftedArchive{.entries = {File("d/", ""), File("a", "1")}},
       "The archive holds more than 1 files", Limits{1, 1 << 20}},
      {"directory runs into the end record", WithArchive(kTwoFiles, [](auto& a) { a.directory_size = 1000; }),
       kDamaged},
      {"more entries declared than present", WithArchive(kTwoFiles, [](auto& a) { a.total_entries = 3; }), kDamaged},
      {"directory offset past its headers", WithArchive(kTwoFiles, [](auto& a) { a.directory_offset = 0; }), kDamaged},
      {"local header out of bounds", One(With(File("a", "1"), [](auto& e) { e.local_offset = 0x7FFFFFF0; })),
       "The archive's 'a' is damaged: its data lies outside the archive"},
      {"local header with a wrong signature", One(With(File("a", "1"), [](auto& e) { e.bad_local_signature = true; })),
       "The archive's 'a' is damaged: its data lies outside the archive"},
      {"data running past the archive", One(With(File("a", "1"), [](auto& e) { e.compressed_size = 60000; })),
       "The archive's 'a' is damaged: its data lies outside the archive"},
      {"stored sizes that differ", One(With(File("a", "12345"), [](auto& e) { e.uncompressed_size = 4; })),
       "The archive's 'a' is damaged: size mismatch (it declares 4 bytes)"},
      {"name that isn't UTF-8 although flagged", One(With(File("caf\xE9", "1"), [](auto& e) { e.flags = 0x0800; })),
       "The zip archive has a file name that isn't valid UTF-8"},
      {"parent folder", One(File("../evil", "1")), "The archive's path '../evil' leaves its folder"},
      {"parent folder inside", One(File("a/../../b", "1")), "The archive's path 'a/../../b' leaves its folder"},
      {"current folder", One(File("./a", "1")), "The archive's path './a' leaves its folder"},
      {"empty component", One(File("a//b", "1")), "The archive's path 'a//b' leaves its folder"},
      {"absolute", One(File("/etc/passwd", "1")), "The archive's path '/etc/passwd' leaves its folder"},
      {"drive", One(File("c:a", "1")), "The archive's path 'c:a' leaves its folder"},
      {"NUL byte", One(File(std::string("a\0b", 3), "1")), "The archive's path 'a\0b' leaves its folder"s},
      {"backslash with slashes only", One(File("a\\b", "1")), "The archive's path 'a\\b' leaves its folder"},
      {"backslash parent read as a separator", One(File("..\\evil", "1")),
       "The archive's path '../evil' leaves its folder", kRoomy, PathSeparators::kSlashOrBackslash},
      {"parent folder as a directory entry", One(File("../", "")), "The archive's path '../' leaves its folder"},
      {"encrypted", One(With(File("a", "1"), [](auto& e) { e.flags = 1; })), "Encrypted zip archives aren't supported"},
      {"symbolic link",
       One(With(File("link", "/etc/passwd"), [](auto& e) { e.host = 3, e.external = 0120777u << 16; })),
       "The archive's 'link' is a symbolic link, which isn't supported"},
      {"duplicate", CraftedArchive{.entries = {File("a/b", "1"), File("c", "2"), File("a/b", "3")}},
       "The archive holds 'a/b' more than once"},
      {"duplicate after backslash conversion", CraftedArchive{.entries = {File("a\\b", "1"), File("a/b", "2")}},
       "The archive holds 'a/b' more than once", kRoomy, PathSeparators::kSlashOrBackslash},
      {"unknown method, even when empty", One(With(File("a", ""), [](auto& e) { e.method = 12; })),
       "The archive's 'a' uses a compression method that isn't supported"},
      {"declared size far beyond the limit",
       One(With(File("bomb", "", 8), [](auto& e) { e.uncompressed_size = 0x7FFFFFFF; })),
       "The archive unpacks to more than 1 MB"},
      {"sizes add up beyond the limit",
       CraftedArchive{.entries = {File("a", std::string(600000, 'a'), 8), File("b", std::string(600000, 'b'), 8)}},
       "The archive unpacks to more than 1 MB"},
      {"compressed size with bit 31", One(With(File("a", "1"), [](auto& e) { e.compressed_size = 0x80000001; })),
       "The archive unpacks to more than 4096 MB", Limits{64, uint64_t{1} << 32}},
      {"uncompressed size with bit 31", One(With(File("a", "1"), [](auto& e) { e.uncompressed_size = 0x80000001; })),
       "The archive unpacks to more than 4096 MB", Limits{64, uint64_t{1} << 32}},
      {"inflates to fewer bytes than declared",
       One(With(File("short", ""), [&](auto& e) { deflated_hello(e), e.uncompressed_size = 6; })),
       "The archive's 'short' is damaged: size mismatch (it declares 6 bytes)"},
      {"inflates to more bytes than declared",
       One(With(File("long", ""), [&](auto& e) { deflated_hello(e), e.uncompressed_size = 4; })),
       "The archive's 'long' is damaged: size mismatch (it declares 4 bytes)"},
      {"inflates to something though declared empty",
       One(With(File("nothing", ""), [&](auto& e) { deflated_hello(e), e.uncompressed_size = 0; })),
       "The archive's 'nothing' is damaged: size mismatch (it declares 0 bytes)"},
      {"deflated CRC mismatch", One(With(File("c", "hello", 8), [](auto& e) { e.crc = 0x12345678; })),
       "The archive's 'c' is damaged: CRC mismatch"},
      {"stored CRC mismatch", One(With(File("c", "hello"), [](auto& e) { e.crc = 0; })),
       "The archive's 'c' is damaged: CRC mismatch"},
      {"truncated deflate stream",
       One(With(File("t", ""),
                [&](auto& e) {
                  // The headers still describe "hello" with its 5 bytes and CRC, and the
                  // compressed size matches these three bytes. The sizes therefore raise no
                  // objection and the failure has to come from inflating.
                  deflated_hello(e), e.stored = Bytes{0xcb, 0x48, 0xcd};
                })),
       "The archive's 't' is damaged: its compressed data is invalid"},
      {"invalid deflate block type",
       One(With(File("t", ""),
                [&](auto& e) {
                  // The low three bits of the first byte mark a final block of type 3, which
                  // deflate reserves, so inflating fails at once.
                  deflated_hello(e), e.stored = Bytes{0xff, 0xff, 0xff, 0xff};
                })),
       "The archive's 't' is damaged: its compressed data is invalid"},
  };
}

CraftedEntry Zip64(CraftedEntry entry) {
  entry.zip64 = true;
  return entry;
}

// Values are given in the order uncompressed size, compressed size, offset. The length is 8 bytes
// for each value unless declared says otherwise, which allows a block that claims more than it
// holds.
Bytes Zip64Block(std::vector<uint64_t> values, std::optional<uint16_t> declared = std::nullopt) {
  Bytes block;
  AppendLe16(block, 1), AppendLe16(block, declared.value_or(static_cast<uint16_t>(8 * values.size())));
  for (const uint64_t value : values) AppendLe64(block, value);
  return block;
}

// Archives whose ZIP64 fields lie: each is refused as damaged or held to the limits by its real declared values.
std::vector<Refusal> Zip64Refusals() {
  const std::string kDamaged = "The zip archive is damaged";
  const std::string kSplit = "Zip archives split into several parts aren't supported";
  // Both entries and the end record use ZIP64 here, so the 32-bit fields hold no usable number and
  // the value a row changes is the one the reader must go by.
  const auto zip64 = [](auto change) {
    CraftedArchive archive{.entries = {Zip64(File("a", "one")), Zip64(File("b", "two", 8))}, .zip64_end = true};
    change(archive);
    return archive;
  };
  // The low 32 bits of 2^40 are zero, so a reader that cut the value to 32 bits would see a
  // harmless 0.
  constexpr uint64_t kHuge = uint64_t{1} << 40;
  // The largest 64-bit value. Adding a length to it wraps around to a small number, so a bounds
  // check written as offset + size <= total would pass wrongly.
  constexpr uint64_t kLast = ~uint64_t{0};
  return {
      {"no ZIP64 block", zip64([](auto& a) { a.entries[0].zip64_extra = Bytes{}; }), kDamaged},
      {"ZIP64 block without the offset", zip64([](auto& a) {
         // Both sizes are right for "one", so the missing third value is what the refusal rests
         // on.
         a.entries[0].zip64_extra = Zip64Block({3, 3});
       }),
       kDamaged},
      {"ZIP64 block running past the extra field", zip64([](auto& a) {
         // Declares 24 bytes while 16 follow. The header's extra length counts the bytes really
         // present, so the block reaches beyond its field.
         a.entries[0].zip64_extra = Zip64Block({3, 3}, 24);
       }),
       kDamaged},
      {"ZIP64 block cut inside its header", zip64([](auto& a) {
         // Three bytes, one fewer than a block's id and length take, so even the length can't be
         // read in full.
         a.entries[0].zip64_extra = Bytes{1, 0, 24};
       }),
       kDamaged},
      {"ZIP64 size beyond the limit", zip64([&](auto& a) { a.entries[1].zip64_uncompressed = kHuge; }),
       "The archive unpacks to more than 1 MB"},
      {"ZIP64 size of 4 GiB within a larger limit",
       zip64([](auto& a) { a.entries[0].zip64_uncompressed = uint64_t{1} << 32; }),
       "The archive unpacks to more than 16384 MB", Limits{64, uint64_t{1} << 34}},
      {"ZIP64 compressed size that would wrap around", zip64([&](auto& a) { a.entries[0].zip64_compressed = kLast; }),
       kDamaged},
      {"ZIP64 offset outside the archive", zip64([&](auto& a) { a.entries[1].zip64_offset = kHuge; }),
       "The archive's 'b' is damaged: its data lies outside the archive"},
      {"ZIP64 offset at the end of the range", zip64([&](auto& a) { a.entries[1].zip64_offset = kLast - 10; }),
       "The archive's 'b' is damaged: its data lies outside the archive"},
      {"ZIP64 record past its locator", zip64([&](auto& a) { a.zip64_record_offset = kHuge; }), kDamaged},
      {"ZIP64 record offset at the end of the range", zip64([&](auto& a) { a.zip64_record_offset = kLast; }), kDamaged},
      {"ZIP64 record offset on something else", zip64([](auto& a) { a.zip64_record_offset = 0; }), kDamaged},
      {"ZIP64 directory outside the archive", zip64([&](auto& a) { a.zip64_directory_offset = kHuge; }), kDamaged},
      {"ZIP64 directory offset at the end of the range", zip64([&](auto& a) { a.zip64_directory_offset = kLast; }),
       kDamaged},
      {"ZIP64 directory size at the end of the range", zip64([&](auto& a) { a.zip64_directory_size = kLast; }),
       kDamaged},
      {"ZIP64 directory running into the record", zip64([](auto& a) { a.zip64_directory_size = 1000; }), kDamaged},
      {"ZIP64 entry count beyond the limit", zip64([&](auto& a) { a.zip64_entries = kHuge; }),
       "The archive holds more than 64 files"},
      {"ZIP64 entry count beyond the headers", zip64([](auto& a) { a.zip64_entries = 3; }), kDamaged},
      {"ZIP64 record on another disk", zip64([](auto& a) { a.zip64_locator_disk = 1; }), kSplit},
      {"ZIP64 directory on another disk", zip64([](auto& a) { a.zip64_record_disk = 1; }), kSplit},
  };
}

TEST(ZipReadArchive, RefusesWithTheReason) {
  std::vector<Refusal> refusals = Refusals();
  // Moves the rows out of the temporary vector, which lives until the end of this statement; the
  // returned iterators are ignored.
  std::ranges::move(Zip64Refusals(), std::back_inserter(refusals));
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    const auto result = Read(refusal.archive.Build(), refusal.limits, refusal.separators);
    // An archive that is wrongly accepted ends the test here, since there is no error to compare.
    // A wrong message is only recorded and the loop goes on.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), refusal.message);
  }
}

// ZIP64 entries keep their sizes and offset in their extra fields, and the directory's place lies in a record of its
// own; the values found there are read like any others.
TEST(ZipReadArchive, ReadsZip64Archives) {
  const std::string big(100000, 'z');
  // Puts a block with another id before the ZIP64 one, so the reader has to walk the extra field
  // and not just look at its start.
  CraftedEntry after_other_block = Zip64(File("after/other-block", "tagged"));
  // Two bytes of id, a length of 5 and five bytes of content: the ZIP64 block that follows begins
  // at byte 9 of the extra field.
  Bytes timestamp_block = {0x55, 0x54, 5, 0, 1, 0, 0, 0, 0};
  after_other_block.zip64_extra = timestamp_block;
  // "tagged" is stored, so both sizes are 6, and as the only entry its local header is at offset
  // 0.
  const Bytes zip64_block = Zip64Block({6, 6, 0});
  after_other_block.zip64_extra->insert(after_other_block.zip64_extra->end(), zip64_block.begin(), zip64_block.end());
  // The two uses of ZIP64 are independent: entries may use it under a classic end record, and a
  // ZIP64 end record may list plain entries. The first archive also mixes both kinds of entry.
  const CraftedArchive archives[] = {
      {.entries = {Zip64(File("stored", "stored text")), Zip64(File("docs/deflated", big, 8)), File("plain", "32-bit")},
       .zip64_end = true},
      {.entries = {Zip64(File("entries only", "text")), Zip64(File("empty", "", 8))}},
      {.entries = {File("record only", "text")}, .zip64_end = true},
      {.entries = {after_other_block}, .zip64_end = true},
  };
  // Matched to the archives by position, so the two lists must keep the same order and length.
  const std::vector<std::vector<Entry>> expected = {
      {{"stored", ToBytes("stored text")}, {"docs/deflated", ToBytes(big)}, {"plain", ToBytes("32-bit")}},
      {{"entries only", ToBytes("text")}, {"empty", {}}},
      {{"record only", ToBytes("text")}},
      {{"after/other-block", ToBytes("tagged")}},
  };
  for (size_t i = 0; i < std::size(archives); ++i) {
    SCOPED_TRACE(i);
    const auto entries = Read(archives[i].Build());
    ASSERT_TRUE(entries.has_value()) << entries.error();
    EXPECT_EQ(*entries, expected[i]);
  }
}

// Archives of other writers in their ZIP64 forms (see the fixture script for what each holds) open alike.
TEST(ZipReadArchive, ReadsZip64ArchivesOfOtherWriters) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("quarvel-zip64-" + std::to_string(::getpid()));
  // Clears what an earlier process with the same id may have left; a folder that doesn't exist is
  // no error.
  fs::remove_all(folder);
  fs::create_directories(folder);
  // Removed on every way out, a failed assertion included.
  const std::unique_ptr<const fs::path, void (*)(const fs::path*)> remove_folder(
      &folder, [](const fs::path* path) { fs::remove_all(*path); });
  // The script's path is a string literal supplied as a macro and joined to its neighbours by the
  // compiler. The folder is the script's argument.
  const std::string command = "python3 " QUARVEL_ZIP64_WRITERS " " + folder.string();
  // Stops here if the script fails, as the archives read below wouldn't be there.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  // 50 lines of 12 bytes make 600 bytes. This text, the 256 byte values and the order of the two
  // entries must agree with what the script writes.
  std::string readme;
  for (int i = 0; i < 50; ++i) readme += "hello zip64\n";
  Bytes all_bytes(256);
  std::iota(all_bytes.begin(), all_bytes.end(), uint8_t{0});
  const std::vector<Entry> expected = {{"readme.txt", ToBytes(readme)}, {"data/stored.bin", all_bytes}};
  for (const char* name : {"python-seekable.zip", "python-streamed.zip", "info-zip.zip"}) {
    SCOPED_TRACE(name);
    // A file that can't be opened reads as empty, and the reader refuses an empty input, so a
    // missing fixture fails the test and isn't passed over.
    std::ifstream file(folder / name, std::ios::binary);
    const Bytes archive{std::istreambuf_iterator<char>(file), {}};
    const auto entries = Read(archive);
    ASSERT_TRUE(entries.has_value()) << entries.error();
    EXPECT_EQ(*entries, expected);
  }
}

// Three entries, the directory included, and 5 + 3 = 8 unpacked bytes: exactly at both limits is
// accepted, and one less on either side is refused.
TEST(ZipReadArchive, LimitsAreInclusive) {
  const CraftedArchive archive{.entries = {File("d/", ""), File("a", "12345", 8), File("b", "678")}};
  const Bytes bytes = archive.Build();
  EXPECT_TRUE(Read(bytes, Limits{3, 8}).has_value());
  const auto too_many = Read(bytes, Limits{2, 8});
  ASSERT_FALSE(too_many.has_value());
  EXPECT_EQ(too_many.error(), "The archive holds more than 2 files");
  const auto too_large = Read(bytes, Limits{3, 7});
  ASSERT_FALSE(too_large.has_value());
  // The message gives the limit in whole megabytes, so 7 bytes show as 0.
  EXPECT_EQ(too_large.error(), "The archive unpacks to more than 0 MB");
}

// "d/" occurs twice without an error, whereas a repeated file name is refused. Directories leave
// no trace in the result.
TEST(ZipReadArchive, DirectoriesAreSkippedWithoutDuplicateCheck) {
  const CraftedArchive archive{.entries = {File("d/", ""), File("d/", ""), File("d/e/", ""), File("d/f", "x")}};
  const auto entries = Read(archive.Build());
  ASSERT_TRUE(entries.has_value()) << entries.error();
  EXPECT_EQ(*entries, (std::vector<Entry>{{"d/f", ToBytes("x")}}));
}

TEST(ZipReadArchive, NamesAreConvertedOnlyWhenNotUtf8) {
  struct Case {
    const char* name;
    std::string raw;
    uint16_t flags;
    PathSeparators separators;
    std::string expected;
  };
  // A name that is valid UTF-8 is kept even without the flag 0x0800. The lone byte 0x81 isn't
  // valid UTF-8, so it is read as code page 437, where it stands for U+00FC, encoded as C3 BC.
  const Case cases[] = {
      {"code page 437 without the flag", "m\x81nchen.txt", 0, PathSeparators::kSlash, "m\xC3\xBCnchen.txt"},
      {"UTF-8 without the flag is kept", "m\xC3\xBCnchen.txt", 0, PathSeparators::kSlash, "m\xC3\xBCnchen.txt"},
      {"UTF-8 with the flag", "\xE2\x82\xAC.txt", 0x0800, PathSeparators::kSlash, "\xE2\x82\xAC.txt"},
      {"backslashes become slashes", "a\\b\\c", 0, PathSeparators::kSlashOrBackslash, "a/b/c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entries =
        Read(One(With(File(c.raw, "1"), [&](auto& e) { e.flags = c.flags; })).Build(), kRoomy, c.separators);
    ASSERT_TRUE(entries.has_value()) << entries.error();
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().name, c.expected);
  }
}

TEST(ZipReadArchive, SymbolicLinkTestNeedsAUnixHost) {
  // The Unix file mode lies in the upper 16 bits of the external attributes, and 0120000 in it
  // means a symbolic link. With host 0 those bits aren't a Unix mode, so the entry is read as an
  // ordinary file.
  const auto entries =
      Read(One(With(File("link", "x"), [](auto& e) { e.host = 0, e.external = 0120777u << 16; })).Build());
  ASSERT_TRUE(entries.has_value()) << entries.error();
  // The reverse case: a Unix host with the mode of a regular file must not be refused.
  const auto regular =
      Read(One(With(File("file", "x"), [](auto& e) { e.host = 3, e.external = 0100644u << 16; })).Build());
  EXPECT_TRUE(regular.has_value());
}

void ExpectSurvivesTruncationAndCorruption(const Bytes& bytes) {
  // Stops one short of the full length, so each try lacks at least the last byte. No such prefix
  // may be accepted.
  for (size_t length = 0; length < bytes.size(); ++length) {
    const auto result = Read(Bytes(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length)));
    EXPECT_FALSE(result.has_value()) << "cut at " << length;
  }
  for (size_t at = 0; at < bytes.size(); ++at) {
    // Flips the lowest bit, the highest bit and then all eight, which gives small, large and
    // complete changes of each byte.
    for (const uint8_t change : {0x01, 0x80, 0xFF}) {
      // A fresh copy for each change, so damages don't add up.
      Bytes damaged = bytes;
      damaged[at] ^= change;
      const auto result = Read(damaged);
      // Either answer is allowed: a change in a field such as the time may leave the archive
      // readable, and then the contents are checked instead.
      if (!result) continue;
      for (const Entry& entry : *result) {
        EXPECT_TRUE(entry.data.empty() || entry.data == ToBytes("hello, hello, hello") ||
                    entry.data == ToBytes("0123456789"))
            << "byte " << at << " changed by " << int{change};
      }
    }
  }
}

// Damaged archives of every shape: cut at each length and with each byte changed, the reader answers without reading
// outside the buffer (the sanitizers watch) and never returns data that fails its CRC-32. A changed name may turn
// the empty directory entry into an empty file.
TEST(ZipReadArchive, SurvivesTruncationAndCorruptionAnywhere) {
  const CraftedArchive plain{
      .entries = {File("d/", ""), File("text", "hello, hello, hello", 8), File("raw", "0123456789")}, .comment = "c"};
  CraftedArchive zip64 = plain;
  zip64.zip64_end = true;
  // Sets the flag on the directory entry too, so the reader also meets a ZIP64 block on an entry
  // it skips.
  for (CraftedEntry& entry : zip64.entries) entry.zip64 = true;
  for (const CraftedArchive& archive : {plain, zip64}) {
    SCOPED_TRACE(archive.zip64_end ? "ZIP64" : "plain");
    ExpectSurvivesTruncationAndCorruption(archive.Build());
  }
}

// ReadDirectory lists names, sizes and offsets and leaves out "d/", so the positions below count
// files only. ReadEntry then unpacks one entry from the same bytes.
TEST(ZipDirectory, ListsDeclaredSizesAndReadsOneEntryAtATime) {
  const std::string big(50000, 'q');
  const CraftedArchive crafted{
      .entries = {File("d/", ""), File("model.dat", big, 8), File("broken", "hello"), File("meta/meta.dat", "units")}};
  Bytes bytes = crafted.Build();
  const auto directory = ReadDirectory(bytes, 64, PathSeparators::kSlash);
  ASSERT_TRUE(directory.has_value()) << directory.error();
  ASSERT_EQ(directory->size(), 3u);
  EXPECT_EQ((*directory)[0].name, "model.dat");
  EXPECT_EQ((*directory)[0].method, 8);
  EXPECT_EQ((*directory)[0].uncompressed_size, big.size());
  // 50000 equal characters deflate to far less than 1000 bytes, so this would catch a listing that
  // mixed up the two sizes.
  EXPECT_LT((*directory)[0].compressed_size, 1000u);
  EXPECT_EQ((*directory)[2].name, "meta/meta.dat");

  // Damage the stored bytes of one entry: only that entry fails, the others still read.
  const auto broken = (*directory)[1];
  // 30 bytes of fixed header, 6 of name and 3 of local extra field lead to the first content byte,
  // 39 bytes after the offset. Flipping 0x20 turns "h" into "H", so the sizes still agree and only
  // the CRC can tell.
  bytes[broken.local_offset + 30 + broken.name.size() + 3] ^= 0x20;
  const auto model = ReadEntry(bytes, (*directory)[0]);
  ASSERT_TRUE(model.has_value()) << model.error();
  EXPECT_EQ(*model, ToBytes(big));
  const auto damaged = ReadEntry(bytes, broken);
  ASSERT_FALSE(damaged.has_value());
  EXPECT_EQ(damaged.error(), "The archive's 'broken' is damaged: CRC mismatch");
  const auto meta = ReadEntry(bytes, (*directory)[2]);
  ASSERT_TRUE(meta.has_value()) << meta.error();
  EXPECT_EQ(*meta, ToBytes("units"));
}

// A deflated entry that declares far more than its bytes can inflate to is refused before its size is allocated;
// one at the limit of what deflate can do still reads.
TEST(ZipDirectory, RefusesADeclaredSizeDeflateCannotReach) {
  // A run of zeros comes close to deflate's best ratio, about 1032 to 1, so a check of plausible
  // sizes that is too strict would refuse this entry.
  const std::string zeros(1'000'000, '\0');
  CraftedEntry honest = File("zeros", zeros, 8);
  CraftedEntry lying = File("lie", "tiny", 8);
  // 209715200 bytes declared for a stream that holds the four bytes of "tiny".
  lying.uncompressed_size = 200u << 20u;
  const Bytes bytes = CraftedArchive{.entries = {honest, lying}}.Build();
  const auto directory = ReadDirectory(bytes, 64, PathSeparators::kSlash);
  // The listing accepts the false size, as it takes a limit on the number of entries but none on
  // their sizes. The refusal comes from ReadEntry.
  ASSERT_TRUE(directory.has_value()) << directory.error();
  const auto read = ReadEntry(bytes, (*directory)[0]);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->size(), zeros.size());
  const auto refused = ReadEntry(bytes, (*directory)[1]);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "The archive's 'lie' is damaged: size mismatch (it declares 209715200 bytes)");
}

// A directory whose entries share stored bytes lets a small archive unpack many times its size; it is refused before
// anything is read, and an entry whose data lies outside the archive is refused before its size is allocated.
TEST(ZipDirectory, RefusesOverlappingEntriesAndDataOutsideTheArchive) {
  // Equal contents and names of equal length make the second entry's size and CRC fit the first
  // one's bytes, so nothing but the overlap gives it away.
  CraftedArchive overlapping{.entries = {File("a", "same bytes"), File("b", "same bytes")}};
  overlapping.entries[1].local_offset = 0;
  const Bytes bytes = overlapping.Build();
  const auto directory = ReadDirectory(bytes, 64, PathSeparators::kSlash);
  ASSERT_FALSE(directory.has_value());
  EXPECT_EQ(directory.error(), "The zip archive is damaged");
  const auto whole = Read(bytes);
  ASSERT_FALSE(whole.has_value());
  EXPECT_EQ(whole.error(), "The zip archive is damaged");

  // The first entry takes 34 + 1 = 35 bytes and the second begins at offset 35. Ranges that merely
  // touch must not count as overlapping.
  CraftedArchive adjacent{.entries = {File("a", "x"), File("b", "y")}};
  EXPECT_TRUE(ReadDirectory(adjacent.Build(), 64, PathSeparators::kSlash).has_value());

  // Made by hand and not taken from ReadDirectory, so ReadEntry has to check the bounds itself.
  // The archive is 204 bytes long, so 1000 compressed bytes can't fit, and the message shows that
  // this is noticed before the size of almost 2 GiB matters.
  const DirectoryEntry outside{.name = "huge", .method = 8, .compressed_size = 1000, .uncompressed_size = 0x7FFFFFFF};
  const auto refused = ReadEntry(bytes, outside);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "The archive's 'huge' is damaged: its data lies outside the archive");
}

TEST(ZipNames, SafeRelativePaths) {
  struct Case {
    std::string name;
    bool safe;
  };
  // Whole components are judged: "." and ".." are refused, while "..a" and "b.." are ordinary
  // names. One trailing slash is allowed, as directory entries end in it, but a second makes an
  // empty component. A colon, a backslash or a NUL is refused as well.
  const Case cases[] = {
      {"a", true},
      {"a/b/c.txt", true},
      {"a/b/", true},
      {"..a/b..", true},
      {".hidden", true},
      {"", false},
      {"/", false},
      {"/a", false},
      {"../a", false},
      {"a/../b", false},
      {"a/..", false},
      {"./a", false},
      {"a/.", false},
      {"a//b", false},
      {"a//", false},
      {"c:a", false},
      {"a\\b", false},
      {"..", false},
      {std::string("a\0", 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsSafeRelativePath(c.name), c.safe);
  }
}

TEST(ZipNames, Cp437UpperHalf) {
  // Bytes below 0x80 stay as they are, control characters included.
  EXPECT_EQ(Cp437ToUtf8("plain\x01\x7F"), "plain\x01\x7F");
  EXPECT_EQ(Cp437ToUtf8("\x80"), "\xC3\x87");      // U+00C7
  EXPECT_EQ(Cp437ToUtf8("\x9E"), "\xE2\x82\xA7");  // U+20A7
  EXPECT_EQ(Cp437ToUtf8("\xB0"), "\xE2\x96\x91");  // U+2591
  EXPECT_EQ(Cp437ToUtf8("\xE1"), "\xC3\x9F");      // U+00DF
  EXPECT_EQ(Cp437ToUtf8("\xFF"), "\xC2\xA0");      // U+00A0

  std::string upper;
  // The counter is an int because a uint8_t would wrap from 0xFF to 0 and the loop would never
  // end.
  for (int byte = 0x80; byte <= 0xFF; ++byte) upper.push_back(static_cast<char>(byte));
  const std::string text = Cp437ToUtf8(upper);
  // Every character of the upper half lies in U+0080..U+FFFF and none repeats.
  std::vector<std::string> seen;
  for (size_t at = 0; at < text.size();) {
    // In UTF-8 a lead byte from 0xE0 starts a sequence of three bytes here, and a lower one a
    // sequence of two. One-byte and four-byte forms can't occur within the stated range.
    const size_t length = static_cast<uint8_t>(text[at]) >= 0xE0 ? 3 : 2;
    seen.push_back(text.substr(at, length));
    at += length;
  }
  EXPECT_EQ(seen.size(), 128u);
  // std::unique compares neighbours only, so equal characters must first be brought together by
  // sorting.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

}  // namespace
}  // namespace zip
