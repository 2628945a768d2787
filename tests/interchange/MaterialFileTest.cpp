// Writing a material file and reading it back, the exact layout of "material.json", and every refusal of the reader
// and the writer on archives the tests build.
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "foundation/zip/ReadArchive.h"
#include "interchange/materialfile/MaterialFileIo.h"

namespace materialfile::test {
namespace {

// Builds a record with every part set, including the image and all four map slots. WriterRefusals
// dereferences image and maps[3] without checking them, so both must stay set here. The file names
// must also stay distinct from each other and from the reserved names, or the writer would rename
// a map and the round trip would no longer compare equal.
MaterialFile FullRecord() {
  MaterialFile file;
  file.id = "oak-01";
  file.name = "Oak \u00e9";
  file.category = "Wood";
  file.tags = {"floor", "warm"};
  // 0.55 has no exact binary form, so this checks that the number is written with enough digits to
  // come back as the very same float.
  file.color = {0.55f, 0.25f, 0.0f, 1.0f};
  file.image = Image{.file = "oak.jpg", .data = kJpeg, .width = 1.5, .height = 0.25};
  file.metallic = 0.125;
  file.roughness = 0.9;
  for (size_t slot = 0; slot < 4; ++slot) {
    // The second byte is the slot number, so no two maps hold the same data and a reader that
    // mixed up the slots would fail the comparison. Slot 0, for example, becomes "metallic.png"
    // with a final byte of 0.
    file.maps[slot] = Map{.file = std::string(kMapSlotKeys[slot]) + ".png", .data = {kPng[0], uint8_t(slot)}};
  }
  file.thumbnail = kPng;
  file.credit =
      Credit{.source = "Studio", .url = "https://s", .authors = {"Ann"}, .license = "CC0", .license_url = "https://l"};
  return file;
}

// Writes the record and reads the bytes straight back. The "write: " prefix lets a failing test
// show which half refused, since both sides report plain strings.
std::expected<MaterialFile, std::string> RoundTrip(const MaterialFile& file) {
  const auto bytes = WriteMaterialFile(file);
  if (!bytes) return std::unexpected("write: " + bytes.error());
  return ReadMaterialFile(*bytes);
}

std::string JsonOf(const std::vector<uint8_t>& archive) {
  const auto entries =
      zip::ReadArchive(archive, {.maxEntries = 16, .maxUnpackedBytes = 1 << 20}, zip::PathSeparators::kSlash);
  if (!entries || entries->empty()) return {};
  return std::string(entries->front().data.begin(), entries->front().data.end());
}

// Packs hand-written JSON as material.json, followed by the other entries, and gives the archive
// to the reader. It goes around WriteMaterialFile on purpose: the writer would never produce most
// of these descriptions. A "zip: " prefix marks a failure to build the archive, as opposed to a
// refusal by the reader.
std::expected<MaterialFile, std::string> ReadJson(
    std::string_view json, std::initializer_list<std::pair<std::string, std::vector<uint8_t>>> others = {}) {
  std::vector<zip::Entry> entries{{"material.json", Bytes(json)}};
  for (const auto& [name, data] : others) entries.push_back({name, data});
  const auto archive = zip::WriteArchive(entries);
  if (!archive) return std::unexpected("zip: " + archive.error());
  return ReadMaterialFile(*archive);
}

// The smallest set of members the reader accepts, without the braces, so that a test can append
// one more member and close the object itself. Because this part is valid, a refusal must come
// from what was appended.
constexpr std::string_view kHead = R"("format":"quarvel-material","version":1,"name":"M")";

TEST(MaterialFileTest, WrittenRecordReadsBackFieldForField) {
  const MaterialFile file = FullRecord();
  const auto read = RoundTrip(file);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->id, file.id);
  EXPECT_EQ(read->name, file.name);
  EXPECT_EQ(read->category, file.category);
  EXPECT_EQ(read->tags, file.tags);
  EXPECT_EQ(read->color, file.color);
  EXPECT_EQ(read->image, file.image);
  EXPECT_EQ(read->metallic, file.metallic);
  EXPECT_EQ(read->roughness, file.roughness);
  EXPECT_EQ(read->maps, file.maps);
  EXPECT_EQ(read->thumbnail, file.thumbnail);
  EXPECT_EQ(read->credit, file.credit);
}

// Pins the bytes of the description: keys sorted alphabetically, two-space indent, whole numbers
// in decimal form and a final newline. Parts left empty here, such as id, tags and credit, don't
// appear at all, while metallic and roughness are written even at their defaults. A change in this
// layout fails here even if the reader would still accept it.
TEST(MaterialFileTest, DescriptionIsPrettyPrintedInKeyOrderWithUtf8AndDecimalPoints) {
  MaterialFile file;
  file.name = "Bl\u00e9";
  file.color = {0.55f, 1.0f, 0.0f, 1.0f};
  // An image without a file name is stored under the plain name "image", which shows up both in
  // the description and in the entry list below.
  file.image = Image{.file = "", .data = kJpeg, .width = 2.0, .height = 0.5};
  file.maps[2] = Map{.file = "n.png", .data = kPng};
  const auto bytes = WriteMaterialFile(file);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  EXPECT_EQ(JsonOf(*bytes), R"({
  "color": [
    0.550000011920929,
    1.0,
    0.0,
    1.0
  ],
  "format": "quarvel-material",
  "image": {
    "file": "image",
    "height": 0.5,
    "width": 2.0
  },
  "maps": {
    "normal": "n.png"
  },
  "metallic": 0.0,
  "name": "Bl)"
                            "\u00e9"
                            R"(",
  "roughness": 0.7,
  "version": 1
}
)");
  const auto entries =
      zip::ReadArchive(*bytes, {.maxEntries = 16, .maxUnpackedBytes = 1 << 20}, zip::PathSeparators::kSlash);
  ASSERT_TRUE(entries.has_value());
  std::vector<std::string> names;
  for (const auto& entry : *entries) names.push_back(entry.name);
  // The order matters as well as the names: description first, then image, then maps. JsonOf
  // depends on the first of these.
  EXPECT_EQ(names, (std::vector<std::string>{"material.json", "image", "n.png"}));
}

