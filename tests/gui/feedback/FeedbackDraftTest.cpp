/*
 * Builds feedback reports from form input and checks either the error text or the report that
 * comes back. The input goes straight to BuildFeedbackReport, with no window or sender involved.
 * Two of the tests run a table of named cases, where an empty optional error means that the report
 * must succeed. Model files come from a folder that is made before each test and deleted after it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "detail/FeedbackDraft.h"

namespace gui::detail {
namespace {

image::ImageBitmap Grey(int32_t width, int32_t height) {
  // Every byte is 200, alpha included, so the image is evenly grey and slightly see-through.
  return {
      .width = width, .height = height, .pixels = std::vector<uint8_t>(static_cast<size_t>(width * height) * 4, 200)};
}

std::string Repeated(std::string_view piece, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

class FeedbackDraftTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("quarvel-feedback-draft-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A file of `size` bytes that takes no disk space.
  std::filesystem::path ModelFile(const std::string& name, uintmax_t size) {
    const std::filesystem::path path = folder_ / name;
    // The temporary stream closes at the end of this statement, so the byte is in the file before
    // the resize. Growing the file then fills the rest with zeros, leaving 'Q' as the first byte
    // for the test to recognise.
    std::ofstream(path, std::ios::binary).put('Q');
    std::filesystem::resize_file(path, size);
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(FeedbackDraftTest, TheFormIsCheckedBeforeAnythingIsRead) {
  const image::ImageBitmap none;
  struct Case {
    const char* name;
    std::string message;
    std::string email;
    std::optional<std::string> error;
  };
  // Limits count code points, not bytes: 5000 times é is 10000 bytes and still passes, and the
  // white space around it does not count. For the address, 250 letters and the five characters of
  // "@a.io" make 255, one too many, while 249 make the accepted 254.
  const std::vector<Case> cases{
      {"exactly the limit once trimmed", "  \n" + Repeated("\u00e9", 5000) + "\t ", "", std::nullopt},
      {"one code point over", Repeated("a", 5001), "", "The description is too long. Shorten it to send it."},
      {"a lone at sign is an address", "hi", " @ ", std::nullopt},
      {"an address without an at sign", "hi", "someone", "Enter a valid email address, or leave it empty."},
      {"an address of 255 code points", "hi", Repeated("\u00fc", 250) + "@a.io",
       "Enter a valid email address, or leave it empty."},
      {"an address of 254 code points", "hi", Repeated("\u00fc", 249) + "@a.io", std::nullopt},
  };
  for (const Case& test : cases) {
    // The empty screenshot and the missing model path are no errors here, so the message and the
    // address alone decide each case.
    const auto report = BuildFeedbackReport(
        {.message = test.message, .email = test.email, .platform = "linux", .screenshot = none, .strokes = {}});
    if (test.error) {
      ASSERT_FALSE(report.has_value()) << test.name;
      EXPECT_EQ(report.error(), *test.error) << test.name;
    } else {
      ASSERT_TRUE(report.has_value()) << test.name << ": " << report.error();
      EXPECT_EQ(report->platform, "linux");
      // The address " @ " must come out without its outer spaces; the other accepted addresses
      // have none to begin with.
      EXPECT_EQ(report->email.find(' '), std::string::npos) << test.name;
    }
  }
  EXPECT_EQ(FeedbackMessageLength(" \n\t "), 0u);
  // The no-break space and the ideographic space are trimmed like ASCII white space, which leaves
  // the two letters.
  EXPECT_EQ(FeedbackMessageLength("\u00a0ab\u3000"), 2u);
}

TEST_F(FeedbackDraftTest, TheScreenshotIsSentMarkedOrOnlyAsItsSize) {
  const image::ImageBitmap screenshot = Grey(40, 30);
  const std::vector<FeedbackStroke> strokes{
      {.kind = StrokeKind::kBox, .color = kStrokeColors[0].packed, .width = 4, .points = {{5, 5}, {30, 20}}}};
  const auto marked = BuildFeedbackReport(
      {.message = "look", .email = "", .platform = "linux", .screenshot = screenshot, .strokes = strokes});
  ASSERT_TRUE(marked.has_value());
  const auto plain = BuildFeedbackReport(
      {.message = "look", .email = "", .platform = "linux", .screenshot = screenshot, .strokes = {}});
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(marked->screenshot.empty());
  // The same screenshot goes in twice, so a difference in the encoded bytes can only come from the
  // box.
  EXPECT_NE(marked->screenshot, plain->screenshot);
  // The strokes are painted on a copy: the caller's image still equals a fresh one.
  EXPECT_EQ(screenshot, Grey(40, 30));

  const auto left_out = BuildFeedbackReport({.message = "look",
                                             .email = "",
                                             .platform = "linux",
                                             .screenshot = screenshot,
                                             .strokes = strokes,
                                             .include_screenshot = false});
  ASSERT_TRUE(left_out.has_value());
  EXPECT_TRUE(left_out->screenshot.empty());
  // The size is reported even when the picture is left out, and the strokes passed along do not
  // bring the picture back.
  EXPECT_EQ(left_out->width, 40);
  EXPECT_EQ(left_out->height, 30);
}

TEST_F(FeedbackDraftTest, TheSavedModelIsAttachedUpToFiftyMegabytes) {
  const image::ImageBitmap none;
  struct Case {
    const char* name;
    std::filesystem::path path;
    bool attach;
    std::optional<std::string> error;
    size_t bytes;
  };
  // The limit itself is allowed and one byte more is not. A missing file is an error only because
  // attaching was asked for; with attach off, the report succeeds with an empty model although the
  // file exists.
  const std::vector<Case> cases{
      {"at the limit", ModelFile("h\u00e4us.qvm", kFeedbackModelLimit), true, std::nullopt, kFeedbackModelLimit},
      {"one byte over", ModelFile("big.qvm", kFeedbackModelLimit + 1), true,
       "The model file is larger than 50 MB. Leave it out to send the rest.", 0},
      {"gone from the disk", folder_ / "gone.qvm", true,
       "Could not read the model file. Leave it out to send the rest.", 0},
      {"not asked for", ModelFile("kept.qvm", 10), false, std::nullopt, 0},
  };
  for (const Case& test : cases) {
    const auto report = BuildFeedbackReport({.message = "file",
                                             .email = "",
                                             .platform = "linux",
                                             .screenshot = none,
                                             .strokes = {},
                                             .model_path = test.path,
                                             .attach_model = test.attach});
    if (test.error) {
      ASSERT_FALSE(report.has_value()) << test.name;
      EXPECT_EQ(report.error(), *test.error) << test.name;
      continue;
    }
    ASSERT_TRUE(report.has_value()) << test.name;
    EXPECT_EQ(report->model.size(), test.bytes) << test.name;
    // Only the case at the limit expects bytes, which is why a fixed file name can be compared
    // here; it also shows that a non-ASCII name survives.
    if (test.bytes > 0) {
      EXPECT_EQ(report->model.front(), 'Q');
      EXPECT_EQ(report->model_file_name, "h\u00e4us.qvm");
    }
  }
}

}  // namespace
}  // namespace gui::detail
