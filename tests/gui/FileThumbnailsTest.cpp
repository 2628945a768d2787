/*
 * Checks thumbnail decoding and caching with real files in a temporary folder, a recording
 * uploader for the textures and a clock that moves only when a test moves it. The fixture imitates
 * a file browser: Frame calls Update and then Get for each shown path, and Settle repeats this
 * until nothing is decoding and the shown paths have a preview or a failure. Decodes finish at
 * their own pace, so the tests poll instead of sleeping. Extension matching, DecodePreview and
 * BackgroundTask are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "RecordingUploader.h"
#include "files/detail/FileThumbnails.h"
#include "foundation/image/PngEncode.h"
#include "foundation/parallel/BackgroundTask.h"
#include "gui/ImagePreview.h"

namespace gui::detail {
namespace {

using testing::RecordingUploader;

// Every byte is 200, so pictures differ only in size, and the tests tell an old picture from a new
// one by its source width.
std::vector<uint8_t> Png(int32_t width, int32_t height) {
  image::ImageBitmap bitmap{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 200)};
  return *image::EncodePng(bitmap);
}

// Opening truncates, so writing to an existing path replaces its content. The temporary stream
// closes at the end of the statement, so the bytes are written out before the caller goes on.
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class FileThumbnailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("quarvel-thumbs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left a folder of the same name, and its files would
    // otherwise mix with this test's.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Image(const std::string& name, int32_t width = 8, int32_t height = 8) {
    const std::filesystem::path path = folder_ / name;
    WriteBytes(path, Png(width, height));
    return path;
  }

  // A frame of the browser showing `shown`: the update, then the requests of the drawn grid.
  void Frame(const std::vector<std::filesystem::path>& shown, const std::string& version = "v1") {
    // Update comes before the requests, so what this frame asks for first meets an Update in the
    // next one. Tests that count running decodes therefore call Frame twice.
    thumbnails_.Update();
    for (const std::filesystem::path& path : shown) thumbnails_.Get(path, version);
  }
  // Frames until every decode has been collected (bounded by wall time, never a fixed sleep).
  void Settle(const std::vector<std::filesystem::path>& shown, const std::string& version = "v1") {
    // Reaching the limit ends the loop without a failure of its own; the expectations after the
    // call have to catch it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      Frame(shown, version);
      std::this_thread::yield();
    } while ((thumbnails_.DecodesInFlight() > 0 || !AllSettled(shown)) && std::chrono::steady_clock::now() < limit);
    Frame(shown, version);
  }
  bool AllSettled(const std::vector<std::filesystem::path>& shown) {
    for (const std::filesystem::path& path : shown) {
      // Get returns null both while a decode is pending and after it failed, and HasFailed tells
      // the two apart.
      if (thumbnails_.Get(path, "v1") == nullptr && !thumbnails_.HasFailed(path)) return false;
    }
    return true;
  }

  std::filesystem::path folder_;
  RecordingUploader uploader_;
  int64_t now_ = 0;
  // Declared last so that it is destroyed first, while the uploader and the clock value it refers
  // to still exist. The clock counts nanoseconds.
  FileThumbnails thumbnails_{&uploader_, [this] { return now_; }};
};

TEST(ImageExtensions, ImagesAreTheFourExtensionsInAnyCase) {
  for (const char* yes : {".png", ".PNG", ".jpg", ".JpEg", ".bmp"}) EXPECT_TRUE(IsImageExtension(yes)) << yes;
  for (const char* no : {"", ".gif", "png", ".png ", ".tga"}) EXPECT_FALSE(IsImageExtension(no)) << no;
}

TEST(ImagePreviews, DecodeReducesToFitAndRefusesWhatItCannotShow) {
  // The longer side sets the scale: 512 to 256 is one half, so 128 becomes 64.
  const auto wide = DecodePreview(Png(512, 128));
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(wide->source_width, 512);
  EXPECT_EQ(wide->width, 256);
  EXPECT_EQ(wide->height, 64);
  EXPECT_EQ(wide->pixels.size(), 256u * 64u * 4u);

  // One pixel too wide is enough to be refused, however small the height.
  const auto huge = DecodePreview(Png(8193, 10));
  ASSERT_FALSE(huge.has_value());
  EXPECT_EQ(DescribeDecodeError(huge.error()), "Images can be at most 8192 \xC3\x97 8192 pixels.");
  const std::vector<uint8_t> text = {'h', 'i'};
  EXPECT_EQ(DescribeDecodeError(DecodePreview(text).error()), "Choose a PNG, JPEG or BMP image.");
}

TEST(BackgroundTasks, AResultComesOnceAndADroppedTaskEndsHarmlessly) {
  // The job waits for this flag, so the first TakeResult is certain to come before there is a
  // result.
  std::atomic<bool> go = false;
  auto task = parallel::BackgroundTask<int>::Start([&go] {
    while (!go) std::this_thread::yield();
    return 42;
  });
  ASSERT_TRUE(task.has_value());
  EXPECT_FALSE(task->TakeResult().has_value());
  go = true;
  std::optional<int> result;
  while (!(result = task->TakeResult())) std::this_thread::yield();
  EXPECT_EQ(*result, 42);
  EXPECT_FALSE(task->TakeResult().has_value());

  // The job keeps only what it captured by value; dropping its handle does not wait for it.
  auto shared = std::make_shared<std::atomic<bool>>(false);
  {
    // The job's copy of the pointer keeps the flag alive even if the test returns first. The
    // earlier job holds its flag by reference, so the test has to wait for its result.
    auto dropped = parallel::BackgroundTask<int>::Start([shared] {
      while (!*shared) std::this_thread::yield();
      return 1;
    });
    EXPECT_TRUE(dropped.has_value());
  }
  *shared = true;
}

TEST_F(FileThumbnailsTest, ShownImagesDecodeTwoAtATimeAndGetTextures) {
  std::vector<std::filesystem::path> shown;
  // At 300 by 150 the pictures are over the 256 pixel limit, and 150 * 256 / 300 gives the height
  // of 128 expected below.
  for (int index = 0; index < 5; ++index) shown.push_back(Image("image" + std::to_string(index) + ".png", 300, 150));
  Frame(shown);
  Frame(shown);
  EXPECT_EQ(thumbnails_.DecodesInFlight(), 2u);
  Settle(shown);
  for (const std::filesystem::path& path : shown) {
    const ImagePreview* preview = thumbnails_.Get(path, "v1");
    ASSERT_NE(preview, nullptr) << path;
    EXPECT_TRUE(preview->texture.has_value());
    EXPECT_EQ(preview->source_width, 300);
    EXPECT_EQ(preview->width, 256);
    EXPECT_EQ(preview->height, 128);
  }
  // One live texture for each of the five images, and Clear has to give all of them back.
  EXPECT_EQ(uploader_.Live(), 5);
  thumbnails_.Clear();
  EXPECT_EQ(uploader_.Live(), 0);
}

TEST_F(FileThumbnailsTest, EmptyOversizedAndBrokenFilesFailWithoutAThumbnail) {
  const std::filesystem::path empty = folder_ / "a.png";
  WriteBytes(empty, {});
  const std::filesystem::path broken = folder_ / "broken.png";
  WriteBytes(broken, {1, 2, 3, 4});
  const std::filesystem::path big = folder_ / "big.png";
  // Growing a valid PNG leaves its header and image data intact, so the refusal comes from the
  // file size, one byte over the limit.
  std::filesystem::resize_file(Image("big.png"), FileThumbnails::kMaxFileBytes + 1);
  const std::vector<std::filesystem::path> shown = {empty, broken, big};
  Settle(shown);
  for (const std::filesystem::path& path : shown) {
    EXPECT_TRUE(thumbnails_.HasFailed(path)) << path;
    EXPECT_EQ(thumbnails_.Get(path, "v1"), nullptr) << path;
  }
  EXPECT_TRUE(uploader_.uploads.empty());
  // Failed means tried without success; a path that was never requested does not count.
  EXPECT_FALSE(thumbnails_.HasFailed(folder_ / "never-asked.png"));
}

TEST_F(FileThumbnailsTest, AFileChangedOnDiskIsDecodedAgainAfterASecondKeepingTheOldPictureMeanwhile) {
  const std::filesystem::path photo = Image("photo.png", 20, 10);
  Settle({photo});
  ASSERT_EQ(thumbnails_.Get(photo, "v1")->source_width, 20);
  WriteBytes(photo, Png(40, 10));
  // Two writes in quick succession can get the same timestamp, so the time is moved on explicitly
  // to make the change visible.
  std::filesystem::last_write_time(photo, std::filesystem::last_write_time(photo) + std::chrono::seconds(5));
  Frame({photo});
  EXPECT_EQ(thumbnails_.DecodesInFlight(), 0u) << "checked at most once a second";
  now_ += 1'000'000'000;
  Frame({photo});
  EXPECT_EQ(thumbnails_.Get(photo, "v1")->source_width, 20) << "the old picture stays until the new one is ready";
  // The old preview already satisfies AllSettled, so it is the count of running decodes that keeps
  // this loop going until the new picture is in.
  Settle({photo});
  EXPECT_EQ(thumbnails_.Get(photo, "v1")->source_width, 40);
  EXPECT_EQ(uploader_.Live(), 1) << "the old texture was given back";
}

TEST_F(FileThumbnailsTest, ANewVersionAbandonsTheRunningDecodeWhichStillHoldsItsSlot) {
  const std::filesystem::path first = Image("first.png");
  const std::filesystem::path second = Image("second.png");
  const std::filesystem::path third = Image("third.png");
  Frame({first, second});
  Frame({first, second});
  ASSERT_EQ(thumbnails_.DecodesInFlight(), 2u);
  // Both slots are taken by v1 decodes here. Asking for v2 of the first file and for a third file
  // adds two more wishes, yet the count must stay at two.
  thumbnails_.Get(first, "v2");
  thumbnails_.Get(third, "v1");
  thumbnails_.Update();
  EXPECT_LE(thumbnails_.DecodesInFlight(), 2u) << "abandoned decodes count toward the limit";
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((thumbnails_.Get(first, "v2") == nullptr || thumbnails_.Get(third, "v1") == nullptr) &&
         std::chrono::steady_clock::now() < limit) {
    // The second file is requested on every pass too, so it remains on screen while the other two
    // wait for a slot.
    thumbnails_.Get(second, "v1");
    thumbnails_.Update();
    EXPECT_LE(thumbnails_.DecodesInFlight(), 2u);
  }
  EXPECT_NE(thumbnails_.Get(first, "v2"), nullptr);
  EXPECT_NE(thumbnails_.Get(third, "v1"), nullptr);
}

TEST_F(FileThumbnailsTest, EntriesBeyondTheKeptNumberGoLeastRecentlyShownFirstButNeverWhileShown) {
  // Absent files fail at once and cost no decoding; the cache keeps them like any other entry.
  std::vector<std::filesystem::path> screen;
  for (int index = 0; index < 300; ++index) screen.push_back(folder_ / ("p" + std::to_string(index) + ".png"));
  Settle(screen);
  EXPECT_EQ(thumbnails_.EntryCount(), 300u) << "nothing on screen is evicted";
  const std::vector<std::filesystem::path> scrolled = {folder_ / "q0.png", folder_ / "q1.png"};
  // The second Frame lets Update run after a screen that showed only the two new paths, when the
  // 300 old entries are free to go.
  Frame(scrolled);
  Frame(scrolled);
  EXPECT_EQ(thumbnails_.EntryCount(), FileThumbnails::kKeptEntries);
  // All old entries were last shown together, so their paths decide: "p0.png" sorts first, "p99.png" last.
  EXPECT_FALSE(thumbnails_.HasFailed(folder_ / "p0.png")) << "evicted";
  // HasFailed serves as a test for presence: all these entries had failed, so false means the
  // entry is gone. Unlike Get, it is not a request for the file.
  EXPECT_TRUE(thumbnails_.HasFailed(folder_ / "p99.png")) << "kept";
}

}  // namespace
}  // namespace gui::detail