// Traces how the writer renames maps. The image keeps "metallic.png", so slot 0 becomes
// "metallic-metallic.png"; slot 1 asked for exactly that name and so gets its own key in front.
// "material.json" and "thumbnail.png" count as taken too, the latter even though this record has
// no thumbnail.
TEST(MaterialFileTest, ClashingMapNamesTakeTheSlotKeyAndACounter) {
  MaterialFile file;
  file.name = "M";
  file.image = Image{.file = "metallic.png", .data = kPng, .width = 1, .height = 1};
  file.maps[0] = Map{.file = "metallic.png", .data = kPng};
  file.maps[1] = Map{.file = "metallic-metallic.png", .data = kPng};
  file.maps[2] = Map{.file = "material.json", .data = kPng};
  file.maps[3] = Map{.file = "thumbnail.png", .data = kPng};
  const auto read = RoundTrip(file);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->maps[0]->file, "metallic-metallic.png");
  EXPECT_EQ(read->maps[1]->file, "roughness-metallic-metallic.png");
  EXPECT_EQ(read->maps[2]->file, "normal-material.json");
  EXPECT_EQ(read->maps[3]->file, "opacity-thumbnail.png");

  // The counter joins the key once the plain dash form is taken too.
  file.image->file = "m.png";
  file.maps = {};
  // Slot 0 holds "roughness-m.png" before slot 1 is named. Slot 1 wants "m.png", which is the
  // image's, then "roughness-m.png", which is slot 0's, and ends at "roughness2-m.png". Slot 2 has
  // no name and gets its bare key.
  file.maps[0] = Map{.file = "roughness-m.png", .data = kPng};
  file.maps[1] = Map{.file = "m.png", .data = kPng};
  file.maps[2] = Map{.file = "", .data = kPng};
  const auto again = RoundTrip(file);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(again->maps[0]->file, "roughness-m.png");
  EXPECT_EQ(again->maps[1]->file, "roughness2-m.png");
  EXPECT_EQ(again->maps[2]->file, "normal");
  file.maps = {};
  // Slots are named in order, and a name made up for an earlier slot wins over one asked for by a
  // later slot. Slot 1 turns "x" into "roughness-x", so slot 2, which asked for "roughness-x"
  // itself, has to become "normal-roughness-x".
  file.maps[0] = Map{.file = "x", .data = kPng};
  file.maps[1] = Map{.file = "x", .data = kPng};
  file.maps[2] = Map{.file = "roughness-x", .data = kPng};
  file.maps[3] = Map{.file = "x", .data = kPng};
  const auto third = RoundTrip(file);
  ASSERT_TRUE(third.has_value()) << third.error();
  EXPECT_EQ(third->maps[1]->file, "roughness-x");
  EXPECT_EQ(third->maps[2]->file, "normal-roughness-x");
  EXPECT_EQ(third->maps[3]->file, "opacity-x");
}

