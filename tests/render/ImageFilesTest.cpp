/*
 * Takes images from pixels in memory to files on disk: undoing premultiplied alpha, encoding PNG
 * and JPEG, and writing into a folder. Results are checked by decoding them back; PNG must return
 * the same pixels, while for lossy JPEG only the decoded size is compared. Tests that touch the
 * disk share a fixture that makes an empty folder before each test and removes it afterwards. Two
 * of them change state of the whole process, the working directory and the file-size limit, and
 * restore it before they assert the result of the write.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/image/ImageDecode.h"
#include "render/ImageFiles.h"

namespace {

namespace fs = std::filesystem;
using image::ImageBitmap;

// Distinct bytes in every channel, so that a swapped channel or a flipped row shows.
ImageBitmap ImageFilesGradient(int32_t width, int32_t height) {
  ImageBitmap image{width, height, {}};
  for (int32_t i = 0; i < width * height; ++i) {
    // Wraps at 256: pixel 1 is {7, 8, 9, 255}, and at pixel 37 the product 259 becomes 3.
    const auto base = static_cast<uint8_t>(i * 7);
    image.pixels.insert(image.pixels.end(),
                        {base, static_cast<uint8_t>(base + 1), static_cast<uint8_t>(base + 2), 255});
  }
  return image;
}

// Incompressible, so that its PNG is about as large as its pixels.
ImageBitmap ImageFilesNoise(int32_t side) {
  // The fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 random(7);
  ImageBitmap image{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4)};
  for (uint8_t& byte : image.pixels) byte = static_cast<uint8_t>(random());
  return image;
}

std::vector<uint8_t> ReadImageFileBytes(const fs::path& path) {
  // A file that cannot be opened gives no bytes rather than an error, so callers see it as a
  // failed decode or comparison.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ImageFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    // Leftovers of an earlier process with the same id are removed before the folder is made.
    folder_ = fs::temp_directory_path() / ("quarvel-image-files-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The order of directory entries is unspecified, so a comparison with a fixed list only holds
  // for a single name.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path folder_;
};

TEST(ImageFilesUnpremultiplyTest, DividesPartlyTransparentColoursByAlpha) {
  struct Case {
    uint8_t colour;
    uint8_t alpha;
    uint8_t expected;
  };
  // The expected value is colour * 255 / alpha, rounded by adding half the alpha before the
  // division; without that the first row would give 127. Alpha 0 has to be left out of the
  // division altogether.
  const Case cases[] = {
      {64, 128, 128},  // (64 * 255 + 64) / 128
      {50, 100, 128},  // (12750 + 50) / 100 = 128, rounded by the half alpha
      {1, 1, 255},     // the whole range from a single step of alpha
      {200, 2, 255},   // above what alpha allows: capped
      {0, 77, 0},      // black stays black
      {64, 0, 64},     // fully transparent: unchanged
      {64, 255, 64},   // opaque: unchanged
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << int{test.colour} << " at alpha " << int{test.alpha});
    std::vector<uint8_t> rgba{test.colour, test.colour, test.colour, test.alpha};
    render::UnpremultiplyAlpha(rgba);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{test.expected, test.expected, test.expected, test.alpha}));
  }
}

TEST(ImageFilesEncodeTest, PngAndJpegDecodeBackToTheirSize) {
  // Width and height differ and are odd, so swapped dimensions or a padded row would show.
  const ImageBitmap image = ImageFilesGradient(17, 9);
  const auto png = render::EncodePng(image);
  ASSERT_TRUE(png.has_value()) << png.error();
  const auto png_pixels = image::DecodeRgba8(*png);
  ASSERT_TRUE(png_pixels.has_value());
  EXPECT_EQ(*png_pixels, image);

  const auto jpeg = render::EncodeJpeg(image, 90);
  ASSERT_TRUE(jpeg.has_value()) << jpeg.error();
  EXPECT_EQ(image::ReadImageSize(*jpeg), (image::ImageSize{17, 9}));
  const auto jpeg_pixels = image::DecodeRgba8(*jpeg);
  ASSERT_TRUE(jpeg_pixels.has_value());
  EXPECT_EQ(jpeg_pixels->width, 17);
  EXPECT_EQ(jpeg_pixels->height, 9);
}

TEST(ImageFilesEncodeTest, RefusesPixelsThatDoNotFitTheSize) {
  struct Case {
    const char* name;
    ImageBitmap image;
    const char* png_error;
    const char* jpeg_error;
  };
  const char* const kPngMismatch = "PNG pixels do not match the image size";
  const char* const kJpegMismatch = "JPEG pixels do not match the image size";
  // A 2 x 2 image needs 16 bytes, so 12 and 17 miss on either side. The row without width needs 0
  // bytes and has 0, so comparing byte counts alone would accept it; the dimensions need a check
  // of their own.
  const Case cases[] = {
      {"no width", {0, 4, {}}, kPngMismatch, kJpegMismatch},
      {"negative height", {4, -1, {}}, kPngMismatch, kJpegMismatch},
      {"a pixel short", {2, 2, std::vector<uint8_t>(12)}, kPngMismatch, kJpegMismatch},
      {"a byte over", {2, 2, std::vector<uint8_t>(17)}, kPngMismatch, kJpegMismatch},
      // The JPEG limit is checked before the pixels, so no pixels are needed to hit it.
      {"wider than JPEG allows", {65536, 1, {}}, kPngMismatch, "image is too large to encode as JPEG"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto png = render::EncodePng(test.image);
    ASSERT_FALSE(png.has_value());
    EXPECT_EQ(png.error(), test.png_error);
    const auto jpeg = render::EncodeJpeg(test.image, 90);
    ASSERT_FALSE(jpeg.has_value());
    EXPECT_EQ(jpeg.error(), test.jpeg_error);
  }
}

TEST(ImageFilesEncodeTest, JpegQualityIsClampedToItsRange) {
  const ImageBitmap image = ImageFilesNoise(16);
  EXPECT_EQ(render::EncodeJpeg(image, 0), render::EncodeJpeg(image, 1));
  EXPECT_EQ(render::EncodeJpeg(image, -5), render::EncodeJpeg(image, 1));
  EXPECT_EQ(render::EncodeJpeg(image, 150), render::EncodeJpeg(image, 100));
  // Guards the three comparisons above, which would also hold if the quality were ignored or if
  // encoding failed each time.
  EXPECT_NE(render::EncodeJpeg(image, 1), render::EncodeJpeg(image, 100));
}

TEST_F(ImageFilesTest, WritesFilesThatDecodeBack) {
  ImageBitmap translucent = ImageFilesGradient(3, 2);
  // Alpha is the fourth byte of each pixel. Pixel 1 becomes {7, 8, 9, 128}, which unpremultiplies
  // to {14, 16, 18, 128}.
  for (size_t i = 3; i < translucent.pixels.size(); i += 4) translucent.pixels[i] = 128;
  ImageBitmap unpremultiplied = translucent;
  render::UnpremultiplyAlpha(unpremultiplied.pixels);

  const fs::path png = folder_ / "view.png";
  // The last argument chooses whether alpha is divided out before encoding. The second write goes
  // to the same path and must replace the first file.
  ASSERT_TRUE(render::WritePngFile(png, translucent, true).has_value());
  EXPECT_EQ(image::DecodeRgba8(ReadImageFileBytes(png)), unpremultiplied);
  ASSERT_TRUE(render::WritePngFile(png, translucent, false).has_value());
  EXPECT_EQ(image::DecodeRgba8(ReadImageFileBytes(png)), translucent);

  const fs::path jpeg = folder_ / "view.jpg";
  ASSERT_TRUE(render::WriteJpegFile(jpeg, translucent, 80).has_value());
  EXPECT_EQ(image::ReadImageSize(ReadImageFileBytes(jpeg)), (image::ImageSize{3, 2}));

  // A bare file name goes to the working directory.
  const fs::path saved = fs::current_path();
  // A bare name has an empty parent path, which must not be reported as a missing folder.
  fs::current_path(folder_);
  const auto bare = render::WriteJpegFile("bare.jpg", translucent, 80);
  fs::current_path(saved);
  ASSERT_TRUE(bare.has_value()) << bare.error();
  EXPECT_TRUE(fs::is_regular_file(folder_ / "bare.jpg"));
}

TEST_F(ImageFilesTest, MissingFolderIsReportedBeforeAnythingIsWritten) {
  const fs::path missing = folder_ / "no" / "such";
  const std::string expected = "snapshot parent directory does not exist: " + missing.string();
  EXPECT_EQ(render::CheckImageFolder(missing / "view.png").error(), expected);
  EXPECT_EQ(render::WritePngFile(missing / "view.png", ImageFilesGradient(2, 2), false).error(), expected);
  EXPECT_EQ(render::WriteJpegFile(missing / "view.jpg", ImageFilesGradient(2, 2), 90).error(), expected);
  // A file in the folder's place is no folder either.
  std::ofstream(folder_ / "file") << "x";
  // The parent path exists here, so the check has to ask for a directory and not merely for
  // existence.
  EXPECT_FALSE(render::CheckImageFolder(folder_ / "file" / "view.png").has_value());
  EXPECT_TRUE(render::CheckImageFolder(folder_ / "view.png").has_value());
}

// A full disk, imitated by a file-size limit: the new image does not fit, and the old file keeps its bytes.
TEST_F(ImageFilesTest, FailedWriteKeepsTheExistingFile) {
  // 64 x 64 pixels are 16384 bytes of noise, so both formats stay well above the 4096-byte limit
  // set below.
  const ImageBitmap noise = ImageFilesNoise(64);
  struct Case {
    const char* name;
    std::function<std::expected<void, std::string>(const fs::path&)> write;
    const char* format;
  };
  const Case cases[] = {
      {"png", [&](const fs::path& path) { return render::WritePngFile(path, noise, false); }, "PNG"},
      {"jpeg", [&](const fs::path& path) { return render::WriteJpegFile(path, noise, 100); }, "JPEG"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const fs::path target = folder_ / "existing";
    const std::string old_content(1000, 'o');
    // The temporary stream closes at the end of this statement, so the 1000 old bytes are in the
    // file before the limit drops.
    std::ofstream(target, std::ios::binary) << old_content;

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that the writer can report.
    const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
    // again without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = test.write(target);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The handler comes back after the limit, so no write can meet the low limit with the default
    // action in force.
    std::signal(SIGXFSZ, saved_handler);

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), std::string("could not write ") + test.format + " file '" + target.string() +
                                  "': writing failed (File too large)");
    const std::vector<uint8_t> kept = ReadImageFileBytes(target);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), old_content);
    // The target must be the only entry: a failed write may leave no partial or temporary file
    // beside it.
    EXPECT_EQ(Listing(), std::vector<std::string>{"existing"});
  }
}

}  // namespace
