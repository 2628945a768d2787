// The texture preview cache and the loading of image files for a material: decodes two at a time, a replaced or
// removed texture, another model, a rebuilt material list, the texture set found beside a colour image, and the
// messages for files that cannot be used.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../RecordingUploader.h"
#include "application/materials/MaterialImage.h"
#include "application/presentation/ModelLists.h"
#include "application/presentation/PresentationState.h"
#include "foundation/image/PngEncode.h"
#include "materials/ImageLoading.h"
#include "materials/ImagePreviews.h"
#include "model/ModelBuilder.h"

namespace gui {
namespace {

// A failed encoding is recorded as a test failure but yields empty bytes, because the fatal
// assertions of GoogleTest cannot be used in a function that returns a value.
std::vector<uint8_t> Png(int32_t width, int32_t height) {
  image::ImageBitmap bitmap{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height) * 4, 200)};
  auto bytes = image::EncodePng(bitmap);
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or(std::vector<uint8_t>{});
}

std::shared_ptr<const model::ImageTexture> Texture(std::vector<uint8_t> bytes) {
  return std::make_shared<const model::ImageTexture>(model::ImageTexture{std::move(bytes), 1.0, 1.0});
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ImagePreviewsTest : public ::testing::Test {
 protected:
  // Asking is what moves the cache along: a call can start a decode, pick up a finished one or
  // return the preview already there. A null result therefore means not yet or never, and tests
  // poll.
  const ImagePreview* Preview(model::EntityId id, const std::shared_ptr<const model::ImageTexture>& texture) {
    return previews_.GetPreview(id.GetValue(), application::ImageOf(texture));
  }
  // Asks for the preview until it shows (or a few seconds pass).
  const ImagePreview* WaitForPreview(model::EntityId id, const std::shared_ptr<const model::ImageTexture>& texture,
                                     int32_t width) {
    // At most 500 waits of 10 ms, about five seconds. The width is compared because a replaced
    // texture goes on returning its old preview, which would otherwise end the wait too early.
    for (int attempt = 0; attempt < 500; ++attempt) {
      const ImagePreview* preview = Preview(id, texture);
      if (preview != nullptr && preview->width == width) return preview;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
  }

  // Declared before previews_, which keeps its address and so must be destroyed first.
  testing::RecordingUploader uploader_;
  ImagePreviews previews_{&uploader_};
};

TEST_F(ImagePreviewsTest, TwoDecodesAtATimeAndTheThirdAfterOneIsTaken) {
  const auto texture = Texture(Png(512, 128));
  EXPECT_EQ(Preview(model::EntityId(1), texture), nullptr);
  EXPECT_EQ(Preview(model::EntityId(2), texture), nullptr);
  // Two decodes are already running, so this request starts nothing, and the third material has to
  // ask again later.
  EXPECT_EQ(Preview(model::EntityId(3), texture), nullptr);
  EXPECT_EQ(previews_.DecodesInFlight(), 2u);
  const ImagePreview* first = WaitForPreview(model::EntityId(1), texture, 256);
  // The 512 by 128 image is shrunk to 256 by 64 with its proportions kept, while source_width
  // still tells the original size.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->height, 64);
  EXPECT_EQ(first->source_width, 512);
  // The second decode counts as in flight until its own preview is asked for, whether or not it
  // has finished, so taking the first leaves exactly one.
  EXPECT_EQ(previews_.DecodesInFlight(), 1u);
  // Still null, but this time a place is free and the call starts the decode.
  EXPECT_EQ(Preview(model::EntityId(3), texture), nullptr);
  EXPECT_EQ(previews_.DecodesInFlight(), 2u);
  EXPECT_NE(WaitForPreview(model::EntityId(3), texture, 256), nullptr);
}

TEST_F(ImagePreviewsTest, ReplacedTextureKeepsTheOldPreviewUntilTheNewOneAndARemovedOneLosesIt) {
  const model::EntityId id(4);
  ASSERT_NE(WaitForPreview(id, Texture(Png(40, 20)), 40), nullptr);
  const auto replacement = Texture(Png(30, 30));
  const ImagePreview* meanwhile = Preview(id, replacement);
  ASSERT_NE(meanwhile, nullptr);
  EXPECT_EQ(meanwhile->width, 40);
  ASSERT_NE(WaitForPreview(id, replacement, 30), nullptr);
  // The old preview's texture was released when the new one took its place, so only one is live.
  EXPECT_EQ(uploader_.Live(), 1);
  // A material without a texture loses its preview at once, with no decode to wait for.
  EXPECT_EQ(Preview(id, nullptr), nullptr);
  EXPECT_EQ(uploader_.Live(), 0);
}

TEST_F(ImagePreviewsTest, UndecodableTextureIsNotRetried) {
  const auto broken = Texture({'n', 'o', 't', ' ', 'p', 'n', 'g'});
  const model::EntityId id(5);
  EXPECT_EQ(Preview(id, broken), nullptr);
  EXPECT_EQ(previews_.DecodesInFlight(), 1u);
  // The call to Preview in the loop collects the failed decode, so sleeping alone would never
  // bring the count to zero. The number of rounds is bounded so that a decode that hangs fails the
  // test instead of blocking it.
  for (int frame = 0; frame < 500 && previews_.DecodesInFlight() > 0; ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Preview(id, broken), nullptr);
  }
  EXPECT_EQ(previews_.DecodesInFlight(), 0u);
  EXPECT_EQ(Preview(id, broken), nullptr);
  // The call just above would have started a new decode if the failure had not been remembered for
  // this texture.
  EXPECT_EQ(previews_.DecodesInFlight(), 0u);
  EXPECT_TRUE(uploader_.uploads.empty());
}

TEST_F(ImagePreviewsTest, AnotherModelEmptiesTheCacheAndARebuiltListDropsDeletedMaterials) {
  model::ModelBuilder builder;
  builder.AddMaterial("Kept", {1, 1, 1, 1}, model::ImageTexture{Png(8, 8), 1, 1});
  builder.AddMaterial("Deleted", {1, 1, 1, 1}, model::ImageTexture{Png(8, 8), 1, 1});
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value());
  auto rows = std::make_shared<std::vector<application::MaterialPresentation>>(application::DescribeMaterials(*model));
  application::PresentationState presentation;
  presentation.model_serial = 11;
  presentation.model_revision = 1;
  presentation.materials = rows;
  // Tells the cache which model is shown before any preview is requested, so that the later
  // updates are compared with serial 11 and revision 1.
  previews_.Update(detail::ShownModelOf(presentation), *presentation.materials);
  for (const auto& row : *rows) ASSERT_NE(WaitForPreview(row.id.entity, row.texture, 8), nullptr);
  EXPECT_EQ(uploader_.Live(), 2);

  // The same revision prunes nothing, even when the list it shares lost a row.
  auto shorter = std::make_shared<std::vector<application::MaterialPresentation>>(rows->begin(), rows->begin() + 1);
  presentation.materials = shorter;
  previews_.Update(detail::ShownModelOf(presentation), *presentation.materials);
  EXPECT_EQ(previews_.EntryCount(), 2u);
  // Only a new revision makes the cache compare its entries with the list, and the entry of the
  // missing row then goes together with its texture.
  presentation.model_revision = 2;
  previews_.Update(detail::ShownModelOf(presentation), *presentation.materials);
  EXPECT_EQ(previews_.EntryCount(), 1u);
  EXPECT_EQ(uploader_.Live(), 1);

  // Another serial means another model: the list still holds a row whose entry was cached, and
  // even that entry is dropped.
  presentation.model_serial = 12;
  previews_.Update(detail::ShownModelOf(presentation), *presentation.materials);
  EXPECT_EQ(previews_.EntryCount(), 0u);
  EXPECT_EQ(uploader_.Live(), 0);
}

class ImageLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test has a folder of its own, named after it. It is emptied first, as a run that was
    // cut short may have left files there.
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("material-images-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(ImageLoadingTest, ColourImageBringsItsTextureSetMaps) {
  // Each file has a size of its own, so the bytes found in a map slot tell which file was taken
  // for it. The slots are metallic, roughness, normal and opacity, in this order.
  const std::vector<uint8_t> colour = Png(64, 32);
  WriteFile(folder_ / "wood_BaseColor.png", colour);
  WriteFile(folder_ / "wood_Roughness.jpg", Png(4, 4));  // the bytes decide, not the extension
  WriteFile(folder_ / "wood_normalGL.png", Png(5, 5));
  WriteFile(folder_ / "wood_normal.png", Png(6, 6));
  WriteFile(folder_ / "wood_Metallic.bmp", Png(7, 7));
  WriteFile(folder_ / "wood_Opacity.png", {'b', 'a', 'd'});  // unusable: left out without a word

  const auto loaded = detail::LoadMaterialImage(folder_ / "wood_BaseColor.png", true);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(loaded->bytes, colour);
  EXPECT_EQ(loaded->pixel_width, 64);
  EXPECT_EQ(loaded->pixel_height, 32);
  EXPECT_EQ(loaded->maps[0], Png(7, 7));
  EXPECT_EQ(loaded->maps[1], Png(4, 4));
  // Two normal maps lie in the folder, and the 5 by 5 one named normalGL wins over the 6 by 6 one.
  EXPECT_EQ(loaded->maps[2], Png(5, 5));
  // A broken companion file leaves its slot empty and does not fail the load of the colour image.
  EXPECT_FALSE(loaded->maps[3].has_value());

  // A map image never looks for a set.
  const auto map = detail::LoadMaterialImage(folder_ / "wood_BaseColor.png", false);
  ASSERT_TRUE(map.has_value());
  EXPECT_FALSE(map->maps[0] || map->maps[1] || map->maps[2] || map->maps[3]);
}