TEST(MaterialFileTest, AnImageCalledThumbnailIsWrittenWhenThereIsNoThumbnail) {
  MaterialFile file;
  file.name = "M";
  file.image = Image{.file = "thumbnail.png", .data = kPng, .width = 1, .height = 1};
  const auto read = RoundTrip(file);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->image->file, "thumbnail.png");
  EXPECT_TRUE(read->thumbnail.empty());
  // With a thumbnail present the same image name is a real clash. Unlike a map, the image isn't
  // renamed; the writer refuses the record.
  file.thumbnail = kPng;
  EXPECT_EQ(WriteMaterialFile(file).error(), "A material file's image can't be called thumbnail.png");
}

TEST(MaterialFileTest, WriterRefusals) {
  // Returns a full record with one change applied. As the rest of the record is valid, the
  // expected message can only be due to that change. The parameter is generic because each lambda
  // in the table has its own type.
  const auto with = [](auto change) {
    MaterialFile file = FullRecord();
    change(file);
    return file;
  };
  // NaN has a row of its own because it compares false with both bounds, so a check for "below 0
  // or above 1" would let it through. The last row shows that a path the zip layer rejects
  // surfaces with that layer's wording.
  const struct {
    MaterialFile file;
    std::string message;
  } cases[] = {
      {with([](MaterialFile& f) { f.name.clear(); }), "A material file needs a name"},
      {with([](MaterialFile& f) { f.color[3] = -0.1f; }), "A material file's color must be between 0 and 1"},
      {with([](MaterialFile& f) { f.color[0] = std::numeric_limits<float>::quiet_NaN(); }),
       "A material file's color must be between 0 and 1"},
      {with([](MaterialFile& f) { f.color[1] = 1.5f; }), "A material file's color must be between 0 and 1"},
      {with([](MaterialFile& f) { f.image->data.clear(); }),
       "A material file's image must be a non-empty image with a positive size"},
      {with([](MaterialFile& f) { f.image->width = 0; }),
       "A material file's image must be a non-empty image with a positive size"},
      {with([](MaterialFile& f) { f.image->height = std::numeric_limits<double>::infinity(); }),
       "A material file's image must be a non-empty image with a positive size"},
      {with([](MaterialFile& f) { f.image->file = "material.json"; }),
       "A material file's image can't be called material.json"},
      {with([](MaterialFile& f) { f.roughness = 1.01; }),
       "A material file's metallic and roughness must be between 0 and 1"},
      {with([](MaterialFile& f) { f.metallic = -0.5; }),
       "A material file's metallic and roughness must be between 0 and 1"},
      {with([](MaterialFile& f) { f.maps[3]->data.clear(); }), "A material file's maps must be non-empty images"},
      {with([](MaterialFile& f) { f.image->file = "../up.png"; }), "'../up.png' isn't a valid path in a zip archive"},
  };
  for (const auto& [file, message] : cases) {
    const auto written = WriteMaterialFile(file);
    ASSERT_FALSE(written.has_value()) << message;
    EXPECT_EQ(written.error(), message);
  }
  // Negative zero compares equal to zero, so it is within the range and must be accepted. Only the
  // success of the write is checked, not the sign that is stored.
  MaterialFile zero_sign = FullRecord();
  zero_sign.color = {-0.0f, 0.0f, 1.0f, 1.0f};
  zero_sign.metallic = -0.0;
  EXPECT_TRUE(WriteMaterialFile(zero_sign).has_value());
}

