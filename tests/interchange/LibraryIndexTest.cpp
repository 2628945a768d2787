// Reading a material library's index, and telling which kept materials a new index makes stale.
#include <gtest/gtest.h>

#include <string>

#include "interchange/materiallibrary/LibraryIndex.h"

namespace materiallibrary {
namespace {

// A digest that entries are kept with: 64 lower-case hex digits. Cases about other fields use it
// so that the digest can't be what gets an entry skipped.
const std::string kDigest(64, 'a');

// Puts the text in unescaped as the value of `materials`, so a case can pass an array, an object
// or a bare string under a header that is itself accepted.
std::string IndexWith(const std::string& materials) {
  return R"({"format": "quarvel-material-library", "version": 1, "materials": )" + materials + "}";
}

// Nothing is escaped, and `more` follows the digest's closing quote directly, so it must be empty
// or begin with a comma to leave valid JSON.
std::string EntryText(const std::string& id, const std::string& sha256 = kDigest, const std::string& more = "") {
  return R"({"id": ")" + id + R"(", "name": "Name", "sha256": ")" + sha256 + "\"" + more + "}";
}

TEST(LibraryIndexTest, TextsThatAreNotAVersionOneIndexAreRefused) {
  const std::string not_one = "The material library's index isn't one";
  const std::string newer = "The material library needs a newer version of Quarvel";
  const std::string no_list = "The material library's index lists no materials";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", not_one},
      {"not json", not_one},
      {"[]", not_one},
      {R"({"version": 1, "materials": []})", not_one},
      {R"({"format": "Quarvel-Material-Library", "version": 1, "materials": []})", not_one},
      {R"({"format": "quarvel-material-library ", "version": 1, "materials": []})", not_one},
      {R"({"format": 1, "version": 1, "materials": []})", not_one},
      {R"({"format": "quarvel-material-library", "materials": []})", newer},
      {R"({"format": "quarvel-material-library", "version": 2, "materials": []})", newer},
      {R"({"format": "quarvel-material-library", "version": 1.0, "materials": []})", newer},
      {R"({"format": "quarvel-material-library", "version": "1", "materials": []})", newer},
      {R"({"format": "quarvel-material-library", "version": 0, "materials": []})", newer},
      {R"({"format": "quarvel-material-library", "version": -1, "materials": []})", newer},
      {R"({"format": "quarvel-material-library", "version": 1})", no_list},
      {IndexWith("{}"), no_list},
      {IndexWith(R"("oak")"), no_list},
      // Nesting beyond any index's needs is refused before it is built.
      {IndexWith("[" + std::string(100, '[') + std::string(100, ']') + "]"), not_one},
  };
  for (const auto& [text, message] : cases) {
    const auto parsed = ParseIndex(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error(), message) << text;
  }
  // An empty list is still a valid index, so it has to come back as a value holding no entries and
  // not as an error.
  const auto empty = ParseIndex(IndexWith("[]"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

// The limits are tested from both sides: an id of 128 characters is kept and one of 129 is not,
// and a digest of 63 or 65 digits fails where 64 pass. Upper-case letters are refused in both the
// id and the digest.
TEST(LibraryIndexTest, EntriesBreakingARuleAreSkipped) {
  const struct {
    std::string entry;
    bool kept;
  } cases[] = {
      {EntryText("oak"), true},
      {EntryText("oak-2.light_wood"), true},
      {EntryText("a"), true},
      {EntryText(std::string(128, 'x')), true},
      {EntryText(std::string(129, 'x')), false},
      {EntryText("Oak"), false},
      {EntryText(".oak"), false},
      {EntryText("oak..wood"), false},
      {EntryText("oak/wood"), false},
      {EntryText("oak wood"), false},
      {EntryText(""), false},
      {R"({"name": "Name", "sha256": ")" + kDigest + "\"}", false},
      {R"({"id": 5, "name": "Name", "sha256": ")" + kDigest + "\"}", false},
      {R"({"id": "oak", "name": "", "sha256": ")" + kDigest + "\"}", false},
      {R"({"id": "oak", "sha256": ")" + kDigest + "\"}", false},
      {EntryText("oak", std::string(64, 'A')), false},
      {EntryText("oak", std::string(63, 'a')), false},
      {EntryText("oak", std::string(65, 'a')), false},
      {EntryText("oak", std::string(63, 'a') + "g"), false},
      {R"("oak")", false},
      {"[]", false},
  };
  for (const auto& [entry, kept] : cases) {
    // The entry is alone in its list, so the size is 1 or 0. The parse must succeed either way: a
    // broken entry is left out without costing the rest of the index.
    const auto parsed = ParseIndex(IndexWith("[" + entry + "]"));
    ASSERT_TRUE(parsed.has_value()) << entry;
    EXPECT_EQ(parsed->size(), kept ? 1u : 0u) << entry;
  }
}