TEST_F(ImageLoadingTest, FilesThatCannotBeUsedSayWhy) {
  std::vector<uint8_t> exactly_the_limit = Png(16, 16);
  // Zeros after the end of the PNG data do not stop it from decoding, so the file can be padded to
  // exactly the largest size allowed.
  exactly_the_limit.resize(detail::kMaxMaterialImageBytes, 0);
  WriteFile(folder_ / "limit.png", exactly_the_limit);
  WriteFile(folder_ / "empty.png", {});
  WriteFile(folder_ / "text.png", {'h', 'e', 'l', 'l', 'o'});
  {
    std::ofstream big(folder_ / "big.png", std::ios::binary);
    // Writing one byte after seeking past the end gives a file just over 40 MB without writing all
    // of it. The enclosing block closes the stream before the file is loaded.
    big.seekp(40 * 1024 * 1024);
    big.put('x');
  }
  // A folder with an image's name must be refused with the same message as a missing file.
  std::filesystem::create_directory(folder_ / "folder.png");
  const std::string size_message = "Choose an image file of at most 32 MB.";
  // An empty file gets the message about size, not the one about the format. Only a file that
  // passes the size check is judged by its content, and then its name leads the message.
  const struct {
    const char* file;
    std::string message;
  } cases[] = {
      {"missing.png", "Could not open missing.png."},
      {"folder.png", "Could not open folder.png."},
      {"empty.png", size_message},
      {"big.png", size_message},
      {"text.png", "text.png: Choose a PNG, JPEG or BMP image."},
  };
  for (const auto& [file, message] : cases) {
    const auto loaded = detail::LoadMaterialImage(folder_ / file, true);
    ASSERT_FALSE(loaded.has_value()) << file;
    EXPECT_EQ(loaded.error(), message) << file;
  }
  const auto accepted = detail::LoadMaterialImage(folder_ / "limit.png", false);
  ASSERT_TRUE(accepted.has_value()) << accepted.error();
  // The whole file is kept, padding included, not just the part that holds the image.
  EXPECT_EQ(accepted->bytes.size(), detail::kMaxMaterialImageBytes);
}

}  // namespace
}  // namespace gui