// Besides the messages, some rows fix the order of the checks by breaking two things at once. A
// version of 0 or 2 with an empty name reports the version, and a bad metallic together with a bad
// roughness reports the metallic.
TEST(MaterialFileTest, ReaderRefusalsAndTheirOrder) {
  const std::string head(kHead);
  // Some limits are easy to miss. 1.0 is no valid version because it isn't an integer, while
  // 3000000000, too large for a signed 32-bit integer, still counts as a newer version. 1e39 is
  // beyond the range of a float and is reported as out of range. A metallic of 1.0000000001 is
  // refused, though a color of the same value is accepted further down.
  const struct {
    std::string json;
    std::string message;
  } cases[] = {
      {"[]", "This isn't a Quarvel material file: its material.json isn't a Quarvel material"},
      {R"({"format":"Quarvel-material","version":1,"name":"M"})",
       "This isn't a Quarvel material file: its material.json isn't a Quarvel material"},
      {R"({"format":"quarvel-material","version":1,"name":"M"} x)",
       "This isn't a Quarvel material file: its material.json isn't a Quarvel material"},
      {R"({/*c*/"format":"quarvel-material","version":1,"name":"M"})",
       "This isn't a Quarvel material file: its material.json isn't a Quarvel material"},
      {R"({"format":"quarvel-material","name":"M"})", "The material file has no valid version"},
      {R"({"format":"quarvel-material","version":1.0,"name":"M"})", "The material file has no valid version"},
      {R"({"format":"quarvel-material","version":"1","name":"M"})", "The material file has no valid version"},
      {R"({"format":"quarvel-material","version":-1,"name":"M"})", "The material file has no valid version"},
      {R"({"format":"quarvel-material","version":0,"name":""})", "The material file has no valid version"},
      {R"({"format":"quarvel-material","version":2,"name":""})", "The material file needs a newer version of Quarvel"},
      {R"({"format":"quarvel-material","version":3000000000,"name":"M"})",
       "The material file needs a newer version of Quarvel"},
      {R"({"format":"quarvel-material","version":1,"name":""})", "The material file has no name"},
      {R"({"format":"quarvel-material","version":1,"name":7})", "The material file has no name"},
      {"{" + head + R"(,"color":[1,0,0]})", "The material file's color isn't four numbers"},
      {"{" + head + R"(,"color":[1,0,"0",1]})", "The material file's color isn't four numbers"},
      {"{" + head + R"(,"color":null})", "The material file's color isn't four numbers"},
      {"{" + head + R"(,"color":[1.5,0,0,1]})", "The material file's color has values outside 0 to 1"},
      {"{" + head + R"(,"color":[0,0,-0.5,1]})", "The material file's color has values outside 0 to 1"},
      {"{" + head + R"(,"color":[0,0,1e39,1]})", "The material file's color has values outside 0 to 1"},
      {"{" + head + R"(,"image":{"file":"none.png","width":1,"height":1}})", "The material file's image is missing"},
      {"{" + head + R"(,"image":"a.png"})", "The material file's image is missing"},
      {"{" + head + R"(,"image":{"file":"empty.png","width":1,"height":1}})", "The material file's image is missing"},
      {"{" + head + R"(,"image":{"file":"a.png","width":0,"height":1}})",
       "The material file's image has no valid size"},
      {"{" + head + R"(,"image":{"file":"a.png","width":1,"height":"2"}})",
       "The material file's image has no valid size"},
      {"{" + head + R"(,"metallic":null})", "The material file's metallic isn't a number from 0 to 1"},
      {"{" + head + R"(,"metallic":2,"roughness":-1})", "The material file's metallic isn't a number from 0 to 1"},
      {"{" + head + R"(,"roughness":-1})", "The material file's roughness isn't a number from 0 to 1"},
      {"{" + head + R"(,"metallic":1.0000000001})", "The material file's metallic isn't a number from 0 to 1"},
      {"{" + head + R"(,"maps":{"normal":"gone.png"}})", "The material file's normal map is missing"},
      {"{" + head + R"(,"maps":{"opacity":"empty.png"}})", "The material file's opacity map is missing"},
  };
  for (const auto& [json, message] : cases) {
    // Every row sees the same two extra entries. "a.png" is sound, so rows about the image's size
    // get past the lookup; "empty.png" exists but has no bytes, which the reader reports as
    // missing.
    const auto read = ReadJson(json, {{"a.png", kPng}, {"empty.png", {}}});
    ASSERT_FALSE(read.has_value()) << json;
    EXPECT_EQ(read.error(), message) << json;
  }
}

TEST(MaterialFileTest, ArchiveAndEntryRefusals) {
  EXPECT_EQ(ReadMaterialFile(Bytes("not a zip")).error(), "This isn't a Quarvel material file: Not a zip archive");
  EXPECT_EQ(ReadMaterialFile(Zip({{"other.json", Bytes("{}")}})).error(),
            "This isn't a Quarvel material file: it has no material.json");
  // One description and sixteen pictures make 17 entries, one more than the limit of 16. The
  // description "{}" would be refused too, so the message also shows that the archive's limit is
  // applied first.
  std::vector<zip::Entry> seventeen{{"material.json", Bytes("{}")}};
  for (int index = 0; index < 16; ++index) seventeen.push_back({"f" + std::to_string(index), kPng});
  EXPECT_EQ(ReadMaterialFile(*zip::WriteArchive(seventeen)).error(),
            "This isn't a Quarvel material file: The archive holds more than 16 files");
}

