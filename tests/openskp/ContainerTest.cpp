// The zip container of an SKP file: finding it, listing it, and the guards of every entry read.
#include <gtest/gtest.h>

#include "container/detail/Container.h"
#include "openskp/ParseError.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::SkpFile;
using skpwriter::ToBytes;

constexpr char kVersion[] = "{23.0.419}";

// Gives the full text of the refusal, or "opened" when there was none. That word matches no
// expected message, so a container that opens by mistake fails the comparison in the caller.
std::string RefusalOf(const Bytes& file) {
  try {
    open_container(file);
  } catch (const SkpParseError& error) {
    EXPECT_EQ(error.stage, ParseStage::zip_extract);
    return error.what();
  }
  return "opened";
}

TEST(SkpContainer, FoundAtOneOfTheFirst4096Offsets) {
  const std::vector<zip::Entry> entries = {{"model.dat", ToBytes("records")}};
  const size_t header = skpwriter::Header(kVersion).size();
  // The third argument is the padding between the file header and the zip data. Taking the
  // header's size off 4095 puts the zip signature at offset 4095, the last one searched; one more
  // byte of padding below moves it out of reach.
  const Bytes last_place = SkpFile(kVersion, entries, 4095 - header);
  SkpContainer container = open_container(last_place);
  EXPECT_EQ(container.entry_names, std::vector<std::string>{"model.dat"});
  EXPECT_EQ(read_zip_entry(container, "model.dat"), ToBytes("records"));

  EXPECT_EQ(RefusalOf(SkpFile(kVersion, entries, 4096 - header)), "No ZIP container found | stage=zip_extract");
  // Three bytes are no complete signature, so nothing is found. With the fourth byte the signature
  // is found, but no directory follows, which gives the other message.
  EXPECT_EQ(RefusalOf(Bytes{'P', 'K', 3}), "No ZIP container found | stage=zip_extract");
  EXPECT_EQ(RefusalOf(Bytes{'P', 'K', 3, 4}), "Invalid ZIP container | stage=zip_extract");
}

