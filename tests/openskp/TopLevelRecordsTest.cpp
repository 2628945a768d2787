// The framing check of the model data and the list of records that the walk takes one at a time.
#include <gtest/gtest.h>

#include "openskp/ParseError.h"
#include "records/detail/TopLevelRecords.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Concat;
using skpwriter::Container;
using skpwriter::Record;

std::vector<std::string> Tags(const Bytes& model, const std::vector<RecordSpan>& spans) {
  std::vector<std::string> tags;
  // The tag is read back from the model bytes at the span's offset, so a wrong offset shows up as
  // a wrong tag.
  for (const RecordSpan& span : spans) tags.push_back(read_tag(model, span.offset).str());
  return tags;
}

TEST(SkpTopLevelRecords, FramingNamesTheTruncatedRecord) {
  // A record is a 6-byte header, two of tag and four of length, and its payload. The first takes 6
  // + 8 = 14 bytes, which is why the error below gives the offset 0xe.
  Bytes model = Concat({Record("FA01", "settings"), Record("F601", "contents")});
  EXPECT_NO_THROW(check_top_level_framing(model));
  model.push_back(0);  // a tail shorter than a header is ignored
  EXPECT_NO_THROW(check_top_level_framing(model));
  // This removes the stray byte and the last two of "contents", leaving 6 of the 8 declared bytes.
  model.erase(model.end() - 3, model.end());
  try {
    check_top_level_framing(model);
    FAIL() << "truncated model data was accepted";
  } catch (const SkpParseError& error) {
    EXPECT_STREQ(error.what(),
                 "model.dat is truncated: the top-level record declares 8 bytes but only 6 remain | stage=tlv_walk | "
                 "tag=F601 | offset=0xe");
  }
  // Up to five bytes can't hold a header, so even 0xFF bytes neither fail the check nor give a
  // record.
  for (size_t size = 0; size <= 5; ++size) {
    EXPECT_NO_THROW(check_top_level_framing(Bytes(size, 0xFF)));
    EXPECT_TRUE(list_walk_records(Bytes(size, 0xFF)).empty());
  }
}

TEST(SkpTopLevelRecords, UnwrapsALoneWrapperAndListsDefinitions) {
  struct Case {
    const char* name;
    Bytes model;
    std::vector<std::string> tags;
  };
  // Definitions are reached through F901, 7017 and 7117. The 0100 and DE05 records beside them are
  // there to show that they are passed over.
  const Bytes definitions = Container(
      "F901",
      {Record("0100", "x"), Container("7017", {Container("7117", {Record("7C15", "a"), Record("DE05", "1"),
                                                                  Record("7C15", "b"), Record("7C15", "c")})})});
  const Bytes no_path = Container("F901", {Container("7117", {Record("7C15", "a")})});
  const Bytes no_definitions = Container("F901", {Container("7017", {Container("7117", {Record("DE05", "1")})})});
  // F401 is opened when it stands alone and listed as it is when it has a sibling. F901 is
  // replaced by its 7C15 records, in order; if the path breaks off or holds none, F901 itself is
  // listed, so its bytes still reach the walk. Both steps apply when the list lies inside a lone
  // wrapper.
  const Case cases[] = {
      {"lone wrapper", Container("F401", {Record("FA01", "s"), Record("F601", "c")}), {"FA01", "F601"}},
      {"wrapper with a sibling",
       Concat({Container("F401", {Record("FA01", "s")}), Record("F601", "c")}),
       {"F401", "F601"}},
      {"definitions in place of their list",
       Concat({Record("FA01", "s"), definitions, Record("F601", "c")}),
       {"FA01", "7C15", "7C15", "7C15", "F601"}},
      {"list without its path", Concat({no_path, Record("F601", "c")}), {"F901", "F601"}},
      {"path without definitions", Concat({no_definitions}), {"F901"}},
      {"definitions inside a lone wrapper", Container("F401", {definitions}), {"7C15", "7C15", "7C15"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Tags(c.model, list_walk_records(c.model)), c.tags);
  }
}

}  // namespace
}  // namespace openskp