TEST(MaterialFileTest, ReaderDefaultsAndLenientMembers) {
  const std::string head(kHead);
  // The text starts with a UTF-8 byte order mark, which the reader must skip. The brace can follow
  // the escapes directly because it is no hex digit and so ends the last one.
  const auto plain = ReadJson("\xEF\xBB\xBF{" + head + "}");
  ASSERT_TRUE(plain.has_value()) << plain.error();
  EXPECT_EQ(plain->color, (std::array<float, 4>{1, 1, 1, 1}));
  EXPECT_EQ(plain->metallic, 0.0);
  EXPECT_EQ(plain->roughness, 0.7);
  EXPECT_FALSE(plain->image.has_value());

  // Members of the wrong type are dropped here instead of refused: a numeric id, tags as a string,
  // a credit as a string. A null image, an empty map name and a thumbnail that isn't in the
  // archive count as absent, and unknown members are ignored. Color is stricter: null is refused
  // for it in the table above.
  const auto lenient = ReadJson("{" + head +
                                    R"(,"id":5,"tags":"x","color":[1,0,0,1],"image":null,"maps":{"normal":""},)"
                                    R"("thumbnail":"missing.png","credit":"Ann","metallic":-0.0,"extra":[1]})",
                                {{"a.png", kPng}});
  ASSERT_TRUE(lenient.has_value()) << lenient.error();
  EXPECT_EQ(lenient->id, "");
  EXPECT_TRUE(lenient->tags.empty());
  EXPECT_EQ(lenient->color, (std::array<float, 4>{1, 0, 0, 1}));
  EXPECT_EQ(lenient->maps, (std::array<std::optional<Map>, 4>{}));
  EXPECT_TRUE(lenient->thumbnail.empty());
  EXPECT_TRUE(lenient->credit.IsEmpty());

  // One entry may serve the image and several maps. The color 1.0000000001 passes because floats
  // just above 1 are about 0.0000001 apart, so it rounds to exactly 1. An empty thumbnail entry is
  // no error, unlike an empty image or map.
  const auto shared = ReadJson("{" + head +
                                   R"(,"color":[1.0000000001,0,0,1],"thumbnail":"t.png",)"
                                   R"("image":{"file":"a.png","width":1,"height":1},)"
                                   R"("maps":{"metallic":"a.png","roughness":"a.png"}})",
                               {{"a.png", kPng}, {"t.png", {}}});
  ASSERT_TRUE(shared.has_value()) << shared.error();
  EXPECT_EQ(shared->color[0], 1.0f);
  EXPECT_EQ(shared->image->data, kPng);
  EXPECT_EQ(shared->maps[0]->data, kPng);
  EXPECT_EQ(shared->maps[1]->data, kPng);
  EXPECT_TRUE(shared->thumbnail.empty());
}

TEST(MaterialFileTest, DeeplyNestedDescriptionIsRefused) {
  // The 100,000 nested arrays are well-formed and sit under a member the reader would otherwise
  // ignore, so only their depth can cause the refusal. A parser that recursed without a limit
  // could run out of stack here.
  const std::string json =
      "{" + std::string(kHead) + R"(,"extra":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  EXPECT_EQ(ReadJson(json).error(), "This isn't a Quarvel material file: its material.json isn't a Quarvel material");
}

TEST(MaterialFileTest, ImagesAndMapsMayHoldUpTo32MiB) {
  // The limit is inclusive: kMaxImageBytes bytes are accepted and one more is refused. The filler
  // isn't a real picture, and the reader accepts it all the same, since it doesn't decode what it
  // loads.
  const std::vector<uint8_t> limit(kMaxImageBytes, 7);
  std::vector<uint8_t> over = limit;
  over.push_back(7);
  const std::string head(kHead);
  const std::string map = "{" + head + R"(,"maps":{"roughness":"big.png"}})";
  EXPECT_TRUE(ReadJson(map, {{"big.png", limit}}).has_value());
  EXPECT_EQ(ReadJson(map, {{"big.png", over}}).error(), "The material file's roughness map is larger than 32 MB");
  const std::string image = "{" + head + R"(,"image":{"file":"big.png","width":1,"height":1}})";
  EXPECT_TRUE(ReadJson(image, {{"big.png", limit}}).has_value());
  EXPECT_EQ(ReadJson(image, {{"big.png", over}}).error(), "The material file's image is larger than 32 MB");
}

}  // namespace
}  // namespace materialfile::test