TEST(SkpContainer, ListsFilesInOrderAndLooksUpNamesIgnoringCase) {
  // 70,000 doesn't fit in 16 bits: a size cut to its low half would give 4,464 bytes and fail the
  // comparison. The repeated byte packs very tightly, yet the entry stays below the 1 MiB at which
  // the compression ratio is checked.
  const Bytes records(70'000, 'r');
  for (const skpwriter::Packing packing : {skpwriter::Packing::kStored, skpwriter::Packing::kDeflated}) {
    SCOPED_TRACE(packing == skpwriter::Packing::kStored ? "stored" : "deflated");
    const Bytes file =
        SkpFile(kVersion, {{"styles/Default/style.xml", ToBytes("<style/>")}, {"empty", {}}, {"model.dat", records}}, 0,
                packing);
    SkpContainer container = open_container(file);
    EXPECT_EQ(container.entry_names, (std::vector<std::string>{"styles/Default/style.xml", "empty", "model.dat"}));
    EXPECT_EQ(read_zip_entry(container, "styles/Default/STYLE.XML"), ToBytes("<style/>"));
    EXPECT_EQ(read_zip_entry(container, "MODEL.DAT"), records);
    const auto empty = read_zip_entry(container, "empty");
    // An empty entry is a value without bytes, while a missing one is no value at all. The
    // assertion has to stop the test here, since the next line dereferences the result.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(read_zip_entry(container, "missing").has_value());
  }
}

// Deflated entries that lie: a real decompression bomb is refused by its declared ratio; data that inflates to more
// or less than declared, or not at all, only goes missing.
TEST(SkpContainer, HostileDeflatedEntries) {
  // 4 MiB of zeros come close to deflate's limit of about 1032 to 1, which is over the accepted
  // ratio of 1000, so the honest sizes in the directory are enough to refuse the entry.
  const Bytes zeros(4 << 20, 0);
  const Bytes bomb = SkpFile(kVersion, {{"bomb", zeros}}, 0, skpwriter::Packing::kDeflated);
  SkpContainer bombs = open_container(bomb);
  try {
    read_zip_entry(bombs, "bomb");
    FAIL() << "the bomb was read";
  } catch (const SkpParseError& error) {
    // Only part of the message is compared, because the compressed size it also contains depends
    // on the compressor.
    EXPECT_TRUE(std::string_view(error.what()).find("likely a decompression bomb") != std::string_view::npos)
        << error.what();
  }

  const Bytes text(5000, 'x');
  const std::vector<zip::Entry> two = {{"model.dat", text}, {"meta/meta.dat", ToBytes("meta")}};
  // Builds a new file for each case, so the damage of one case never reaches the next.
  const auto variant = [&](auto change) {
    Bytes file = SkpFile(kVersion, two, 0, skpwriter::Packing::kDeflated);
    change(file);
    return file;
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  // Offset 24 of a directory record is the low half of the uncompressed size. The real size of
  // 5000 leaves the high half at zero, so writing 16 bits declares exactly 100 or 6000 bytes.
  const Case missing[] = {
      {"inflates to more than declared",
       variant([](Bytes& f) { skpwriter::SetDirectoryField16(f, "model.dat", 24, 100); })},
      {"inflates to less than declared",
       variant([](Bytes& f) { skpwriter::SetDirectoryField16(f, "model.dat", 24, 6000); })},
      {"broken stream", variant([](Bytes& f) {
         // The arithmetic holds because the file has no padding and model.dat is its first entry:
         // 30 bytes of local header and 9 of name come before the stream.
         const Bytes header = skpwriter::Header(kVersion);
         f[header.size() + 30 + 9] ^= 0xFF;  // the first bytes of the stream, after the local header and name
         f[header.size() + 30 + 10] ^= 0xFF;
       })},
  };
  for (const Case& c : missing) {
    SCOPED_TRACE(c.name);
    SkpContainer container = open_container(c.file);
    EXPECT_FALSE(read_zip_entry(container, "model.dat").has_value());
    // The second entry must still be readable after the failed read, which shows that one bad
    // stream doesn't spoil the container.
    EXPECT_EQ(read_zip_entry(container, "meta/meta.dat"), ToBytes("meta"));
  }
}

// Hostile containers: a whole container that can't be trusted is refused; one damaged entry only goes missing.
TEST(SkpContainer, HostileZipStructures) {
  const std::vector<zip::Entry> two = {{"model.dat", ToBytes("model records")}, {"meta/meta.dat", ToBytes("meta")}};
  const auto variant = [&](auto change) {
    Bytes file = SkpFile(kVersion, two);
    change(file);
    return file;
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  // Offset 8 of a directory record holds the flags, whose bit 0 marks encryption, and offset 10
  // the method, where 0 is stored and 8 deflated. Local offset 0 makes the second entry point at
  // the data of the first. Each of these stops the container from opening, so no entry is ever
  // read.
  const Case refused[] = {
      {"encrypted", variant([](Bytes& f) { skpwriter::SetDirectoryField16(f, "model.dat", 8, 1); })},
      {"unknown method", variant([](Bytes& f) { skpwriter::SetDirectoryField16(f, "model.dat", 10, 14); })},
      {"entries sharing their data", variant([](Bytes& f) { skpwriter::SetLocalOffset(f, "meta/meta.dat", 0); })},
      {"a name twice",
       [&] {
         Bytes file = SkpFile(kVersion, {{"model.dat", ToBytes("a")}, {"xodel.dat", ToBytes("b")}});
         // Offset 46 is where the name starts in a directory record. The field is 16 bits wide and
         // little-endian, so both "m" and "o" are written, turning "xodel.dat" into a second
         // "model.dat".
         skpwriter::SetDirectoryField16(file, "xodel.dat", 46, 'm' | 'o' << 8);
         return file;
       }()},
      {"saturated directory offset without a ZIP64 record", variant([](Bytes& f) {
         // The end record closes with the 4-byte directory offset and a 2-byte comment length, so
         // the offset takes the sixth to the third byte from the end. All ones there means that
         // the real value is in a ZIP64 record.
         f[f.size() - 6] = 0xFF, f[f.size() - 5] = 0xFF, f[f.size() - 4] = 0xFF, f[f.size() - 3] = 0xFF;
       })},
      {"cut short", variant([](Bytes& f) { f.pop_back(); })},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RefusalOf(c.file), "Invalid ZIP container | stage=zip_extract");
  }

  Bytes bad_crc = SkpFile(kVersion, two);
  // The entry is stored, so its text stands unchanged in the file and can be searched for.
  // Flipping one bit of it breaks the checksum but leaves the directory intact, so the container
  // still opens.
  const auto at = std::search(bad_crc.begin(), bad_crc.end(), two[0].data.begin(), two[0].data.end());
  *at ^= 1;
  SkpContainer container = open_container(bad_crc);
  EXPECT_FALSE(read_zip_entry(container, "model.dat").has_value());
  EXPECT_EQ(read_zip_entry(container, "meta/meta.dat"), ToBytes("meta"));
}

TEST(SkpContainer, DeclaredSizesAreBoundedBeforeAnythingIsAllocated) {
  struct Case {
    const char* name;
    uint32_t compressed;
    uint32_t uncompressed;
    std::string refusal;  // empty: read without refusal
  };
  // The ratio is checked from 1 MiB upwards, so 1048575 bytes from 209 pass at about 5017 to 1. At
  // 1 MiB, 1048 compressed bytes give 1000.5 and pass, while 1047 give 1001.5 and are refused.
  // Zero compressed bytes must be refused without a division. The last case has a ratio of about
  // 715, so only the entry ceiling, passed by one byte, can refuse it.
  const Case cases[] = {
      {"just below the ratio check", 209, 1048575, ""},
      {"ratio 1001 at 1 MiB", 1047, 1048576,
       "ZIP entry 'big' declares an implausible compression ratio (1048576 bytes from 1047 bytes compressed) - likely "
       "a decompression bomb | stage=zip_extract"},
      {"nothing compressed at 1 MiB", 0, 1048576,
       "ZIP entry 'big' declares an implausible compression ratio (1048576 bytes from 0 bytes compressed) - likely a "
       "decompression bomb | stage=zip_extract"},
      {"ratio 1000 at 1 MiB", 1048, 1048576, ""},
      {"over the entry ceiling at a modest ratio", 3000000, 2147483648u,
       "ZIP entry 'big' declares 2147483648 bytes uncompressed, exceeding the 2147483647-byte safety ceiling | "
       "stage=zip_extract"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = SkpFile(kVersion, {{"big", ToBytes("data")}});
    skpwriter::SetDeclaredSizes(file, "big", c.compressed, c.uncompressed);
    SkpContainer container = open_container(file);
    try {
      // The data can't match the sizes declared: a read that passes the guards finds nothing.
      EXPECT_FALSE(read_zip_entry(container, "big").has_value());
      // Reached only when the read didn't throw, so a case that expects a refusal fails here.
      EXPECT_EQ(c.refusal, "");
    } catch (const SkpParseError& error) {
      EXPECT_EQ(error.what(), c.refusal);
    }
  }
}

// Sizes that a ZIP64 extra field declares are read from there and held to the same ceilings, which name them.
TEST(SkpContainer, Zip64SizesAreReadAndBounded) {
  const Bytes records(300'000, 'r');
  Bytes file = SkpFile(kVersion, {{"model.dat", records}, {"big", ToBytes("data")}});
  skpwriter::SetZip64DeclaredSizes(file, "model.dat", records.size(), records.size());
  // Both sizes need more than 32 bits. Cut to 32 bits, 5,000,000,000 would become 705,032,704 and
  // slip under the ceiling. The compressed size is the larger one, so the ratio check can't be
  // what refuses the entry.
  skpwriter::SetZip64DeclaredSizes(file, "big", 6'000'000'000, 5'000'000'000);
  SkpContainer container = open_container(file);
  EXPECT_EQ(read_zip_entry(container, "model.dat"), records);
  try {
    read_zip_entry(container, "big");
    FAIL() << "a 5 GB entry was read";
  } catch (const SkpParseError& error) {
    EXPECT_STREQ(error.what(),
                 "ZIP entry 'big' declares 5000000000 bytes uncompressed, exceeding the 2147483647-byte safety ceiling "
                 "| stage=zip_extract");
  }
}

TEST(SkpContainer, EntriesOfOneParseShareABudget) {
  // Stored entries whose sizes disagree are refused before their size is allocated, but count against the budget.
  const Bytes data(2'000'000, 'x');
  Bytes file = SkpFile(kVersion, {{"part", data}});
  // 2,000,000,000 is below the ceiling for one entry, and the ratio to the 2,000,000 stored bytes
  // is exactly 1000, which is still accepted. That leaves the shared budget as the only limit to
  // hit.
  skpwriter::SetDeclaredSizes(file, "part", 2'000'000, 2'000'000'000);
  SkpContainer container = open_container(file);
  EXPECT_FALSE(read_zip_entry(container, "part").has_value());
  // The count is kept in the container across reads, and another spelling of the name adds to the
  // same sum: 4,000,000,000 after this read, just under 4,294,967,296.
  EXPECT_FALSE(read_zip_entry(container, "PART").has_value());
  try {
    // A third read would bring the sum to 6,000,000,000. The message gives the size of this entry
    // alone, next to the ceiling for all of them together.
    read_zip_entry(container, "part");
    FAIL() << "a third read within the budget";
  } catch (const SkpParseError& error) {
    EXPECT_STREQ(error.what(),
                 "ZIP entry 'part' declares 2000000000 bytes uncompressed, exceeding the 4294967296-byte safety "
                 "ceiling | stage=zip_extract");
  }
}

}  // namespace
}  // namespace openskp
