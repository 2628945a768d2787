#include <chrono>
#include <filesystem>
#include <string>

#include "AppWindowFixture.h"
#include "foundation/files/WholeFile.h"
#include "foundation/image/PngEncode.h"

namespace app::window_test {
namespace {

constexpr int32_t kEscapeKey = 256;
constexpr int32_t kEnterKey = 257;

void WriteSolidPng(const std::filesystem::path& path, uint8_t r, uint8_t g, uint8_t b) {
  image::ImageBitmap bitmap{64, 48, {}};
  for (int pixel = 0; pixel < 64 * 48; ++pixel) bitmap.pixels.insert(bitmap.pixels.end(), {r, g, b, 255});
  const auto bytes = image::EncodePng(bitmap);
  ASSERT_TRUE(bytes.has_value());
  ASSERT_TRUE(WriteStringToFile(path, std::string(bytes->begin(), bytes->end())).has_value());
}

class AppWindowThumbnails : public AppWindowTest {
 protected:
  // Pixels of the window exactly this colour.
  int CountColor(int r, int g, int b) const {
    int count = 0;
    for (int y = 0; y < window_.height; ++y) {
      for (int x = 0; x < window_.width; ++x) {
        const Rgb pixel = PixelAt(x, y);
        count += pixel.r == r && pixel.g == g && pixel.b == b ? 1 : 0;
      }
    }
    return count;
  }
};

// File > Save to Image..., Export, in a folder of 40 pictures shows them as thumbnails, and one overwritten while it is
// shown is drawn again from its new picture.
TEST_F(AppWindowThumbnails, TheImageDialogShowsThumbnailsAndRedrawsAnOverwrittenOne) {
  for (int index = 1; index <= 40; ++index) {
    WriteSolidPng(folder_ / ("picture" + std::to_string(index) + ".png"), 255, 0, 255);
  }
  // A thumbnail square holds the 64 x 48 picture scaled to its side, so a shown thumbnail has well over this many.
  constexpr int kOneThumbnail = 2000;
  std::chrono::steady_clock::time_point overwritten;
  std::vector<Step> steps{
      WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout"),
      Do([this] { Impl().state.last_folder = folder_; }),
      OpenCommandPalette(),
      Frames(2),
      Do([this] { Type("save to image"); }),
      Frames(2),
      Do([this] { Key(kEnterKey); }),
      WaitFor([this] { return Impl().gui.IsModalActive(); }, "the Export Image options"),
      Frames(2),
      // The options' Export button asks for the file.
      Do([this] { Key(kEnterKey); }),
      WaitFor([this] { return CountColor(255, 0, 255) > 12 * kOneThumbnail; }, "thumbnails of the pictures", 900),
      Do([&] {
        SaveScreenshot("thumbnails_dialog");
        WriteSolidPng(folder_ / "picture1.png", 0, 255, 255);
        // The listed date may not change within the same minute; the file's own time does.
        std::filesystem::last_write_time(folder_ / "picture1.png",
                                         std::filesystem::file_time_type::clock::now() + std::chrono::seconds(2));
        overwritten = std::chrono::steady_clock::now();
      }),
      WaitFor([this] { return CountColor(0, 255, 255) > kOneThumbnail; }, "the overwritten picture's thumbnail", 900),
      Do([&] {
        SaveScreenshot("thumbnails_overwritten");
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - overwritten).count();
        RecordProperty("redrawn_after_seconds", std::to_string(seconds));
        Key(kEscapeKey);
      }),
      Frames(3),
  };
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