TEST(LibraryIndexTest, EntriesAreReadFieldByFieldAndTheFirstOfAnIdWins) {
  const std::string digest_b(64, 'b');
  // The list holds four elements and two come out: the number 7 is no entry, and the second "oak",
  // which has the other digest, comes after its id is taken.
  const auto parsed =
      ParseIndex(IndexWith("[" +
                           EntryText("oak", kDigest,
                                     R"(, "category": "Wood", "tags": ["wood", 3, "", "floor"],
         "size": 12, "extra": true,
         "credit": {"source": "Studio", "authors": ["Ann", 7], "license": "CC0", "license_url": "https://l"})") +
                           ", 7, " + EntryText("oak", digest_b) + ", " + EntryText("pine", digest_b) + "]"));
  ASSERT_TRUE(parsed.has_value());
  ASSERT_EQ(parsed->size(), 2u);
  // Arrays are filtered element by element: the numbers 3 and 7 are dropped from the tags and the
  // authors, while the empty tag stays. The unknown member `extra` is ignored and the absent `url`
  // reads as empty.
  const LibraryEntry& oak = (*parsed)[0];
  EXPECT_EQ(
      oak,
      (LibraryEntry{
          .id = "oak",
          .name = "Name",
          .category = "Wood",
          .tags = {"wood", "", "floor"},
          .credit = {.source = "Studio", .url = "", .authors = {"Ann"}, .license = "CC0", .license_url = "https://l"},
          .sha256 = kDigest,
          .size = 12}));
  // Only the id, name and digest are required; whatever else an entry leaves out reads as empty.
  const LibraryEntry& pine = (*parsed)[1];
  EXPECT_EQ(pine.id, "pine");
  EXPECT_EQ(pine.sha256, digest_b);
  EXPECT_TRUE(pine.category.empty());
  EXPECT_TRUE(pine.tags.empty());
  EXPECT_TRUE(pine.credit.IsEmpty());

  // A size counts only when written as a non-negative integer, up to 18446744073709551615, the
  // largest uint64_t. A negative, fractional or quoted one reads as 0, even 12.0. The last row
  // gives three other fields the wrong type.
  const struct {
    std::string members;
    uint64_t size;
  } sizes[] = {
      {R"(, "size": 12)", 12},
      {R"(, "size": 0)", 0},
      {R"(, "size": 18446744073709551615)", 18446744073709551615u},
      {R"(, "size": -5)", 0},
      {R"(, "size": 3.5)", 0},
      {R"(, "size": 12.0)", 0},
      {R"(, "size": "12")", 0},
      {R"(, "credit": "Studio", "tags": "wood", "category": 4)", 0},
  };
  for (const auto& [members, size] : sizes) {
    const auto entries = ParseIndex(IndexWith("[" + EntryText("oak", kDigest, members) + "]"));
    // An optional field of the wrong type falls back to its empty value, and the entry itself must
    // survive, hence a size of 1 for every row.
    ASSERT_TRUE(entries.has_value() && entries->size() == 1) << members;
    EXPECT_EQ(entries->front().size, size) << members;
    EXPECT_TRUE(entries->front().credit.IsEmpty() && entries->front().tags.empty()) << members;
    EXPECT_TRUE(entries->front().category.empty()) << members;
  }
}

TEST(LibraryIndexTest, AnItemChangesUnlessBothListsGiveItTheSameDigest) {
  const auto entry = [](std::string id, std::string sha256) { return LibraryEntry{.id = id, .sha256 = sha256}; };
  // "elm" is listed twice on purpose. The first digest, "cd", is the one compared, so a new list
  // giving "ef" counts as a change although the second holder has it. The digests are far shorter
  // than the parser accepts, since the comparison takes them as plain strings.
  const std::vector<LibraryEntry> current{entry("oak", "ab"), entry("pine", ""), entry("elm", "cd"), entry("elm", "ef"),
                                          entry("", "12")};
  const std::vector<LibraryEntry> next{entry("oak", "ab"), entry("pine", ""), entry("elm", "cd"),
                                       entry("ash", "00"), entry("", "12"),   entry("birch", "AB")};
  const struct {
    std::vector<LibraryEntry> next;
    std::string id;
    bool changed;
  } cases[] = {
      {next, "oak", false},
      {next, "pine", false},  // two empty digests are equal
      {next, "elm", false},   // only the first holder counts
      {next, "", false},
      {next, "ash", true},  // unknown to the old list
      {next, "missing", true},
      {{entry("oak", "ac")}, "oak", true},
      {{entry("oak", "AB")}, "oak", true},  // no case folding
      {{entry("oak", "ab ")}, "oak", true},
      {{entry("pine", "")}, "oak", true},  // no longer listed
      {{entry("elm", "ef")}, "elm", true},
      {{}, "oak", true},
  };
  for (const auto& [next_list, id, changed] : cases) {
    EXPECT_EQ(ItemChanged(current, next_list, id), changed) << id;
  }
  // Against an empty old list, an id that is listed now counts as changed.
  EXPECT_TRUE(ItemChanged({}, next, "oak"));
}

}  // namespace
}  // namespace materiallibrary
